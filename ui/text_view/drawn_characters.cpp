/*
 * Each control character except the tab, plus DEL and the Unicode line and paragraph separators,
 * becomes one visible symbol.
 */
#include "ui/text_view/drawn_characters.h"

bool isDrawnAsSymbol(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t') || u == 0x7f || u == 0x2028 || u == 0x2029;
}

QChar drawnCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // Control pictures sit at 0x2400 plus the code, so 0x0a becomes 0x240a.
    if (u < 0x20 && u != u'\t')
        return QChar(char16_t(0x2400 + u));
    if (u == 0x7f)
        return QChar(char16_t(0x2421));
    if (u == 0x2028 || u == 0x2029)
        return QChar(char16_t(0x21b5));
    return c;
}

void makeDrawable(QString &row)
{
    for (QChar &c : row) {
        if (isDrawnAsSymbol(c))
            c = drawnCharacter(c);
    }
}
