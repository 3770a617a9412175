/*
 * Installs itself as an event filter on each given widget and takes over that widget's
 * drag-and-drop events. Drags that carry URLs are accepted, and a drop of URLs is reported through
 * dropped().
 */
#include "ui/input/file_drop_target.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

FileDropTarget::FileDropTarget(const QList<QWidget *> &widgets, QObject *parent)
    : QObject(parent)
{
    for (QWidget *widget : widgets) {
        widget->setAcceptDrops(true);
        widget->installEventFilter(this);
    }
}

bool FileDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The widget's own handling would refuse, or take the drag for its items.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (drag->mimeData()->hasUrls())
            drag->acceptProposedAction();
        else
            drag->ignore();
        // The filter returns true even when it ignores the drag, so the widget itself never sees
        // either case.
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // A drop without URLs goes on to the widget, although the enter and move events have
        // already refused it.
        if (!drop->mimeData()->hasUrls())
            return false;
        drop->acceptProposedAction();
        emit dropped(drop->mimeData()->urls());
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
