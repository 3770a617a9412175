#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Bytes to text through ICU's converters, named as ICU names them ("windows-31j", "EUC-JP",
// "UTF-16LE"...). Both work on the whole input at once and handle inputs past 2 GB.

// The text, or nothing if the bytes hold a sequence that the encoding does not define,
// an unmapped code included, or end inside a character.
std::optional<QString> convertStrictly(const char *encoding, QByteArrayView bytes);

// The text with every undefined sequence replaced by U+FFFD; `replaced` counts them.
QString convertReplacing(const char *encoding, QByteArrayView bytes, qsizetype &replaced);
