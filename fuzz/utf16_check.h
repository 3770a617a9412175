#pragma once

#include <QString>

// True when every surrogate in the text is half of a proper pair: what any consumer of a
// QString (the text areas, toUtf8) needs to show it without losing characters.
inline bool isValidUtf16(const QString &text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= size || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}
