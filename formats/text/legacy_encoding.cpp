#include "formats/text/legacy_encoding.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "formats/text/icu_conversion.h"

namespace {

enum class CodePage { ShiftJis, EucJp, Windows1252 };

struct CodePageInfo
{
    const char *converter;
    const char *name;
};

// "windows-31j" is code page 932 exactly as Windows writes Shift_JIS: with the NEC and IBM
// extensions (①, Ⅰ, ㈱...) and with 0x8160 read as U+FF5E FULLWIDTH TILDE, 0x815F as
// U+FF3C and 0x817C as U+FF0D. The JIS table would turn those into other characters than a
// Windows user typed, so the text would differ from the same file saved as UTF-8.
// ICU's EUC-JP reads the NEC rows too.
CodePageInfo info(CodePage page)
{
    switch (page) {
    case CodePage::ShiftJis:
        return {"windows-31j", "Shift_JIS"};
    case CodePage::EucJp:
        return {"EUC-JP", "EUC-JP"};
    case CodePage::Windows1252:
        break;
    }
    return {"windows-1252", "windows-1252"};
}

bool isJapanese(CodePage page)
{
    return page != CodePage::Windows1252;
}

std::optional<CodePage> codePageNamed(std::string_view detectorName)
{
    if (detectorName == "Shift_JIS")
        return CodePage::ShiftJis;
    if (detectorName == "EUC-JP")
        return CodePage::EucJp;
    // The detector says ISO-8859-1 when no byte falls in 0x80-0x9F; windows-1252 reads those
    // bytes the same and is what Western Windows files really are.
    if (detectorName == "windows-1252" || detectorName == "ISO-8859-1")
        return CodePage::Windows1252;
    return std::nullopt;
}

// Valid UTF-8 multi-byte characters per misfit above which bytes are taken for UTF-8 that
// was damaged, not for a legacy code page.
constexpr qsizetype kDamagedUtf8Ratio = 3;

// Enough for the detector's statistics; running it over a whole large file would cost time
// and tell nothing more. The sample starts near the first byte that is not ASCII (ASCII says
// nothing of the code page) and ends at a line end, never inside a character.
QByteArrayView detectionSample(QByteArrayView bytes)
{
    constexpr qsizetype kSampleBytes = qsizetype(256) << 10;
    constexpr qsizetype kLeadIn = 64;
    const auto firstHigh = std::find_if(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    const qsizetype start = std::max<qsizetype>(0, (firstHigh - bytes.begin()) - kLeadIn);
    if (bytes.size() - start <= kSampleBytes)
        return bytes.sliced(start);
    const QByteArrayView sample = bytes.sliced(start, kSampleBytes);
    const qsizetype lineEnd = sample.lastIndexOf('\n');
    return lineEnd > 0 ? sample.first(lineEnd + 1) : sample;
}

struct DetectorCloser
{
    void operator()(UCharsetDetector *detector) const { ucsdet_close(detector); }
};

// The detector's recognisers give 10 to bytes that are merely valid in their encoding; only
// more than that is evidence (for the Japanese ones: more than ten double-byte characters,
// common ones among them).
constexpr int32_t kMerelyValid = 10;

// The code page among ours that ICU's detector finds the best evidence for, if any.
std::optional<CodePage> detectedCodePage(QByteArrayView sample)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
    ucsdet_setText(detector.get(), sample.data(), int32_t(sample.size()), &status);
    int32_t count = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // The matches come best first.
    for (int32_t i = 0; i < count; ++i) {
        const char *name = ucsdet_getName(matches[i], &status);
        const int32_t confidence = ucsdet_getConfidence(matches[i], &status);
        if (U_FAILURE(status) || confidence <= kMerelyValid)
            return std::nullopt;
        if (const auto page = codePageNamed(name))
            return page;
    }
    return std::nullopt;
}

bool isC1Control(QChar c)
{
    return c.unicode() >= 0x80 && c.unicode() <= 0x9F;
}

bool isHalfWidthKatakana(QChar c)
{
    return c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F;
}

qsizetype countHalfWidthKatakana(QStringView text)
{
    return std::count_if(text.begin(), text.end(), isHalfWidthKatakana);
}

// Bytes of another encoding that happen to be valid Shift_JIS or EUC-JP read mostly as
// half-width katakana (EUC-JP read as Shift_JIS, accented capitals of windows-1252) or as
// user-defined characters (accented small letters of windows-1252 before a letter). Real
// Japanese text is mostly full-width.
bool looksJapanese(QStringView text)
{
    qsizetype fullWidth = 0;
    qsizetype halfWidth = 0;
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            continue;
        if (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF)
            return false;
        if (isHalfWidthKatakana(c))
            ++halfWidth;
        else
            ++fullWidth;
    }
    return fullWidth > 0 && halfWidth <= 2 * fullWidth;
}

// The clean reading of the bytes in each code page, converted once and only when asked for.
class Readings
{
public:
    explicit Readings(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    // The text if every byte is defined in `page`. ICU passes the bytes that windows-1252
    // and EUC-JP leave undefined through as control characters U+0080-U+009F, which no text
    // holds: those count as undefined too.
    const std::optional<QString> &clean(CodePage page)
    {
        auto &slot = m_clean[size_t(page)];
        if (!slot) {
            std::optional<QString> text = convertStrictly(info(page).converter, m_bytes);
            if (text && std::any_of(text->cbegin(), text->cend(), isC1Control))
                text.reset();
            slot = std::move(text);
        }
        return *slot;
    }

private:
    QByteArrayView m_bytes;
    std::array<std::optional<std::optional<QString>>, 3> m_clean;
};

LegacyReading cleanReading(CodePage page, QString text)
{
    return {std::move(text), QString::fromLatin1(info(page).name), false};
}

// No reading fits every byte: a file of mixed encodings, or one damaged or cut short. The
// reading with the fewest misfits keeps the most of the text.
LegacyReading bestEffortReading(QByteArrayView bytes)
{
    struct Option
    {
        const char *converter;
        const char *name;
        bool c1Undefined;
    };
    const Option options[] = {
        {"UTF-8", "UTF-8", false},
        {info(CodePage::ShiftJis).converter, info(CodePage::ShiftJis).name, false},
        {info(CodePage::EucJp).converter, info(CodePage::EucJp).name, true},
        {info(CodePage::Windows1252).converter, info(CodePage::Windows1252).name, true}};
    LegacyReading best;
    qsizetype fewest = std::numeric_limits<qsizetype>::max();
    for (const Option &option : options) {
        qsizetype misfits = 0;
        QString text = convertReplacing(option.converter, bytes, misfits);
        if (option.c1Undefined) {
            for (QChar &c : text) {
                if (isC1Control(c)) {
                    c = QChar::ReplacementCharacter;
                    ++misfits;
                }
            }
        }
        if (misfits < fewest) {
            fewest = misfits;
            best = {std::move(text), QString::fromLatin1(option.name), true};
        }
    }
    return best;
}

// A UTF-8 file with a bad byte or two (cut short, or a line pasted from elsewhere) holds many
// valid multi-byte sequences; the bytes of a legacy code page form one only by chance.
bool isDamagedUtf8(QByteArrayView sample)
{
    qsizetype misfits = 0;
    const QString text = convertReplacing("UTF-8", sample, misfits);
    const qsizetype multiByte = std::count_if(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x80 && c != QChar::ReplacementCharacter;
    });
    // No misfit at all in the sample: the damage lies past it, in a file that began as UTF-8.
    return misfits == 0 || multiByte >= kDamagedUtf8Ratio * misfits;
}

} // namespace

LegacyReading readLegacyEncoding(QByteArrayView bytes)
{
    const QByteArrayView sample = detectionSample(bytes);
    if (isDamagedUtf8(sample)) {
        qsizetype misfits = 0;
        QString text = convertReplacing("UTF-8", bytes, misfits);
        return {std::move(text), QStringLiteral("UTF-8"), true};
    }

    Readings readings(bytes);

    // Strong evidence for a Japanese code page settles it.
    const std::optional<CodePage> detected = detectedCodePage(sample);
    if (detected && isJapanese(*detected)) {
        if (const auto &text = readings.clean(*detected))
            return cleanReading(*detected, *text);
        return bestEffortReading(bytes);
    }

    // Short texts give the detector too little to go on, and nearly any bytes are valid
    // windows-1252: Japanese comes first whenever the bytes read as Japanese.
    const auto &shiftJis = readings.clean(CodePage::ShiftJis);
    const auto &eucJp = readings.clean(CodePage::EucJp);
    const bool shiftJisFits = shiftJis && looksJapanese(*shiftJis);
    const bool eucJpFits = eucJp && looksJapanese(*eucJp);
    if (shiftJisFits && eucJpFits) {
        // Both read: EUC-JP bytes read as Shift_JIS give half-width katakana, rare in real text.
        if (countHalfWidthKatakana(*eucJp) < countHalfWidthKatakana(*shiftJis))
            return cleanReading(CodePage::EucJp, *eucJp);
        return cleanReading(CodePage::ShiftJis, *shiftJis);
    }
    if (shiftJisFits)
        return cleanReading(CodePage::ShiftJis, *shiftJis);
    if (eucJpFits)
        return cleanReading(CodePage::EucJp, *eucJp);
    if (const auto &western = readings.clean(CodePage::Windows1252))
        return cleanReading(CodePage::Windows1252, *western);
    // Valid but unlike Japanese, and not Western either: say half-width katakana alone.
    if (shiftJis)
        return cleanReading(CodePage::ShiftJis, *shiftJis);
    if (eucJp)
        return cleanReading(CodePage::EucJp, *eucJp);
    return bestEffortReading(bytes);
}
