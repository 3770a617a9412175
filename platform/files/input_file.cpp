#include "platform/files/input_file.h"

#include <QFileInfo>

#include <cstring>
#include <string_view>

#include "formats/rtf/rtf_reader.h"
#include "formats/text/text_decoding.h"
#include "platform/files/document_text.h"
#include "platform/files/out_of_memory.h"
#include "platform/files/plain_file.h"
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

// Whether the file's first bytes read as plain UTF-8 (see isPlainUtf8), up to their last
// line end; true where they cannot be read, which the reading proper then reports.
bool startsAsPlainUtf8(const QString &path)
{
    constexpr qint64 kLookedAt = 64 * 1024;
    olvenar::Result<std::unique_ptr<QFile>> opened = openPlainFile(path);
    if (!opened)
        return true;
    QByteArray head = (*opened)->read(kLookedAt);
    if (olvenar::looksLikeRtf(head))
        return false;
    const qsizetype lastLineEnd = head.lastIndexOf('\n');
    if (head.size() == kLookedAt && lastLineEnd >= 0)
        head.truncate(lastLineEnd + 1);
    return isPlainUtf8(*olvenar::TextBuffer::copyOf(std::string_view(head.constData(), std::size_t(head.size()))));
}

olvenar::Failure tooLargeToDecode(const QString &path, qint64 size, qint64 readable)
{
    return olvenar::Failure{.kind = olvenar::FailureKind::TooLarge,
                            .subject = path.toStdString(),
                            .size = size,
                            .limit = readable};
}

} // namespace

namespace {

olvenar::Result<olvenar::TextDocument> readDocument(const QString &path, ReadingProgress *progress)
{
    const qint64 readable = largestLoadableText();
    // Only a text shown as its very bytes may be larger than memory holds: one that has to be
    // decoded first is made again in the process's own memory. Where its start shows that,
    // it is refused, with the figures, before the rest is read.
    const qint64 fileSize = QFileInfo(path).size();
    if (fileSize > readable && !startsAsPlainUtf8(path))
        return tooLargeToDecode(path, fileSize, readable);
    const olvenar::Result<olvenar::TextBufferPtr> read =
        readTextBuffer(path, TextReading{.largest = readable,
                                         .mapWhenKept = true,
                                         .largestMapped = largestMappableText(),
                                         .progress = progress});
    if (!read)
        return read.failure();
    const olvenar::TextBufferPtr &buffer = *read;
    const QByteArray bytes = QByteArray::fromRawData(buffer->data(), qsizetype(buffer->size()));
    // The raw bytes decide: an RTF document may carry 8-bit bytes of any code page.
    const bool rtf = olvenar::looksLikeRtf(bytes);
    const bool plain = !rtf && isPlainUtf8(*buffer);
    // Bytes further on that are not plain UTF-8 after all.
    if (!plain && qint64(buffer->size()) > readable)
        return tooLargeToDecode(path, qint64(buffer->size()), readable);
    if (rtf) {
        olvenar::Result<QString> rtfText = olvenar::readRtf(bytes);
        if (!rtfText)
            return naming(path, rtfText.failure());
        return documentOf(*rtfText);
    }
    if (plain) {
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

olvenar::Result<olvenar::TextDocument> readInputDocument(const QString &path,
                                                        ReadingProgress *progress)
{
    return failingOutOfMemory<olvenar::TextDocument>(path,
                                                     [&] { return readDocument(path, progress); });
}

olvenar::Result<QString> readInputFile(const QString &path)
{
    olvenar::Result<olvenar::TextDocument> document = readInputDocument(path);
    if (!document)
        return document.failure();
    return textOf(*document);
}

std::optional<olvenar::TextDocument> readFirstScreen(const QString &path, qint64 bytes)
{
    olvenar::Result<std::unique_ptr<QFile>> opened = openPlainFile(path);
    if (!opened)
        return std::nullopt;
    QByteArray head = (*opened)->read(bytes);
    if (head.isEmpty() || olvenar::looksLikeRtf(head))
        return std::nullopt;
    // Whole lines where there are any, so that no character is cut in two.
    const qsizetype lastLineEnd = head.lastIndexOf('\n');
    if (head.size() == bytes && lastLineEnd >= 0)
        head.truncate(lastLineEnd + 1);
    olvenar::Result<DecodedText> decoded = decodeTextFile(head);
    if (!decoded)
        return std::nullopt;
    return documentOf(decoded->text);
}
