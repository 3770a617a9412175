#include "ui/input_area.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include <memory>

InputArea::InputArea(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_settingText)
            m_source.reset();
    });
}

void InputArea::replaceText(const QString &text)
{
    m_beforeReplace = this->text();
    setWholeText(text);
}

QString InputArea::text() const
{
    return m_source ? *m_source : toPlainText();
}

void InputArea::setWholeText(const QString &text)
{
    m_settingText = true;
    setPlainText(text); // also empties the editor's own undo history
    m_settingText = false;
    m_source = text;
}

void InputArea::undoEdit()
{
    if (document()->isUndoAvailable()) {
        undo();
        return;
    }
    if (!m_beforeReplace)
        return;
    const QString earlier = std::move(*m_beforeReplace);
    m_beforeReplace.reset();
    setWholeText(earlier);
}

void InputArea::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo)) {
        undoEdit();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void InputArea::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->objectName() == QLatin1String("edit-undo")) {
            action->setEnabled(document()->isUndoAvailable() || m_beforeReplace.has_value());
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &InputArea::undoEdit);
        }
    }
    menu->exec(event->globalPos());
}
