// The editing half of TextView: the edit path every change goes through (keys, input
// methods, clipboard, undo, the program, assistive technology), and what keeps the view in
// step with the text after each edit without laying the whole text out again.
#include "ui/text_view/text_view.h"

#include "ui/text_view/text_view_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// How far around the caret an input method gets to see, in characters each way. It reads the
// surrounding text for context (reconversion, prediction), and the caret's line can be a
// hundred megabytes long.
constexpr qsizetype kSurroundingReach = 1024;

int toInt(qsizetype value)
{
    return int(std::clamp<qsizetype>(value, INT_MIN, INT_MAX));
}

bool isControl(char16_t u)
{
    return u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0);
}

// Whether a key types its text. Ctrl or Alt alone makes a shortcut, both together are AltGr
// on some keyboards. While shortcuts are being matched only unmodified keys are claimed, so
// combinations the window binds still reach it.
bool typesText(const QKeyEvent *event, bool matchingShortcuts)
{
    const QString text = event->text();
    if (text.isEmpty() ||
        std::any_of(text.begin(), text.end(), [](QChar c) { return isControl(c.unicode()); }))
        return false; // Tab among them: it moves the focus instead
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (matchingShortcuts)
        return modifiers == Qt::NoModifier;
    return modifiers == Qt::NoModifier || modifiers == (Qt::ControlModifier | Qt::AltModifier);
}

} // namespace

void TextView::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    setInputMethodHints(readOnly ? Qt::ImhNone : Qt::ImhMultiLine);
    if (readOnly)
        clearComposition();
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
    replaceRange(0, m_text.size(), text, EditHistory::Kind::WholeText);
}

void TextView::undo()
{
    if (!m_history.canUndo())
        return;
    EditHistory::Step step = m_history.takeUndo();
    swapStep(step);
    m_history.putUndone(std::move(step));
    emit textChanged();
}

void TextView::redo()
{
    if (!m_history.canRedo())
        return;
    EditHistory::Step step = m_history.takeRedo();
    swapStep(step);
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

bool TextView::handleEditKey(QKeyEvent *event)
{
    if (m_readOnly)
        return false;
    enum Edit {
        Undo,
        Redo,
        Cut,
        Paste,
        DeleteBack,
        DeleteForward,
        DeleteWordBack,
        DeleteWordForward,
        NewLine
    };
    static const std::pair<QKeySequence::StandardKey, Edit> bindings[] = {
        {QKeySequence::Undo, Undo},
        {QKeySequence::Redo, Redo},
        {QKeySequence::Cut, Cut},
        {QKeySequence::Paste, Paste},
        {QKeySequence::DeleteStartOfWord, DeleteWordBack},
        {QKeySequence::DeleteEndOfWord, DeleteWordForward},
        {QKeySequence::Backspace, DeleteBack},
        {QKeySequence::Delete, DeleteForward},
        {QKeySequence::InsertParagraphSeparator, NewLine},
        {QKeySequence::InsertLineSeparator, NewLine},
    };
    std::optional<Edit> edit;
    for (const auto &[key, what] : bindings) {
        if (event->matches(key)) {
            edit = what;
            break;
        }
    }
    // Shift+Backspace deletes like Backspace, as a user holding Shift while typing expects.
    if (!edit && event->key() == Qt::Key_Backspace &&
        !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        edit = DeleteBack;

    const bool matchingShortcuts = event->type() == QEvent::ShortcutOverride;
    if (!edit) {
        if (!typesText(event, matchingShortcuts))
            return false;
        if (!matchingShortcuts)
            replaceRange(selectionStart(), selectionEnd(), event->text(),
                         EditHistory::Kind::Typing);
        return true;
    }
    if (matchingShortcuts)
        return true;

    switch (*edit) {
    case Undo:
        undo();
        break;
    case Redo:
        redo();
        break;
    case Cut:
        cut();
        break;
    case Paste:
        paste();
        break;
    case DeleteBack:
        deleteSelectionOr(previousPosition(m_cursor), m_cursor);
        break;
    case DeleteForward:
        deleteSelectionOr(m_cursor, nextPosition(m_cursor));
        break;
    case DeleteWordBack:
        deleteSelectionOr(previousWordPosition(m_cursor), m_cursor);
        break;
    case DeleteWordForward:
        deleteSelectionOr(m_cursor, nextWordPosition(m_cursor));
        break;
    case NewLine:
        replaceRange(selectionStart(), selectionEnd(), QStringLiteral("\n"),
                     EditHistory::Kind::Other);
        break;
    }
    return true;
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
    const qsizetype n = m_text.size();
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
    if (position == 0 && length == m_text.size()) {
        // The whole text changes hands without a copy either way, as Move up and its Undo
        // need for texts of hundreds of megabytes.
        taken = std::move(m_text);
        m_text = incoming;
        m_index = buildRowIndex(m_text);
        m_layouts.clear();
        measureContentWidth();
    } else {
        taken = m_text.mid(position, length);
        m_text.replace(position, length, incoming);
        forgetLayouts(spliceRowIndex(m_index, m_text, position, length, incoming.size()));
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

void TextView::forgetLayouts(const RowSplice &splice)
{
    const qsizetype touchedEnd = splice.first + splice.removedRows;
    const qsizetype shift = splice.insertedRows - splice.removedRows;
    // Rows after the edit keep their layouts under their new numbers; the cache holds only a
    // few screens of rows, so this costs nothing next to the edit.
    decltype(m_layouts) kept;
    for (auto &[row, layout] : m_layouts) {
        if (row < splice.first)
            kept.emplace(row, std::move(layout));
        else if (row >= touchedEnd)
            kept.emplace(row + shift, std::move(layout));
    }
    m_layouts = std::move(kept);
}

void TextView::notifyTextSwapped(qsizetype position, const QString &taken,
                                 const QString &replacement, qsizetype caretAt)
{
    if (!QAccessible::isActive())
        return;
    using text_view_accessibility::kValueCap;
    if (taken.size() > kValueCap || replacement.size() > kValueCap) {
        // Too much to hand over piece by piece: say the text changed and let the reader ask.
        QAccessibleTextUpdateEvent update(this, toInt(position), taken.left(kValueCap),
                                          replacement.left(kValueCap));
        update.setCursorPosition(toInt(caretAt));
        QAccessible::updateAccessibility(&update);
        QAccessibleValueChangeEvent value(this, m_text.left(kValueCap));
        QAccessible::updateAccessibility(&value);
    } else if (taken.isEmpty()) {
        QAccessibleTextInsertEvent insert(this, toInt(position), replacement);
        insert.setCursorPosition(toInt(caretAt));
        QAccessible::updateAccessibility(&insert);
    } else if (replacement.isEmpty()) {
        QAccessibleTextRemoveEvent remove(this, toInt(position), taken);
        remove.setCursorPosition(toInt(caretAt));
        QAccessible::updateAccessibility(&remove);
    } else {
        QAccessibleTextUpdateEvent update(this, toInt(position), taken, replacement);
        update.setCursorPosition(toInt(caretAt));
        QAccessible::updateAccessibility(&update);
    }
}

// ---- input methods ----------------------------------------------------------------------

void TextView::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        qsizetype from = selectionStart();
        qsizetype to = selectionEnd();
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            from = std::clamp<qsizetype>(m_cursor + event->replacementStart(), 0, m_text.size());
            to = std::clamp<qsizetype>(from + event->replacementLength(), from, m_text.size());
        }
        replaceRange(from, to, event->commitString(), EditHistory::Kind::Typing);
    }

    m_preedit = event->preeditString();
    m_preeditFormats.clear();
    m_preeditCursor = int(m_preedit.size());
    m_preeditCursorShown = true;
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        switch (attribute.type) {
        case QInputMethodEvent::TextFormat:
            m_preeditFormats.append(attribute);
            break;
        case QInputMethodEvent::Cursor:
            m_preeditCursor = std::clamp(attribute.start, 0, int(m_preedit.size()));
            m_preeditCursorShown = attribute.length != 0;
            break;
        case QInputMethodEvent::Selection:
            // Offsets into the surrounding text the input method was given.
            if (m_preedit.isEmpty()) {
                const qsizetype base = surroundingRange().first;
                setSelection(base + attribute.start, base + attribute.start + attribute.length);
            }
            break;
        default:
            break;
        }
    }
    restartCaretBlink();
    viewport()->update();
    updateMicroFocus();
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return !m_readOnly;
    case Qt::ImCursorRectangle:
        return QRectF(composingCaretRect().translated(viewport()->pos()));
    case Qt::ImFont:
        return font();
    case Qt::ImSurroundingText: {
        const auto [from, to] = surroundingRange();
        return m_text.mid(from, to - from);
    }
    case Qt::ImCursorPosition:
        return int(m_cursor - surroundingRange().first);
    case Qt::ImAnchorPosition: {
        const auto [from, to] = surroundingRange();
        return int(std::clamp(m_anchor, from, to) - from);
    }
    case Qt::ImTextBeforeCursor: {
        const qsizetype from = surroundingRange().first;
        return m_text.mid(from, m_cursor - from);
    }
    case Qt::ImTextAfterCursor:
        return m_text.mid(m_cursor, surroundingRange().second - m_cursor);
    case Qt::ImCurrentSelection:
        return m_text.mid(selectionStart(),
                          std::min(selectionEnd() - selectionStart(), 2 * kSurroundingReach));
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

std::pair<qsizetype, qsizetype> TextView::surroundingRange() const
{
    // The caret's line where it is short enough, else a stretch of it around the caret.
    const QStringView all(m_text);
    const qsizetype n = all.size();
    const qsizetype cursor = std::clamp<qsizetype>(m_cursor, 0, n);
    qsizetype from = std::max<qsizetype>(0, cursor - kSurroundingReach);
    qsizetype to = std::min(n, cursor + kSurroundingReach);
    if (const qsizetype newline = all.sliced(from, cursor - from).lastIndexOf(u'\n'); newline >= 0)
        from += newline + 1;
    else if (from > 0 && QChar::isLowSurrogate(all[from].unicode()))
        ++from; // never hand over half a surrogate pair
    if (const qsizetype newline = all.sliced(cursor, to - cursor).indexOf(u'\n'); newline >= 0)
        to = cursor + newline;
    else if (to < n && QChar::isLowSurrogate(all[to].unicode()))
        --to;
    return {from, to};
}

QRect TextView::composingCaretRect() const
{
    QRect rect = caretRect(m_cursor, m_cursorAtRowEnd);
    if (m_preedit.isEmpty())
        return rect;
    const qsizetype row = visualRowOf(m_cursor, m_cursorAtRowEnd);
    const qsizetype column = m_cursor - rowStart(row);
    const std::unique_ptr<QTextLayout> layout = makeRowLayout(row, column, m_preedit);
    const qreal x = layout->lineAt(0).cursorToX(int(column) + m_preeditCursor);
    rect.moveLeft(textOriginX() + int(std::floor(x)));
    return rect;
}

bool TextView::caretDrawn() const
{
    if (!hasFocus() || (!m_preedit.isEmpty() && !m_preeditCursorShown))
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

void TextView::clearComposition()
{
    m_preedit.clear();
    m_preeditFormats.clear();
    m_preeditCursor = 0;
    m_preeditCursorShown = true;
}
