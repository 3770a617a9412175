// "表示": the layout that grows with a larger window when the user asks for it, and Tab in the
// screen's order; both off by default, as the layout has it.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "support/fake_host.h"
#include "ui/text_view/input_area.h"
#include "ui/view/view_options.h"

namespace {

using olvenar_test::FakeHost;

// Each test builds its own FakeHost, so the window, its controls and the View menu start fresh;
// the helpers read geometry and menu entries from that host.
class ViewOptionsTest : public ::testing::Test
{
protected:
    // Finds a View-menu action by object name, or nullptr when none matches, which is why the
    // first test asserts non-null before triggering.
    QAction *item(const char *name) const
    {
        for (QAction *entry : host.actionsIn(MenuSection::View))
            if (entry->objectName() == QLatin1String(name))
                return entry;
        return nullptr;
    }
    static QRect at(const QWidget *control) { return control->geometry(); }
    const MainWindowControls &ui() const { return host.controls(); }
    // The canvas is the run button's parent, the widget whose size the window drives.
    QWidget *canvas() const { return host.controls().run->parentWidget(); }

    FakeHost host;
};

TEST_F(ViewOptionsTest, ALargerWindowGivesItsRoomToTheTextAreasOnlyWhenAskedTo)
{
    auto view = std::make_unique<ViewOptions>(host);
    ASSERT_NE(item("GrowWithWindow"), nullptr);
    EXPECT_FALSE(item("GrowWithWindow")->isChecked());
    // Geometries are captured before any resize, so later expectations are written as offsets from
    // them.
    const QRect input = at(ui().input), result = at(ui().result), moveUp = at(ui().moveUp);
    const QRect files = at(ui().fileLists[0]), caption = at(ui().resultCaption);

    // As the layout has it: a larger window shows more background.
    canvas()->resize(canvas()->size() + QSize(200, 100));
    QApplication::processEvents();
    EXPECT_EQ(at(ui().input), input);
    EXPECT_EQ(canvas()->minimumSize(), QSize(0, 0));

    item("GrowWithWindow")->trigger();
    // Traced: the canvas grew 200 wide and 100 high; the input takes all 200 of width and half the
    // height (50), and the result below it moves down 50 and grows 50.
    EXPECT_EQ(at(ui().input), input.adjusted(0, 0, 200, 50));
    EXPECT_EQ(at(ui().result), result.adjusted(0, 50, 200, 100));
    // The Move up button shifts by the whole width gain and by the input's 50 of height gain.
    EXPECT_EQ(at(ui().moveUp), moveUp.translated(200, 50));
    EXPECT_EQ(at(ui().fileLists[0]), files.adjusted(0, 0, 0, 50));
    EXPECT_EQ(at(ui().resultCaption), caption.translated(0, 100));
    // 780 by 520 is the size the next host's window is set to below, 200 by 100 smaller than the
    // grown canvas.
    EXPECT_EQ(canvas()->minimumSize(), QSize(780, 520)) << "nothing is ever hidden";

    // The size chosen is the next start's size.
    view->finish();
    view.reset();
    FakeHost nextHost(host.store().location);
    nextHost.windowWidget()->resize(780, 520);
    ViewOptions again(nextHost);
    again.restoreSize();
    // 780 + 200 and 520 + 100: restoreSize brings back the grown canvas size, not the window's
    // starting one.
    EXPECT_EQ(nextHost.controls().run->parentWidget()->size(), QSize(980, 620));

    // Off again: every control back where the layout puts it.
    for (QAction *entry : nextHost.actionsIn(MenuSection::View))
        if (entry->objectName() == QLatin1String("GrowWithWindow"))
            entry->trigger();
    // Compared with the rectangle from the first host: turning growth off restores the layout
    // geometry even in a larger window.
    EXPECT_EQ(at(nextHost.controls().input), input);
}

TEST_F(ViewOptionsTest, TabFollowsTheLayoutOrTheScreenAsChosen)
{
    ViewOptions view(host);
    // The window must be active for focus and key clicks to reach its controls.
    QApplication::setActiveWindow(host.windowWidget());
    // Where Tab goes from each control.
    const auto tabFrom = [](QWidget *control) {
        control->setFocus(Qt::TabFocusReason);
        // The key goes to whichever widget actually took focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    EXPECT_EQ(tabFrom(ui().run), ui().driveLists[0]) << "the layout's order first";
    EXPECT_EQ(tabFrom(ui().driveLists[0]), ui().fileLists[0]);
    item("TabInScreenOrder")->trigger();
    EXPECT_TRUE(item("TabInScreenOrder")->isChecked());
    // In screen order, Tab walks the first column top to bottom: edit button, drive, folder, file
    // list, then the next column's edit button.
    EXPECT_EQ(tabFrom(ui().editButtons[0]), ui().driveLists[0]);
    EXPECT_EQ(tabFrom(ui().driveLists[0]), ui().folderLists[0]);
    EXPECT_EQ(tabFrom(ui().folderLists[0]), ui().fileLists[0]);
    EXPECT_EQ(tabFrom(ui().fileLists[0]), ui().editButtons[1]);
    EXPECT_EQ(tabFrom(ui().run), ui().command);
    EXPECT_EQ(tabFrom(ui().command), ui().moveUp);
    EXPECT_EQ(tabFrom(ui().parameters[2]), ui().clear);
    item("TabInScreenOrder")->trigger();
    // Turned off again, the layout order returns and skips the folder list between drive and file
    // lists.
    EXPECT_EQ(tabFrom(ui().run), ui().driveLists[0]);
    EXPECT_EQ(tabFrom(ui().driveLists[0]), ui().fileLists[0]);
}

} // namespace
