#pragma once

#include <QString>

#include "core/document/text_document.h"
#include "core/result/result.h"

// A file picked in the input pane, as the input area shows it: an RTF document as its visible
// text, any other file as decoded plain text. A file that is not text (NotText), too large
// for the memory there is (TooLarge, or OutOfMemory when the system refuses it), vanished,
// unreadable or cut short while read (System, Shrank), or a pipe, a socket or a device
// (NotAPlainFile, refused at once without waiting for it) fails instead, naming the file, and
// nothing is shown. A file in UTF-8 is shown as
// its very bytes, read and indexed on both cores; a file in another encoding is decoded to
// UTF-8 once. Safe to call on a worker thread.
olvenar::Result<olvenar::TextDocument> readInputDocument(const QString &path);

// The same, decoded to a string.
olvenar::Result<QString> readInputFile(const QString &path);
