#pragma once

#include <QString>

#include "core/result/result.h"

// What the window says about encodings: a text that the chosen encoding cannot hold, and how
// a command's output read. `encoding` is the encoding's name as the menu shows it.

// Names the first character that `encoding` cannot hold, its line and column, and how many
// there are (a failure of kind Unencodable), and that the user may `action` ("実行", "保存")
// with them replaced.
QString unencodableMessage(const olvenar::Failure &failure, const QString &encoding,
                           const QString &action);
QString unencodableStatus(const olvenar::Failure &failure, const QString &encoding);

// The status line's words for a run whose encoding followed its script's.
QString scriptEncodingNote(const QString &encoding);
// A run that went with `count` characters replaced, as the user chose.
QString replacedCharactersNote(qint64 count, const QString &encoding);
// Output that read as another encoding than the chosen one.
QString outputReadAsNote(const QString &readAs, const QString &encoding);
// Output of which `bytes` bytes fitted no reading and show as U+FFFD.
QString outputReplacedNote(qint64 bytes, const QString &encoding);
// Output that is not text at all.
QString outputBinaryNote();
