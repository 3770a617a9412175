// The command runner with real /bin/sh commands: what reaches the exchange files, how the end
// of a command is reported, and stopping a command with everything it started.
#include <QBuffer>
#include <QDir>
#include <QRandomGenerator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/command/command_line.h"
#include "platform/run/command_runner.h"
#include "platform/run/exchange_file.h"
#include "platform/run/exchange_folder.h"
#include "platform/run/exchange_text.h"
#include "support/rerun_in_child.h"
#include "support/test_folders.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each test gets its own exchange folder and runner. The finished signal stores the outcome and
// then raises ended, so any wait on ended sees the outcome that goes with it.
class CommandRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder must exist before any exchange file is written into it. If it cannot be made,
        // the test stops with the system's message.
        const olvenar::Result<void> made = folder.ensure();
        ASSERT_TRUE(made) << made.failure().systemMessage;
        QObject::connect(&runner, &CommandRunner::finished,
                         [this](const RunOutcome &o) { outcome = o; ended = true; });
    }

    // Writes the input file (empty by default), joins the command and up to three parameters into
    // one line, starts it and waits for finished. If the wait times out, the failure is recorded
    // and the outcome kept from the last run comes back.
    RunOutcome run(const char *command, const QString &input = {}, const char *p1 = "",
                   const char *p2 = "", const char *p3 = "")
    {
        EXPECT_TRUE(writeExchangeFile(folder.inputPath(), input).ok());
        // Cleared before starting, so a flag left from an earlier run cannot end this wait at
        // once.
        ended = false;
        runner.start(olvenar::ComposeCommandLine(command, p1, p2, p3), folder.inputPath(),
                     folder.outputPath(), folder.errorOutputPath());
        EXPECT_TRUE(olvenar_test::waitUntil([this] { return ended; }));
        return outcome;
    }

    // A read failure comes back as marker text carrying the system message. The comparison then
    // fails and shows why, instead of the test aborting.
    QString result() const
    {
        const olvenar::Result<QString> read = readExchangeFile(folder.outputPath());
        if (!read)
            return QStringLiteral("(not read: %1)")
                .arg(QString::fromStdString(read.failure().systemMessage));
        return *read;
    }

    ExchangeFolder folder;
    CommandRunner runner;
    RunOutcome outcome;
    bool ended = false;
};

TEST_F(CommandRunnerTest, FiltersTheInputFileIntoTheOutputFile)
{
    // tr changes only ASCII letters, so the Japanese characters check that multi-byte UTF-8 passes
    // through both exchange files untouched.
    const RunOutcome o = run("tr a-z A-Z", QStringLiteral("abc\n日本語 x\n"));
    EXPECT_EQ(o.end, RunOutcome::End::Exited);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(result(), QStringLiteral("ABC\n日本語 X\n"));
}

TEST_F(CommandRunnerTest, ParametersArriveAsArgumentsSplitAtSpaces)
{
    // The empty middle parameter gives no argument, and "b c" gives two. printf repeats its format
    // once for each of a, b and c, giving "[a][b][c]".
    run("printf '[%s]'", {}, "a", "", "b c");
    EXPECT_EQ(result(), QStringLiteral("[a][b][c]"));
}

TEST_F(CommandRunnerTest, ExitStatusAndErrorOutputAreReported)
{
    // grep finds nothing, yet the later commands still run. The status is that of the last exit,
    // 3, and only the text sent to stderr lands in errorOutput.
    const RunOutcome o = run("grep zzz; echo 'oops' >&2; exit 3", QStringLiteral("abc\n"));
    EXPECT_EQ(o.end, RunOutcome::End::Exited);
    EXPECT_EQ(o.exitCode, 3);
    EXPECT_EQ(o.errorOutput, QStringLiteral("oops\n"));
}

TEST_F(CommandRunnerTest, MissingCommandEndsWithTheShellsStatus)
{
    // The shell's status 127 for an unknown command arrives as an ordinary exit, not as a failure
    // to start.
    const RunOutcome o = run("no-such-command-olvenar");
    EXPECT_EQ(o.end, RunOutcome::End::Exited);
    EXPECT_EQ(o.exitCode, 127);
    EXPECT_TRUE(o.errorOutput.contains(QStringLiteral("not found"))) << o.errorOutput.toStdString();
}

TEST_F(CommandRunnerTest, CommandStartsInTheCurrentDirectory)
{
    QTemporaryDir here;
    const QString before = QDir::currentPath();
    // The current directory is changed only around run and restored at once. Paths are compared in
    // canonical form because a temporary path may pass through symbolic links.
    QDir::setCurrent(here.path());
    run("pwd");
    QDir::setCurrent(before);
    EXPECT_EQ(QDir(result().trimmed()).canonicalPath(), QDir(here.path()).canonicalPath());
}

TEST_F(CommandRunnerTest, StopEndsTheCommandAndWhatItStarted)
{
    QTemporaryDir marks;
    const QString pidFile = marks.filePath(QStringLiteral("child.pid"));
    ended = false;
    // The shell starts sleep in the background, writes its pid and then waits. So stop meets both
    // the shell and a process that the shell started.
    const std::string line = olvenar::ComposeCommandLine(
        ("sleep 60 & echo $! > '" + pidFile.toStdString() + "'; wait").c_str(), "", "", "");
    ASSERT_TRUE(writeExchangeFile(folder.inputPath(), QString()));
    runner.start(line, folder.inputPath(), folder.outputPath(), folder.errorOutputPath());
    // The file can exist before echo has written into it, so the wait also requires content.
    ASSERT_TRUE(olvenar_test::waitUntil([&] { return QFile::exists(pidFile) && QFile(pidFile).size() > 0; }));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t child = pid_t(file.readAll().trimmed().toInt());
    ASSERT_GT(child, 0);

    runner.stop();
    ASSERT_TRUE(olvenar_test::waitUntil([this] { return ended; }));
    EXPECT_EQ(outcome.end, RunOutcome::End::Stopped);
    // Signal 0 delivers nothing; kill only fails once no process with that pid is left. The sleep
    // gets up to 5000 ms to disappear.
    EXPECT_TRUE(olvenar_test::waitUntil([child] { return ::kill(child, 0) != 0; }, 5000))
        << "the background child outlived the stop";
}

TEST_F(CommandRunnerTest, KilledBySignalIsNotSuccess)
{
    // $$ is the shell's own pid, so the shell kills itself. The result is reported as Signalled
    // with SIGKILL, not as an exit code.
    const RunOutcome o = run("kill -9 $$");
    EXPECT_EQ(o.end, RunOutcome::End::Signalled);
    EXPECT_EQ(o.signal, SIGKILL);
}

TEST_F(CommandRunnerTest, ErrorOutputKeepsItsFirstAndLastPartAndSaysHowMuchIsLeftOut)
{
    // tr turns 3000000 zero bytes into 'e' on stderr, and "ok" goes to the output. The kept head,
    // the kept tail and the dropped count must add up to exactly 3000000, and both the kept text
    // and the file on disk must stay within kErrorOutputKept.
    const RunOutcome o = run("head -c 3000000 /dev/zero | tr '\\0' e >&2; echo ok");
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(result(), QStringLiteral("ok\n"));
    EXPECT_GT(o.errorOutputDropped, 0);
    EXPECT_EQ(o.errorOutput.size() + o.errorOutputTail.size() + o.errorOutputDropped, 3000000);
    EXPECT_LE(o.errorOutput.size() + o.errorOutputTail.size(), CommandRunner::kErrorOutputKept);
    // The head holds only 'e' characters, so no marker text is inserted into the kept error
    // output.
    EXPECT_EQ(o.errorOutput, QString(o.errorOutput.size(), QLatin1Char('e')));
    EXPECT_LE(QFileInfo(folder.errorOutputPath()).size(), CommandRunner::kErrorOutputKept);
}

// Fault: after the program was killed outright, a command that it had started kept writing
// until the disk was full. The program is killed here as the system would kill it; the
// command and what it started, in its group and in a session of their own, end with it.
TEST_F(CommandRunnerTest, AProgramKilledOutrightTakesItsRunAlong)
{
    // The marks folder reaches the rerun child through the environment. Only the parent's branch
    // below creates it.
    const QString marks = qEnvironmentVariable("OLVENAR_TEST_MARKS");
    if (olvenar_test::inChild()) {
        // The program: starts the run, and waits to be killed.
        const std::string line = olvenar::ComposeCommandLine(
            ("yes > /dev/null & echo $! > '" + marks.toStdString() + "/writer'; "
             "(setsid sh -c 'echo $$ > \"" + marks.toStdString() +
             "/escaped\"; exec sleep 600' &); sleep 600")
                .c_str(),
            "", "", "");
        // The line built above starts yes in the background and records its pid. A setsid subshell
        // records its own pid and then execs sleep, so the "escaped" pid is a sleep in a session
        // of its own.
        ASSERT_TRUE(writeExchangeFile(folder.inputPath(), QString()));
        runner.start(line, folder.inputPath(), folder.outputPath(), folder.errorOutputPath());
        // The predicate is never true, so this only keeps the child running for up to 60000 ms,
        // long enough for the parent to kill it first.
        olvenar_test::waitUntil([] { return false; }, 60000);
        return;
    }
    QTemporaryDir place;
    // The child reruns this test with OLVENAR_TEST_MARKS set to place, which outlives the child.
    const pid_t program = olvenar_test::startInChild({.what = "a program that runs a command",
                                                      .environment = {{"OLVENAR_TEST_MARKS",
                                                                       place.path().toStdString()}},
                                                      .adjust = {},
                                                      .scratch = {}});
    ASSERT_GT(program, 0);
    // Polls the named file for up to 20000 ms until it holds a positive pid. It returns 0 if none
    // appears.
    const auto pidIn = [&](const char *name) {
        const QString path = place.filePath(QString::fromUtf8(name));
        pid_t pid = 0;
        olvenar_test::waitUntil(
            [&] { return (pid = pid_t(olvenar_test::fileBytes(path).trimmed().toInt())) > 0; },
            20000);
        return pid;
    };
    const pid_t writer = pidIn("writer");
    const pid_t escaped = pidIn("escaped");
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    // These checks come after the kill and waitpid, so the program child is killed and reaped even
    // when a pid file never appeared.
    ASSERT_GT(writer, 0);
    ASSERT_GT(escaped, 0);
    EXPECT_TRUE(olvenar_test::waitUntil([&] { return ::kill(writer, 0) != 0; }, 5000))
        << "the command outlived the program";
    EXPECT_TRUE(olvenar_test::waitUntil([&] { return ::kill(escaped, 0) != 0; }, 5000))
        << "a process that left the command's group outlived the program";
}

// The folder must carry no group or other permission bits, and destroying it must remove it
// together with a file inside.
TEST(ExchangeFolderTest, IsPrivateAndGoesAwayWithItsFiles)
{
    QString path;
    {
        ExchangeFolder folder;
        ASSERT_TRUE(folder.ensure());
        path = folder.path();
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther), QFile::Permissions());
        ASSERT_TRUE(writeExchangeFile(folder.inputPath(), QStringLiteral("x")));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(ExchangeFolderTest, ReportsAFolderThatCannotBeMade)
{
    // Creating a folder under /proc fails. The failure must be of kind System, carry the system's
    // message and name the path as its subject.
    ExchangeFolder folder(QStringLiteral("/proc/olvenar-no-such-place"));
    const olvenar::Result<void> made = folder.ensure();
    ASSERT_FALSE(made);
    EXPECT_EQ(made.failure().kind, olvenar::FailureKind::System);
    EXPECT_FALSE(made.failure().systemMessage.empty());
    EXPECT_EQ(made.failure().subject, "/proc/olvenar-no-such-place");
}

TEST(ExchangeFileTest, InvalidUtf8BecomesReplacementCharactersNotLoss)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 0xff can never start a UTF-8 sequence, and e6 97 is a three-byte start cut short by the
    // newline.
    file.write("a\xff" "b\xe6\x97\n");
    file.close();
    const olvenar::Result<QString> read = readExchangeFile(path);
    ASSERT_TRUE(read);
    // Each byte of a broken sequence stands as one replacement character.
    EXPECT_EQ(*read, QStringLiteral("a\uFFFDb\uFFFD\uFFFD\n"));
}

TEST(ExchangeFileTest, ReadingInChunksDecodesExactlyAsTheWhole)
{
    // Valid text with characters of every length, then the same with random bytes mixed in:
    // no chunk boundary may split, drop or double a character or a replacement.
    QByteArray valid = QStringLiteral("aé日本語😀\n").toUtf8().repeated(40);
    QByteArray noisy = valid;
    // The fixed seed 7 makes the noisy bytes the same on every run.
    QRandomGenerator random(7);
    // Every fifth byte is overwritten, which breaks characters at many different places.
    for (int i = 0; i < noisy.size(); i += 5)
        noisy[i] = char(random.bounded(256));
    noisy += "\xe6\x97"; // an incomplete character at the very end
    for (const QByteArray &bytes : {valid, noisy}) {
        // Chunks of 1 to 3 bytes are shorter than a four-byte character, so characters and broken
        // sequences cross chunk boundaries; 64 spans several characters at once.
        for (qint64 chunk : {1, 2, 3, 5, 7, 64}) {
            QBuffer buffer;
            buffer.setData(bytes);
            ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
            QString text, error;
            ASSERT_TRUE(readExchangeText(buffer, text, error, chunk));
            // Decoding the whole array in one go is the reference that each chunked read must
            // match exactly.
            EXPECT_EQ(text, decodeExchangeText(bytes)) << "chunk " << chunk;
        }
    }
}

TEST(ExchangeFileTest, RefusesAResultLargerThanItCanHold)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100, 'x'));
    file.close();
    // 100 bytes against a limit of 50 must yield a TooLarge failure carrying both sizes and the
    // path, not truncated text.
    const olvenar::Result<QString> read = readExchangeFile(path, 50);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.failure().kind, olvenar::FailureKind::TooLarge);
    EXPECT_EQ(read.failure().size, 100);
    EXPECT_EQ(read.failure().limit, 50);
    EXPECT_EQ(read.failure().subject, path.toStdString());
}

TEST(ExchangeFileTest, SavesUtf8WithLfAndNoByteOrderMark)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in"));
    ASSERT_TRUE(writeExchangeFile(path, QStringLiteral("日本\nx\n")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The expected bytes are the UTF-8 form of 日本 with LF line ends and nothing before the first
    // character.
    EXPECT_EQ(file.readAll(), QByteArray("\xe6\x97\xa5\xe6\x9c\xac\nx\n"));
}

} // namespace
