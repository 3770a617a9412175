// The editing half of TextView: the edit path every change goes through (keys, input
// methods, clipboard, undo, the program, assistive technology), and what keeps the view in
// step with the text after each edit without laying the whole text out again.
#include "ui/text_view/text_view.h"

#include "ui/text_view/clamp_to_int.h"
#include "ui/text_view/key_bindings.h"
#include "ui/text_view/text_navigation.h"
#include "ui/text_view/text_view_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>

#include <algorithm>
#include <tuple>
#include <utility>

using text_view_keys::Edit;

void TextView::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    m_rows.setOpenRowShown(!readOnly);
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    setInputMethodHints(readOnly ? Qt::ImhNone : Qt::ImhMultiLine);
    // Drops change the text, so only an editable view takes them.
    setAcceptDrops(!readOnly);
    viewport()->setAcceptDrops(!readOnly);
    if (readOnly)
        m_composition.clear();
    restartCaretBlink();
    updateScrollBars(); // the empty row after a final newline comes or goes
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.readOnly = true;
        changed.editable = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void TextView::insertText(const QString &text)
{
    replaceRange(selectionStart(), selectionEnd(), text, EditHistory::Kind::Other);
}

void TextView::replaceAll(const QString &text)
{
    replaceRange(0, this->text().size(), text, EditHistory::Kind::WholeText);
}

void TextView::undo()
{
    if (!m_history.canUndo())
        return;
    EditHistory::Step step = m_history.takeUndo();
    swapStep(step);
    m_lastChange = Change::Undo;
    m_lastChangeWhole = step.kind == EditHistory::Kind::WholeText;
    m_history.putUndone(std::move(step));
    emit textChanged();
}

void TextView::redo()
{
    if (!m_history.canRedo())
        return;
    EditHistory::Step step = m_history.takeRedo();
    swapStep(step);
    m_lastChange = Change::Redo;
    m_lastChangeWhole = step.kind == EditHistory::Kind::WholeText;
    m_history.putRedone(std::move(step));
    emit textChanged();
}

void TextView::cut()
{
    if (m_readOnly || selectionStart() == selectionEnd())
        return;
    copy();
    replaceRange(selectionStart(), selectionEnd(), QString(), EditHistory::Kind::Other);
}

void TextView::paste()
{
    if (m_readOnly)
        return;
    QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    // The text keeps one kind of line end, as typing Enter makes.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    replaceRange(selectionStart(), selectionEnd(), text, EditHistory::Kind::Other);
}

void TextView::edit(Edit edit)
{
    switch (edit) {
    case Edit::Undo:
        undo();
        break;
    case Edit::Redo:
        redo();
        break;
    case Edit::Cut:
        cut();
        break;
    case Edit::Paste:
        paste();
        break;
    case Edit::DeleteBack:
        deleteSelectionOr(previousCharacterPosition(m_rows, m_cursor), m_cursor);
        break;
    case Edit::DeleteForward:
        deleteSelectionOr(m_cursor, nextCharacterPosition(m_rows, m_cursor));
        break;
    case Edit::DeleteWordBack:
        deleteSelectionOr(previousWordPosition(m_rows, m_cursor), m_cursor);
        break;
    case Edit::DeleteWordForward:
        deleteSelectionOr(m_cursor, nextWordPosition(m_rows, m_cursor));
        break;
    case Edit::NewLine:
        replaceRange(selectionStart(), selectionEnd(), QStringLiteral("\n"),
                     EditHistory::Kind::Other);
        break;
    }
}

void TextView::deleteSelectionOr(qsizetype from, qsizetype to)
{
    if (selectionStart() != selectionEnd()) {
        from = selectionStart();
        to = selectionEnd();
    }
    replaceRange(from, to, QString(), EditHistory::Kind::Other);
}

void TextView::replaceRange(qsizetype from, qsizetype to, const QString &text,
                            EditHistory::Kind kind)
{
    const qsizetype n = this->text().size();
    from = std::clamp<qsizetype>(from, 0, n);
    to = std::clamp<qsizetype>(to, from, n);
    if (from == to && text.isEmpty())
        return;
    EditHistory::Step step;
    step.position = from;
    step.presentLength = text.size();
    step.kind = kind;
    step.other =
        swapText(from, to - from, text,
                 kind == EditHistory::Kind::WholeText ? Caret::AtStart : Caret::AfterChange);
    m_lastChange = Change::Edit;
    m_lastChangeWhole = kind == EditHistory::Kind::WholeText;
    m_history.record(std::move(step));
    emit textChanged();
}

void TextView::swapStep(EditHistory::Step &step)
{
    const qsizetype length = step.presentLength;
    const QString put = std::move(step.other);
    step.presentLength = put.size();
    step.other =
        swapText(step.position, length, put,
                 step.kind == EditHistory::Kind::WholeText ? Caret::AtStart : Caret::AfterChange);
}

QString TextView::swapText(qsizetype position, qsizetype length, const QString &replacement,
                           Caret caret)
{
    // A copy that shares the characters: `replacement` may be the view's own text.
    const QString incoming = replacement;
    QString taken;
    if (position == 0 && length == text().size()) {
        // The whole text changes hands without a copy either way, as Move up and its Undo
        // need for texts of hundreds of megabytes.
        taken = m_rows.replaceAll(incoming);
        m_layouts.clear();
        m_layouts.measureContentWidth();
    } else {
        RowSplice splice;
        std::tie(taken, splice) = m_rows.replace(position, length, incoming);
        m_layouts.follow(splice);
    }
    m_desiredX = -1;
    updateScrollBars();
    viewport()->update();

    const qsizetype caretAt = caret == Caret::AtStart ? 0 : position + incoming.size();
    notifyTextSwapped(position, taken, incoming, caretAt);
    m_editing = true;
    setAnchorAndCursor(caretAt, caretAt);
    m_editing = false;
    if (caret == Caret::AtStart) {
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
    } else {
        ensurePositionVisible(caretAt);
    }
    if (!m_readOnly)
        updateMicroFocus();
    return taken;
}

void TextView::notifyTextSwapped(qsizetype position, const QString &taken,
                                 const QString &replacement, qsizetype caretAt)
{
    if (!QAccessible::isActive())
        return;
    using text_view_accessibility::kValueCap;
    if (taken.size() > kValueCap || replacement.size() > kValueCap) {
        // Too much to hand over piece by piece: say the text changed and let the reader ask.
        QAccessibleTextUpdateEvent update(this, clampToInt(position), taken.left(kValueCap),
                                          replacement.left(kValueCap));
        update.setCursorPosition(clampToInt(caretAt));
        QAccessible::updateAccessibility(&update);
        QAccessibleValueChangeEvent value(this, text().left(kValueCap));
        QAccessible::updateAccessibility(&value);
    } else if (taken.isEmpty()) {
        QAccessibleTextInsertEvent insert(this, clampToInt(position), replacement);
        insert.setCursorPosition(clampToInt(caretAt));
        QAccessible::updateAccessibility(&insert);
    } else if (replacement.isEmpty()) {
        QAccessibleTextRemoveEvent remove(this, clampToInt(position), taken);
        remove.setCursorPosition(clampToInt(caretAt));
        QAccessible::updateAccessibility(&remove);
    } else {
        QAccessibleTextUpdateEvent update(this, clampToInt(position), taken, replacement);
        update.setCursorPosition(clampToInt(caretAt));
        QAccessible::updateAccessibility(&update);
    }
}

bool TextView::caretDrawn() const
{
    if (!hasFocus() || (m_composition.isComposing() && !m_composition.isCursorShown()))
        return false;
    return m_readOnly || m_caretBlinkOn;
}

void TextView::restartCaretBlink()
{
    // The caret shows at once after every move or edit, and blinks only while the user can
    // type; a read-only view keeps it steady, as before it could be edited.
    m_caretBlinkOn = true;
    const int flashTime = QApplication::cursorFlashTime();
    if (!m_readOnly && hasFocus() && flashTime > 0)
        m_caretTimer.start(flashTime / 2, this);
    else
        m_caretTimer.stop();
}
