/*
 * Places a sibling TextView exactly over the input area, with the area's font and palette, and
 * keeps its geometry matched by watching the area's move and resize events.
 */
#include "ui/input/first_screen.h"

#include <QEvent>

FirstScreen::FirstScreen(TextView &area, olvenar::TextDocument leading)
    : TextView(area.parentWidget())
    , m_area(area)
{
    setObjectName(QStringLiteral("FirstScreen"));
    setAccessibleName(QStringLiteral("読み込み中のファイルの先頭"));
    setFont(area.font());
    setPalette(area.palette());
    resetDocument(std::move(leading));
    setGeometry(area.geometry());
    area.installEventFilter(this);
    // raise() puts this view above the area among their shared parent's children.
    raise();
    show();
    // Focus moves over only when the area had it.
    if (area.hasFocus())
        setFocus();
}

bool FirstScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_area && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        setGeometry(m_area.geometry());
    return TextView::eventFilter(watched, event);
}
