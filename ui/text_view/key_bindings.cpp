/*
 * Turns a Qt key event into a KeyAction by testing it against the platform's standard key
 * sequences in a fixed order, where the first match wins. keyAction first lets a read-only but
 * undoable view take Undo and Redo. For an editable view it then tries the edit table,
 * Shift+Backspace and typed text. After that come Copy and SelectAll, and last the move table. An
 * event that matches nothing gets a default KeyAction of Kind::None.
 */
#include "ui/text_view/key_bindings.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <algorithm>

namespace text_view_keys {

namespace {

struct EditBinding
{
    QKeySequence::StandardKey key;
    Edit edit;
};

// Only an editable view consults these entries. Both Enter sequences give NewLine, so either key
// starts a new line.
constexpr EditBinding kEditBindings[] = {
    {QKeySequence::Undo, Edit::Undo},
    {QKeySequence::Redo, Edit::Redo},
    {QKeySequence::Cut, Edit::Cut},
    {QKeySequence::Paste, Edit::Paste},
    {QKeySequence::DeleteStartOfWord, Edit::DeleteWordBack},
    {QKeySequence::DeleteEndOfWord, Edit::DeleteWordForward},
    {QKeySequence::Backspace, Edit::DeleteBack},
    {QKeySequence::Delete, Edit::DeleteForward},
    {QKeySequence::InsertParagraphSeparator, Edit::NewLine},
    {QKeySequence::InsertLineSeparator, Edit::NewLine},
};

// One row per caret move: `move` is the plain sequence, and `select` is its variant that extends
// the selection to the same place.
struct MoveBinding
{
    QKeySequence::StandardKey move;
    QKeySequence::StandardKey select;
    Move what;
};

// A view has rows but no paragraphs: the block keys some platforms have go to the row's ends.
constexpr MoveBinding kMoveBindings[] = {
    {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Move::NextCharacter},
    {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Move::PreviousCharacter},
    {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Move::NextWord},
    {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Move::PreviousWord},
    {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Move::NextRow},
    {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Move::PreviousRow},
    {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Move::NextPage},
    {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Move::PreviousPage},
    {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Move::RowStart},
    {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Move::RowEnd},
    {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, Move::RowStart},
    {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, Move::RowEnd},
    {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Move::TextStart},
    {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Move::TextEnd},
};

// The move and extendSelection fields keep their defaults, which only Kind::Move reads.
KeyAction edit(Edit what)
{
    return {KeyAction::Kind::Edit, Move::NextCharacter, false, what};
}

// C0 controls, DEL and C1 controls: keys whose text is one of these never count as typing.
bool isControl(char16_t u)
{
    return u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0);
}

// Whether a key types its text. Ctrl or Alt alone makes a shortcut, both together are AltGr
// on some keyboards.
bool typesText(const QKeyEvent &event, bool matchingShortcuts)
{
    const QString text = event.text();
    if (text.isEmpty() ||
        std::any_of(text.begin(), text.end(), [](QChar c) { return isControl(c.unicode()); }))
        return false; // Tab among them: it moves the focus instead
    // Shift, keypad and group switch still leave a key typing, so Shift+a typing "A" stays text.
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
    // During a shortcut override only an unmodified key claims the event, which leaves Ctrl+Alt
    // combinations to the window.
    if (matchingShortcuts)
        return modifiers == Qt::NoModifier;
    return modifiers == Qt::NoModifier || modifiers == (Qt::ControlModifier | Qt::AltModifier);
}

// Shift+Backspace deletes like Backspace, as a user holding Shift while typing expects.
bool isShiftBackspace(const QKeyEvent &event)
{
    // No other modifier may be held, so Ctrl+Shift+Backspace is not taken as a plain delete here.
    return event.key() == Qt::Key_Backspace &&
           !(event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
}

} // namespace

KeyAction keyAction(const QKeyEvent &event, bool editable, bool undoable)
{
    // An editable view gets Undo and Redo from the edit table instead, so this branch covers only
    // the read-only case.
    if (!editable && undoable) {
        if (event.matches(QKeySequence::Undo))
            return edit(Edit::Undo);
        if (event.matches(QKeySequence::Redo))
            return edit(Edit::Redo);
    }
    if (editable) {
        for (const EditBinding &binding : kEditBindings) {
            if (event.matches(binding.key))
                return edit(binding.edit);
        }
        // This runs after the table, so the platform's own Backspace bindings are matched first.
        if (isShiftBackspace(event))
            return edit(Edit::DeleteBack);
        // The event type picks the stricter rule: a ShortcutOverride is asked before the window's
        // shortcuts see the key.
        if (typesText(event, event.type() == QEvent::ShortcutOverride))
            return {KeyAction::Kind::TypeText};
    }
    // Copy, SelectAll and every move work even in a read-only view.
    if (event.matches(QKeySequence::Copy))
        return {KeyAction::Kind::Copy};
    if (event.matches(QKeySequence::SelectAll))
        return {KeyAction::Kind::SelectAll};
    // Each entry checks its plain sequence before its selecting one, so a match returns with
    // extendSelection false or true.
    for (const MoveBinding &binding : kMoveBindings) {
        if (event.matches(binding.move))
            return {KeyAction::Kind::Move, binding.what, false};
        if (event.matches(binding.select))
            return {KeyAction::Kind::Move, binding.what, true};
    }
    return {};
}

} // namespace text_view_keys
