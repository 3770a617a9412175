#pragma once

#include <QString>

namespace olvenar_test {

// "line 0\nline 1\n…": a text of `count` short lines, each telling its number.
inline QString numberedLines(int count)
{
    QString text;
    text.reserve(count * 12);
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    return text;
}

} // namespace olvenar_test
