#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "core/result/result.h"

// Turning the bytes of a plain text file (an input file, a script) into text, whatever
// encoding it was written in, and refusing what is not text at all.

struct DecodedText
{
    QString text;
    QString encodingName; // what the bytes were read as: "UTF-8", "Shift_JIS", "EUC-JP"...
    // Some bytes fitted no reading and show as U+FFFD; the rest of the text is as written.
    bool lossy = false;
};

// A byte-order mark decides (UTF-8, UTF-16 and UTF-32, either byte order). Without one: bytes
// holding NUL are text only if they read as UTF-16 (some programs write it without a mark);
// valid UTF-8 is UTF-8, pure ASCII included; anything else is a legacy code page, Japanese
// first (Shift_JIS as Windows writes it, then EUC-JP), then Western European (windows-1252).
// A text never holds the character NUL: whatever would show one is refused as not text
// (NotText, naming the character).
//
// CR LF and LF line ends are kept as written: the text areas show both, and a script reading
// the text back gets the lines it was given. A lone CR (old Mac files) becomes LF, because
// the text areas break rows only at LF and such a file would show as one endless line.
olvenar::Result<DecodedText> decodeTextFile(QByteArrayView bytes);
