// Faults around a run, made for real under the real window: the private working folder taken
// away or made read-only, a disk that fills while "tmp1.txt" is saved or while the command
// writes, a file-size limit, a command killed from outside, commands whose children outlive
// them or ignore a stop, error output without end, output too large to hold and output that is
// not text; pipes, sockets and devices given as input files, a memory limit; and a saved chain
// whose text holds tags. Each must end with a message where something could not be done, the
// window usable, the input area as the user left it and the user's own files untouched.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/window_parts.h"
#include "support/message_boxes.h"
#include "support/memory_limit.h"
#include "support/rerun_in_child.h"
#include "support/run_window.h"
#include "support/small_disk.h"
#include "support/test_folders.h"
#include "support/watchdog.h"
#include "ui/messages/run_messages.h"
#include "ui/run/run_controller.h"
#include "ui/script/hint_window.h"
#include "ui/main_window/main_window.h"
#include "ui/run/status_line.h"
#include "ui/text_view/input_area.h"
#include "ui/text_view/text_view.h"

using olvenar_test::waitUntil;

namespace {

pid_t readPid(const QString &path)
{
    pid_t pid = 0;
    waitUntil([&] { return (pid = pid_t(olvenar_test::fileBytes(path).trimmed().toInt())) > 0; },
              10000);
    return pid;
}

bool processIsGone(pid_t pid)
{
    return waitUntil([pid] { return ::kill(pid, 0) != 0; }, 5000);
}

std::string quoted(const QString &path)
{
    return "'" + path.toStdString() + "'";
}

class RunFaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A file of the user's, open in the input pane's folder as the user would have it.
        ownFile = userFolder.filePath(QStringLiteral("letter.txt"));
        QFile file(ownFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own text\n");
    }
    void TearDown() override { olvenar_test::takeMessageBoxes(); }

    // The input as a user leaves it: a text with the caret in the middle of a selection.
    void typeInput(olvenar_test::RunWindow &w, const QString &text)
    {
        w.input->resetText(text);
        w.input->setSelection(1, 3);
    }

    // What must hold after every fault: the window usable, the input area as the user left it,
    // the user's file untouched.
    void expectNothingLost(olvenar_test::RunWindow &w, const QString &text)
    {
        EXPECT_TRUE(w.run->isEnabled());
        EXPECT_FALSE(olvenar_test::runOf(*w.window).isBusy());
        EXPECT_FALSE(w.window->findChild<QPushButton *>(QStringLiteral("StopButton"))->isVisible());
        EXPECT_EQ(w.input->text(), text);
        EXPECT_EQ(w.input->selectionStart(), 1);
        EXPECT_EQ(w.input->selectionEnd(), 3);
        EXPECT_EQ(olvenar_test::fileBytes(ownFile), QByteArray("the user's own text\n"));
    }

    // A later run works again, once the fault has gone.
    void expectRunsAgain(olvenar_test::RunWindow &w)
    {
        w.input->resetText(QStringLiteral("again\n"));
        ASSERT_TRUE(w.runToEnd("tr a-z A-Z"));
        EXPECT_EQ(w.result->text(), QStringLiteral("AGAIN\n"));
        EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
    }

    QTemporaryDir userFolder;
    QString ownFile;
};

TEST_F(RunFaultTest, PrivateFolderRemovedDuringARun)
{
    olvenar_test::RunWindow w;
    const QString text = QStringLiteral("precious\n");
    typeInput(w, text);
    ASSERT_TRUE(w.runToEnd("cat"));
    const QString folder = olvenar_test::runOf(*w.window).cycle().exchangeFolder().path();

    ASSERT_TRUE(w.runToEnd(("{ cat; rm -rf " + quoted(folder) + "; }").c_str()));
    const QStringList messages = olvenar_test::takeMessageBoxes();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("結果を読み込めませんでした。")))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("tmp2.txt")));
    EXPECT_TRUE(w.status->message().startsWith(QStringLiteral("結果を読み込めませんでした")));
    EXPECT_EQ(w.result->text(), text); // the earlier result stays, not an empty one
    expectNothingLost(w, text);
    expectRunsAgain(w);
}

TEST_F(RunFaultTest, PrivateFolderMadeReadOnly)
{
    if (olvenar_test::needsUnprivilegedChild()) {
        olvenar_test::rerunInChild(olvenar_test::asUnprivilegedUser());
        return;
    }
    // The folder is made read-only by the command, at a given point of the run; `message`
    // is how the message about a failed load begins, empty when the result loads.
    struct Case
    {
        const char *name;
        const char *command; // "%1" stands for the folder
        const char *result;
        const char *message;
        const char *says; // in the message or the status line
    };
    const Case cases[] = {
        {"while the command writes its output", "{ chmod 500 %1; tr a-z A-Z; }", "PRECIOUS\n", "",
         "終了コード 0"},
        // The output file is made before the command starts; the command can still take the
        // right to read it away.
        {"before the command writes, with its output made unreadable",
         "chmod 500 %1; chmod 000 %1/tmp2.txt; tr a-z A-Z", "earlier\n",
         "結果を読み込めませんでした。", "Permission denied"},
        {"before the input is saved", "", "earlier\n", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        olvenar_test::RunWindow w;
        const QString text = QStringLiteral("precious\n");
        w.result->resetText(QStringLiteral("earlier\n"));
        typeInput(w, text);
        const QString folder = olvenar_test::runOf(*w.window).cycle().exchangeFolder().path();
        if (*c.command) {
            ASSERT_TRUE(w.runToEnd(QString::fromUtf8(c.command)
                                       .arg(QString::fromStdString(quoted(folder)))
                                       .toUtf8()
                                       .constData()));
            EXPECT_EQ(w.result->text(), QString::fromUtf8(c.result));
            const QStringList messages = olvenar_test::takeMessageBoxes();
            if (*c.message) {
                ASSERT_EQ(messages.size(), 1);
                EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8(c.message)))
                    << messages[0].toStdString();
            } else {
                EXPECT_TRUE(messages.isEmpty())
                    << messages.join(QStringLiteral(" | ")).toStdString();
            }
            const QString said =
                messages.join(QLatin1Char('\n')) + QLatin1Char('\n') + w.status->message();
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
        } else {
            ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        expectNothingLost(w, text);
        // Later runs work: the tool takes a new private folder rather than fail from now on.
        expectRunsAgain(w);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST_F(RunFaultTest, DiskFullWhileSavingTheInput)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "needs /dev/full, the device on which every write finds the disk full";
    olvenar_test::RunWindow w;
    const QString text = QStringLiteral("precious\n");
    typeInput(w, text);
    ASSERT_TRUE(w.runToEnd("cat"));
    // From now on the input file lies on a full disk.
    const QString inputFile = olvenar_test::runOf(*w.window).cycle().exchangeFolder().inputPath();
    ASSERT_TRUE(QFile::remove(inputFile));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), inputFile));
    w.click(w.controls().clear); // Clear: the result area is empty before the failed run

    ASSERT_TRUE(w.runToEnd("tr a-z A-Z"));
    const QStringList messages = olvenar_test::takeMessageBoxes();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("入力テキストを保存できませんでした。")));
    EXPECT_TRUE(messages[0].contains(QString::fromLocal8Bit(strerror(ENOSPC))))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("tmp1.txt")));
    EXPECT_EQ(w.result->text(), QString()); // no command ran
    expectNothingLost(w, text);

    ASSERT_TRUE(QFile::remove(inputFile));
    expectRunsAgain(w);
}

TEST_F(RunFaultTest, FileSizeLimitReachedWhileSavingTheInput)
{
    constexpr long kLimit = 1 << 20;
    if (!olvenar_test::inChild()) {
        olvenar_test::rerunInChild(olvenar_test::withFileSizeLimit(kLimit));
        return;
    }
    olvenar_test::RunWindow w;
    const QString text = QString(3 * kLimit / 2, QLatin1Char('x')) + QLatin1Char('\n');
    typeInput(w, text);
    ASSERT_TRUE(w.runToEnd("wc -c"));
    const QStringList messages = olvenar_test::takeMessageBoxes();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("入力テキストを保存できませんでした。")));
    EXPECT_TRUE(messages[0].contains(QString::fromLocal8Bit(strerror(EFBIG))))
        << messages[0].toStdString();
    expectNothingLost(w, text);
    expectRunsAgain(w); // a text below the limit is saved and run
}

TEST_F(RunFaultTest, CommandKilledBySignalFromOutside)
{
    olvenar_test::RunWindow w;
    const QString text = QStringLiteral("precious\n");
    typeInput(w, text);
    QTemporaryDir marks;
    const QString pidFile = marks.filePath(QStringLiteral("pid"));
    w.startRun(("{ echo partial; echo $$ > " + quoted(pidFile) + "; sleep 600; }").c_str());
    const pid_t shell = readPid(pidFile);
    ASSERT_GT(shell, 0);
    // As the system's out-of-memory killer would: the whole command, without warning.
    ASSERT_EQ(::kill(-shell, SIGKILL), 0);
    ASSERT_TRUE(w.waitForCycleEnd());
    EXPECT_TRUE(w.status->message().contains(QStringLiteral("シグナル 9")))
        << w.status->message().toStdString();
    EXPECT_EQ(w.result->text(), QStringLiteral("partial\n")); // what it wrote before it was killed
    expectNothingLost(w, text);
    expectRunsAgain(w);
}

TEST_F(RunFaultTest, ChildThatOutlivesTheCommand)
{
    olvenar_test::RunWindow w;
    const QString text = QStringLiteral("precious\n");
    typeInput(w, text);
    QTemporaryDir marks;
    const QString pidFile = marks.filePath(QStringLiteral("pid"));

    // Fault: the command ended at once and its child lived on, without a word, and outlived
    // the program too. Now the child is ended with the run, and the status line says so.
    ASSERT_TRUE(w.runToEnd(
        ("{ sleep 600 & echo $! > " + quoted(pidFile) + "; echo done; }").c_str(), 10000));
    const pid_t orphan = readPid(pidFile);
    ASSERT_GT(orphan, 0);
    EXPECT_EQ(w.result->text(), QStringLiteral("done\n"));
    EXPECT_TRUE(w.status->message().contains(QStringLiteral("終了コード 0")));
    EXPECT_TRUE(w.status->message().contains(
        QStringLiteral("コマンドの終了後も動いていたプロセス 1 個を停止しました。")))
        << w.status->message().toStdString();
    EXPECT_TRUE(processIsGone(orphan)) << "the child outlived the run";
    expectNothingLost(w, text);

    // While the command runs, the stop control ends it and the child that would outlive it.
    QFile::remove(pidFile);
    w.startRun(("{ sleep 600 & echo $! > " + quoted(pidFile) + "; sleep 600; }").c_str());
    const pid_t child = readPid(pidFile);
    ASSERT_GT(child, 0);
    QPushButton *stop = w.window->findChild<QPushButton *>(QStringLiteral("StopButton"));
    ASSERT_TRUE(stop->isVisible());
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(w.waitForCycleEnd(5000));
    EXPECT_TRUE(processIsGone(child));
    EXPECT_TRUE(w.status->message().contains(QStringLiteral("停止しました")));
    EXPECT_EQ(w.result->text(), QStringLiteral("done\n"));
    expectNothingLost(w, text);
    expectRunsAgain(w);
}

TEST_F(RunFaultTest, OutputLargerThanTheToolHoldsIsRefused)
{
    olvenar_test::RunWindow w;
    // The limit stands in for the real one: the refusal is the same at any size.
    constexpr qint64 kLimit = 4 << 20;
    olvenar_test::runOf(*w.window).cycle().setLargestLoadableResult(kLimit);
    const QString text = QStringLiteral("precious\n");
    typeInput(w, text);
    ASSERT_TRUE(w.runToEnd("cat"));

    struct Case
    {
        const char *name;
        const char *command;
    };
    const Case cases[] = {
        {"just over the limit", "head -c 4194305 /dev/zero"},
        // Output that grows faster than it is looked at.
        {"far over the limit at once", "head -c 50000000 /dev/zero"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(w.runToEnd(c.command, 60000));
        const QStringList messages = olvenar_test::takeMessageBoxes();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("結果が大きすぎて表示できません")))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("4194304"))) << messages[0].toStdString();
        EXPECT_EQ(w.result->text(), text); // the earlier result stays
        expectNothingLost(w, text);
    }
    ASSERT_TRUE(w.runToEnd("head -c 4194304 /dev/zero")); // at the limit it is shown
    EXPECT_EQ(w.result->text().size(), kLimit);
    expectRunsAgain(w);
}

TEST_F(RunFaultTest, OutputThatIsNotText)
{
    olvenar_test::RunWindow w;
    const QString text = QStringLiteral("precious\n");
    typeInput(w, text);
    struct Case
    {
        const char *name;
        const char *command;
        qsizetype atLeast; // characters shown: every byte stands as something
    };
    const Case cases[] = {
        {"random bytes", "head -c 1000000 /dev/urandom", 500000},
        {"one line of NUL bytes", "head -c 3000000 /dev/zero", 3000000},
        // Read as UTF-16, as an input file with the mark is: "ab" and LF.
        {"UTF-16 with a byte-order mark", "printf '\\377\\376a\\000b\\000\\n\\000'", 3},
        {"overlong and surrogate sequences",
         "printf '\\300\\257 \\355\\240\\200 \\370\\210\\200\\200\\200'", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(w.runToEnd(c.command, 60000));
        EXPECT_GE(w.result->text().size(), c.atLeast);
        EXPECT_TRUE(w.status->message().contains(QStringLiteral("終了コード 0")));
        EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
        expectNothingLost(w, text);
    }
    expectRunsAgain(w);
}

// The private folder that a window made in `parent`, where a test gave it one.
QString privateFolderIn(const QString &parent)
{
    const QStringList made =
        QDir(parent).entryList({QStringLiteral("olvenar-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    return made.size() == 1 ? QDir(parent).filePath(made[0]) : QString();
}

// What a run left in its private folder besides the lock file that marks it as the instance's.
QStringList filesOfRuns(const QString &folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    files.removeAll(QStringLiteral("instance.lock"));
    return files;
}

QStringList listedFiles(olvenar_test::RunWindow &w, int pane)
{
    auto *list = w.window->findChild<QListWidget *>(QStringLiteral("File1(%1)").arg(pane));
    QStringList names;
    for (int i = 0; list && i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Commands start in the current folder, and a window without remembered folders shows it in
// both panes: a test that needs a pane somewhere goes there first, and back at its end.
class CurrentFolder
{
public:
    explicit CurrentFolder(const QString &folder) : m_before(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(m_before); }

private:
    QString m_before;
};

// Fault: a link to a pipe in the input pane froze the window in the open when clicked, as did
// `olvenar some.fifo` and /dev/stdin when standard input was a pipe; /dev/zero was read into
// memory until half of it was taken. Each is now refused at once with a message that says what
// it is, and the input pane lists no link to such a file.
TEST_F(RunFaultTest, PipesSocketsAndDevicesAreRefusedAtOnce)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("feed.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A writer holds the pipe open and writes nothing: a read would wait for ever.
    const int holder = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ASSERT_TRUE(QFile::link(fifo, folder.filePath(QStringLiteral("notes.txt"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder.filePath(QStringLiteral("zero.txt"))));
    QFile plain(folder.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("plain\n");
    plain.close();
    int standardInput[2]; // as `sleep 1e5 | olvenar` leaves it
    ASSERT_EQ(::pipe(standardInput), 0);

    const CurrentFolder here(folder.path());
    olvenar_test::RunWindow w;
    EXPECT_EQ(listedFiles(w, 0), QStringList{QStringLiteral("plain.txt")});
    const QString text = QStringLiteral("precious\n");
    typeInput(w, text);
    struct Case
    {
        const char *name;
        QString path;
        QString says;
    };
    const Case cases[] = {
        {"a link to a pipe", folder.filePath(QStringLiteral("notes.txt")),
         QStringLiteral("パイプ（FIFO）は読み込めません")},
        {"a pipe", fifo, QStringLiteral("パイプ（FIFO）は読み込めません")},
        {"standard input as a pipe", QStringLiteral("/proc/self/fd/%1").arg(standardInput[0]),
         QStringLiteral("パイプ（FIFO）は読み込めません")},
        {"/dev/zero", QStringLiteral("/dev/zero"), QStringLiteral("キャラクターデバイスは読み込めません")},
        {"a link to /dev/zero", folder.filePath(QStringLiteral("zero.txt")),
         QStringLiteral("キャラクターデバイスは読み込めません")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const olvenar_test::Watchdog watchdog(c.name);
        QElapsedTimer clock;
        clock.start();
        w.window->openFiles({c.path});
        const QStringList messages = olvenar_test::takeMessageBoxes();
        EXPECT_LT(clock.elapsed(), 2000);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(c.says)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(c.path)) << messages[0].toStdString();
        expectNothingLost(w, text);
    }
    ::close(holder);
    ::close(standardInput[0]);
    ::close(standardInput[1]);
    expectRunsAgain(w);

    // A command that puts a pipe in the place of its output, with a child waiting to write
    // into it: the child ends with the run, and the pipe is not read.
    w.input->resetText(text);
    ASSERT_TRUE(w.runToEnd(
        "{ f=$(readlink /proc/$$/fd/1); rm \"$f\"; mkfifo \"$f\"; yes x > \"$f\" & }", 10000));
    const QStringList messages = olvenar_test::takeMessageBoxes();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("結果を読み込めませんでした。")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("パイプ（FIFO）は読み込めません")))
        << messages[0].toStdString();
}

// Fault: under `ulimit -v` a large file was read into a buffer as large as the machine's free
// memory allowed, and the refused allocation ended the program.
TEST_F(RunFaultTest, AFileLargerThanAMemoryLimitAllowsIsRefused)
{
    if (!olvenar_test::inChild()) {
        olvenar_test::rerunInChild(olvenar_test::forAMemoryLimit());
        return;
    }
    QTemporaryDir folder;
    const QString large = folder.filePath(QStringLiteral("large.txt"));
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(qint64(2) << 30)); // sparse: its size is real, the disk holds nothing
    file.close();
    olvenar_test::RunWindow w;
    const QString text = QStringLiteral("precious\n");
    typeInput(w, text);

    ASSERT_TRUE(olvenar_test::leaveRoomForMemory(256ll << 20));
    w.window->openFiles({large});
    ASSERT_TRUE(waitUntil([&] {
        return w.window->findChild<QMessageBox *>(QStringLiteral("FailureMessage")) != nullptr;
    }));
    olvenar_test::liftMemoryLimit();
    const QStringList messages = olvenar_test::takeMessageBoxes();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("大きすぎて読み込めません")) ||
                messages[0].contains(QStringLiteral("メモリが足りないため読み込めません")))
        << messages[0].toStdString();
    expectNothingLost(w, text);
}

// Fault: Esc on a command whose child ignored the request to end left the child running (the
// end outright was called off once the shell had ended), a child started in the background
// outlived the run and the program, and a double fork escaped every stop.
TEST_F(RunFaultTest, NothingARunStartedOutlivesIt)
{
    QTemporaryDir marks;
    const QString pidFile = marks.filePath(QStringLiteral("pid"));
    const std::string mark = quoted(pidFile);
    struct Case
    {
        const char *name;
        std::string command;
        bool stop;          // ended by the stop control, or by itself
        const char *says;   // in the status line
        const char *result; // the result area after it
    };
    const Case cases[] = {
        {"a child that ignores the request to end, stopped",
         "(trap '' TERM; sleep 45 & echo $! > " + mark + "; wait)", true, "停止しました", "earlier\n"},
        {"a child left running in the background",
         "echo hi; sleep 100 & echo $! > " + mark, false,
         "コマンドの終了後も動いていたプロセス 1 個を停止しました。", "hi\n"},
        {"a double fork into a session of its own",
         "echo hi; (setsid sh -c 'echo $$ > " + mark + "; exec sleep 100' &); until [ -s " +
             mark + " ]; do sleep 0.05; done",
         false,
         "コマンドの終了後も動いていたプロセス 1 個を停止しました。", "hi\n"},
        {"a double fork into a session of its own, stopped",
         "(setsid sh -c 'trap \"\" TERM; echo $$ > " + mark + "; sleep 100; :' &); sleep 100",
         true, "停止しました", "earlier\n"},
    };
    olvenar_test::RunWindow w;
    const QString text = QStringLiteral("precious\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pidFile);
        w.result->resetText(QStringLiteral("earlier\n"));
        typeInput(w, text);
        w.startRun(c.command.c_str());
        const pid_t started = readPid(pidFile);
        ASSERT_GT(started, 0);
        if (c.stop)
            QTest::mouseClick(w.window->findChild<QPushButton *>(QStringLiteral("StopButton")),
                              Qt::LeftButton);
        ASSERT_TRUE(w.waitForCycleEnd(10000));
        EXPECT_TRUE(processIsGone(started)) << "a process of the run outlived it";
        EXPECT_TRUE(w.status->message().contains(QString::fromUtf8(c.says)))
            << w.status->message().toStdString();
        EXPECT_EQ(w.result->text(), QString::fromUtf8(c.result));
        EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
        expectNothingLost(w, text);
    }

    // The window closed (the program's end) while a run runs: nothing of it is left either.
    QFile::remove(pidFile);
    w.startRun(("(setsid sh -c 'echo $$ > " + mark + "; exec sleep 100' &); sleep 100").c_str());
    const pid_t escaped = readPid(pidFile);
    ASSERT_GT(escaped, 0);
    w.window->close();
    w.window.reset();
    EXPECT_TRUE(processIsGone(escaped)) << "a process of the run outlived the window";
}

// Fault: a full disk held on to what a failed run had set aside, so that no run worked until
// the program started again; the error output had no limit and filled the disk; and a result
// cut short by the full disk looked like any other.
TEST_F(RunFaultTest, AFullDiskIsSaidAndLaterRunsWorkAgain)
{
    olvenar_test::SmallDisk disk(4 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    olvenar_test::RunWindow w(disk.path());
    const QString text = QStringLiteral("precious\n");
    typeInput(w, text);

    // Output that fills the disk: shown as far as it came, and said to be cut short.
    ASSERT_TRUE(w.runToEnd("head -c 6000000 /dev/zero | tr '\\0' z", 30000));
    EXPECT_TRUE(w.status->message().contains(QStringLiteral(
        "ディスクに空きがないため、結果が途中で切れている可能性があります。")))
        << w.status->message().toStdString();
    EXPECT_EQ(w.status->tone(), OutcomeTone::Failure);
    EXPECT_GT(w.result->text().size(), 0);
    EXPECT_LT(w.result->text().size(), 6000000);
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
    expectNothingLost(w, text);

    // The next run works in the room that the earlier files leave.
    expectRunsAgain(w);

    // Error output that would have filled the disk: its first and last part are kept, and
    // the result is whole.
    ASSERT_TRUE(w.runToEnd("yes err | head -c 50000000 >&2; echo done", 30000));
    EXPECT_EQ(w.result->text(), QStringLiteral("done\n"));
    EXPECT_FALSE(w.status->message().contains(QStringLiteral("途中で切れている")))
        << w.status->message().toStdString();
    EXPECT_TRUE(w.status->errorOutput().contains(QStringLiteral("バイト省略")));
    // And error output without end stops the command, without filling the disk.
    ASSERT_TRUE(w.runToEnd("yes err >&2", 60000));
    EXPECT_TRUE(w.status->message().contains(
        QStringLiteral("エラー出力が上限 (256 MB) を超えたため、コマンドを停止しました。")))
        << w.status->message().toStdString();
    EXPECT_GT(disk.freeBytes(), 2 << 20);

    // An input that the disk cannot hold: said, and nothing of the run is left on the disk.
    const QString folder = privateFolderIn(disk.path());
    ASSERT_FALSE(folder.isEmpty());
    const QString large = QString(5 << 20, QLatin1Char('x'));
    w.input->resetText(large);
    w.input->setSelection(1, 3);
    ASSERT_TRUE(w.runToEnd("cat", 30000));
    const QStringList messages = olvenar_test::takeMessageBoxes();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("入力テキストを保存できませんでした。")));
    EXPECT_TRUE(messages[0].contains(QString::fromLocal8Bit(strerror(ENOSPC))))
        << messages[0].toStdString();
    EXPECT_EQ(filesOfRuns(folder), QStringList());
    EXPECT_GT(disk.freeBytes(), (4 << 20) - (256 << 10));
    EXPECT_EQ(w.input->text(), large);
    expectRunsAgain(w);
}

// Fault: a result cut short at the file-size limit showed as any other, with only the status.
TEST_F(RunFaultTest, AResultCutShortAtTheFileSizeLimitIsSaid)
{
    constexpr long kLimit = 1 << 20;
    if (!olvenar_test::inChild()) {
        olvenar_test::rerunInChild(olvenar_test::withFileSizeLimit(kLimit));
        return;
    }
    olvenar_test::RunWindow w;
    const QString text = QStringLiteral("precious\n");
    typeInput(w, text);
    ASSERT_TRUE(w.runToEnd("head -c 3000000 /dev/zero | tr '\\0' z", 30000));
    EXPECT_TRUE(w.status->message().contains(QStringLiteral(
        "ファイルサイズの上限 (ulimit -f) に達したため、結果が途中で切れている可能性があります。")))
        << w.status->message().toStdString();
    EXPECT_EQ(w.status->tone(), OutcomeTone::Failure);
    EXPECT_EQ(w.result->text().size(), kLimit);
    // Passing such a result on is asked about first: Move up and Save.
    for (QAction *save : w.window->findChildren<QAction *>(QStringLiteral("SaveResult")))
        save->trigger();
    auto *saveQuestion = w.window->findChild<QMessageBox *>(QStringLiteral("SaveIncompleteQuestion"));
    ASSERT_NE(saveQuestion, nullptr);
    EXPECT_EQ(saveQuestion->text(), saveIncompleteQuestion());
    saveQuestion->reject();
    w.click(w.controls().moveUp);
    auto *moveUpQuestion = w.window->findChild<QMessageBox *>(QStringLiteral("MoveUpQuestion"));
    ASSERT_NE(moveUpQuestion, nullptr);
    EXPECT_EQ(moveUpQuestion->text(), moveUpIncompleteQuestion());
    moveUpQuestion->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    expectNothingLost(w, text);
    expectRunsAgain(w);
}

// Fault: error output was kept only up to its first megabyte, and the file took all of it.
TEST_F(RunFaultTest, LongErrorOutputKeepsItsFirstAndLastPart)
{
    QTemporaryDir parent;
    olvenar_test::RunWindow w(parent.path());
    const QString text = QStringLiteral("precious\n");
    typeInput(w, text);
    ASSERT_TRUE(w.runToEnd("seq 1 400000 >&2; echo done", 30000));
    EXPECT_EQ(w.result->text(), QStringLiteral("done\n"));
    const QString shown = w.status->errorOutput();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("1\n2\n3\n"))) << shown.left(40).toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("399999\n400000\n"))) << shown.right(40).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("バイト省略"))) << shown.size();
    EXPECT_TRUE(w.status->message().contains(QStringLiteral("終了コード 0 (")));
    const QString folder = privateFolderIn(parent.path());
    EXPECT_LE(QFileInfo(QDir(folder).filePath(QStringLiteral("stderr.txt"))).size(), 1 << 20);
    expectNothingLost(w, text);
}

// Fault: a saved chain's hint "see x#PDEF=;touch PWNED8" became the first parameter when the
// chain was picked, and Run ran it; a step "sed 's/#PDEF=.*//'" broke the pick with a quote. A
// chain saved under ".sh" became a hidden file that the pane does not list.
TEST_F(RunFaultTest, ASavedChainGivesBackExactlyWhatWasSaved)
{
    QTemporaryDir scripts;
    const CurrentFolder here(scripts.path());
    olvenar_test::RunWindow w;
    w.input->resetText(QStringLiteral("a #PDEF=zz 'q' \"d\" \\ b\n#HINT two\n"));
    ASSERT_TRUE(w.runToEnd("sed 's/#PDEF=.*//'"));
    w.click(w.controls().moveUp);
    w.setParameters("'s/#PARM/[&]/'", "", "");
    ASSERT_TRUE(w.runToEnd("sed -e"));
    w.click(w.controls().moveUp);
    w.setParameters("", "", "");
    ASSERT_TRUE(w.runToEnd("printf '%s|' \"#FUNC\" 'it'\\''s' \"a\\\\b\"; cat # #HINT at the end"));
    const QString last = w.result->text();
    ASSERT_EQ(last, QStringLiteral("#FUNC|it's|a\\b|a \n#HINT two\n"));

    auto *save = w.window->findChild<QAction *>(QStringLiteral("SaveChain"));
    ASSERT_TRUE(save && save->isEnabled());
    const QString description = QStringLiteral("#FUNC と #pdef=1 の \"説明\" 'q' \\");
    const QStringList hints = {QStringLiteral("see x#PDEF=;touch PWNED8"),
                               QStringLiteral("#PARM one two three"),
                               QStringLiteral("#HINT \\ 'q' \"d\"")};
    const auto fill = [&](const QString &fileName) {
        save->trigger();
        auto *dialog = w.window->findChild<QWidget *>(QStringLiteral("SaveChainDialog"));
        EXPECT_TRUE(dialog && dialog->isVisible());
        if (!dialog)
            return;
        dialog->findChild<QLineEdit *>(QStringLiteral("ChainDescription"))->setText(description);
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("ChainHints"))
            ->setPlainText(hints.join(QLatin1Char('\n')));
        dialog->findChild<QLineEdit *>(QStringLiteral("ChainFileName"))->setText(fileName);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ChainSave")),
                          Qt::LeftButton);
    };
    fill(QStringLiteral("tags.sh"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
    ASSERT_TRUE(listedFiles(w, 1).contains(QStringLiteral("tags.sh")));

    // Picked: the fields are empty, the function text and the hints read as they were typed.
    auto *list = w.window->findChild<QListWidget *>(QStringLiteral("File1(1)"));
    const QList<QListWidgetItem *> items = list->findItems(QStringLiteral("tags.sh"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
    const QString joiner = QString(QChar(0x2060)); // shown as nothing
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(w.window->findChild<QLineEdit *>(QStringLiteral("p1(%1)").arg(k))->text(), QString())
            << k;
    EXPECT_EQ(w.window->findChild<QLabel *>(QStringLiteral("Label4"))->text().remove(joiner),
              QStringLiteral(" ") + description);
    w.click(w.controls().hint);
    HintWindow *hint = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        hint = hint ? hint : qobject_cast<HintWindow *>(widget);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->hintText().remove(joiner),
              QStringLiteral(" ") + hints.join(QStringLiteral("\n ")) + QLatin1Char('\n'));
    hint->close();

    // Run on the chain's first input: the chain's last result, and nothing else happened.
    w.input->resetText(QStringLiteral("a #PDEF=zz 'q' \"d\" \\ b\n#HINT two\n"));
    QTest::mouseClick(w.run, Qt::LeftButton);
    ASSERT_TRUE(w.waitForCycleEnd());
    EXPECT_TRUE(w.status->message().startsWith(QStringLiteral("終了コード 0 (")))
        << w.status->message().toStdString();
    EXPECT_EQ(w.result->text(), last);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("PWNED8")));
    EXPECT_FALSE(QFileInfo::exists(scripts.filePath(QStringLiteral("PWNED8"))));

    // A hidden name is refused, and nothing is written.
    fill(QStringLiteral(".sh"));
    EXPECT_EQ(olvenar_test::takeMessageBoxes(),
              QStringList{QStringLiteral("「.sh」はファイル名として使えません。")});
    EXPECT_EQ(QDir(scripts.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("tags.sh")});
    if (auto *dialog = w.window->findChild<QDialog *>(QStringLiteral("SaveChainDialog")))
        dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
