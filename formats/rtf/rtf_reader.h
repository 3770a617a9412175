#pragma once

#include <QByteArrayView>
#include <QString>

#include "core/result/result.h"

// Reading an RTF document as the plain text a user would see in it: its paragraphs, tabs and
// line breaks, table cells separated by tabs and rows by line ends, text in any code page or
// in Unicode. Formatting, pictures, headers, footers, footnotes and hidden text are left out.
// Lines end in "\n", as in the input area.
//
// The reader takes any bytes: a damaged, truncated or hostile document still gives text, in
// time and memory that grow linearly with its size, and the text is always valid UTF-16.

namespace olvenar {

// Whether the bytes start as an RTF document does ("{\rtf"), after an optional UTF-8
// byte-order mark and white space.
bool looksLikeRtf(QByteArrayView bytes);

// The visible text of the document. Fails (NotRtf) only for bytes that are not RTF at all;
// whatever follows a valid start is read as far as it goes.
Result<QString> readRtf(QByteArrayView bytes);

} // namespace olvenar
