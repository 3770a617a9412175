// Finding text in either text area: Ctrl+F in an area opens the find bar for that area, beside
// the status line under the layout; a run that loads its result makes a search of the result
// area wait for the new text.
#include <QApplication>
#include <QKeySequence>
#include <QLayout>
#include <QShortcut>

#include "ui/main_window/find_bar.h"
#include "ui/main_window/main_window.h"
#include "ui/text_view/input_area.h"

void MainWindow::createFindKeys()
{
    for (TextView *area : {static_cast<TextView *>(m_ui.input), m_ui.result}) {
        auto *open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), area);
        open->setContext(Qt::WidgetWithChildrenShortcut);
        connect(open, &QShortcut::activated, this, [this, area] { openFindBar(area); });
    }
}

void MainWindow::openFindBar(TextView *area)
{
    const bool wasOpen = m_find->isVisible();
    m_find->open(area);
    if (wasOpen)
        return;
    // The bar's row may stand a little taller than the status line alone. The window grows by
    // as much, so that the layout above keeps its whole height rather than lose its lowest
    // controls.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (layout())
        layout()->activate();
    const int missing = centralWidget()->sizeHint().height() - centralWidget()->height();
    if (missing > 0 && !isMaximized() && !isFullScreen())
        resize(width(), height() + missing);
}
