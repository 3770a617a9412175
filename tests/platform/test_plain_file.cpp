// What the readers of whole files do with what is not a plain file: a pipe, a socket, a
// device, a link to one, standard input as a pipe. Each is refused at once, saying what it
// is, whichever reader is asked (an input file, a script, a command's output). And a file
// larger than a limit on the process's memory leaves room for is refused, not read until the
// program ends.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/result/result.h"
#include "platform/files/input_file.h"
#include "platform/files/text_bytes.h"
#include "platform/files/text_file.h"
#include "platform/files/text_limit.h"
#include "platform/run/exchange_file.h"
#include "support/memory_limit.h"
#include "support/rerun_in_child.h"
#include "support/watchdog.h"

namespace {

using olvenar::FailureKind;
using olvenar::SpecialFile;

class PlainFileTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    QString fifo(const char *name) const
    {
        const QString at = path(name);
        EXPECT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
        return at;
    }

    QString link(const char *name, const QString &target) const
    {
        const QString at = path(name);
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
        return at;
    }

    QTemporaryDir dir;
};

TEST_F(PlainFileTest, APipeASocketOrADeviceIsRefusedAtOnceSayingWhatItIs)
{
    // A pipe that a writer holds open and never writes to: reading it would wait for ever.
    const QString held = fifo("held.fifo");
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    // The pipe that standard input is when the program was started as `sleep 1e5 | olvenar`.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const QString standardInput = QStringLiteral("/proc/self/fd/%1").arg(pipeEnds[0]);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(path("socket"));
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.constData());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    struct Case
    {
        const char *name;
        QString path;
        SpecialFile special;
    };
    const Case cases[] = {
        {"a pipe without a writer", fifo("alone.fifo"), SpecialFile::Pipe},
        {"a pipe that a writer holds open", held, SpecialFile::Pipe},
        {"a link to a pipe", link("notes.txt", held), SpecialFile::Pipe},
        {"standard input as a pipe", standardInput, SpecialFile::Pipe},
        {"a socket", path("socket"), SpecialFile::Socket},
        {"a device without end", QStringLiteral("/dev/zero"), SpecialFile::CharacterDevice},
        {"a link to a device", link("zero.txt", QStringLiteral("/dev/zero")),
         SpecialFile::CharacterDevice},
        {"an empty device", QStringLiteral("/dev/null"), SpecialFile::CharacterDevice},
    };
    // Each of the readers: an input file, a script, a command's output.
    using Read = std::function<olvenar::Result<void>(const QString &)>;
    const auto failureOf = [](const auto &result) -> olvenar::Result<void> {
        if (result)
            return {};
        return result.failure();
    };
    const std::pair<const char *, Read> readers[] = {
        {"input file", [&](const QString &p) { return failureOf(readInputDocument(p)); }},
        {"script", [&](const QString &p) { return failureOf(loadTextFile(p, 1 << 20)); }},
        {"output", [&](const QString &p) {
             return failureOf(readExchangeOutput(p, 1 << 20, olvenar::ExchangeFormat(), true));
         }},
    };
    for (const Case &c : cases) {
        for (const auto &[reader, read] : readers) {
            SCOPED_TRACE(std::string(c.name) + ", read as " + reader);
            const olvenar_test::Watchdog watchdog(c.name);
            const auto started = std::chrono::steady_clock::now();
            const olvenar::Result<void> read_ = read(c.path);
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
            ASSERT_FALSE(read_.ok());
            EXPECT_EQ(read_.failure().kind, FailureKind::NotAPlainFile);
            EXPECT_EQ(read_.failure().special, c.special);
            EXPECT_EQ(read_.failure().subject, c.path.toStdString());
        }
    }
    ::close(holder);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ::close(listener);
}

TEST_F(PlainFileTest, ALinkToAPlainFileIsReadThroughIt)
{
    QFile file(path("plain.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text\n");
    file.close();
    const olvenar::Result<QString> read = readInputFile(link("link.txt", file.fileName()));
    ASSERT_TRUE(read.ok()) << read.failure().systemMessage;
    EXPECT_EQ(*read, QStringLiteral("text\n"));
}

// Fault: under `ulimit -v` a file of more than the process may map was read into a buffer as
// large as the machine's free memory allowed, and the refused allocation ended the program.
TEST_F(PlainFileTest, AFileLargerThanAMemoryLimitLeavesRoomForIsRefused)
{
    if (!olvenar_test::inChild()) {
        olvenar_test::rerunInChild(olvenar_test::forAMemoryLimit());
        return;
    }
    // Sparse: its size is real, and reading it would take 512 MB.
    const QString large = path("large.txt");
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(qint64(512) << 20));
    file.close();
    // The limit leaves 128 MB for everything that the process maps from now on.
    ASSERT_TRUE(olvenar_test::leaveRoomForMemory(128ll << 20));

    EXPECT_LE(largestLoadableText(), qint64(64) << 20);
    const olvenar::Result<olvenar::TextDocument> read = readInputDocument(large);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.failure().kind == FailureKind::TooLarge ||
                read.failure().kind == FailureKind::OutOfMemory);
    EXPECT_EQ(read.failure().subject, large.toStdString());
}

} // namespace
