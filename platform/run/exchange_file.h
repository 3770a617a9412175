#pragma once

#include <QString>

#include "core/result/result.h"
#include "platform/files/text_limit.h"

// Saving the input text to the exchange file and loading the result back. Both are plain
// functions so that a run can do them on a worker thread: a text of hundreds of megabytes
// must not freeze the window. A failure names the file as its subject.

// A failure carries the system's message.
olvenar::Result<void> writeExchangeFile(const QString &path, const QString &text);

// The most a result may hold: past this the tool refuses to load it rather than run out of
// memory.
inline constexpr qint64 kLargestLoadableResult = kLargestLoadableText;

// A result of more than `largest` bytes is refused as TooLarge, with its size (or how far it
// grew while read) and the limit; any other failure carries the system's message.
olvenar::Result<QString> readExchangeFile(const QString &path,
                                          qint64 largest = kLargestLoadableResult);
