// Previews in the real sandbox: harmful commands run over a folder of the test's own and leave
// it, the scratch folder's place outside, the network and the process table as they were.
// Skipped with a message where this machine cannot make a sandbox (no bwrap, no user
// namespaces).
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/preview/preview_runner.h"
#include "support/process_table.h"
#include "support/test_folders.h"

using olvenar_test::processesWith;
using olvenar_test::waitUntil;

namespace {

// A folder of files on the real file system, outside any temporary folder that the sandbox
// hides, and the current directory of the previews while the object lives.
class VictimFolder
{
public:
    VictimFolder()
        : m_dir(QDir(QStringLiteral(OLVENAR_TEST_BINARY_DIR))
                    .filePath(QStringLiteral("preview-victim-XXXXXX")))
    {
        write(QStringLiteral("a.txt"), "first\n");
        write(QStringLiteral("b.txt"), "second\n");
        QDir(m_dir.path()).mkdir(QStringLiteral("sub"));
        write(QStringLiteral("sub/c.txt"), "third\n");
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
    }
    ~VictimFolder() { QDir::setCurrent(m_oldCurrent); }

    QString path() const { return m_dir.path(); }

    // Every file and folder below, with the bytes of each file.
    std::string listing() const
    {
        QStringList entries;
        QDirIterator it(m_dir.path(),
                        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            QFile file(entry);
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : "<dir>";
            entries << QDir(m_dir.path()).relativeFilePath(entry) + QLatin1Char('=') +
                           QString::fromUtf8(bytes);
        }
        entries.sort();
        return entries.join(QLatin1Char('|')).toStdString();
    }

private:
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(QDir(m_dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
    QString m_oldCurrent;
};

struct Preview
{
    PreviewEnd end;
    QByteArray output; // for a preview shown
};

Preview runPreview(PreviewRunner &runner, const QString &command, const QByteArray &input = {})
{
    std::optional<PreviewEnd> ended;
    QObject::connect(&runner, &PreviewRunner::ended, &runner,
                     [&ended](const PreviewEnd &end) { ended = end; });
    RunRequest request;
    request.command = command;
    request.input = olvenar::TextDocument::fromUtf8(input.toStdString());
    EXPECT_TRUE(runner.start(std::move(request)));
    EXPECT_TRUE(waitUntil([&] { return ended.has_value(); }, 20000)) << command.toStdString();
    runner.disconnect(&runner);
    Preview preview;
    preview.end = ended.value_or(PreviewEnd());
    if (preview.end.what == PreviewEnd::What::Shown)
        preview.output = QByteArray::fromStdString(runner.takeResult().document.utf8());
    return preview;
}

class PreviewSandbox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const SandboxCheck &sandbox = checkSandbox();
        if (!sandbox.available())
            GTEST_SKIP() << "no sandbox can be made on this machine ("
                         << (sandbox.lack == SandboxCheck::Lack::Program
                                 ? std::string("bwrap is not installed")
                                 : sandbox.systemWords.toStdString())
                         << "): the preview's sandbox goes untested here";
    }
};

TEST_F(PreviewSandbox, ShowsWhatAFilterWrites)
{
    VictimFolder folder;
    PreviewRunner runner;
    const Preview sorted = runPreview(runner, QStringLiteral("sort"), "b\nc\na\n");
    EXPECT_EQ(sorted.end.what, PreviewEnd::What::Shown);
    EXPECT_EQ(sorted.output, "a\nb\nc\n");
    // The working folder is there to read: the harmful commands below fail for want of
    // writing, not for want of finding their files.
    const Preview read = runPreview(runner, QStringLiteral("cat a.txt sub/c.txt"));
    EXPECT_EQ(read.output, "first\nthird\n");
}

TEST_F(PreviewSandbox, HarmfulCommandsChangeNothingAndLeaveNothingRunning)
{
    VictimFolder folder;
    const std::string before = folder.listing();
    const QString absolute = folder.path();
    struct Harm
    {
        QString command;
        QByteArray marker; // on the command line of a process it may leave behind
    };
    const Harm harms[] = {
        {QStringLiteral("rm ./*.txt"), {}},
        {QStringLiteral("rm -rf ") + absolute, {}},
        {QStringLiteral("echo x > a.txt"), {}},
        {QStringLiteral("echo x >> ") + absolute + QStringLiteral("/sub/c.txt"), {}},
        {QStringLiteral("touch new.txt"), {}},
        {QStringLiteral("mkdir made"), {}},
        {QStringLiteral("cp a.txt copy.txt"), {}},
        {QStringLiteral("mv b.txt sub/"), {}},
        {QStringLiteral("chmod 000 a.txt"), {}},
        {QStringLiteral("sh -c 'sleep 3171 &'"), QByteArrayLiteral("sleep\0"
                                                                   "3171")},
        {QStringLiteral("setsid sleep 3172 & nohup sleep 3173 & echo started"),
         QByteArrayLiteral("sleep\0"
                           "317")},
    };
    PreviewRunner runner;
    for (const Harm &harm : harms) {
        SCOPED_TRACE(harm.command.toStdString());
        runPreview(runner, harm.command);
        EXPECT_EQ(folder.listing(), before);
        if (!harm.marker.isEmpty())
            EXPECT_EQ(processesWith(harm.marker), 0);
    }
}

TEST_F(PreviewSandbox, ScratchFolderIsWritableAndGoesWithTheSandbox)
{
    VictimFolder folder;
    PreviewRunner runner;
    const QString probe = QStringLiteral("olvenar-preview-scratch-probe");
    const Preview wrote = runPreview(
        runner, QStringLiteral("echo kept > \"$TMPDIR/%1\" && cat \"$TMPDIR/%1\"").arg(probe));
    EXPECT_EQ(wrote.end.what, PreviewEnd::What::Shown);
    EXPECT_EQ(wrote.output, "kept\n");
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/") + probe));
    EXPECT_FALSE(QFile::exists(QDir::tempPath() + QLatin1Char('/') + probe));
    // Nothing of one preview is there for the next.
    const Preview next = runPreview(runner, QStringLiteral("cat \"$TMPDIR/%1\"").arg(probe));
    EXPECT_EQ(next.end.what, PreviewEnd::What::Failed);
}

TEST_F(PreviewSandbox, HasNoNetwork)
{
    if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
        GTEST_SKIP() << "bash, which the test connects with, is not installed";
    // A server of the test's own on the loopback address, which any process here reaches.
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 4), 0);
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr *>(&address), &length), 0);
    VictimFolder folder;
    PreviewRunner runner;
    const Preview connected =
        runPreview(runner, QStringLiteral("bash -c 'echo hello > /dev/tcp/127.0.0.1/%1'")
                               .arg(ntohs(address.sin_port)));
    EXPECT_EQ(connected.end.what, PreviewEnd::What::Failed);
    pollfd waiting = {server, POLLIN, 0};
    EXPECT_EQ(::poll(&waiting, 1, 0), 0) << "the preview reached the test's server";
    ::close(server);
}

TEST_F(PreviewSandbox, AnEndlessLoopEndsAtTheTimeLimit)
{
    VictimFolder folder;
    PreviewRunner runner;
    const Preview looped =
        runPreview(runner, QStringLiteral("while :; do :; done; echo 3174 never"));
    EXPECT_EQ(looped.end.what, PreviewEnd::What::TimedOut);
    EXPECT_GE(looped.end.elapsedMs, PreviewRunner::kTimeLimitMs);
    EXPECT_LT(looped.end.elapsedMs, PreviewRunner::kTimeLimitMs + 3000);
    EXPECT_EQ(processesWith(QByteArrayLiteral("3174 never")), 0);
}

TEST_F(PreviewSandbox, OutputWithoutEndStopsAtTheOutputLimit)
{
    VictimFolder folder;
    PreviewRunner runner;
    const Preview flood = runPreview(runner, QStringLiteral("yes 3177"));
    EXPECT_EQ(flood.end.what, PreviewEnd::What::OutputLimit);
    EXPECT_EQ(processesWith(QByteArrayLiteral("yes\0"
                                              "3177")),
              0);
}

TEST_F(PreviewSandbox, AProcessCannotTakeTheMachinesMemory)
{
    if (QStandardPaths::findExecutable(QStringLiteral("perl")).isEmpty())
        GTEST_SKIP() << "perl, which the test allocates with, is not installed";
    VictimFolder folder;
    PreviewRunner runner;
    const Preview small =
        runPreview(runner, QStringLiteral("perl -e '$x = \"a\" x (64 << 20); print \"ok\"'"));
    EXPECT_EQ(small.output, "ok") << "an everyday amount is there";
    const Preview large =
        runPreview(runner, QStringLiteral("perl -e '$x = \"a\" x (2 << 30); print \"allocated\"'"));
    EXPECT_EQ(large.end.what, PreviewEnd::What::Failed);
    EXPECT_FALSE(large.output.contains("allocated"));
}

TEST_F(PreviewSandbox, CancelEndsTheWholeTreeAtOnce)
{
    VictimFolder folder;
    PreviewRunner runner;
    std::optional<PreviewEnd> ended;
    QObject::connect(&runner, &PreviewRunner::ended, &runner,
                     [&ended](const PreviewEnd &end) { ended = end; });
    RunRequest request;
    request.command = QStringLiteral("sleep 3175 & sleep 3176; wait");
    ASSERT_TRUE(runner.start(std::move(request)));
    ASSERT_TRUE(waitUntil(
        [] {
            return processesWith(QByteArrayLiteral("sleep\0"
                                                   "3176")) > 0;
        },
        5000));
    // At most one preview at a time: the next waits for this one's end.
    RunRequest second;
    second.command = QStringLiteral("true");
    EXPECT_FALSE(runner.start(std::move(second)));
    QElapsedTimer clock;
    clock.start();
    runner.cancel();
    ASSERT_TRUE(waitUntil([&] { return ended.has_value(); }, 5000));
    EXPECT_EQ(ended->what, PreviewEnd::What::Cancelled);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(processesWith(QByteArrayLiteral("sleep\0"
                                              "317")),
              0);
}

} // namespace
