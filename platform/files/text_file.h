#pragma once

#include <QByteArray>
#include <QString>

#include "formats/text/text_decoding.h"
#include "platform/files/text_limit.h"

// Reading whole files from the disk for the readers of formats/: the bytes of an input file or
// a script, and a script decoded as text.

struct FileBytes
{
    bool ok = false;
    QByteArray bytes;
    QString error; // names the file and says what went wrong; empty when ok
};

// The whole content of the file at `path`, for readers that look at the bytes before deciding
// how to decode them. A file larger than `largest` is refused before any of it is read; a file
// that cannot be opened or read gives the system's message.
FileBytes readFileBytes(const QString &path, qint64 largest = kLargestLoadableText);

struct LoadedFile
{
    bool ok = false;
    DecodedText content; // meaningful only when ok
    QString error;       // names the file and says what went wrong; empty when ok
};

// Reads the file at `path` as readFileBytes does and decodes it as decodeTextFile does.
LoadedFile loadTextFile(const QString &path, qint64 largest = kLargestLoadableText);
