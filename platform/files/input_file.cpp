#include "platform/files/input_file.h"

#include <cstring>

#include "formats/rtf/rtf_reader.h"
#include "formats/text/text_decoding.h"
#include "platform/files/document_text.h"
#include "platform/files/out_of_memory.h"
#include "platform/files/text_bytes.h"
#include "platform/files/text_limit.h"

namespace {

// The reader's failure, which knows no file, names the one that was read.
olvenar::Failure naming(const QString &path, olvenar::Failure failure)
{
    failure.subject = path.toStdString();
    return failure;
}

// Bytes that decodeTextFile would read as the very same UTF-8: well-formed, without the NUL
// that no text holds and without a lone CR, which it turns into LF.
bool isPlainUtf8(const olvenar::TextBuffer &buffer)
{
    if (!buffer.isWellFormed())
        return false;
    const char *data = buffer.data();
    const std::size_t size = buffer.size();
    if (std::memchr(data, 0, size) != nullptr)
        return false;
    for (const char *cr = static_cast<const char *>(std::memchr(data, '\r', size)); cr != nullptr;
         cr = static_cast<const char *>(std::memchr(cr + 1, '\r', size - std::size_t(cr + 1 - data)))) {
        if (cr + 1 == data + size || cr[1] != '\n')
            return false;
    }
    return true;
}

} // namespace

namespace {

olvenar::Result<olvenar::TextDocument> readDocument(const QString &path)
{
    const olvenar::Result<olvenar::TextBufferPtr> read =
        readTextBuffer(path, TextReading{.largest = largestLoadableText()});
    if (!read)
        return read.failure();
    const olvenar::TextBufferPtr &buffer = *read;
    const QByteArray bytes = QByteArray::fromRawData(buffer->data(), qsizetype(buffer->size()));
    // The raw bytes decide: an RTF document may carry 8-bit bytes of any code page.
    if (olvenar::looksLikeRtf(bytes)) {
        olvenar::Result<QString> rtf = olvenar::readRtf(bytes);
        if (!rtf)
            return naming(path, rtf.failure());
        return documentOf(*rtf);
    }
    if (isPlainUtf8(*buffer)) {
        const olvenar::TextDocument whole(buffer);
        const bool marked = bytes.startsWith("\xEF\xBB\xBF");
        return marked ? whole.slice(3, whole.size() - 3) : whole;
    }
    olvenar::Result<DecodedText> decoded = decodeTextFile(bytes);
    if (!decoded)
        return naming(path, decoded.failure());
    return documentOf(decoded->text);
}

} // namespace

olvenar::Result<olvenar::TextDocument> readInputDocument(const QString &path)
{
    return failingOutOfMemory<olvenar::TextDocument>(path, [&] { return readDocument(path); });
}

olvenar::Result<QString> readInputFile(const QString &path)
{
    olvenar::Result<olvenar::TextDocument> document = readInputDocument(path);
    if (!document)
        return document.failure();
    return textOf(*document);
}
