// Loading whole files: a file is read as its text, and what is not text, too large or
// unreadable is refused with the facts that name the file and say what was in the way.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/files/input_file.h"
#include "platform/files/text_file.h"
#include "support/text_fixtures.h"

namespace {

using olvenar::FailureKind;
using olvenar_test::encoded;
using olvenar_test::japaneseText;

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
    const olvenar::Result<DecodedText> loaded =
        loadTextFile(write("入力.txt", encoded(japaneseText(), "windows-31j")));
    ASSERT_TRUE(loaded.ok()) << loaded.failure().systemMessage;
    EXPECT_EQ(loaded->text, japaneseText());
    EXPECT_EQ(loaded->encodingName, "Shift_JIS");
}

TEST_F(LoadTextFile, RefusesWhatIsNotTextNamingTheFile)
{
    for (const olvenar_test::NotText &c : olvenar_test::notTextCases()) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name) + ".bin", c.bytes);
        const olvenar::Result<DecodedText> loaded = loadTextFile(path);
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.failure().kind, FailureKind::NotText);
        EXPECT_EQ(loaded.failure().subject, path.toStdString());
        EXPECT_EQ(loaded.failure().character, U'\0');
    }
}

TEST_F(LoadTextFile, RefusesAFileOverTheLimitWithoutReadingIt)
{
    // Sparse: the size is real, the disk holds nothing, and reading it would take all of the
    // memory there is. Twice the limit, as the limit moves with the memory that other programs
    // free while the test runs: a file just past it could fall under it and be read.
    const QString path = dir.filePath("huge.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const qint64 limit = largestLoadableText();
    ASSERT_TRUE(file.resize(2 * limit));
    file.close();

    const olvenar::Result<DecodedText> loaded = loadTextFile(path);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.failure().kind, FailureKind::TooLarge);
    EXPECT_EQ(loaded.failure().subject, path.toStdString());
    EXPECT_EQ(loaded.failure().size, 2 * limit);
    // The limit follows the memory available, within a few percent while the test runs.
    EXPECT_NEAR(double(loaded.failure().limit), double(limit), 0.05 * double(limit));
    const olvenar::Result<olvenar::TextDocument> input = readInputDocument(path);
    ASSERT_FALSE(input.ok());
    EXPECT_EQ(input.failure().kind, FailureKind::TooLarge);

    const QString small = write("small.txt", QByteArray(101, 'x'));
    EXPECT_FALSE(loadTextFile(small, 100).ok());
    EXPECT_TRUE(loadTextFile(small, 101).ok());
}

TEST_F(LoadTextFile, AMissingFileGivesTheSystemMessageAndNamesTheFile)
{
    const QString path = dir.filePath("消えた.txt");
    const olvenar::Result<DecodedText> loaded = loadTextFile(path);
    ASSERT_FALSE(loaded.ok());
    QFile missing(path);
    missing.open(QIODevice::ReadOnly);
    EXPECT_EQ(loaded.failure().kind, FailureKind::System);
    EXPECT_EQ(loaded.failure().operation, olvenar::Operation::Open);
    EXPECT_EQ(loaded.failure().subject, path.toStdString());
    EXPECT_EQ(loaded.failure().systemMessage, missing.errorString().toStdString());
}

// The input pane's reading: RTF by its bytes, anything else decoded, and a refusal of either
// reader names the file, which the readers themselves never see.
TEST_F(LoadTextFile, AnInputFileIsShownAsItsTextOrRefusedNamingTheFile)
{
    const olvenar::Result<QString> rtf =
        readInputFile(write("memo.rtf", "{\\rtf1\\ansi first\\par second}"));
    ASSERT_TRUE(rtf.ok());
    EXPECT_EQ(*rtf, "first\nsecond");

    const olvenar::Result<QString> plain =
        readInputFile(write("plain.txt", encoded(japaneseText(), "EUC-JP")));
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(*plain, japaneseText());

    const QString image =
        write("image.png", QByteArray::fromHex("89504e470d0a1a0a0000000d494844520000001000"));
    const olvenar::Result<QString> refused = readInputFile(image);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().kind, FailureKind::NotText);
    EXPECT_EQ(refused.failure().subject, image.toStdString());
}

// A decoded text of millions of characters is encoded for the input area in two halves side by
// side; a character of two UTF-16 units right where the halves meet must come through whole,
// and every other character as it was.
TEST_F(LoadTextFile, ALargeDecodedFileKeepsEveryCharacterWhereItsHalvesMeet)
{
    const qsizetype length = qsizetype(9) << 19; // past where two threads share the work
    QString text;
    text.reserve(length);
    const QString line = QString::fromUtf8("日本語のテキスト, plain text\n");
    while (text.size() < length)
        text += line;
    text.truncate(length);
    const QString pair = QString::fromUtf8("😀");
    for (const qsizetype at : {length / 2 - 1, length / 2, length / 2 + 1}) {
        SCOPED_TRACE(at);
        QString shown = text;
        shown.replace(at, 2, pair);
        const olvenar::Result<olvenar::TextDocument> loaded =
            readInputDocument(write("utf16.txt", "\xFF\xFE" + encoded(shown, "UTF-16LE")));
        ASSERT_TRUE(loaded.ok());
        EXPECT_TRUE(loaded->utf8() == shown.toUtf8().toStdString());
    }
}

} // namespace
