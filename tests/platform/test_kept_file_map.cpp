// A large result that nothing writes to is mapped rather than read: it must read as the file
// did, byte for byte and index for index, and keep reading so when something later cuts the
// file short or writes over it.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/files/kept_file_map.h"
#include "platform/files/text_bytes.h"

namespace {

constexpr qint64 kLarge = qint64(9) << 20; // mapped from 8 MiB
constexpr qint64 kLimit = qint64(1) << 30;

// About `bytes` bytes of lines whose kind comes in turn, so that every part and every block
// of the index meets it: Japanese, CR LF, long lines, and `extra` between them.
QByteArray largeText(qint64 bytes, const QByteArray &extra)
{
    QByteArray text;
    text.reserve(bytes + 8192);
    for (int line = 0; text.size() < bytes; ++line) {
        text += QByteArray::number(line);
        switch (line % 5) {
        case 0:
            text += " 日本語の行、𠮷野家\n";
            break;
        case 1:
            text += " ending in CR LF\r\n";
            break;
        case 2:
            text += QByteArray(5000 + line % 97, 'x') + '\n';
            break;
        case 3:
            text += extra + '\n';
            break;
        default:
            text += " plain\n";
            break;
        }
    }
    return text;
}

class KeptFileMapTest : public ::testing::Test
{
protected:
    QString write(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("tmp2.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    QTemporaryDir dir;
};

// The index of a mapped text is the index of the same bytes read into memory.
void expectSameIndex(const olvenar::TextBuffer &mapped, const olvenar::TextBuffer &read)
{
    ASSERT_EQ(mapped.bytes(), read.bytes());
    EXPECT_EQ(mapped.isWellFormed(), read.isWellFormed());
    EXPECT_EQ(mapped.units(), read.units());
    ASSERT_EQ(mapped.newlineCount(), read.newlineCount());
    for (std::size_t i = 0; i < read.newlineCount(); i += 997)
        EXPECT_EQ(mapped.newlineAt(i), read.newlineAt(i));
    for (std::size_t offset = 0; offset < read.size(); offset += 65521) {
        const std::size_t units = read.unitsBefore(read.offsetOfUnits(offset / 2));
        EXPECT_EQ(mapped.unitsBefore(mapped.offsetOfUnits(offset / 2)), units);
    }
    ASSERT_EQ(mapped.longLines().size(), read.longLines().size());
    EXPECT_EQ(mapped.longestLine().line, read.longestLine().line);
    EXPECT_EQ(mapped.longestLine().length, read.longestLine().length);
}

TEST_F(KeptFileMapTest, AMappedTextReadsAndIsIndexedAsTheFileByteForByte)
{
    if (!KeptFileMap::map(write(QByteArray(kLarge, 'a')), 0))
        GTEST_SKIP() << "this file system does not tell of writers; results are read instead";
    struct Case
    {
        const char *name;
        QByteArray text;
    };
    const Case cases[] = {
        {"UTF-8 with CR LF and long lines", largeText(kLarge, "ascii")},
        {"bytes that are not UTF-8", largeText(kLarge, "\xff\xfe bad \xe6\x97")},
        {"no final line end", largeText(kLarge, "end").chopped(1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.text);
        const olvenar::Result<olvenar::TextBufferPtr> mapped =
            readTextBuffer(path, TextReading{.largest = kLimit, .mapWhenKept = true});
        ASSERT_TRUE(mapped.ok());
        const olvenar::TextBufferPtr read =
            olvenar::TextBuffer::copyOf(std::string_view(c.text.constData(), c.text.size()));
        expectSameIndex(**mapped, *read);
        QFile::remove(path);
    }
}

TEST_F(KeptFileMapTest, AFileOpenForWritingIsReadAndWhatIsAddedIsRead)
{
    const QString path = write(QByteArray(kLarge, 'a'));
    QFile writer(path);
    ASSERT_TRUE(writer.open(QIODevice::Append));
    EXPECT_EQ(KeptFileMap::map(path, 0), nullptr);
    ASSERT_EQ(writer.write("more"), 4);
    ASSERT_TRUE(writer.flush());
    const olvenar::Result<olvenar::TextBufferPtr> read = readTextBuffer(
        path, TextReading{.largest = kLimit, .followGrowth = true, .mapWhenKept = true});
    ASSERT_TRUE(read.ok());
    EXPECT_EQ((*read)->size(), std::size_t(kLarge + 4));
    EXPECT_TRUE((*read)->bytes().ends_with("amore"));
}

TEST_F(KeptFileMapTest, BytesStayAsTheyWereWhenTheFileIsCutShortOrWrittenOver)
{
    const QByteArray original = largeText(kLarge, "original");
    struct Case
    {
        const char *name;
        std::function<void(const QString &)> change;
        QByteArray fileAfter;
    };
    const Case cases[] = {
        {"opened to be written anew",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             ASSERT_EQ(file.write("short"), 5);
         },
         "short"},
        {"cut short by its name",
         [](const QString &path) {
             ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 3), 0);
         },
         original.left(3)},
        {"written over in place",
         [&original](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_EQ(file.write(QByteArray(original.size(), 'z')), original.size());
         },
         QByteArray(original.size(), 'z')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(original);
        const olvenar::Result<olvenar::TextBufferPtr> mapped =
            readTextBuffer(path, TextReading{.largest = kLimit, .mapWhenKept = true});
        ASSERT_TRUE(mapped.ok());
        const std::shared_ptr<KeptFileMap> map = KeptFileMap::map(path, 0);
        if (!map)
            GTEST_SKIP() << "this file system does not tell of writers; results are read instead";
        // Another thread, as another process would: its open waits until the bytes are ours.
        std::thread([&] { c.change(path); }).join();
        // The copy is all there is of the bytes now: handing its pages back would lose them.
        map->forgetPages(map->data(), map->size());
        const std::string_view before(original.constData(), std::size_t(original.size()));
        EXPECT_TRUE(std::string_view(map->data(), map->size()) == before);
        EXPECT_TRUE((*mapped)->bytes() == before);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.fileAfter);
    }
}

} // namespace
