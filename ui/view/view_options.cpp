/*
 * Owns the two checkable actions of the View menu, sets each from its saved switch at
 * construction, and stores each later toggle back before applying it. Growing sets the canvas's
 * minimum size and places the controls through controlRect with the canvas's room beyond the
 * layout size, again on every canvas resize while growing is on. Screen order rebuilds the tab
 * chain through chainFocus. restoreSize and finish read and write the canvas size, and only while
 * growing is on.
 */
#include "ui/view/view_options.h"

#include <QAction>
#include <QEvent>
#include <QPushButton>
#include <QWidget>

#include "core/settings/run_options.h"
#include "ui/window/layout.h"
#include "ui/window/window_host.h"

// The canvas is the run button's parent, so the host's controls must already be built and parented
// before this runs.
ViewOptions::ViewOptions(WindowHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_canvas(host.controls().run->parentWidget())
{
    setObjectName(QStringLiteral("ViewOptions"));
    m_grow = new QAction(QStringLiteral("ウィンドウに合わせて広げる"), this);
    m_grow->setObjectName(QStringLiteral("GrowWithWindow"));
    m_grow->setCheckable(true);
    m_screenOrder = new QAction(QStringLiteral("Tab で画面の順に移動"), this);
    m_screenOrder->setObjectName(QStringLiteral("TabInScreenOrder"));
    m_screenOrder->setCheckable(true);
    m_host.addAction(MenuSection::View, m_grow);
    m_host.addAction(MenuSection::View, m_screenOrder);

    // Canvas resizes reach eventFilter, which places the controls again while growing is on.
    m_canvas->installEventFilter(this);
    m_grow->setChecked(olvenar::ReadOptionSwitch(m_host.settings(), olvenar::kGrowWithWindowValue));
    m_screenOrder->setChecked(
        olvenar::ReadOptionSwitch(m_host.settings(), olvenar::kTabInScreenOrderValue));
    // Both states are applied once here; the toggled connections come after, so the setChecked
    // calls above neither store the values back nor apply them twice.
    setGrowing(m_grow->isChecked());
    setScreenOrder(m_screenOrder->isChecked());
    connect(m_grow, &QAction::toggled, this, [this](bool on) {
        olvenar::StoreOptionSwitch(m_host.settings(), olvenar::kGrowWithWindowValue, on);
        setGrowing(on);
    });
    connect(m_screenOrder, &QAction::toggled, this, [this](bool on) {
        olvenar::StoreOptionSwitch(m_host.settings(), olvenar::kTabInScreenOrderValue, on);
        setScreenOrder(on);
    });
}

// The client size the layout specifies, converted from twips; extra room is measured from it.
QSize ViewOptions::layoutSize() const
{
    return {twipsToPixels(kClientWidthTwips), twipsToPixels(kClientHeightTwips)};
}

void ViewOptions::setGrowing(bool on)
{
    // The layout's size is the least while the controls follow the window: nothing is ever
    // hidden then. Otherwise the window may be made smaller, as the layout has it.
    m_canvas->setMinimumSize(on ? layoutSize() : QSize(0, 0));
    // With growing off, placeControls puts every control back at its layout place, since extra is
    // empty then.
    placeControls();
}

void ViewOptions::setScreenOrder(bool on)
{
    chainFocus(m_host.controls(), on ? FocusOrder::Screen : FocusOrder::Layout);
}

void ViewOptions::placeControls()
{
    // A canvas smaller than the layout gives negative parts, which controlRect clamps to zero;
    // with growing off, QSize() is -1×-1 and also yields the plain layout rectangles.
    const QSize extra = m_grow->isChecked() ? m_canvas->size() - layoutSize() : QSize();
    for (const ControlSpec &spec : mainWindowControls()) {
        // Controls are found by the object names buildControls gave them; a name with no widget is
        // skipped.
        if (QWidget *control = m_canvas->findChild<QWidget *>(QString::fromUtf8(spec.name)))
            control->setGeometry(controlRect(spec, extra));
    }
}

bool ViewOptions::eventFilter(QObject *watched, QEvent *event)
{
    // The base result is returned, so the resize still reaches the canvas.
    if (watched == m_canvas && event->type() == QEvent::Resize && m_grow->isChecked())
        placeControls();
    return QObject::eventFilter(watched, event);
}

void ViewOptions::restoreSize()
{
    if (!m_grow->isChecked())
        return;
    const auto width = olvenar::ReadOptionNumber(m_host.settings(), olvenar::kWindowWidthValue);
    const auto height = olvenar::ReadOptionNumber(m_host.settings(), olvenar::kWindowHeightValue);
    // Without both stored values the window keeps its size.
    if (!width || !height)
        return;
    // The client area as it was; the window around it keeps its menu and status area.
    const QSize client = QSize(*width, *height).expandedTo(layoutSize());
    QWidget *window = m_host.windowWidget();
    // The window changes by the difference between the wanted and the current client size, so its
    // frame and menu keep their size: canvas 800×500 and wanted 1000×600 grow the window by
    // 200×100.
    window->resize(window->size() + (client - m_canvas->size()));
}

void ViewOptions::finish()
{
    if (!m_grow->isChecked())
        return;
    // The canvas size is stored, not the window's, as restoreSize reads it back.
    olvenar::StoreOptionNumber(m_host.settings(), olvenar::kWindowWidthValue, m_canvas->width());
    olvenar::StoreOptionNumber(m_host.settings(), olvenar::kWindowHeightValue, m_canvas->height());
}
