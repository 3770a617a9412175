// The main window as the user first sees it: every control in its place with its texts and
// colours, the menu, the focus order, and names for assistive technology.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "support/widget_colours.h"
#include "ui/window/layout.h"
#include "ui/main_window/main_window.h"
#include "ui/text_view/input_area.h"

namespace {

// Each test builds a fresh window, shown and made active, so geometry, visibility, focus and
// grabbed pixels are those of an exposed window.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.show();
        QApplication::setActiveWindow(&window);
        // An ASSERT in SetUp stops the test when the window is never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Looks a child up by object name; a missing name is recorded as a failure carrying the name,
    // nullptr is returned and the test goes on.
    template<class T = QWidget>
    T *find(const char *name) const
    {
        T *widget = window.findChild<T *>(QString::fromUtf8(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }


    MainWindow window;
};

TEST_F(MainWindowTest, EveryControlStandsWhereTheLayoutPutsIt)
{
    // Each rectangle in pixels, as the window shows it at 96 dpi (the layout's twips over 15).
    const std::pair<const char *, QRect> placed[] = {
        {"Label1(1)", QRect(28, 0, 103, 17)},     {"Drive1(0)", QRect(3, 18, 173, 20)},
        {"Dir1(0)", QRect(3, 38, 173, 62)},       {"File1(0)", QRect(3, 100, 173, 138)},
        {"Command2(0)", QRect(180, 16, 51, 23)},  {"Label1(0)", QRect(5, 264, 103, 17)},
        {"Command2(1)", QRect(108, 261, 51, 23)}, {"Command4", QRect(160, 261, 47, 23)},
        {"Drive1(1)", QRect(3, 285, 173, 20)},    {"Dir1(1)", QRect(3, 305, 173, 62)},
        {"File1(1)", QRect(3, 368, 173, 138)},    {"Label2", QRect(262, 6, 505, 17)},
        {"Text1(0)", QRect(263, 30, 497, 175)},   {"Label5", QRect(194, 217, 33, 21)},
        {"Label4", QRect(229, 216, 532, 23)},     {"Command1", QRect(226, 246, 95, 25)},
        {"Text2", QRect(323, 249, 265, 19)},      {"Command3", QRect(682, 242, 83, 33)},
        {"PARM(0)", QRect(254, 277, 141, 15)},    {"PARM(1)", QRect(410, 277, 149, 15)},
        {"PARM(2)", QRect(571, 276, 149, 15)},    {"PARMM(2)", QRect(220, 295, 35, 15)},
        {"p1(0)", QRect(254, 293, 143, 19)},      {"p1(1)", QRect(412, 293, 139, 19)},
        {"p1(2)", QRect(568, 293, 139, 19)},      {"Text1(1)", QRect(263, 315, 497, 175)},
        {"Command5", QRect(210, 381, 47, 25)},    {"Label3", QRect(265, 493, 86, 18)},
    };
    // One entry per control in mainWindowControls(): a control added to the layout without a
    // rectangle here fails this count before any position is checked.
    ASSERT_EQ(std::size(placed), mainWindowControls().size());
    for (const auto &[name, rect] : placed) {
        SCOPED_TRACE(name);
        QWidget *control = find(name);
        // Stops this test when a name is missing, since the next lines read the control.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), rect);
        EXPECT_TRUE(control->isVisible());
    }
    // The client area is fixed at 780 by 520 pixels, the frame every rectangle above lies in.
    EXPECT_EQ(window.centralWidget()->size(), QSize(780, 520));
}

TEST_F(MainWindowTest, EveryCaptionShowsWholeInItsRectangle)
{
    // Fault: with Debian's Japanese font the instruction line was cut after
    // "…元のファイルは変更され", which reads as the opposite of what it says.
    for (const ControlSpec &spec : mainWindowControls()) {
        // qobject_cast gives null for controls that are not labels; those and labels with no
        // caption, such as Label4, are skipped.
        auto *label = qobject_cast<QLabel *>(find(spec.name));
        if (!label || label->text().isEmpty())
            continue;
        SCOPED_TRACE(spec.name);
        // The caption's width in the label's own font must fit inside its contents rectangle, or
        // the text would be cut off.
        EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(label->text()),
                  label->contentsRect().width());
        // Each captioned label repeats its text as its tooltip.
        EXPECT_EQ(label->toolTip(), label->text());
        EXPECT_EQ(label->font().family(), window.font().family()) << "the same font, smaller";
    }
    auto *instruction = find<QLabel>("Label2");
    EXPECT_TRUE(instruction->text().endsWith(QStringLiteral("元のファイルは変更されません。")));
}

TEST_F(MainWindowTest, TheWindowKeepsEachControlOfTheLayoutUnderWhatItDoes)
{
    // controls() hands out the window's typed handles; each must be the very widget that carries
    // the layout's object name.
    const MainWindowControls &c = window.controls();
    const std::pair<QWidget *, const char *> kept[] = {
        {c.paneTitles[0], "Label1(0)"},   {c.paneTitles[1], "Label1(1)"},
        {c.driveLists[0], "Drive1(0)"},   {c.driveLists[1], "Drive1(1)"},
        {c.folderLists[0], "Dir1(0)"},    {c.folderLists[1], "Dir1(1)"},
        {c.fileLists[0], "File1(0)"},     {c.fileLists[1], "File1(1)"},
        {c.editButtons[0], "Command2(0)"}, {c.editButtons[1], "Command2(1)"},
        {c.hint, "Command4"},             {c.instruction, "Label2"},
        {c.input, "Text1(0)"},            {c.functionCaption, "Label5"},
        {c.function, "Label4"},           {c.run, "Command1"},
        {c.command, "Text2"},             {c.moveUp, "Command3"},
        {c.parameterCaptions[0], "PARM(0)"}, {c.parameterCaptions[1], "PARM(1)"},
        {c.parameterCaptions[2], "PARM(2)"}, {c.parametersCaption, "PARMM(2)"},
        {c.parameters[0], "p1(0)"},       {c.parameters[1], "p1(1)"},
        {c.parameters[2], "p1(2)"},       {c.result, "Text1(1)"},
        {c.clear, "Command5"},            {c.resultCaption, "Label3"},
    };
    // Checked against the same list as the position table, so a new control needs a handle listed
    // here as well.
    EXPECT_EQ(std::size(kept), mainWindowControls().size());
    for (const auto &[control, name] : kept) {
        EXPECT_NE(control, nullptr) << name;
        EXPECT_EQ(control, find(name)) << name;
    }
}

TEST_F(MainWindowTest, TextsAreTheSystemsOwn)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Olvenar Ver1.0 By K.Ostrade(Quendrell)"));
    const std::pair<const char *, const char *> captions[] = {
        {"Label1(1)", "入力ファイル"},    {"Label1(0)", "バッチプログラム"},
        {"Label3", "バッチ処理結果"},     {"Label5", "機能："},
        {"PARM(0)", "引数1～"},           {"PARM(1)", "引数2～"},
        {"PARM(2)", "引数3～"},           {"PARMM(2)", "引数"},
        {"Label4", ""},
        {"Label2", "バッチ処理は、このテキストエリアに作用し結果エリアに入ります。元のファイルは変更されません。"},
    };
    // Empty text is expected for Label4, which stays blank until a function is shown.
    for (const auto &[name, text] : captions)
        EXPECT_EQ(find<QLabel>(name)->text(), QString::fromUtf8(text)) << name;
    const std::pair<const char *, const char *> buttons[] = {
        {"Command1", "実行"}, {"Command2(0)", "編集"}, {"Command2(1)", "編集"},
        {"Command3", "↑上に移動"}, {"Command4", "ヒント"}, {"Command5", "Clear"},
    };
    for (const auto &[name, text] : buttons)
        EXPECT_EQ(find<QPushButton>(name)->text(), QString::fromUtf8(text)) << name;
    // The three parameter fields share one tooltip.
    for (const char *name : {"p1(0)", "p1(1)", "p1(2)"})
        EXPECT_EQ(find(name)->toolTip(), QStringLiteral("省略したいときは/を入力")) << name;

    // The input pane's title stands above the upper pane, the script pane's above the lower.
    EXPECT_LT(find("Label1(1)")->y(), find("Drive1(0)")->y());
    // The script pane's title lies between the upper pane's file list and the lower pane's drive
    // list.
    EXPECT_GT(find("Label1(0)")->y(), find("File1(0)")->y());
    EXPECT_LT(find("Label1(0)")->y(), find("Drive1(1)")->y());
}

TEST_F(MainWindowTest, MenuHoldsFileOpenThenTheChainAndTheHistory)
{
    const QList<QAction *> top = window.menuBar()->actions();
    ASSERT_FALSE(top.isEmpty()); // "ヘルプ" follows (test_help_menu)
    EXPECT_EQ(top[0]->text(), QStringLiteral("ファイル"));
    ASSERT_NE(top[0]->menu(), nullptr);
    // "開く" comes first; the tool's own items follow it.
    const QList<QAction *> items = top[0]->menu()->actions();
    // An empty string stands for each separator, and the shown list at 286 is built the same way,
    // so the two compare whole; indices below follow it, e.g. items[6] is 文字コード and items[8] is
    // 自動実行.
    const QStringList expected = {
        QStringLiteral("開く"),
        QStringLiteral("結果を保存…"),
        QStringLiteral("差分を保存…"),
        QStringLiteral("差分をコピー"),
        QStringLiteral("手順をスクリプトとして保存…"),
        QString(), // a separator
        QStringLiteral("文字コード"),
        QStringLiteral("引数を1つの語として渡す"),
        QStringLiteral("自動実行"),
        QStringLiteral("引数を消去"),
        QString(),
        QStringLiteral("コマンド履歴を消去"),
    };
    QStringList shown;
    for (const QAction *item : items)
        shown << (item->isSeparator() ? QString() : item->text());
    EXPECT_EQ(shown, expected) << shown.join(u'|').toStdString();
    // The open item is found by its object name elsewhere; it has no shortcut of its own.
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("Open"));
    EXPECT_TRUE(items[0]->shortcut().isEmpty());
    EXPECT_FALSE(items[1]->isEnabled()); // no result before a run
    EXPECT_EQ(items[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_FALSE(items[2]->isEnabled()); // no change before a run
    EXPECT_FALSE(items[3]->isEnabled());
    EXPECT_FALSE(items[4]->isEnabled()); // no chain before a run
    // The encoding item opens a submenu instead of acting directly.
    EXPECT_NE(items[6]->menu(), nullptr);
    EXPECT_TRUE(items[7]->isCheckable());
    EXPECT_FALSE(items[7]->isChecked()); // off until the user turns it on
    EXPECT_TRUE(items[8]->isCheckable());
    EXPECT_FALSE(items[8]->isChecked()); // previews are off until the user turns them on
    EXPECT_EQ(items[8]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    // items[9] is the item that clears the parameters.
    EXPECT_EQ(items[9]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete));
}

TEST_F(MainWindowTest, ColoursAreTheLayoutsColours)
{
    // faceColour reads each control's background; expected values are RGB triples taken from the
    // layout, shared by Command5 and Label2.
    EXPECT_EQ(olvenar_test::faceColour(find("Command1")), QColor(255, 255, 192));
    EXPECT_EQ(olvenar_test::faceColour(find("Command4")), QColor(255, 192, 255));
    EXPECT_EQ(olvenar_test::faceColour(find("Command5")), QColor(192, 255, 255));
    EXPECT_EQ(olvenar_test::faceColour(find("Label2")), QColor(192, 255, 255));
    EXPECT_EQ(olvenar_test::faceColour(find("Label5")), QColor(255, 255, 255));
    EXPECT_EQ(olvenar_test::faceColour(find("Label4")), QColor(64, 64, 64));
    // Label4 also has its own text colour, light on its dark face.
    EXPECT_EQ(find("Label4")->palette().color(QPalette::WindowText), QColor(255, 255, 192));
    const QImage client = window.centralWidget()->grab().toImage();
    // The pixel at 770, 10 lies right of Label2 and above every other control, so it shows the
    // client area's own background.
    EXPECT_EQ(client.pixelColor(770, 10), QColor(192, 238, 238));
}

TEST_F(MainWindowTest, TabWalksTheFocusOrderAndWrapsAround)
{
    // Right after showing, focus rests on the run button, the order's last entry, so the final Tab
    // from Command5 returning to Command1 proves the order wraps.
    EXPECT_EQ(QApplication::focusWidget(), find("Command1"));
    // The order follows the layout's tab indices, not screen position: File1(0) comes before
    // Dir1(0), and the lower pane runs in reverse.
    const char *order[] = {"Drive1(0)", "File1(0)", "Dir1(0)", "Dir1(1)", "File1(1)",
                           "Drive1(1)", "Command2(0)", "Text2", "Command3", "Command2(1)",
                           "p1(0)", "p1(1)", "p1(2)", "Command4", "Text1(0)", "Text1(1)",
                           "Command5", "Command1"};
    for (const char *name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromUtf8(name));
    }
}

TEST_F(MainWindowTest, ResizingMovesNoControl)
{
    const QRect before = find("Command3")->geometry();
    window.resize(400, 300);
    // The short wait lets the resize be processed before the geometry is read again, both smaller
    // and larger than the layout.
    QTest::qWait(20);
    EXPECT_EQ(find("Command3")->geometry(), before);
    window.resize(1200, 900);
    QTest::qWait(20);
    EXPECT_EQ(find("Command3")->geometry(), before);
}

TEST_F(MainWindowTest, EveryControlHasAnAccessibleName)
{
    for (const ControlSpec &spec : mainWindowControls()) {
        // Labels with empty text, such as Label4, are skipped; every other control must have a
        // non-empty name.
        if (spec.kind == ControlKind::Label && spec.text[0] == '\0')
            continue; // the function label is named by what it shows
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(find(spec.name));
        ASSERT_NE(node, nullptr) << spec.name;
        EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << spec.name;
    }
    // Dereferences the interface directly: every name used here passed the null check in the loop
    // above.
    auto nameOf = [this](const char *name) {
        return QAccessible::queryAccessibleInterface(find(name))->text(QAccessible::Name);
    };
    EXPECT_EQ(nameOf("Command1"), QStringLiteral("実行"));
    // A parameter field is named by its caption's text, and the result area by Label3's caption,
    // not by its own content.
    EXPECT_EQ(nameOf("p1(1)"), QStringLiteral("引数2～"));
    EXPECT_EQ(nameOf("Text1(1)"), QStringLiteral("バッチ処理結果"));
}

} // namespace
