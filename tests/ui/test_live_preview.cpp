// "自動実行" as its own feature, with a host of the test's own and the real sandbox: the switch,
// the quiet time, a newer edit ending the preview under way, the start of a large input, a
// failed preview keeping the last good one, and Run staying the real thing.
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

#include "support/fake_host.h"
#include "support/process_table.h"
#include "support/test_folders.h"
#include "ui/exchange/exchange_controller.h"
#include "ui/live/live_preview.h"
#include "ui/run/run_controller.h"
#include "ui/text_view/input_area.h"
#include "ui/widgets/elided_label.h"
#include "ui/window/command_script.h"

namespace {

using olvenar_test::FakeHost;
using olvenar_test::processesWith;
using olvenar_test::waitUntil;

class LivePreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Previews run inside a sandbox, so on a machine where none can be made each test is
        // skipped, with the system's own words in the message.
        if (!checkSandbox().available())
            GTEST_SKIP() << "no sandbox can be made on this machine ("
                         << checkSandbox().systemWords.toStdString()
                         << "): previews do not run here";
    }

    const MainWindowControls &ui() const { return host.controls(); }
    // The status area's note beside the run's line, while it shows.
    QString note()
    {
        const auto *label = host.windowWidget()->findChild<ElidedLabel *>("PreviewNote");
        // A note that exists but is hidden reads as empty, so tests can check with isEmpty that a
        // note went away.
        return label && !label->isHidden() ? label->fullText() : QString();
    }
    QLabel *stateLabel() { return host.windowWidget()->findChild<QLabel *>("AutoRunState"); }

    // Turns "自動実行" on as the user does, by its key.
    void switchOn()
    {
        live.switchAction()->trigger();
        // The action is checked afterwards, so a trigger that did not toggle it fails here.
        ASSERT_TRUE(live.switchAction()->isChecked());
    }

    // Waits for the next preview's end, whatever it is.
    std::optional<PreviewEnd> nextPreview(int timeoutMs = 10000)
    {
        std::optional<PreviewEnd> ended;
        // The lambda captures the local ended by reference, so the connection is cut before
        // returning; left connected, a later preview would write to a dead variable.
        const QMetaObject::Connection end = QObject::connect(
            &live, &LivePreview::previewEnded, [&](const PreviewEnd &e) { ended = e; });
        waitUntil([&] { return ended.has_value(); }, timeoutMs);
        QObject::disconnect(end);
        // An empty optional means no preview ended within timeoutMs.
        return ended;
    }

    // Members are built in this order: encodings needs host and script, runs needs encodings and
    // the exchange folder, and live needs runs; they are destroyed in reverse, live first.
    QTemporaryDir exchange;
    FakeHost host;
    CommandScript script;
    ExchangeController encodings{host, script};
    RunController runs{host, script, encodings, exchange.path()};
    LivePreview live{host, runs, exchange.path()};
};

TEST_F(LivePreviewTest, TheSwitchIsOffUntilChosenAndRemembered)
{
    QAction *autoRun = live.switchAction();
    EXPECT_EQ(autoRun->text(), QStringLiteral("自動実行"));
    EXPECT_EQ(autoRun->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    EXPECT_TRUE(host.actionsIn(MenuSection::FileRunOptions).contains(autoRun));
    EXPECT_FALSE(autoRun->isChecked());
    QLabel *state = stateLabel();
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->isHidden());

    // Nothing runs while it is off.
    ui().command->setText(QStringLiteral("echo off"));
    // Waiting the quiet time plus 600 ms gives a preview every chance to appear had the switch
    // been on.
    EXPECT_FALSE(nextPreview(LivePreview::kQuietMs + 600).has_value());
    EXPECT_TRUE(ui().result->text().isEmpty());

    switchOn();
    EXPECT_FALSE(state->isHidden());
    EXPECT_EQ(state->text(), QStringLiteral("自動実行"));
    // A controller and preview built afresh must read the switch as on, from the options.
    RunController otherRuns{host, script, encodings, exchange.path()};
    LivePreview later{host, otherRuns, exchange.path()};
    EXPECT_TRUE(later.switchAction()->isChecked()) << "remembered in the options";
}

TEST_F(LivePreviewTest, APreviewComesAfterTheQuietTimeMarkedAsOne)
{
    switchOn();
    ui().input->resetText(QStringLiteral("b\nc\na\n"));
    QSignalSpy shownChanged(&live, &LivePreview::previewShownChanged);
    QElapsedTimer sinceLastEdit;
    QSignalSpy runnerEnds(&live.runner(), &PreviewRunner::ended);
    // Keys typed closer together than the quiet time run nothing in between.
    qint64 longestGap = 0;
    for (const char *typed : {"s", "so", "sor", "sort"}) {
        if (sinceLastEdit.isValid())
            longestGap = std::max(longestGap, sinceLastEdit.elapsed());
        ui().command->setText(QString::fromLatin1(typed));
        sinceLastEdit.start();
        // Each edit follows the previous one after a quarter of the quiet time.
        QTest::qWait(LivePreview::kQuietMs / 4);
    }
    const std::optional<PreviewEnd> shown = nextPreview();
    ASSERT_TRUE(shown.has_value());
    EXPECT_GE(sinceLastEdit.elapsed(), LivePreview::kQuietMs);
    EXPECT_EQ(shown->what, PreviewEnd::What::Shown);
    EXPECT_EQ(ui().result->text(), QStringLiteral("a\nb\nc\n"));
    EXPECT_EQ(live.runner().cycle().request().command, QStringLiteral("sort"))
        << "only the last edit ran";
    if (longestGap < LivePreview::kQuietMs) // else the machine was too slow to type quickly
        EXPECT_EQ(runnerEnds.count(), 1) << "nothing ran before the quiet time";

    EXPECT_TRUE(live.isPreviewShown());
    const auto *mark = ui().result->findChild<QWidget *>("PreviewMark");
    ASSERT_TRUE(mark);
    EXPECT_TRUE(mark->isVisibleTo(ui().result));
    // The mark covers the whole result view, and Move up is off while a preview is shown.
    EXPECT_EQ(mark->geometry(), ui().result->rect());
    EXPECT_FALSE(ui().moveUp->isEnabled());
    EXPECT_EQ(shownChanged.count(), 1);

    // Clear takes the preview away, and Move up comes back.
    QTest::mouseClick(ui().clear, Qt::LeftButton);
    EXPECT_FALSE(live.isPreviewShown());
    EXPECT_FALSE(mark->isVisibleTo(ui().result));
    EXPECT_TRUE(ui().moveUp->isEnabled());
}

TEST_F(LivePreviewTest, ANewerEditEndsThePreviewUnderWayWithAllItStarted)
{
    switchOn();
    QSignalSpy runnerEnds(&live.runner(), &PreviewRunner::ended);
    // The backgrounded sleep 3181 is a process the shell started that the cancel must end as well.
    ui().command->setText(QStringLiteral("sleep 3181 & sleep 3182; echo old"));
    ASSERT_TRUE(waitUntil([] {
        // The literal is split after \0 so the digits are not read as part of an octal escape; the
        // 10 bytes are "sleep", the zero and "3182".
        return processesWith(QByteArray("sleep\0"
                                        "3182",
                                        10)) > 0;
    }));
    // These edits come while sleep 3182 still runs, so the preview under way becomes a stale one.
    ui().parameters[0]->setText(QStringLiteral("x"));
    ui().command->setText(QStringLiteral("echo new"));
    ASSERT_TRUE(waitUntil([&] { return runnerEnds.count() >= 1; }, 2000));
    EXPECT_EQ(runnerEnds.at(0).at(0).value<PreviewEnd>().what, PreviewEnd::What::Cancelled);
    // The 9-byte pattern stops at "318", which both sleeps' arguments start with, and none may be
    // left.
    EXPECT_EQ(processesWith(QByteArray("sleep\0"
                                       "318",
                                       9)),
              0);

    const std::optional<PreviewEnd> shown = nextPreview();
    ASSERT_TRUE(shown.has_value());
    // The parameter x set before the edit reaches the new command, giving "new x".
    EXPECT_EQ(ui().result->text(), QStringLiteral("new x\n"));
    EXPECT_EQ(runnerEnds.count(), 2) << "one preview at a time, the stale one never shown";
}

TEST_F(LivePreviewTest, AFailedPreviewKeepsTheLastGoodOneAndSaysWhy)
{
    switchOn();
    ui().command->setText(QStringLiteral("echo good"));
    ASSERT_TRUE(nextPreview().has_value());
    ASSERT_EQ(ui().result->text(), QStringLiteral("good\n"));

    struct Case
    {
        const char *command;
        const char *said;
    };
    // Each case fails in its own way, from a missing command to yes filling the 16 MB limit, and
    // each must leave "good" shown with a note saying why.
    const Case cases[] = {
        {"olvenar-no-such-command", "プレビュー: "},
        {"echo partial; exit 3", "プレビュー: 終了コード 3"},
        {"printf ''", "プレビュー: 出力なし"},
        {"yes", "プレビュー: 出力が 16 MB に達したので止めました"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        ui().command->setText(QString::fromUtf8(c.command));
        ASSERT_TRUE(nextPreview().has_value());
        EXPECT_EQ(ui().result->text(), QStringLiteral("good\n"));
        EXPECT_TRUE(note().startsWith(QString::fromUtf8(c.said))) << note().toStdString();
        EXPECT_TRUE(live.isPreviewShown());
    }
}

TEST_F(LivePreviewTest, ALargeInputIsPreviewedByItsFirstMegabyte)
{
    switchOn();
    QString text;
    // Each line is 26 bytes: "line ", seven zero-padded digits, " of the input" and a newline;
    // lines are added until the text reaches 2 MiB.
    for (int line = 1; text.size() < 2 * (1 << 20); ++line)
        text += QStringLiteral("line %1 of the input\n").arg(line, 7, 10, QLatin1Char('0'));
    ui().input->resetText(text);
    ui().command->setText(QStringLiteral("wc -lc"));
    ASSERT_TRUE(nextPreview().has_value());
    // 26 bytes a line: the whole lines within 1,048,576 bytes.
    const int lines = (1 << 20) / 26;
    EXPECT_EQ(ui().result->text().simplified(), QStringLiteral("%1 %2").arg(lines).arg(lines * 26));
    EXPECT_EQ(note(), QStringLiteral("プレビュー: 先頭 1 MB（40,329 行）"));
}

TEST_F(LivePreviewTest, RunIsTheRealThingAndEndsAPreview)
{
    switchOn();
    QSignalSpy started(&runs, &RunController::started);
    QString text;
    // 60,000 lines of at least 40 bytes each pass a megabyte, so the preview covers only the start
    // while the real run sees every line.
    for (int line = 0; line < 60000; ++line)
        text += QStringLiteral("%1 a rather long line to pass a megabyte\n").arg(line);
    ui().input->resetText(text);
    ui().command->setText(QStringLiteral("wc -l"));
    ASSERT_TRUE(nextPreview().has_value());
    EXPECT_TRUE(live.isPreviewShown());
    EXPECT_EQ(started.count(), 0) << "a preview is no run: the history never sees it";
    EXPECT_TRUE(note().startsWith(QStringLiteral("プレビュー: 先頭 1 MB"))) << note().toStdString();

    // A click before the quiet time is over: the real run, and no preview after it.
    ui().command->setText(QStringLiteral("wc  -l"));
    QTest::mouseClick(ui().run, Qt::LeftButton);
    // started counts only real runs, so exactly one means the click ran and the earlier preview
    // did not count.
    ASSERT_TRUE(waitUntil([&] { return !runs.isBusy() && started.count() == 1; }));
    EXPECT_EQ(ui().result->text().trimmed(), QStringLiteral("60000"));
    EXPECT_FALSE(live.isPreviewShown());
    EXPECT_TRUE(ui().moveUp->isEnabled());
    EXPECT_TRUE(note().isEmpty()) << "the note of the first megabyte was the preview's";
    // After the real run no preview replaces its result, even once the quiet time has passed.
    EXPECT_FALSE(nextPreview(LivePreview::kQuietMs + 600).has_value());
    EXPECT_EQ(ui().result->text().trimmed(), QStringLiteral("60000"));
}

} // namespace
