// Faults around a run, made for real under the real window: the private working folder taken
// away or made read-only, a disk that fills while "tmp1.txt" is saved, a command killed from
// outside, a command whose child outlives it, output too large to hold and output that is not
// text. Each must end with a message where something could not be done, the window usable,
// the input area as the user left it and the user's own files untouched.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "support/window_parts.h"
#include "support/message_boxes.h"
#include "support/rerun_in_child.h"
#include "support/run_window.h"
#include "support/test_folders.h"
#include "ui/run/run_controller.h"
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

    // The command ends at once and leaves its child running: the wait ends with the command.
    ASSERT_TRUE(w.runToEnd(
        ("{ sleep 600 & echo $! > " + quoted(pidFile) + "; echo done; }").c_str(), 10000));
    const pid_t orphan = readPid(pidFile);
    ASSERT_GT(orphan, 0);
    EXPECT_EQ(w.result->text(), QStringLiteral("done\n"));
    EXPECT_TRUE(w.status->message().contains(QStringLiteral("終了コード 0")));
    EXPECT_EQ(::kill(orphan, 0), 0) << "the child was expected to live on";
    ::kill(orphan, SIGKILL);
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
        // The output file becomes a pipe that a child fills after the command has ended:
        // its size says nothing, and only the reading can stop at the limit.
        {"a child that goes on writing after the command",
         "{ f=$(readlink /proc/$$/fd/1); rm \"$f\"; mkfifo \"$f\"; yes x | head -c 50000000 > "
         "\"$f\" & }"},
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

} // namespace
