#include "formats/rtf/rtf_code_pages.h"

#include <algorithm>
#include <array>
#include <string>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace olvenar::rtf {

namespace {

// The code pages RTF writers name. Any other number is read as Western, so that a document
// naming thousands of made-up code pages opens no more converters than these.
constexpr std::array kKnownCodePages = {
    437,  720,  737,  775,  850,   852,   855,   857,   861,   862,   866,
    869,  874,  932,  936,  949,   950,   1250,  1251,  1252,  1253,  1254,
    1255, 1256, 1257, 1258, 10000, 10006, 10007, 10029, 10081, 65001,
};

bool isKnownCodePage(int codePage)
{
    return std::find(kKnownCodePages.begin(), kKnownCodePages.end(), codePage) !=
           kKnownCodePages.end();
}

// Some ICU converters put U+001A in place of a byte they cannot read; the text shows U+FFFD
// for every such byte instead, whatever the code page.
void substituteReplacementCharacter(const void *, UConverterToUnicodeArgs *args, const char *,
                                    int32_t, UConverterCallbackReason reason, UErrorCode *error)
{
    if (reason > UCNV_IRREGULAR)
        return;
    static const UChar replacement = 0xFFFD;
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

UConverter *openConverter(int codePage)
{
    const std::string name = "windows-" + std::to_string(codePage);
    UErrorCode error = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(name.c_str(), &error);
    if (U_FAILURE(error)) {
        ucnv_close(converter);
        return nullptr;
    }
    ucnv_setToUCallBack(converter, substituteReplacementCharacter, nullptr, nullptr, nullptr,
                        &error);
    return converter;
}

} // namespace

int codePageOfCharset(int charset)
{
    struct CharsetCodePage
    {
        int charset;
        int codePage;
    };
    static constexpr CharsetCodePage kCharsets[] = {
        {0, 1252},   // ANSI
        {2, 1252},   // symbol fonts: their bytes are read as Western letters
        {77, 10000}, // Mac Roman
        {78, 932},   // Mac Japanese, Korean and Chinese: close enough to the Windows code
        {79, 949},   // pages of the same languages
        {80, 936},   // Mac simplified Chinese
        {81, 950},   // Mac traditional Chinese
        {128, 932},  // Shift-JIS
        {129, 949},  // Korean
        {134, 936},  // simplified Chinese
        {136, 950},  // traditional Chinese
        {161, 1253}, // Greek
        {162, 1254}, // Turkish
        {163, 1258}, // Vietnamese
        {177, 1255}, // Hebrew
        {178, 1256}, // Arabic
        {186, 1257}, // Baltic
        {204, 1251}, // Cyrillic
        {222, 874},  // Thai
        {238, 1250}, // Central European
        {254, 437},  // PC 437
        {255, 850},  // OEM
    };
    for (const CharsetCodePage &known : kCharsets) {
        if (known.charset == charset)
            return known.codePage;
    }
    return 0; // 1 is "default"; sets this reader does not know fall back to the document's
}

CodePageDecoder::~CodePageDecoder()
{
    for (UConverter *converter : m_owned)
        ucnv_close(converter);
}

UConverter *CodePageDecoder::converterFor(int codePage)
{
    if (!isKnownCodePage(codePage))
        codePage = kWesternCodePage;
    for (const Opened &opened : m_opened) {
        if (opened.codePage == codePage)
            return opened.converter;
    }
    UConverter *converter = openConverter(codePage);
    if (converter) {
        m_owned.push_back(converter);
    } else if (codePage != kWesternCodePage) {
        converter = converterFor(kWesternCodePage);
    }
    m_opened.push_back({codePage, converter});
    return converter;
}

void CodePageDecoder::decode(int codePage, std::string_view bytes, QString &out)
{
    UConverter *converter = converterFor(codePage);
    if (!converter) {
        // ICU without even its Western table: show what is ASCII, nothing else is certain.
        for (char c : bytes)
            out.append(static_cast<unsigned char>(c) < 0x80 ? QChar(QLatin1Char(c))
                                                            : QChar(0xFFFD));
        return;
    }
    ucnv_resetToUnicode(converter);
    // No code page gives more UTF-16 units than bytes, but ask ICU rather than trust that.
    m_buffer.resize(bytes.size() + 4);
    const char *source = bytes.data();
    const char *const sourceEnd = source + bytes.size();
    size_t written = 0;
    for (;;) {
        UChar *target = reinterpret_cast<UChar *>(m_buffer.data()) + written;
        UChar *const targetEnd = reinterpret_cast<UChar *>(m_buffer.data()) + m_buffer.size();
        UErrorCode error = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &target, targetEnd, &source, sourceEnd, nullptr, true, &error);
        written = size_t(target - reinterpret_cast<UChar *>(m_buffer.data()));
        if (error == U_BUFFER_OVERFLOW_ERROR) {
            m_buffer.resize(m_buffer.size() * 2);
            continue;
        }
        if (U_FAILURE(error))
            out.append(QChar(0xFFFD));
        break;
    }
    out.append(QStringView(m_buffer.data(), qsizetype(written)));
}

} // namespace olvenar::rtf
