#pragma once

#include <QString>

#include <optional>

#include "core/document/text_document.h"
#include "core/result/result.h"
#include "platform/files/text_bytes.h"

// A file picked in the input pane, as the input area shows it: an RTF document as its visible
// text, any other file as decoded plain text. A file that is not text (NotText), too large
// for the memory there is (TooLarge, or OutOfMemory when the system refuses it), vanished,
// unreadable or cut short while read (System, Shrank), or a pipe, a socket or a device
// (NotAPlainFile, refused at once without waiting for it) fails instead, naming the file, and
// nothing is shown. A file in UTF-8 is shown as
// its very bytes, read and indexed on both cores; a file in another encoding is decoded to
// UTF-8 once. A large file in UTF-8 that nothing writes to is mapped rather than read, and
// may then be larger than memory (largestMappableText()); one that needs decoding may not.
// `progress`, where given, follows the reading. Safe to call on a worker thread.
olvenar::Result<olvenar::TextDocument> readInputDocument(const QString &path,
                                                        ReadingProgress *progress = nullptr);

// The same, decoded to a string.
olvenar::Result<QString> readInputFile(const QString &path);

// The first `bytes` bytes of the file at `path`, cut after their last line end and decoded as
// the whole file would be, for a first screen shown while the whole is read; nothing for a
// file that cannot be read or does not read as text there, or an RTF document. Reads no more
// than `bytes`, so it is quick whatever the file's size.
std::optional<olvenar::TextDocument> readFirstScreen(const QString &path, qint64 bytes);
