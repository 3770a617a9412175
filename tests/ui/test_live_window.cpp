// "自動実行" in the real window: the item in "ファイル" with its key, a preview as the command is
// typed with every control in its place, 結果を保存 and Move up leaving a preview alone, and
// the history seeing only the real run.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/settings/run_options.h"
#include "support/rerun_in_child.h"
#include "support/run_window.h"
#include "support/test_folders.h"
#include "ui/command_history/history_controller.h"
#include "ui/live/live_preview.h"
#include "ui/main_window/main_window.h"
#include "ui/text_view/input_area.h"

namespace {

using olvenar_test::waitUntil;

TEST(LiveWindow, TheCommandIsPreviewedAsItIsTypedAndOnlyRunEntersTheHistory)
{
    // The test runs in two halves: a preview started by typing, checked for what it must leave
    // alone, then a real run through runToEnd, checked for the opposite.
    olvenar_test::RunWindow w;
    auto *live = w.window->findChild<LivePreview *>(QStringLiteral("LivePreview"));
    auto *history = w.window->findChild<HistoryController *>();
    auto *save = w.window->findChild<QAction *>(QStringLiteral("SaveResult"));
    const QMenu *file = w.window->menuBar()->findChild<QMenu *>(QStringLiteral("Menu"));
    // All four objects must be found before any is dereferenced, so a missing object name stops
    // the test here.
    ASSERT_TRUE(live && history && save && file);
    QAction *autoRun = live->switchAction();
    // The menu holds the very action the preview owns, so the checked state and shortcut tested
    // below are the menu item's own.
    EXPECT_TRUE(file->actions().contains(autoRun));
    // Without a sandbox the preview cannot run, so only the disabled switch is checked and the
    // test skips; the second test forces this path in a child process.
    if (!checkSandbox().available()) {
        // Disabled, saying why, and never on.
        EXPECT_FALSE(autoRun->isEnabled());
        EXPECT_FALSE(autoRun->toolTip().isEmpty());
        // Ctrl+Shift+L is the switch's shortcut; pressed while the switch is disabled, it must
        // leave it off.
        QTest::keyClick(w.window.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_FALSE(autoRun->isChecked());
        GTEST_SKIP() << "no sandbox can be made on this machine: previews do not run here";
    }

    // The geometry of each direct child of the central widget is recorded before the preview; the
    // loop at the end compares by index against the same kept list, so the pairs line up.
    QList<QRect> places;
    const QList<QWidget *> controls =
        w.window->centralWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget *control : controls)
        places << control->geometry();

    QTest::keyClick(w.window.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(autoRun->isChecked());
    w.input->resetText(QStringLiteral("pear\napple\nfig\n"));
    // The spy exists before the typing starts, so a previewEnded emitted during keyClicks is still
    // counted; wait then allows up to ten seconds.
    QSignalSpy previews(live, &LivePreview::previewEnded);
    w.command->setFocus();
    // Typed one key at a time, as a user would; the preview of "sort" turns pear, apple, fig into
    // apple, fig, pear.
    QTest::keyClicks(w.command, QStringLiteral("sort"));
    ASSERT_TRUE(previews.wait(10000));
    EXPECT_EQ(w.result->text(), QStringLiteral("apple\nfig\npear\n"));
    EXPECT_TRUE(live->isPreviewShown());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(w.controls().moveUp->isEnabled());
    // Alt+Up is pressed while the preview is shown; the input keeps its text, so a preview's
    // result is never moved up.
    QTest::keyClick(w.window.get(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(w.input->text(), QStringLiteral("pear\napple\nfig\n")) << "a preview never moves up";
    EXPECT_TRUE(history->entries().empty());
    for (qsizetype k = 0; k < controls.size(); ++k)
        EXPECT_EQ(controls[k]->geometry(), places[k]) << qPrintable(controls[k]->objectName());

    // A real "sort -r" replaces the preview, enables saving and moving up, and adds exactly one
    // history entry, so the earlier preview added none.
    ASSERT_TRUE(w.runToEnd("sort -r"));
    EXPECT_EQ(w.result->text(), QStringLiteral("pear\nfig\napple\n"));
    EXPECT_FALSE(live->isPreviewShown());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(w.controls().moveUp->isEnabled());
    ASSERT_EQ(history->entries().size(), 1u);
}

TEST(LiveWindow, WithoutASandboxTheSwitchIsDisabledSaysWhyAndNothingRuns)
{
    // Outside a child the test only hands itself to rerunInChild with a PATH holding no bwrap and
    // returns; the checks below run only in the child.
    if (!olvenar_test::inChild()) {
        // A system without bwrap: a search path that holds none.
        olvenar_test::ChildSetup noBwrap;
        noBwrap.what = "a process whose PATH holds no bwrap";
        noBwrap.environment["PATH"] = "/nonexistent";
        olvenar_test::rerunInChild(noBwrap);
        return;
    }
    QTemporaryDir folder;
    const QString settings = folder.filePath(QStringLiteral("settings.db"));
    {
        // Remembered on from a system that had the sandbox.
        olvenar_test::RunWindow before(folder.path(), settings);
        // The first window stores auto-run as on in the same settings file and is destroyed at the
        // block's end, so the second window starts from a stored on.
        olvenar::StoreOptionSwitch(before.window->settings(), olvenar::kAutoRunValue, true);
    }
    olvenar_test::RunWindow w(folder.path(), settings);
    auto *live = w.window->findChild<LivePreview *>(QStringLiteral("LivePreview"));
    ASSERT_TRUE(live);
    QAction *autoRun = live->switchAction();
    // Despite the stored on, the switch comes up disabled and unchecked, and its tooltip names
    // bubblewrap.
    EXPECT_FALSE(autoRun->isEnabled());
    EXPECT_FALSE(autoRun->isChecked());
    EXPECT_TRUE(autoRun->toolTip().contains(QStringLiteral("bubblewrap")))
        << autoRun->toolTip().toStdString();
    QTest::keyClick(w.window.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(autoRun->isChecked());

    w.input->resetText(QStringLiteral("b\na\n"));
    QTest::keyClicks(w.command, QStringLiteral("sort"));
    // Waiting the preview's quiet time plus 400 ms gives a preview every chance to start; none
    // may, so the runner stays idle and the result empty.
    QTest::qWait(LivePreview::kQuietMs + 400);
    EXPECT_FALSE(live->runner().isBusy());
    EXPECT_TRUE(w.result->text().isEmpty());
    RunRequest request;
    request.command = QStringLiteral("sort");
    // Calling start on the runner directly goes around the switch; it must still refuse.
    EXPECT_FALSE(live->runner().start(std::move(request))) << "never without the sandbox";
}

} // namespace
