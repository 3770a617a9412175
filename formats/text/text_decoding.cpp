#include "formats/text/text_decoding.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>

#include "formats/text/icu_conversion.h"
#include "formats/text/legacy_encoding.h"
#include "formats/text/memory_pages.h"

namespace {

struct ByteOrderMark
{
    const char *converter;
    qsizetype length;
};

// The UTF-32 marks begin like the UTF-16 LE one, so they are tested first. A UTF-16 LE text
// whose first character is U+0000 would look like UTF-32 LE; its length tells them apart
// only sometimes, and such a file is not text anyway.
std::optional<ByteOrderMark> byteOrderMark(QByteArrayView bytes)
{
    const auto startsWith = [bytes](const char *mark, qsizetype length) {
        return bytes.size() >= length && std::memcmp(bytes.data(), mark, size_t(length)) == 0;
    };
    if (startsWith("\xEF\xBB\xBF", 3))
        return ByteOrderMark{"UTF-8", 3};
    if (startsWith("\xFF\xFE\0\0", 4) && bytes.size() % 4 == 0)
        return ByteOrderMark{"UTF-32LE", 4};
    if (startsWith("\0\0\xFE\xFF", 4))
        return ByteOrderMark{"UTF-32BE", 4};
    if (startsWith("\xFF\xFE", 2))
        return ByteOrderMark{"UTF-16LE", 2};
    if (startsWith("\xFE\xFF", 2))
        return ByteOrderMark{"UTF-16BE", 2};
    return std::nullopt;
}

bool holdsNul(QStringView text)
{
    return text.contains(QChar(u'\0'));
}

// Characters no text file holds; tab, line ends, form feed and escape are common enough.
bool isStrayControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 && u != u'\t' && u != u'\n' && u != u'\v' && u != u'\f' && u != u'\r' &&
           u != 0x1B;
}

// In UTF-16 an ASCII character has a NUL for its high byte, and ASCII characters come in runs
// (words, numbers, CR LF), so NULs fall on every other byte, side by side. A stray NUL in
// 8-bit text sits alone. `high` is where the high byte of each pair is: 1 little-endian.
struct NulPattern
{
    qsizetype asciiUnits = 0; // pairs whose high byte is NUL
    qsizetype inRuns = 0;     // of those, the ones next to another
};

NulPattern nulPattern(QByteArrayView bytes, qsizetype high)
{
    NulPattern pattern;
    bool previous = false;
    bool previousCounted = false;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const bool ascii = bytes[i + high] == '\0';
        if (ascii) {
            ++pattern.asciiUnits;
            if (previous) {
                pattern.inRuns += previousCounted ? 1 : 2;
                previousCounted = true;
            } else {
                previousCounted = false;
            }
        }
        previous = ascii;
    }
    return pattern;
}

// UTF-16 written without a mark. The reading must show the pattern above, be valid, explain
// every NUL (no U+0000) and look like text: the bytes of a program or an image, or a text with
// a stray NUL, fail at one of these.
std::optional<DecodedText> readUnmarkedUtf16(QByteArrayView bytes)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    struct Order
    {
        const char *encoding;
        NulPattern pattern;
    };
    Order orders[] = {{"UTF-16LE", nulPattern(bytes, 1)}, {"UTF-16BE", nulPattern(bytes, 0)}};
    if (orders[1].pattern.asciiUnits > orders[0].pattern.asciiUnits)
        std::swap(orders[0], orders[1]);
    for (const Order &order : orders) {
        if (order.pattern.asciiUnits == 0 || order.pattern.inRuns * 2 < order.pattern.asciiUnits)
            continue;
        std::optional<QString> text = convertStrictly(order.encoding, bytes);
        if (!text || holdsNul(*text))
            continue;
        const qsizetype stray = std::count_if(text->cbegin(), text->cend(), isStrayControl);
        if (stray * 100 > text->size())
            continue;
        DecodedText decoded;
        decoded.text = *std::move(text);
        decoded.encodingName = QString::fromLatin1(order.encoding);
        return decoded;
    }
    return std::nullopt;
}

olvenar::Failure holdsNulCharacter()
{
    return olvenar::Failure{.kind = olvenar::FailureKind::NotText, .character = U'\0'};
}

enum class Utf8Reading { Valid, HoldsNul, Invalid };

// Where to end a chunk near `end` so that it never splits a UTF-8 sequence: before the lead
// byte of a sequence that the chunk would cut. Bytes that are not UTF-8 may end a chunk
// anywhere; they fail either way.
qsizetype chunkEnd(QByteArrayView bytes, qsizetype end)
{
    if (end >= bytes.size())
        return bytes.size();
    for (qsizetype back = 0; back < 4 && end - back > 0; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[end - back]);
        if ((byte & 0xC0) != 0x80)
            return end - back; // ASCII or a lead byte: a sequence starts here
    }
    return end;
}

// Most files are UTF-8, so this is the pass that loading a large file costs. It goes a chunk
// at a time: each chunk is searched for NUL and decoded while it is in the cache, and bytes
// in a legacy code page stop being decoded at their first misfit instead of at their end.
// `text` holds the reading when it is valid.
Utf8Reading readUtf8(QByteArrayView bytes, QString &text)
{
    constexpr qsizetype kChunkBytes = qsizetype(1) << 20;
    // Never more characters than bytes; pages of the reserve that are never written cost no
    // memory.
    text = QString(bytes.size(), Qt::Uninitialized);
    adviseLargePages(text.data(), text.size() * qsizetype(sizeof(QChar)));
    QChar *out = text.data();
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype end = chunkEnd(bytes, start + kChunkBytes);
        const QByteArrayView chunk = bytes.sliced(start, end - start);
        if (std::memchr(chunk.data(), 0, size_t(chunk.size())) != nullptr)
            return Utf8Reading::HoldsNul;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out = utf8.appendToBuffer(out, chunk);
        if (utf8.hasError()) {
            const QByteArrayView rest = bytes.sliced(end);
            return std::memchr(rest.data(), 0, size_t(rest.size())) != nullptr
                       ? Utf8Reading::HoldsNul
                       : Utf8Reading::Invalid;
        }
        start = end;
    }
    text.truncate(out - text.constData());
    return Utf8Reading::Valid;
}

olvenar::Result<DecodedText> readMarked(const ByteOrderMark &mark, QByteArrayView bytes)
{
    const QByteArrayView body = bytes.sliced(mark.length);
    DecodedText decoded;
    qsizetype replaced = 0;
    if (std::strcmp(mark.converter, "UTF-8") != 0) {
        decoded.text = convertReplacing(mark.converter, body, replaced);
    } else {
        // UTF-8 with a mark is as common as without (Windows editors write one).
        switch (readUtf8(body, decoded.text)) {
        case Utf8Reading::Valid:
            break;
        case Utf8Reading::HoldsNul:
            return holdsNulCharacter();
        case Utf8Reading::Invalid:
            decoded.text = convertReplacing("UTF-8", body, replaced);
            break;
        }
    }
    if (holdsNul(decoded.text))
        return holdsNulCharacter();
    decoded.encodingName = QString::fromLatin1(mark.converter);
    decoded.lossy = replaced > 0;
    return decoded;
}

olvenar::Result<DecodedText> readUnmarked(QByteArrayView bytes)
{
    QString text;
    switch (readUtf8(bytes, text)) {
    case Utf8Reading::Valid: {
        DecodedText decoded;
        decoded.text = std::move(text);
        decoded.encodingName = QStringLiteral("UTF-8");
        return decoded;
    }
    case Utf8Reading::HoldsNul:
        text = QString();
        if (std::optional<DecodedText> utf16 = readUnmarkedUtf16(bytes))
            return *std::move(utf16);
        return holdsNulCharacter();
    case Utf8Reading::Invalid:
        break;
    }
    text = QString(); // the failed reading goes before another is built

    LegacyReading legacy = readLegacyEncoding(bytes);
    DecodedText decoded;
    decoded.text = std::move(legacy.text);
    decoded.encodingName = std::move(legacy.encodingName);
    decoded.lossy = legacy.lossy;
    return decoded;
}

// A CR not followed by LF becomes LF; CR LF pairs stay.
void replaceLoneCarriageReturns(QString &text)
{
    for (qsizetype i = text.indexOf(u'\r'); i >= 0; i = text.indexOf(u'\r', i + 1)) {
        if (i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        text[i] = u'\n';
    }
}

} // namespace

olvenar::Result<DecodedText> decodeTextFile(QByteArrayView bytes)
{
    const std::optional<ByteOrderMark> mark = byteOrderMark(bytes);
    olvenar::Result<DecodedText> decoded = mark ? readMarked(*mark, bytes) : readUnmarked(bytes);
    if (decoded)
        replaceLoneCarriageReturns(decoded->text);
    return decoded;
}
