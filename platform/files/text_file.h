#pragma once

#include <QByteArray>
#include <QString>

#include "core/result/result.h"
#include "formats/text/text_decoding.h"
#include "platform/files/text_limit.h"

// Reading whole files from the disk for the readers of formats/: the bytes of an input file or
// a script, and a script decoded as text.

// The whole content of the file at `path`, for readers that look at the bytes before deciding
// how to decode them. A file larger than `largest` (largestLoadableText() for -1) is refused
// before any of it is read (TooLarge); a file that becomes shorter while read fails as Shrank; a
// file that cannot be opened or read gives the system's message (System); a pipe, a socket or
// a device is refused at once (NotAPlainFile), and memory that the system refuses fails as
// OutOfMemory. Every failure names `path`.
olvenar::Result<QByteArray> readFileBytes(const QString &path, qint64 largest = -1);

// Reads the file at `path` as readFileBytes does and decodes it as decodeTextFile does; a file
// that is not text fails as NotText, naming `path`.
olvenar::Result<DecodedText> loadTextFile(const QString &path, qint64 largest = -1);
