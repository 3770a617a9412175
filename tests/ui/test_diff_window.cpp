// What a run changed, in the real window: a run with a real command, its summary in the status
// area, F7 showing the change over the result area without moving any control of the layout,
// F8 going to the change, and the menu items where the menus put them.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "support/run_window.h"
#include "support/window_parts.h"
#include "ui/diff/change_summary.h"
#include "ui/diff/diff_controller.h"
#include "ui/diff/diff_view.h"
#include "ui/main_window/main_window.h"
#include "ui/text_view/input_area.h"

namespace {

QStringList captionsOf(const QMenu *menu)
{
    QStringList captions;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            captions << action->text();
    return captions;
}

TEST(DiffWindow, ARunsChangeIsSummedUpAndShownOverTheResultArea)
{
    olvenar_test::RunWindow w;
    DiffController &diff = olvenar_test::diffOf(*w.window);
    const QMenu *file = w.window->menuBar()->findChild<QMenu *>(QStringLiteral("Menu"));
    const QMenu *view = w.window->menuBar()->findChild<QMenu *>(QStringLiteral("ViewMenu"));
    ASSERT_TRUE(file && view);
    EXPECT_TRUE(captionsOf(view).contains(QStringLiteral("差分を表示")));
    const QStringList fileItems = captionsOf(file);
    const qsizetype saveResult = fileItems.indexOf(QStringLiteral("結果を保存…"));
    EXPECT_GE(saveResult, 0);
    EXPECT_EQ(fileItems.indexOf(QStringLiteral("差分を保存…")), saveResult + 1);
    EXPECT_EQ(fileItems.indexOf(QStringLiteral("差分をコピー")), saveResult + 2);

    // Every control where it stood before anything was shown.
    QList<QRect> places;
    const QList<QWidget *> controls = w.window->centralWidget()->findChildren<QWidget *>(
        QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget *control : controls)
        places << control->geometry();

    w.input->resetText(QStringLiteral("りんご\nみかん\nぶどう\n"));
    QSignalSpy compared(&diff, &DiffController::compared);
    ASSERT_TRUE(w.runToEnd("sed 's/みかん/オレンジ/'"));
    ASSERT_TRUE(compared.count() > 0 || compared.wait(20000));
    EXPECT_EQ(diff.summary()->changeText(), QStringLiteral("変更: +1 行 −1 行"));
    EXPECT_EQ(diff.summary()->sizesText(), QStringLiteral("入力 3 行 / 結果 3 行"));
    EXPECT_TRUE(diff.summary()->isVisible());

    QTest::keyClick(w.window.get(), Qt::Key_F7);
    ASSERT_TRUE(diff.view()->isVisible());
    EXPECT_EQ(diff.view()->geometry(), w.result->geometry());
    QTest::keyClick(w.window.get(), Qt::Key_F8);
    EXPECT_EQ(diff.view()->currentChange(), 0u);
    EXPECT_EQ(diff.summary()->positionText(), QStringLiteral("1 / 1 か所"));
    EXPECT_EQ(diff.view()->shownRow(1).text, QStringLiteral("みかん"));
    for (qsizetype k = 0; k < controls.size(); ++k)
        EXPECT_EQ(controls[k]->geometry(), places[k]) << qPrintable(controls[k]->objectName());

    QTest::keyClick(w.window.get(), Qt::Key_F7);
    EXPECT_FALSE(diff.view()->isVisible());
    EXPECT_EQ(w.result->text(), QStringLiteral("りんご\nオレンジ\nぶどう\n"));
}

} // namespace
