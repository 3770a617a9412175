// What a view does with things dragged over it. An editable view takes a dragged text where
// the pointer lets go of it, as one step that Undo takes back, and shows where that will be
// while the text is dragged; dragged files are handed on (filesDropped) for the window to
// open. A read-only view takes nothing.
#include "ui/text_view/text_view.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {

// Files come as URLs; a file manager often adds their paths as text too, which must not be
// typed in.
bool carriesFiles(const QMimeData *data)
{
    return data->hasUrls();
}

} // namespace

void TextView::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering is the first move: the same answer, and the drop position shown at once.
    dragMoveEvent(event);
}

void TextView::dragMoveEvent(QDragMoveEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (m_readOnly || !(carriesFiles(data) || data->hasText())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (!carriesFiles(data))
        showDropPosition(positionAt(event->position()));
}

void TextView::dragLeaveEvent(QDragLeaveEvent *event)
{
    showDropPosition(-1);
    event->accept();
}

void TextView::dropEvent(QDropEvent *event)
{
    showDropPosition(-1);
    const QMimeData *data = event->mimeData();
    if (m_readOnly) {
        event->ignore();
        return;
    }
    if (carriesFiles(data)) {
        event->acceptProposedAction();
        emit filesDropped(data->urls());
        return;
    }
    if (!data->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    QString text = data->text();
    // The text keeps one kind of line end, as a paste does.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const qsizetype at = positionAt(event->position());
    setFocus(Qt::MouseFocusReason);
    replaceRange(at, at, text, EditHistory::Kind::Other);
}

void TextView::showDropPosition(qsizetype position)
{
    if (m_dropPosition == position)
        return;
    m_dropPosition = position;
    viewport()->update();
}
