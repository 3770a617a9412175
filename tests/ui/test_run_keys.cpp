// Keys in the real window: Ctrl+Enter and F5 run from any control as a click on "実行" does,
// under its rules; Esc closes the hint window; the buttons' tooltips name their keys, and the
// empty command field says what to type.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "support/window_parts.h"
#include "support/message_boxes.h"
#include "support/run_window.h"
#include "support/test_folders.h"
#include "ui/script/script_selection.h"
#include "ui/run/run_controller.h"
#include "ui/script/hint_window.h"
#include "ui/main_window/main_window.h"
#include "ui/text_view/input_area.h"
#include "ui/text_view/text_view.h"

using olvenar_test::waitUntil;

namespace {

class RunKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QApplication::setActiveWindow(window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    }
    void TearDown() override { olvenar_test::takeMessageBoxes(); }

    MainWindow *window() const { return w.window.get(); }
    QWidget *control(const char *name) const
    {
        return window()->findChild<QWidget *>(QString::fromUtf8(name));
    }

    olvenar_test::RunWindow w;
};

TEST_F(RunKeysTest, CtrlEnterAndF5RunFromAnyControl)
{
    struct Case
    {
        const char *focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"Text1(0)", Qt::Key_Return, Qt::ControlModifier}, // not a new line in the input area
        {"Text2", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier},
        {"p1(1)", Qt::Key_F5, Qt::NoModifier},
        {"File1(1)", Qt::Key_F5, Qt::NoModifier},
        {"Text1(1)", Qt::Key_Return, Qt::ControlModifier},
        {"Command5", Qt::Key_F5, Qt::NoModifier},
    };
    w.input->resetText(QStringLiteral("b\na\n"));
    w.command->setText(QStringLiteral("sort"));
    for (const Case &c : cases) {
        w.result->clear();
        QWidget *focus = control(c.focus);
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus) << c.focus;
        QSignalSpy ended(&olvenar_test::runOf(*window()), &RunController::ended);
        QTest::keyClick(focus, c.key, c.modifiers);
        ASSERT_TRUE(waitUntil([&] { return ended.count() > 0; })) << c.focus;
        EXPECT_EQ(w.result->text(), QStringLiteral("a\nb\n")) << c.focus;
        EXPECT_EQ(w.input->text(), QStringLiteral("b\na\n")) << c.focus;
    }
}

TEST_F(RunKeysTest, TheKeysFollowTheRunButtonsRules)
{
    // While a run is under way the key starts no second run.
    QSignalSpy ended(&olvenar_test::runOf(*window()), &RunController::ended);
    w.startRun("sleep 0.5");
    ASSERT_TRUE(olvenar_test::runOf(*window()).isBusy());
    QTest::keyClick(control("Text2"), Qt::Key_F5);
    QTest::keyClick(control("Text2"), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return ended.count() > 0; }));
    QTest::qWait(100);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(olvenar_test::runOf(*window()).isBusy());

    // A blank command is ignored, as the click ignores it.
    w.command->setText(QStringLiteral("   "));
    QTest::keyClick(control("Text2"), Qt::Key_F5);
    EXPECT_FALSE(olvenar_test::runOf(*window()).isBusy());
    QTest::qWait(50);
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(RunKeysTest, EscClosesTheHintWindow)
{
    QTest::mouseClick(qobject_cast<QPushButton *>(control("Command4")), Qt::LeftButton);
    QPointer<HintWindow> hint = olvenar_test::scriptOf(*window()).hintWindow();
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hint));
    QApplication::setActiveWindow(hint);
    QWidget *text = hint->findChild<QWidget *>(QStringLiteral("Text1"));
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(hint.isNull()); // unloaded, as its close box unloads it
    EXPECT_TRUE(window()->isVisible());
}

TEST_F(RunKeysTest, TooltipsNameTheKeysAndTheEmptyCommandFieldSaysWhatToType)
{
    const QString run = control("Command1")->toolTip();
    EXPECT_TRUE(run.contains(QStringLiteral("Ctrl+Enter")) && run.contains(QStringLiteral("F5")))
        << run.toStdString();
    EXPECT_TRUE(control("StopButton")->toolTip().contains(QStringLiteral("Esc")));
    EXPECT_TRUE(control("Command3")->toolTip().contains(QStringLiteral("Alt+↑")));
    // Fault: the placeholder ran under the history button and was cut. It shows whole left of
    // the button now, and whole in the field's tooltip.
    EXPECT_EQ(w.command->toolTip(),
              QStringLiteral("コマンドを入力するか、スクリプトを選んでください"));
    const QString shown = w.command->placeholderText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("コマンド"))) << shown.toStdString();
    int buttonLeft = w.command->width();
    for (const QToolButton *button : w.command->findChildren<QToolButton *>())
        buttonLeft = std::min(buttonLeft, button->geometry().left());
    EXPECT_LT(buttonLeft, w.command->width()) << "the history button stands in the field";
    EXPECT_LE(QFontMetrics(w.command->font()).horizontalAdvance(shown) + 6, buttonLeft)
        << shown.toStdString();
    EXPECT_TRUE(w.command->text().isEmpty());
}

} // namespace
