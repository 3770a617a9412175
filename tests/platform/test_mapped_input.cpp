// A large input file is mapped rather than read: what the input area shows must stay the
// file's bytes as they were loaded, whatever another program then does to the file, and a
// text larger than the memory the tool may use must be shown without the tool being killed.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <functional>
#include <string_view>
#include <thread>

#include "platform/files/input_file.h"
#include "platform/files/kept_file_map.h"
#include "platform/files/text_limit.h"
#include "support/memory_group.h"
#include "support/memory_limit.h"

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// One MiB of numbered lines with Japanese in them, which a large text repeats.
QByteArray block()
{
    QByteArray bytes;
    for (int line = 0; bytes.size() < kMiB; ++line)
        bytes += QByteArray::number(line) + " 行の中身、𠮷野家 and some ASCII\n";
    return bytes.left(bytes.lastIndexOf('\n', kMiB - 1) + 1);
}

bool writeRepeated(const QString &path, const QByteArray &part, qint64 times)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (qint64 k = 0; k < times; ++k) {
        if (file.write(part) != part.size())
            return false;
    }
    return file.flush();
}

// Whether the document is `part` repeated `times` times, compared where its pieces lie, so
// that a text larger than memory is never copied.
bool isRepeated(const olvenar::TextDocument &document, const QByteArray &part, qint64 times)
{
    if (qint64(document.size()) != part.size() * times)
        return false;
    const std::string_view expected(part.constData(), std::size_t(part.size()));
    std::size_t at = 0; // in `expected`
    bool same = true;
    document.forEachSpan(0, document.size(), [&](std::string_view span) {
        while (same && !span.empty()) {
            const std::size_t take = std::min(span.size(), expected.size() - at);
            same = span.substr(0, take) == expected.substr(at, take);
            span.remove_prefix(take);
            at = (at + take) % expected.size();
        }
    });
    return same;
}

// Fault: an input file was read whole into memory, so a text larger than the memory there is
// could not be opened at all. Mapped, it must keep showing the bytes it was loaded with.
TEST(MappedInput, TheShownTextStaysAsLoadedWhateverAnotherProgramDoesToTheFile)
{
    QTemporaryDir dir;
    const QByteArray part = block();
    constexpr qint64 kTimes = 12; // past the size from which files are mapped
    const QString path = dir.filePath(QStringLiteral("input.txt"));
    ASSERT_TRUE(writeRepeated(path, part, kTimes));
    if (!KeptFileMap::map(path, 0))
        GTEST_SKIP() << "this file system does not tell of writers; input files are read instead";
    const QByteArray encoded = QFile::encodeName(path);
    struct Case
    {
        const char *name;
        std::function<void()> change;
        qint64 sizeAfter; // of the file on the disk, as the other program left it
    };
    const Case cases[] = {
        {"written over in place",
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_EQ(file.write(QByteArray(4 * kMiB, 'z')), 4 * kMiB);
         },
         kTimes * part.size()},
        {"cut short", [&] { ASSERT_EQ(::truncate(encoded.constData(), 10), 0); }, 10},
        {"grown",
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             ASSERT_EQ(file.write("more\n"), 5);
         },
         kTimes * part.size() + 5},
        {"removed", [&] { ASSERT_TRUE(QFile::remove(path)); }, -1},
        {"replaced by a file renamed into place, as editors save",
         [&] {
             const QString saved = dir.filePath(QStringLiteral("input.txt.new"));
             ASSERT_TRUE(writeRepeated(saved, "edited\n", 3));
             ASSERT_EQ(::rename(QFile::encodeName(saved).constData(), encoded.constData()), 0);
         },
         21},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeRepeated(path, part, kTimes));
        const olvenar::Result<olvenar::TextDocument> shown = readInputDocument(path);
        ASSERT_TRUE(shown.ok()) << shown.failure().systemMessage;
        // Another thread, as another program would: its open waits while the bytes are kept.
        std::thread(c.change).join();
        EXPECT_TRUE(isRepeated(*shown, part, kTimes));
        EXPECT_EQ(QFileInfo(path).exists() ? QFileInfo(path).size() : -1, c.sizeAfter);
    }
}

// Fault: the bytes of a mapped file were copied into the process's own memory when a writer
// came, which under a container's limit on memory got the tool killed; a text that had to be
// decoded was read into memory whatever its size.
TEST(MappedInput, ATextLargerThanTheMemoryLeftIsShownKeptAndRefusedOnlyWhereItMustBeDecoded)
{
    if (!olvenar_test::inChild()) {
        // The address sanitizer keeps freed memory a while to catch its use; in a group this
        // small that alone would pass the limit, where the tool itself frees it at once.
        olvenar_test::ChildSetup setup = olvenar_test::forAMemoryLimit();
        const char *sanitizer = std::getenv("ASAN_OPTIONS");
        setup.environment["ASAN_OPTIONS"] =
            std::string(sanitizer ? sanitizer : "") + ":quarantine_size_mb=0";
        olvenar_test::rerunInChild(setup);
        return;
    }
    QTemporaryDir dir;
    const QByteArray part = block();
    constexpr qint64 kTimes = 384; // half as much again as the group's limit
    const QString path = dir.filePath(QStringLiteral("large.txt"));
    const QString legacy = dir.filePath(QStringLiteral("shift-jis.txt"));
    const QString shortLines = dir.filePath(QStringLiteral("short-lines.txt"));
    // Written before the limit, so that only the tool's own use of memory meets it.
    ASSERT_TRUE(writeRepeated(path, part, kTimes));
    // "日本語" in Shift-JIS, 192 MB: more than the group leaves for a decoded text.
    ASSERT_TRUE(writeRepeated(legacy, QByteArray("\x93\xfa\x96\x7b\x8c\xea\n").repeated(65536), 420));
    ASSERT_TRUE(writeRepeated(shortLines, QByteArray("1\n").repeated(512 * 1024), 160));
    if (!KeptFileMap::map(path, 0))
        GTEST_SKIP() << "this file system does not tell of writers; input files are read instead";
    const olvenar_test::MemoryGroup group(256 * kMiB);
    if (!group.made())
        GTEST_SKIP() << group.why().toStdString();
    ASSERT_LT(largestLoadableText(), kTimes * part.size()) << "the text does not fit in memory";

    const olvenar::Result<olvenar::TextDocument> shown = readInputDocument(path);
    ASSERT_TRUE(shown.ok()) << shown.failure().systemMessage;
    // Cut short by another program: the bytes must be kept somewhere other than memory.
    std::thread([&] { ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 0), 0); }).join();
    EXPECT_TRUE(isRepeated(*shown, part, kTimes));

    // Lines of two bytes: an index of four bytes for each, twice the text, which no memory
    // left here holds. Refused as the index passes what there is, not killed.
    const olvenar::Result<olvenar::TextDocument> tooDense = readInputDocument(shortLines);
    ASSERT_FALSE(tooDense.ok());
    EXPECT_EQ(tooDense.failure().kind, olvenar::FailureKind::OutOfMemory);

    const olvenar::Result<olvenar::TextDocument> decoded = readInputDocument(legacy);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.failure().kind, olvenar::FailureKind::TooLarge);
    EXPECT_EQ(decoded.failure().size, QFileInfo(legacy).size());
    EXPECT_GT(decoded.failure().limit, 0);
    EXPECT_LT(decoded.failure().limit, decoded.failure().size) << "the limit it passed";
}

} // namespace


