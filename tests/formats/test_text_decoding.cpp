// Decoding text files: a file shows the same text whatever encoding it was saved in, and what
// is not text, too large or unreadable is refused with a message that names the file.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/files/text_file.h"

void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Japanese as a Windows user types it: the full-width tilde that Shift_JIS writes as 0x8160,
// the circled and Roman numerals of the NEC rows, and CR LF line ends, kept as written.
const QString kJapanese = QStringLiteral(
    "吾輩は猫である。名前はまだ無い。\r\n"
    "どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは"
    "記憶している。\r\n"
    "価格は１０００円～２０００円、①から⑩まで、Ⅰ型とⅡ型。\r\n");

const QString kWestern = QStringLiteral("Un café crème coûte 3 €, très cher — dit-il.\n"
                                        "Grüße aus München, schöne Straße.\n");

// The bytes of `text` in `encoding`, made by ICU so that the fixture is exact; a character
// that the encoding lacks fails the test instead of turning into a substitute.
QByteArray encoded(const QString &text, const char *encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(encoding, &status);
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    const auto *source = reinterpret_cast<const UChar *>(text.utf16());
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

QByteArray allByteValues()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes.append(char(value));
    return bytes;
}

struct Case
{
    std::string name;
    QByteArray bytes;
    QString text; // what the user sees
    QString encoding;
    bool lossy = false;
};

std::vector<Case> textCases()
{
    const QByteArray utf8 = kJapanese.toUtf8();
    return {
        {"Utf8", utf8, kJapanese, "UTF-8"},
        {"Utf8WithMark", "\xEF\xBB\xBF" + utf8, kJapanese, "UTF-8"},
        {"Utf16LeWithMark", "\xFF\xFE" + encoded(kJapanese, "UTF-16LE"), kJapanese, "UTF-16LE"},
        {"Utf16BeWithMark", "\xFE\xFF" + encoded(kJapanese, "UTF-16BE"), kJapanese, "UTF-16BE"},
        {"Utf32LeWithMark", QByteArray("\xFF\xFE\0\0", 4) + encoded(kJapanese, "UTF-32LE"),
         kJapanese, "UTF-32LE"},
        {"Utf16LeWithoutMark", encoded(kJapanese, "UTF-16LE"), kJapanese, "UTF-16LE"},
        {"Utf16BeWithoutMark", encoded(kWestern, "UTF-16BE"), kWestern, "UTF-16BE"},
        {"ShiftJis", encoded(kJapanese, "windows-31j"), kJapanese, "Shift_JIS"},
        {"EucJp", encoded(kJapanese, "EUC-JP"), kJapanese, "EUC-JP"},
        {"Windows1252", encoded(kWestern, "windows-1252"), kWestern, "windows-1252"},
        {"PureAscii", "plain text\n", "plain text\n", "UTF-8"},
        {"Empty", "", "", "UTF-8"},
        // Too short for the charset detector to tell anything: the readings decide.
        {"ShiftJisShort", encoded("テスト", "windows-31j"), "テスト", "Shift_JIS"},
        {"EucJpShort", encoded("ありがとう", "EUC-JP"), "ありがとう", "EUC-JP"},
        {"Windows1252ShortValidAsShiftJis", encoded("Ärger", "windows-1252"), "Ärger",
         "windows-1252"},
        {"Windows1252Short", encoded("café", "windows-1252"), "café", "windows-1252"},
        // Written by hand, not by the converter under test: 0x8160 is the full-width tilde
        // in Windows' Shift_JIS, 0x8740 and 0x8754 the NEC row's ① and Ⅰ.
        {"ShiftJisBytes", QByteArray::fromHex("836583588367816087408754"), "テスト～①Ⅰ",
         "Shift_JIS"},
        {"Windows1252Bytes", QByteArray::fromHex("636166e92080"), "café €", "windows-1252"},
        {"LoneCarriageReturnsBecomeLineFeeds", "one\rtwo\r\nthree\r", "one\ntwo\r\nthree\n",
         "UTF-8"},
        {"Utf8WithABadByte", QStringLiteral("吾輩は猫である。").toUtf8() + "\xFF" + utf8,
         QStringLiteral("吾輩は猫である。") + QChar::ReplacementCharacter + kJapanese, "UTF-8",
         true},
    };
}

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class DecodeTextFile : public ::testing::TestWithParam<Case>
{
};

TEST_P(DecodeTextFile, ShowsTheTextAsWritten)
{
    const Case &c = GetParam();
    const DecodedText decoded = decodeTextFile(c.bytes);
    ASSERT_TRUE(decoded.isText) << decoded.problem.toStdString();
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_EQ(decoded.encodingName, c.encoding);
    EXPECT_EQ(decoded.lossy, c.lossy);
    EXPECT_EQ(decoded.problem, QString());
}

INSTANTIATE_TEST_SUITE_P(Encodings, DecodeTextFile, ::testing::ValuesIn(textCases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return info.param.name;
                         });

TEST(DecodeTextFileAcrossEncodings, AShiftJisFileFromWindowsShowsTheSameTextAsItsUtf8Copy)
{
    const QByteArray shiftJis = QByteArray::fromHex("8e9197bf8169816a81608740");
    const QByteArray utf8 = QStringLiteral("資料（）～①").toUtf8();
    EXPECT_EQ(decodeTextFile(shiftJis).text, decodeTextFile(utf8).text);
    EXPECT_EQ(decodeTextFile(encoded(kJapanese, "windows-31j")).text,
              decodeTextFile(kJapanese.toUtf8()).text);
}

class LoadTextFile : public ::testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(LoadTextFile, ReadsTheFileAsItsText)
{
    const LoadedFile loaded = loadTextFile(write("入力.txt", encoded(kJapanese, "windows-31j")));
    ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
    EXPECT_EQ(loaded.content.text, kJapanese);
    EXPECT_EQ(loaded.content.encodingName, "Shift_JIS");
    EXPECT_EQ(loaded.error, QString());
}

TEST_F(LoadTextFile, RefusesWhatIsNotTextNamingTheFile)
{
    QByteArray strayNul("A price list, each line a product and its price.\n");
    strayNul += '\0';
    strayNul += "Tea 3.50\n";
    if (strayNul.size() % 2 != 0)
        strayNul += '\n'; // even, as UTF-16 would be
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"AllByteValues", allByteValues()},
        {"TextWithAStrayNul", strayNul},
        {"ImageHeader", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000100000001008")},
        {"Utf16WithMarkHoldingNulCharacters", QByteArray::fromHex("fffe41000000000042000a00")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name) + ".bin", c.bytes);
        const LoadedFile loaded = loadTextFile(path);
        EXPECT_FALSE(loaded.ok);
        EXPECT_FALSE(loaded.content.isText);
        EXPECT_TRUE(loaded.error.contains(QDir::toNativeSeparators(path)))
            << loaded.error.toStdString();
        EXPECT_TRUE(loaded.error.contains(QStringLiteral("テキストファイルではない")))
            << loaded.error.toStdString();
    }
}

TEST_F(LoadTextFile, RefusesAFileOverTheLimitWithoutReadingIt)
{
    // Sparse: the size is real, the disk holds nothing, and reading it would take half a
    // gigabyte.
    const QString path = dir.filePath("huge.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kLargestLoadableText + 1));
    file.close();

    const LoadedFile loaded = loadTextFile(path);
    EXPECT_FALSE(loaded.ok);
    EXPECT_TRUE(loaded.error.contains(QDir::toNativeSeparators(path)))
        << loaded.error.toStdString();
    EXPECT_TRUE(loaded.error.contains(QStringLiteral("536870913"))) << loaded.error.toStdString();

    const QString small = write("small.txt", QByteArray(101, 'x'));
    EXPECT_FALSE(loadTextFile(small, 100).ok);
    EXPECT_TRUE(loadTextFile(small, 101).ok);
}

TEST_F(LoadTextFile, AMissingFileGivesTheSystemMessageAndNamesTheFile)
{
    const QString path = dir.filePath("消えた.txt");
    const LoadedFile loaded = loadTextFile(path);
    EXPECT_FALSE(loaded.ok);
    QFile missing(path);
    missing.open(QIODevice::ReadOnly);
    EXPECT_EQ(loaded.error,
              QDir::toNativeSeparators(path) + QStringLiteral(": ") + missing.errorString());
}

} // namespace
