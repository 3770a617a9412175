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
    // Setting the same mode again does nothing, so there is no repaint or accessibility event for
    // a non-change.
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    // The open row after a final newline is shown only while editable; updateScrollBars below
    // takes its coming or going into account.
    m_rows.setOpenRowShown(!readOnly);
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    setInputMethodHints(readOnly ? Qt::ImhNone : Qt::ImhMultiLine);
    // Drops change the text, so only an editable view takes them.
    setAcceptDrops(!readOnly);
    viewport()->setAcceptDrops(!readOnly);
    // A composition in progress is dropped, because its text could no longer go in.
    if (readOnly)
        m_composition.clear();
    // For a read-only view this stops the caret timer. For a focused editable view it starts the
    // timer.
    restartCaretBlink();
    updateScrollBars(); // the empty row after a final newline comes or goes
    viewport()->update();
    if (QAccessible::isActive()) {
        // Only the two flags that can have changed are marked. A reader then asks state() for
        // their new values.
        QAccessible::State changed;
        changed.readOnly = true;
        changed.editable = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void TextView::insertText(const QString &text)
{
    // There is no read-only check, so the program can insert into a read-only view. The Program
    // origin travels with the step and its textChanged signal.
    replaceRange(selectionStartByte(), selectionEndByte(), text, EditHistory::Kind::Other,
                 TextOrigin::Program);
}

void TextView::replaceWholeText(const QString &text, TextOrigin origin)
{
    // The WholeText kind puts the caret at the start, scrolls to the top-left, and lets Undo bring
    // back the earlier text.
    replaceRange(0, m_rows.size(), text, EditHistory::Kind::WholeText, origin);
}

void TextView::replaceWholeText(const olvenar::TextDocument &document, TextOrigin origin,
                                std::optional<RowIndex> index)
{
    // The index is handed on by pointer into this call's own optional, so replaceAll can move the
    // rows out of it instead of measuring.
    replaceRange(0, m_rows.size(), document, EditHistory::Kind::WholeText, origin,
                 index ? &*index : nullptr);
}

void TextView::undo()
{
    if (!m_history.canUndo())
        return;
    // The step is taken from the undo side and swapped in place, which turns it into its own
    // inverse. It is then put on the redo side. The TextChange is built before putUndone moves the
    // step, and the signal comes last so listeners see the history already updated.
    EditHistory::Step step = m_history.takeUndo();
    swapStep(step);
    const TextChange change{TextChange::Kind::Undo, step.kind == EditHistory::Kind::WholeText,
                            step.origin};
    m_history.putUndone(std::move(step));
    emit textChanged(change);
}

void TextView::redo()
{
    if (!m_history.canRedo())
        return;
    EditHistory::Step step = m_history.takeRedo();
    // Mirrors undo: the swapped step goes back to the undo side.
    swapStep(step);
    const TextChange change{TextChange::Kind::Redo, step.kind == EditHistory::Kind::WholeText,
                            step.origin};
    m_history.putRedone(std::move(step));
    emit textChanged(change);
}

void TextView::cut()
{
    // Without a selection there is nothing to cut. The copy is made before the removal, while the
    // selection still exists.
    if (m_readOnly || selectionStartByte() == selectionEndByte())
        return;
    copy();
    replaceRange(selectionStartByte(), selectionEndByte(), QString(), EditHistory::Kind::Other);
}

void TextView::paste()
{
    if (m_readOnly)
        return;
    QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard changes nothing, so a selection is not deleted by pasting nothing.
    if (text.isEmpty())
        return;
    // The text keeps one kind of line end, as typing Enter makes.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // "\r\n" must be replaced before lone '\r', otherwise each pair would become "\n\n".
    text.replace(u'\r', u'\n');
    replaceRange(selectionStartByte(), selectionEndByte(), text, EditHistory::Kind::Other);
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
        // The character or word range ends or starts at the caret. deleteSelectionOr uses the
        // selection instead when there is one.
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
        // Enter puts a single "\n" in place of any selection, the same line end that paste and
        // drop normalize to.
        replaceRange(selectionStartByte(), selectionEndByte(), QStringLiteral("\n"), EditHistory::Kind::Other);
        break;
    }
}

void TextView::deleteSelectionOr(qsizetype from, qsizetype to)
{
    // A non-empty selection takes precedence over the range from the key.
    if (selectionStartByte() != selectionEndByte()) {
        from = selectionStartByte();
        to = selectionEndByte();
    }
    replaceRange(from, to, QString(), EditHistory::Kind::Other);
}

void TextView::replaceRange(qsizetype from, qsizetype to, const QString &text,
                            EditHistory::Kind kind, TextOrigin origin)
{
    // The UTF-16 text is encoded into a UTF-8 document once, and the byte overload does the rest.
    replaceRange(from, to,
                 olvenar::TextDocument::fromUtf16(std::u16string_view(
                     reinterpret_cast<const char16_t *>(text.constData()), size_t(text.size()))),
                 kind, origin);
}

void TextView::replaceRange(qsizetype from, qsizetype to, const olvenar::TextDocument &text,
                            EditHistory::Kind kind, TextOrigin origin, RowIndex *measured)
{
    const qsizetype n = m_rows.size();
    // Clamping turns out-of-range or reversed offsets, for instance from assistive technology,
    // into a valid range. Example: n = 10, from 12, to 3 gives from 10, to 10.
    from = std::clamp<qsizetype>(from, 0, n);
    to = std::clamp<qsizetype>(to, from, n);
    // An empty range with empty text is no change, and no step is recorded.
    if (from == to && text.empty())
        return;
    EditHistory::Step step;
    step.position = from;
    step.presentLength = qsizetype(text.size());
    step.kind = kind;
    step.origin = origin;
    // The step records where the new text sits and its byte length, and, in `other`, the text
    // taken out, with its rows when the whole text was swapped. Swapping the step again restores
    // the text.
    step.other = swapText(
        from, to - from, text,
        kind == EditHistory::Kind::WholeText ? Caret::AtStart : Caret::AfterChange, measured,
        &step.otherRows);
    // The step is recorded before textChanged, so listeners see isUndoAvailable already true.
    m_history.record(std::move(step));
    emit textChanged({TextChange::Kind::Edit, kind == EditHistory::Kind::WholeText, origin});
}

void TextView::swapStep(EditHistory::Step &step)
{
    // The step trades its present and other text. Example: at 5 with presentLength 3 and other
    // "hello", it removes 3 bytes and puts 5. Afterwards presentLength is 5 and other holds the 3
    // removed bytes. The same call therefore serves both undo and redo.
    const qsizetype length = step.presentLength;
    const olvenar::TextDocument put = std::move(step.other);
    // The saved rows of the text being put back are moved out, so a whole-text undo needs no
    // measuring. takenRows then refills with the rows of the text taken out.
    std::optional<RowIndex> putRows = std::exchange(step.otherRows, std::nullopt);
    step.presentLength = qsizetype(put.size());
    step.other =
        swapText(step.position, length, put,
                 step.kind == EditHistory::Kind::WholeText ? Caret::AtStart : Caret::AfterChange,
                 putRows ? &*putRows : nullptr, &step.otherRows);
}

olvenar::TextDocument TextView::swapText(qsizetype position, qsizetype length,
                                         const olvenar::TextDocument &replacement, Caret caret,
                                         RowIndex *measured, std::optional<RowIndex> *takenRows)
{
    // A copy that shares the bytes: `replacement` may be the view's own text.
    const olvenar::TextDocument incoming = replacement;
    const bool accessible = QAccessible::isActive();
    // The UTF-16 position and the old head are computed only while assistive technology listens.
    // The head has to be read before the text changes.
    const qsizetype unitPosition = accessible ? unitsOf(position) : 0;
    const QString oldHead =
        accessible && position == 0 && length == m_rows.size() ? accessibleHead() : QString();
    olvenar::TextDocument taken;
    if (position == 0 && length == m_rows.size()) {
        // The whole text changes hands without a copy either way, as Move up and its Undo
        // need for texts of a gigabyte.
        auto [text, rows] = measured ? m_rows.replaceAll(incoming, std::move(*measured))
                                     : m_rows.replaceAll(incoming);
        taken = std::move(text);
        if (takenRows)
            *takenRows = std::move(rows);
        // After a whole swap every cached layout is stale and the content width is measured again.
        // A partial edit instead lets the layouts follow the splice, so only the rows it touched
        // change.
        m_layouts.clear();
        m_layouts.measureContentWidth();
    } else {
        RowSplice splice;
        std::tie(taken, splice) = m_rows.replace(position, length, incoming);
        m_layouts.follow(splice);
    }
    // Rows have moved, so the column kept for Up/Down no longer applies.
    m_desiredX = -1;
    updateScrollBars();
    viewport()->update();

    const qsizetype caretAt =
        caret == Caret::AtStart ? 0 : position + qsizetype(incoming.size());
    if (accessible) {
        // A whole swap, or a removal of more than four times the cap, is announced as a change of
        // the head only. Smaller edits get exact insert, remove or update events.
        if (!oldHead.isNull() || qsizetype(taken.size()) > 4 * text_view_accessibility::kValueCap)
            notifyWholeText(oldHead.isNull() ? QString() : oldHead);
        else
            notifyTextSwapped(unitPosition, taken, incoming, unitsOf(caretAt));
    }
    // The caret move that the edit itself makes is flagged as part of the edit, so it does not end
    // a typed run.
    m_editing = true;
    setAnchorAndCursor(caretAt, caretAt);
    m_editing = false;
    if (caret == Caret::AtStart) {
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
    } else {
        ensurePositionVisible(caretAt);
    }
    // The input method learns the caret's new place. Only an editable view has input methods
    // enabled.
    if (!m_readOnly)
        updateMicroFocus();
    return taken;
}

void TextView::notifyWholeText(const QString &oldHead)
{
    // Too much to hand over: say the text changed from its start and let the reader ask for
    // what it wants to read, range by range.
    const QString head = accessibleHead();
    // The event reports the old head replaced by the new one from offset 0.
    QAccessibleTextUpdateEvent update(this, 0, oldHead, head);
    update.setCursorPosition(clampToInt(cursorPosition()));
    QAccessible::updateAccessibility(&update);
    QAccessibleValueChangeEvent value(this, head);
    QAccessible::updateAccessibility(&value);
}

void TextView::notifyTextSwapped(qsizetype unitPosition, const olvenar::TextDocument &taken,
                                 const olvenar::TextDocument &replacement, qsizetype caretAt)
{
    using text_view_accessibility::kValueCap;
    const auto decoded = [](const olvenar::TextDocument &text, qsizetype units) {
        // At most `units` UTF-16 units are decoded from the document's start. Asking for one more
        // than the cap shows whether a text exceeds it without decoding the rest. Example: a 2 MB
        // removal decodes cap + 1 units, its size is over the cap, and a truncated update plus a
        // value change is sent.
        const std::u16string utf16 = text.utf16(0, text.offsetOfUnits(size_t(units)));
        return QString(reinterpret_cast<const QChar *>(utf16.data()), qsizetype(utf16.size()));
    };
    const QString takenText = decoded(taken, kValueCap + 1);
    const QString replacementText = decoded(replacement, kValueCap + 1);
    if (takenText.size() > kValueCap || replacementText.size() > kValueCap) {
        QAccessibleTextUpdateEvent update(this, clampToInt(unitPosition), takenText.left(kValueCap),
                                          replacementText.left(kValueCap));
        update.setCursorPosition(clampToInt(caretAt));
        QAccessible::updateAccessibility(&update);
        QAccessibleValueChangeEvent value(this, accessibleHead());
        QAccessible::updateAccessibility(&value);
    } else if (takenText.isEmpty()) {
        QAccessibleTextInsertEvent insert(this, clampToInt(unitPosition), replacementText);
        insert.setCursorPosition(clampToInt(caretAt));
        QAccessible::updateAccessibility(&insert);
    } else if (replacementText.isEmpty()) {
        QAccessibleTextRemoveEvent remove(this, clampToInt(unitPosition), takenText);
        remove.setCursorPosition(clampToInt(caretAt));
        QAccessible::updateAccessibility(&remove);
    } else {
        QAccessibleTextUpdateEvent update(this, clampToInt(unitPosition), takenText,
                                          replacementText);
        update.setCursorPosition(clampToInt(caretAt));
        QAccessible::updateAccessibility(&update);
    }
}

bool TextView::caretDrawn() const
{
    // No caret is drawn without focus, or while a composition hides its own cursor. A read-only
    // view draws a steady caret whatever the blink phase.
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
    // A flash time of 0 means the caret does not blink. The timer ticks every half period, so the
    // on and off phases each take half of it.
    if (!m_readOnly && hasFocus() && flashTime > 0)
        m_caretTimer.start(flashTime / 2, this);
    else
        m_caretTimer.stop();
}
