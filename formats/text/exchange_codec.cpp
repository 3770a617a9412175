#include "formats/text/exchange_codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>

#include "formats/text/icu_converter.h"
#include "formats/text/text_decoding.h"

namespace {

// How many UTF-16 units are converted at a time: large enough that the calls cost nothing,
// small enough that the copies stay in the cache.
constexpr qsizetype kUnitsPerStep = qsizetype(1) << 16;

// What the substitution callback records about the part being encoded.
struct SubstitutionWatch
{
    const UChar *partStart = nullptr;
    qint64 count = 0;
    qint64 firstOffset = -1; // in the part; -1 while none was found in it
    char32_t firstCharacter = 0;
};

void substituteWatching(const void *context, UConverterFromUnicodeArgs *args,
                        const UChar *codeUnits, int32_t length, UChar32 codePoint,
                        UConverterCallbackReason reason, UErrorCode *error)
{
    if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR) {
        auto *watch = static_cast<SubstitutionWatch *>(const_cast<void *>(context));
        if (watch->count++ == 0) {
            // The callback comes once the converter has taken the character's units.
            watch->firstOffset = std::max<qint64>(0, args->source - watch->partStart - length);
            watch->firstCharacter = char32_t(codePoint);
        }
    }
    UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, codeUnits, length, codePoint, reason, error);
}

void countReplacedBytes(const void *context, UConverterToUnicodeArgs *args, const char *codeUnits,
                        int32_t length, UConverterCallbackReason reason, UErrorCode *error)
{
    if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR)
        *static_cast<qint64 *>(const_cast<void *>(context)) += length;
    UCNV_TO_U_CALLBACK_SUBSTITUTE(nullptr, args, codeUnits, length, reason, error);
}

void appendUtf8(std::string &out, const UChar *units, qsizetype count)
{
    if (count == 0)
        return;
    const std::size_t before = out.size();
    out.resize(before + std::size_t(count) * 3);
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Lone surrogates cannot come from a converter; the substitute keeps the call total.
    u_strToUTF8WithSub(out.data() + before, int32_t(count * 3), &written, units, int32_t(count),
                       0xFFFD, nullptr, &status);
    out.resize(before + std::size_t(written));
}

// The bytes read in `encoding`, counting the bytes that it does not define.
std::string decodeReplacing(UConverter *converter, QByteArrayView bytes, bool crLf,
                            qint64 &replaced)
{
    std::string text;
    text.reserve(std::size_t(bytes.size()));
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, countReplacedBytes, &replaced, nullptr, nullptr, &status);
    std::u16string units(std::size_t(kUnitsPerStep), u'\0');
    const char *source = bytes.data();
    const char *const end = bytes.data() + bytes.size();
    bool first = true;
    bool carriedCr = false;
    for (;;) {
        UChar *const start = reinterpret_cast<UChar *>(units.data());
        UChar *target = start;
        status = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &target, start + units.size(), &source, end, nullptr, true,
                       &status);
        const UChar *from = start;
        if (first && target > start && *start == 0xFEFF)
            ++from; // the byte-order mark is no part of the text
        first = false;
        if (crLf) {
            // CR LF becomes LF; a CR at the end of a step waits to see what follows it.
            std::u16string kept;
            kept.reserve(std::size_t(target - from) + 1);
            if (carriedCr && !(from < target && *from == u'\n'))
                kept += u'\r';
            carriedCr = false;
            for (const UChar *unit = from; unit < target; ++unit) {
                if (*unit == u'\r') {
                    if (unit + 1 == target) {
                        carriedCr = true;
                        continue;
                    }
                    if (unit[1] == u'\n')
                        continue;
                }
                kept += char16_t(*unit);
            }
            appendUtf8(text, reinterpret_cast<const UChar *>(kept.data()), qsizetype(kept.size()));
        } else {
            appendUtf8(text, from, target - from);
        }
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
    }
    if (carriedCr)
        text += '\r';
    return text;
}

} // namespace

struct TextEncoder::Converters
{
    IcuConverter fromUtf8;
    IcuConverter toTarget;
    SubstitutionWatch watch;
};

TextEncoder::TextEncoder(const char *encoding, bool byteOrderMark, bool crLf)
    : m_converters(std::make_unique<Converters>())
    , m_byteOrderMark(byteOrderMark)
    , m_crLf(crLf)
{
    m_converters->fromUtf8 = openIcuConverter("UTF-8");
    m_converters->toTarget = openIcuConverter(encoding);
    if (!isOpen())
        return;
    UErrorCode status = U_ZERO_ERROR;
    // No best fit: a character that the encoding lacks is reported, never mapped to another.
    ucnv_setFallback(m_converters->toTarget.get(), false);
    const UChar mark[] = {kUnencodableMark};
    ucnv_setSubstString(m_converters->toTarget.get(), mark, 1, &status);
    status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(m_converters->toTarget.get(), substituteWatching, &m_converters->watch,
                          nullptr, nullptr, &status);
    m_units.resize(std::size_t(kUnitsPerStep));
}

TextEncoder::~TextEncoder() = default;

bool TextEncoder::isOpen() const
{
    return m_converters->fromUtf8 && m_converters->toTarget;
}

void TextEncoder::encode(std::string_view utf8, bool last, QByteArray &out)
{
    if (!isOpen())
        return;
    if (!m_started && m_byteOrderMark) {
        const UChar mark = 0xFEFF;
        encodeUnits(reinterpret_cast<const char16_t *>(&mark), 1, false, out);
        // The mark is no character of the text: the position starts after it.
        m_column = 1;
    }
    m_started = true;
    const char *source = utf8.data();
    const char *const end = utf8.data() + utf8.size();
    std::u16string withCr;
    for (;;) {
        UChar *const start = reinterpret_cast<UChar *>(m_units.data());
        UChar *target = start;
        UErrorCode status = U_ZERO_ERROR;
        // Leaves room for a CR before every unit.
        ucnv_toUnicode(m_converters->fromUtf8.get(), &target, start + m_units.size() / 2, &source,
                       end, nullptr, last, &status);
        const bool more = status == U_BUFFER_OVERFLOW_ERROR;
        const auto *units = reinterpret_cast<const char16_t *>(start);
        qsizetype count = target - start;
        if (m_crLf) {
            withCr.clear();
            for (qsizetype k = 0; k < count; ++k) {
                if (units[k] == u'\n' && !m_afterCr)
                    withCr += u'\r';
                m_afterCr = units[k] == u'\r';
                withCr += units[k];
            }
            units = withCr.data();
            count = qsizetype(withCr.size());
        }
        encodeUnits(units, count, last && !more, out);
        if (!more)
            return;
    }
}

void TextEncoder::encodeUnits(const char16_t *units, qsizetype count, bool last, QByteArray &out)
{
    UConverter *converter = m_converters->toTarget.get();
    SubstitutionWatch &watch = m_converters->watch;
    watch.partStart = reinterpret_cast<const UChar *>(units);
    watch.firstOffset = -1;
    const qint64 countBefore = watch.count;
    const UChar *source = watch.partStart;
    const UChar *const end = source + count;
    const qsizetype perUnit = qsizetype(ucnv_getMaxCharSize(converter));
    for (;;) {
        const qsizetype before = out.size();
        out.resize(before + count * perUnit + 16);
        char *const start = out.data() + before;
        char *target = start;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter, &target, out.data() + out.size(), &source, end, nullptr, last,
                         &status);
        out.resize(before + (target - start));
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
    }
    if (countBefore == 0 && watch.count > 0) {
        followPosition(units, qsizetype(watch.firstOffset));
        m_unencodable.first = watch.firstCharacter;
        m_unencodable.line = m_line;
        m_unencodable.column = m_column;
    } else if (m_unencodable.count == 0) {
        followPosition(units, count);
    }
    m_unencodable.count = watch.count;
}

void TextEncoder::followPosition(const char16_t *units, qsizetype count)
{
    for (qsizetype k = 0; k < count; ++k) {
        if (units[k] == u'\n') {
            ++m_line;
            m_column = 1;
        } else if (!U16_IS_TRAIL(units[k]) &&
                   !(units[k] == u'\r' && k + 1 < count && units[k + 1] == u'\n')) {
            ++m_column;
        }
    }
}

namespace {

// A code page of one byte per character reads almost any bytes cleanly, so its fitting says
// nothing: such output stays as its bytes, shown with U+FFFD and handed on unchanged to the
// next run, rather than turned into other characters on a guess.
bool readsAsMultibyte(const QString &encodingName)
{
    const IcuConverter converter = openIcuConverter(encodingName.toLatin1().constData());
    return converter && ucnv_getMaxCharSize(converter.get()) > 1;
}

} // namespace

OutputReading readOutputBytes(const char *encoding, bool crLf, QByteArrayView bytes)
{
    OutputReading reading;
    IcuConverter converter = openIcuConverter(encoding);
    if (!converter) {
        reading.replacedBytes = bytes.size();
        return reading;
    }
    reading.utf8 = decodeReplacing(converter.get(), bytes, crLf, reading.replacedBytes);
    if (reading.replacedBytes == 0)
        return reading;
    const olvenar::Result<DecodedText> detected = decodeTextFile(bytes);
    if (!detected) {
        reading.binary = detected.failure().kind == olvenar::FailureKind::NotText;
        return reading;
    }
    if (detected->lossy || !readsAsMultibyte(detected->encodingName))
        return reading;
    QString text = detected->text;
    if (crLf)
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QByteArray utf8 = text.toUtf8();
    reading.utf8.assign(utf8.constData(), std::size_t(utf8.size()));
    reading.readAs = detected->encodingName;
    reading.replacedBytes = 0;
    return reading;
}
