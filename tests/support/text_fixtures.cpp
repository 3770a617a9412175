/*
 * Builds text fixtures. ICU encodes a QString into exact bytes in a named encoding and makes the
 * test fail when a character has no mapping. Other cases give byte strings that a decoder should
 * refuse as text. PrintTo makes googletest show a QString as its text.
 */
#include "support/text_fixtures.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

// This is defined in the global namespace, next to QString, so that googletest's
// argument-dependent lookup finds it.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace olvenar_test {

QString japaneseText()
{
    return QStringLiteral(
        "吾輩は猫である。名前はまだ無い。\r\n"
        "どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャーニャー泣いていた事"
        "だけは記憶している。\r\n"
        "価格は１０００円～２０００円、①から⑩まで、Ⅰ型とⅡ型。\r\n");
}

QByteArray encoded(const QString &text, const char *encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(encoding, &status);
    // With the STOP callback, a character the encoding lacks sets a failure status instead of
    // writing a substitute byte.
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    const auto *source = reinterpret_cast<const UChar *>(text.utf16());
    // The buffer allows four bytes per UTF-16 unit plus four, and it is cut to the converted
    // length once conversion succeeds.
    QByteArray bytes(text.size() * 4 + 4, Qt::Uninitialized);
    const int32_t length = ucnv_fromUChars(converter, bytes.data(), int32_t(bytes.size()), source,
                                           int32_t(text.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status)) {
        ADD_FAILURE() << "cannot write the fixture in " << encoding << ": " << u_errorName(status);
        return {};
    }
    bytes.truncate(length);
    return bytes;
}

namespace {

QByteArray allByteValues()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes.append(char(value));
    return bytes;
}

} // namespace

std::vector<NotText> notTextCases()
{
    // The NUL sits between two lines of plain ASCII, so everything else in the case looks like
    // text.
    QByteArray strayNul("A price list, each line a product and its price.\n");
    strayNul += '\0';
    strayNul += "Tea 3.50\n";
    if (strayNul.size() % 2 != 0)
        strayNul += '\n'; // even, as UTF-16 would be
    return {
        {"AllByteValues", allByteValues()},
        {"TextWithAStrayNul", strayNul},
        {"ImageHeader", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000100000001008")},
        {"Utf16WithMarkHoldingNulCharacters", QByteArray::fromHex("fffe41000000000042000a00")},
    };
}

} // namespace olvenar_test
