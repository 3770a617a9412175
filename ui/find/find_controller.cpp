#include "ui/find/find_controller.h"

#include <QApplication>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QShortcut>

#include "ui/find/find_bar.h"
#include "ui/text_view/input_area.h"
#include "ui/window/window_host.h"

FindController::FindController(WindowHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("FindController"));
    m_bar = new FindBar;
    m_host.placeInStatusArea(StatusPlace::BesideRunLine, m_bar); // hidden until Ctrl+F
    const MainWindowControls &ui = m_host.controls();
    for (TextView *area : {static_cast<TextView *>(ui.input), ui.result}) {
        auto *key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), area);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, [this, area] { open(area); });
    }
}

void FindController::open(TextView *area)
{
    const bool wasOpen = m_bar->isVisible();
    m_bar->open(area);
    if (wasOpen)
        return;
    // The bar's row may stand a little taller than the status line alone. The window grows by
    // as much, so that the layout above keeps its whole height rather than lose its lowest
    // controls.
    auto *window = qobject_cast<QMainWindow *>(m_host.windowWidget());
    if (!window)
        return;
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (window->layout())
        window->layout()->activate();
    const int missing =
        window->centralWidget()->sizeHint().height() - window->centralWidget()->height();
    if (missing > 0 && !window->isMaximized() && !window->isFullScreen())
        window->resize(window->width(), window->height() + missing);
}

void FindController::setResultLoading(bool loading)
{
    m_bar->setAreaLoading(m_host.controls().result, loading);
}
