// The run cycle in the real window with real /bin/sh commands: what the user sees in the
// result area and the status line, what lands on disk, and what the buttons do meanwhile.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "support/window_parts.h"
#include "support/message_boxes.h"
#include "support/run_window.h"
#include "support/test_folders.h"
#include "support/widget_colours.h"
#include "ui/run/run_controller.h"
#include "ui/main_window/main_window.h"
#include "ui/run/status_line.h"
#include "ui/text_view/input_area.h"
#include "ui/text_view/text_view.h"

using olvenar_test::waitUntil;

namespace {

class RunCycleTest : public ::testing::Test
{
protected:
    void SetUp() override { makeWindow(); }
    void TearDown() override { olvenar_test::takeMessageBoxes(); }

    void makeWindow(const QString &exchangeParent = QString())
    {
        w = std::make_unique<olvenar_test::RunWindow>(exchangeParent);
        input = w->input;
        result = w->result;
        command = w->command;
        run = w->run;
        status = w->status;
    }

    MainWindow *window() const { return w->window.get(); }
    void setParameters(const char *a, const char *b, const char *c) { w->setParameters(a, b, c); }
    void startRun(const char *commandText) { w->startRun(commandText); }
    // Runs a command to its end, as a click on Run.
    void runToEnd(const char *commandText) { ASSERT_TRUE(w->runToEnd(commandText)) << commandText; }
    void click(QPushButton *button) { w->click(button); }
    const MainWindowControls &ui() const { return w->controls(); }

    std::unique_ptr<olvenar_test::RunWindow> w;
    InputArea *input = nullptr;
    TextView *result = nullptr;
    QLineEdit *command = nullptr;
    QPushButton *run = nullptr;
    StatusLine *status = nullptr;
};

TEST_F(RunCycleTest, CommandOutputIsShownInTheResultArea)
{
    input->resetText(QStringLiteral("banana\napple\n日本語\n"));
    runToEnd("  tr a-z A-Z  ");
    EXPECT_EQ(result->text(), QStringLiteral("BANANA\nAPPLE\n日本語\n"));
    setParameters("-r", "", "");
    runToEnd("sort");
    EXPECT_EQ(result->text(), QStringLiteral("日本語\nbanana\napple\n"));
    EXPECT_TRUE(status->message().contains(QStringLiteral("終了コード 0")));
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
}

TEST_F(RunCycleTest, BlankCommandDoesNothing)
{
    QSignalSpy ended(&olvenar_test::runOf(*window()), &RunController::ended);
    input->resetText(QStringLiteral("keep"));
    startRun("   ");
    QTest::qWait(50);
    EXPECT_TRUE(run->isEnabled());
    EXPECT_EQ(ended.count(), 0);
    EXPECT_FALSE(olvenar_test::runOf(*window()).isBusy());
    EXPECT_TRUE(olvenar_test::runOf(*window()).cycle().exchangeFolder().inputPath().isEmpty() ||
                !QFile::exists(olvenar_test::runOf(*window()).cycle().exchangeFolder().inputPath()));
    EXPECT_EQ(olvenar_test::faceColour(run), QColor(255, 255, 192));
}

TEST_F(RunCycleTest, UsersFilesAreNeverWrittenAndCommandsStartInTheCurrentFolder)
{
    QTemporaryDir here;
    const QString before = QDir::currentPath();
    QDir::setCurrent(here.path());
    for (const char *name : {"tmp1.txt", "tmp2.txt"}) {
        QFile own(here.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("the user's own file\n");
    }
    // A start folder that the user cannot write to must not stop runs either.
    QFile::setPermissions(here.path(), QFile::ReadOwner | QFile::ExeOwner);

    input->resetText(QStringLiteral("line\n"));
    runToEnd("pwd");
    const QString shownFolder = result->text();
    runToEnd("cat");
    QFile::setPermissions(here.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir::setCurrent(before);

    EXPECT_EQ(shownFolder, QDir(here.path()).canonicalPath() + QStringLiteral("\n"));
    EXPECT_EQ(result->text(), QStringLiteral("line\n"));
    for (const char *name : {"tmp1.txt", "tmp2.txt"})
        EXPECT_EQ(olvenar_test::fileBytes(here.filePath(QString::fromUtf8(name))),
                  "the user's own file\n")
            << name;
    EXPECT_EQ(QDir(here.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);
    EXPECT_EQ(olvenar_test::fileBytes(olvenar_test::runOf(*window()).cycle().exchangeFolder().inputPath()),
              QByteArray("line\n"));
}

TEST_F(RunCycleTest, TheRunWorksOnTheFieldsAsTheyWereAtTheClick)
{
    // Fault: the line was composed from the fields once "tmp1.txt" was saved, so a command
    // typed (or emptied) while the save went on was the one that ran.
    struct Case
    {
        const char *name;
        const char *commandAfterTheClick;
    };
    const Case cases[] = {
        {"another command typed", "echo second"},
        {"the command field emptied", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        input->resetText(QStringLiteral("one\ntwo\nthree\n"));
        setParameters("-n", "", "2");
        startRun("head");
        // All before the event loop turns again, as a user typing during a long save would.
        command->setText(QString::fromUtf8(c.commandAfterTheClick));
        setParameters("-c", "1", "");
        input->resetText(QStringLiteral("changed\n"));
        ASSERT_TRUE(w->waitForCycleEnd());
        EXPECT_EQ(result->text(), QStringLiteral("one\ntwo\n"));
        EXPECT_EQ(olvenar_test::fileBytes(olvenar_test::runOf(*window()).cycle().exchangeFolder().inputPath()),
                  QByteArray("one\ntwo\nthree\n"));
    }
}

TEST_F(RunCycleTest, EveryCommandOfTheLineReadsTheInputAndWritesTheResult)
{
    // Fault: the exchange files were redirections at the end of the line, so they bound to its
    // last command alone: the first command of a pipeline read nothing, and what the commands
    // before the last of a list wrote was lost.
    QTemporaryDir own;
    const std::string other = "'" + own.filePath(QStringLiteral("other.txt")).toStdString() + "'";
    const QString keptPath = own.filePath(QStringLiteral("kept.txt"));
    const std::string kept = "'" + keptPath.toStdString() + "'";
    {
        QFile file(own.filePath(QStringLiteral("other.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("z\ny\n");
    }
    struct Case
    {
        std::string command;
        QString result;
    };
    const Case cases[] = {
        {"sort -t, -k2 -n | head -2", QStringLiteral("a,1\nb,2\n")},
        {"cut -d, -f1 | sort | uniq -c | tr -s ' '", QStringLiteral(" 1 a\n 1 b\n 1 c\n")},
        {"echo start; wc -l", QStringLiteral("start\n3\n")},
        {"grep b && echo done", QStringLiteral("b,2\ndone\n")},
        {"grep zzz || echo none", QStringLiteral("none\n")},
        {"( sort; echo end )", QStringLiteral("a,1\nb,2\nc,3\nend\n")},
        {"{ sort -r; } | head -1", QStringLiteral("c,3\n")},
        // The user's own redirections do what the shell says.
        {"sort < " + other, QStringLiteral("y\nz\n")},
        {"sort > " + kept + "; echo shown", QStringLiteral("shown\n")},
    };
    for (const Case &c : cases) {
        input->resetText(QStringLiteral("c,3\na,1\nb,2\n"));
        runToEnd(c.command.c_str());
        EXPECT_EQ(result->text(), c.result) << c.command;
        EXPECT_TRUE(status->message().contains(QStringLiteral("終了コード 0"))) << c.command;
    }
    EXPECT_EQ(olvenar_test::fileBytes(keptPath), QByteArray("a,1\nb,2\nc,3\n"));
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
}

TEST_F(RunCycleTest, RunButtonIsDisabledDuringARunAndTurnsLightRedOnce)
{
    EXPECT_EQ(olvenar_test::faceColour(run), QColor(255, 255, 192));
    QSignalSpy ended(&olvenar_test::runOf(*window()), &RunController::ended);
    startRun("sleep 0.5");
    ASSERT_TRUE(waitUntil([&] { return olvenar_test::runOf(*window()).isBusy(); }));
    EXPECT_FALSE(run->isEnabled());
    EXPECT_EQ(olvenar_test::faceColour(run).rgb() & 0xFFFFFF,
              QColor(255, 255, 192).rgb() & 0xFFFFFF);
    QTest::mouseClick(run, Qt::LeftButton); // a second click has no effect
    ASSERT_TRUE(waitUntil([&] { return ended.count() > 0; }));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(run->isEnabled());
    EXPECT_EQ(olvenar_test::faceColour(run), QColor(255, 192, 192));
    runToEnd("true");
    EXPECT_EQ(olvenar_test::faceColour(run), QColor(255, 192, 192));
}

TEST_F(RunCycleTest, ClearAndMoveUpDuringALongRun)
{
    input->resetText(QStringLiteral("first\n"));
    runToEnd("cat");
    ASSERT_EQ(result->text(), QStringLiteral("first\n"));

    QSignalSpy ended(&olvenar_test::runOf(*window()), &RunController::ended);
    input->resetText(QStringLiteral("second\n"));
    startRun("sleep 0.6; tr a-z A-Z");
    ASSERT_TRUE(waitUntil([&] { return olvenar_test::runOf(*window()).isBusy(); }));
    QTest::qWait(100);
    EXPECT_EQ(result->text(), QStringLiteral("first\n")); // the earlier result, until the end
    click(ui().moveUp); // Move up copies what the result area holds now
    EXPECT_EQ(input->text(), QStringLiteral("first\n"));
    click(ui().clear); // Clear empties it, and the run fills it again
    EXPECT_EQ(result->text(), QString());
    ASSERT_TRUE(waitUntil([&] { return ended.count() > 0; }));
    EXPECT_EQ(result->text(), QStringLiteral("SECOND\n"));
    EXPECT_EQ(input->text(), QStringLiteral("first\n"));
}

TEST_F(RunCycleTest, WindowAnswersWhileACommandRuns)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    runToEnd("sleep 0.5");
    EXPECT_GT(ticks, 20); // a blocked loop would have let through none or one
}

TEST_F(RunCycleTest, FailuresAreShownNotPassedOffAsSuccess)
{
    struct Case
    {
        const char *command;
        const char *statusHas;
    };
    const Case cases[] = {
        {"grep zzz", "終了コード 1"},
        {"echo 'bad things' >&2; exit 2", "終了コード 2 ("},
        {"echo 'bad things' >&2; exit 2", "秒) — bad things"},
        {"no-such-command-olvenar", "終了コード 127"},
        {"kill -TERM $$", "シグナル 15"},
    };
    input->resetText(QStringLiteral("abc\n"));
    for (const Case &c : cases) {
        runToEnd(c.command);
        EXPECT_TRUE(status->message().contains(QString::fromUtf8(c.statusHas)))
            << c.command << " → " << status->message().toStdString();
        EXPECT_TRUE(run->isEnabled());
    }
    EXPECT_TRUE(
        olvenar_test::takeMessageBoxes().isEmpty()); // a non-zero status is not a modal error
    runToEnd("{ echo out; echo 'line one' >&2; echo 'line two' >&2; }");
    EXPECT_EQ(result->text(), QStringLiteral("out\n"));
    EXPECT_EQ(status->errorOutput(), QStringLiteral("line one\nline two\n"));
    EXPECT_TRUE(
        window()->findChild<QPushButton *>(QStringLiteral("ErrorOutputButton"))->isVisible());
}

TEST_F(RunCycleTest, FailedSaveAndLoadSayWhatHappenedAndLoseNothing)
{
    input->resetText(QStringLiteral("precious\n"));
    runToEnd("cat");
    // The result never appears: the command takes its own output file away.
    runToEnd(("cat; rm '" + olvenar_test::runOf(*window()).cycle().exchangeFolder().outputPath().toStdString() + "'").c_str());
    EXPECT_TRUE(olvenar_test::oneMessageSaying(QString(), {QStringLiteral("tmp2.txt")}));
    EXPECT_EQ(result->text(), QStringLiteral("precious\n")); // not the previous run's file
    EXPECT_TRUE(run->isEnabled());

    // Now the save fails: something else took the exchange file's place.
    ASSERT_TRUE(QFile::remove(olvenar_test::runOf(*window()).cycle().exchangeFolder().inputPath()));
    ASSERT_TRUE(QDir().mkdir(olvenar_test::runOf(*window()).cycle().exchangeFolder().inputPath()));
    runToEnd("cat");
    EXPECT_TRUE(olvenar_test::oneMessageSaying(QString(), {QStringLiteral("tmp1.txt")}));
    EXPECT_EQ(input->text(), QStringLiteral("precious\n"));
    EXPECT_TRUE(run->isEnabled());
}

TEST_F(RunCycleTest, PrivateFolderThatCannotBeMadeIsReported)
{
    makeWindow(QStringLiteral("/proc/olvenar-nowhere"));
    input->resetText(QStringLiteral("kept\n"));
    startRun("cat");
    QTest::qWait(50);
    EXPECT_TRUE(olvenar_test::oneMessageSaying(QString()));
    EXPECT_TRUE(run->isEnabled());
    EXPECT_FALSE(olvenar_test::runOf(*window()).isBusy());
    EXPECT_EQ(input->text(), QStringLiteral("kept\n"));
}

TEST_F(RunCycleTest, EscStopsACommandThatNeverEnds)
{
    input->resetText(QStringLiteral("x\n"));
    runToEnd("cat");
    QSignalSpy ended(&olvenar_test::runOf(*window()), &RunController::ended);
    startRun("sleep 600");
    ASSERT_TRUE(waitUntil([&] { return olvenar_test::runOf(*window()).isBusy(); }));
    QTest::qWait(100);
    QTest::keyClick(window(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return ended.count() > 0; }, 5000));
    EXPECT_TRUE(status->message().contains(QStringLiteral("停止しました")));
    EXPECT_EQ(result->text(), QStringLiteral("x\n"));
    EXPECT_TRUE(run->isEnabled());
}

TEST_F(RunCycleTest, ClosingTheWindowEndsTheCommandAndRemovesThePrivateFolder)
{
    QTemporaryDir marks;
    const QString pidFile = marks.filePath(QStringLiteral("pid"));
    startRun(("sleep 600 & echo $! > '" + pidFile.toStdString() + "'; wait").c_str());
    ASSERT_TRUE(waitUntil([&] { return !olvenar_test::fileBytes(pidFile).trimmed().isEmpty(); }));
    const pid_t child = pid_t(olvenar_test::fileBytes(pidFile).trimmed().toInt());
    const QString folder = olvenar_test::runOf(*window()).cycle().exchangeFolder().path();
    window()->close();
    w->window.reset();
    EXPECT_TRUE(waitUntil([child] { return ::kill(child, 0) != 0; }, 5000));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(RunCycleTest, MoveUpCanBeUndone)
{
    input->resetText(QStringLiteral("original\n"));
    runToEnd("tr a-z A-Z");
    click(ui().moveUp);
    EXPECT_EQ(input->text(), QStringLiteral("ORIGINAL\n"));
    EXPECT_EQ(result->text(), QStringLiteral("ORIGINAL\n"));
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(input->text(), QStringLiteral("original\n"));

    // Move up of an empty result asks first; then it empties the input, and that too can be
    // undone.
    click(ui().clear);
    click(ui().moveUp);
    auto *question = window()->findChild<QMessageBox *>(QStringLiteral("MoveUpQuestion"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(input->text(), QStringLiteral("original\n")) << "nothing moves before the answer";
    QTest::mouseClick(question->findChild<QAbstractButton *>(QStringLiteral("MoveUpAnyway")),
                      Qt::LeftButton);
    EXPECT_EQ(input->text(), QString());
    QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(input->text(), QStringLiteral("original\n"));
}

TEST_F(RunCycleTest, MovedUpTextIsWhatTheNextRunReadsUntilEdited)
{
    input->resetText(QStringLiteral("b\na\n"));
    runToEnd("sort");
    click(ui().moveUp);
    runToEnd("tr a-z A-Z");
    EXPECT_EQ(result->text(), QStringLiteral("A\nB\n"));
    input->setSelection(input->text().size(), input->text().size());
    QTest::keyClicks(input, QStringLiteral("c"));
    runToEnd("tr a-z A-Z");
    EXPECT_EQ(result->text(), QStringLiteral("A\nB\nC"));
}

TEST_F(RunCycleTest, AMovedUpResultReachesTheNextCommandByteForByte)
{
    // A byte that is not UTF-8, CR LF and no final line end: the area shows U+FFFD for the
    // byte it cannot read, and the next command gets that byte itself, with only the user's
    // edits changed.
    const QByteArray produced("a\xff"
                              "b\r\nc\xe3\x81\x82\nend");
    const char *const produce = "printf 'a\\377b\\r\\nc\\343\\201\\202\\nend'";
    QTemporaryDir dir;
    const QString seen = dir.filePath(QStringLiteral("seen.bin"));
    const std::string readInput = "cat > '" + seen.toStdString() + "'";

    struct Case
    {
        const char *name;
        std::function<void()> edit;
        QByteArray expected;
    };
    const auto typeAt = [this](qsizetype position, const QString &text) {
        input->setFocus();
        input->setSelection(position, position);
        QTest::keyClicks(input, text);
    };
    const Case cases[] = {
        {"unedited", [] {}, produced},
        {"typed at the end", [&] { typeAt(input->text().size(), QStringLiteral("Z")); },
         produced + "Z"},
        {"typed at the start", [&] { typeAt(0, QStringLiteral("Z")); }, "Z" + produced},
        {"typed beside the byte", [&] { typeAt(1, QStringLiteral("Z")); },
         QByteArray("aZ\xff"
                    "b\r\nc\xe3\x81\x82\nend")},
        {"typed and undone",
         [&] {
             typeAt(0, QStringLiteral("Z"));
             QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
         },
         produced},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(seen);
        runToEnd(produce);
        click(ui().moveUp);
        EXPECT_EQ(input->text(), QString::fromUtf8(produced));
        c.edit();
        runToEnd(readInput.c_str());
        EXPECT_EQ(olvenar_test::fileBytes(seen), c.expected);
    }

    // A child of the command that goes on writing to the result after it was shown: the next
    // command reads what the area shows, not what the file has become.
    runToEnd("echo shown; { sleep 0.3; echo late; } &");
    EXPECT_EQ(result->text(), QStringLiteral("shown\n"));
    click(ui().moveUp);
    QTest::qWait(800);
    runToEnd(readInput.c_str());
    EXPECT_EQ(olvenar_test::fileBytes(seen), QByteArray("shown\n"));
}

TEST_F(RunCycleTest, ALargeMovedUpResultOutlivesACommandThatCutsItsFileShort)
{
    // Over the size from which a result is mapped from its file rather than read: the next
    // command cuts that very file short (its standard input, opened anew for writing). The
    // input area must keep every byte, and the run after it must read them all.
    runToEnd("yes 'a line of text, 日本語' | head -n 400000");
    const QString produced = result->text();
    ASSERT_GT(produced.toUtf8().size(), 8 << 20);
    click(ui().moveUp);
    runToEnd(": > /dev/stdin; echo cut");
    EXPECT_EQ(result->text(), QStringLiteral("cut\n"));
    EXPECT_EQ(input->text(), produced);
    runToEnd("wc -c");
    EXPECT_EQ(result->text().trimmed(), QString::number(produced.toUtf8().size()));
}

TEST_F(RunCycleTest, AwkwardOutputIsShownSoundly)
{
    struct Case
    {
        const char *command;
        QString expected;
    };
    const Case cases[] = {
        {"wc -c", QStringLiteral("0\n")}, // an empty input area
        {"true", QString()},              // nothing on standard output
        // Not UTF-8, and no multibyte reading fits: the byte stays, shown as U+FFFD.
        {"printf 'a\\377b'", QStringLiteral("a\uFFFDb")},
        // Shift-JIS output: read as such ("日本語" in code page 932).
        {"printf '\\223\\372\\226\\173\\214\\352'", QStringLiteral("日本語")},
        // UTF-8 with a stray byte that no reading fits.
        {"printf '日本語のテキスト\\377'", QStringLiteral("日本語のテキスト\uFFFD")},
        {"printf 'x\\000y'", QString::fromUtf16(u"x\0y", 3)}, // a binary byte
    };
    for (const Case &c : cases) {
        runToEnd(c.command);
        EXPECT_EQ(result->text(), c.expected) << c.command;
    }
    runToEnd("seq -w 1 1000000"); // megabytes of output
    EXPECT_EQ(result->text().size(), 8000000);
    EXPECT_TRUE(result->text().endsWith(QStringLiteral("0999999\n1000000\n")));
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
}

} // namespace
