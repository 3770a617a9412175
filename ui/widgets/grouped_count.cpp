/*
 * Commas go in every three digits from the right: "1234567" takes one at 4, then at 1, giving
 * "1,234,567".
 */
#include "ui/widgets/grouped_count.h"

QString groupedCount(std::size_t count)
{
    QString digits = QString::number(qulonglong(count));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}
