/*
 * Builds one display line for a history entry and matches entries against a search string. Both
 * read the command and its three parameters; the display line also replaces control characters
 * with visible symbols.
 */
#include "ui/command_history/history_text.h"

namespace {

// Enough to tell long commands apart in a list; the tooltip shows more.
constexpr qsizetype kLongestLine = 300;

QString visible(QString text)
{
    // Each control code maps to its Unicode control picture: 0x01 becomes 0x2401.
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r')
            c = QChar(0x21B5); // ↵
        else if (c == u'\t')
            c = QChar(0x2192); // →
        else if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode()); // the control pictures: ␀ ␁ …
        else if (c.unicode() == 0x7F)
            c = QChar(0x2421); // ␡
    }
    return text;
}

} // namespace

QString historyEntryLine(const olvenar::HistoryEntry &entry)
{
    QString line = QString::fromStdString(entry.command);
    for (int k = 0; k < 3; ++k) {
        if (!entry.parameters[k].empty())
            line += QStringLiteral("　［引数%1: %2］")
                        .arg(k + 1)
                        .arg(QString::fromStdString(entry.parameters[k]));
        // Stops appending once the line is over the limit, since any later parameter would be cut
        // away anyway.
        if (line.size() > kLongestLine)
            break;
    }
    if (line.size() > kLongestLine)
        line = line.left(kLongestLine) + QChar(0x2026); // …
    return visible(line);
}

bool historyEntryMatches(const olvenar::HistoryEntry &entry, const QString &search)
{
    if (search.isEmpty())
        return true;
    // Only the command and the parameters are searched, not the script path or the time.
    if (QString::fromStdString(entry.command).contains(search, Qt::CaseInsensitive))
        return true;
    for (const std::string &parameter : entry.parameters) {
        if (QString::fromStdString(parameter).contains(search, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
