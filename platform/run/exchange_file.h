#pragma once

#include <QString>

#include "core/document/text_document.h"
#include "core/result/result.h"
#include "core/text/exchange_format.h"
#include "platform/files/text_limit.h"

// Saving the input text to the exchange file and loading the result back. Both are plain
// functions so that a run can do them on a worker thread: a text of a gigabyte must not
// freeze the window. A failure names the file as its subject.

// A failure carries the system's message. Where the exchange files hold text as the areas do
// (UTF-8 with LF, on POSIX), the document's bytes go to the file as they are, piece by piece.
olvenar::Result<void> writeExchangeFile(const QString &path, const olvenar::TextDocument &text);
olvenar::Result<void> writeExchangeFile(const QString &path, const QString &text);

// A result of more than `largest` bytes (largestLoadableText() for -1) is refused as TooLarge,
// with its size (or how far it grew while read) and the limit; one that became shorter while
// read fails as Shrank; any other failure carries the system's message. What a writer adds
// while the file is read is read too, up to the limit. Read and indexed on both cores.
olvenar::Result<olvenar::TextDocument> readExchangeDocument(const QString &path,
                                                            qint64 largest = -1);
olvenar::Result<QString> readExchangeFile(const QString &path, qint64 largest = -1);

// Writes the input in a chosen format; the platform's own format takes the path above. What
// the encoding cannot hold fails the write as Unencodable unless `replaceUnencodable`.
olvenar::Result<void> writeExchangeFile(const QString &path, const olvenar::TextDocument &text,
                                        const olvenar::ExchangeFormat &format,
                                        bool replaceUnencodable);

// What reading a command's output found besides its text.
struct OutputReport
{
    QString readAs;           // the encoding it was read as, when not the chosen one
    qint64 replacedBytes = 0; // bytes that no reading fitted; they show as U+FFFD
    bool binary = false;      // the output is not text
};

struct ExchangeReading
{
    olvenar::TextDocument document;
    OutputReport report;
};

// Reads the output in a chosen format, as readExchangeDocument reads it (with the same
// failures). Output that is valid in the format costs nothing more to read in the platform's
// own format; other output is read as input files are read (see readOutputBytes). Once
// nothing that the command started is left (`settled`), a large output is mapped where the
// system keeps it unchanged (see TextReading::mapWhenKept); mapped, it may be as large as
// `largestMapped` when it is held as its very bytes, which is what an output larger than
// `largest` must be: one that has to be decoded is made again in memory.
olvenar::Result<ExchangeReading> readExchangeOutput(const QString &path, qint64 largest,
                                                    const olvenar::ExchangeFormat &format,
                                                    bool settled = false,
                                                    qint64 largestMapped = 0);
