#pragma once

#include <QChar>
#include <QString>

// Characters with nothing to draw are shown as visible symbols, one for one, so that every
// character of the text can be seen and offsets into a drawn row stay offsets into the text:
// control characters as their control pictures, the Unicode line and paragraph separators
// (which would otherwise start a second line inside the row) as a return arrow. The tab
// stays a tab.
bool isDrawnAsSymbol(QChar c);
QChar drawnCharacter(QChar c);
void makeDrawable(QString &row);
