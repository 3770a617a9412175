// Which key does what in a text view. The platform's theme names the standard keys, so this
// runs with an application object, but without any window.
#include "ui/text_view/key_bindings.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace text_view_keys {

// Prints the enum fields as numbers so a failing EXPECT_EQ shows both actions; it sits in the
// actions' own namespace, where googletest's lookup finds it.
void PrintTo(const KeyAction &action, std::ostream *out)
{
    *out << "kind " << int(action.kind) << " move " << int(action.move) << " extend "
         << action.extendSelection << " edit " << int(action.edit);
}

} // namespace text_view_keys

namespace {

using text_view_keys::Edit;
using text_view_keys::KeyAction;
using text_view_keys::Move;
using Kind = KeyAction::Kind;

KeyAction move(Move what)
{
    // An expected plain move, with extendSelection false.
    return {Kind::Move, what, false};
}

KeyAction select(Move what)
{
    // The same move with extendSelection set, as a Shift key gives.
    return {Kind::Move, what, true};
}

KeyAction edit(Edit what)
{
    // An expected edit; its move and extend fields stay at NextCharacter and false.
    return {Kind::Edit, Move::NextCharacter, false, what};
}

// none is a default KeyAction, the answer for keys the view leaves alone; typing sets only the
// kind.
const KeyAction none{};
const KeyAction typing{Kind::TypeText};

// The third mode sends a ShortcutOverride event, the one Qt sends before trying shortcuts, to an
// editable view.
enum class Mode { ReadOnly, Editable, EditableShortcutOverride };

struct KeyCase
{
    const char *name;
    QKeySequence key;
    QString text; // what the key types, as the keyboard reports it
    Mode mode;
    KeyAction expected;
};

KeyAction actionFor(const KeyCase &c)
{
    // Only the first key combination counts; a standard key such as QKeySequence::Copy is resolved
    // by the platform theme into the sequence it binds.
    const QKeyCombination combination = c.key[0];
    const QEvent::Type type =
        c.mode == Mode::EditableShortcutOverride ? QEvent::ShortcutOverride : QEvent::KeyPress;
    const QKeyEvent event(type, combination.key(), combination.keyboardModifiers(), c.text);
    // Both editable modes pass true; only ReadOnly passes false.
    return text_view_keys::keyAction(event, c.mode != Mode::ReadOnly);
}

} // namespace

TEST(TextViewKeys, EachKeyMakesItsMoveOrEdit)
{
    const Mode readOnly = Mode::ReadOnly;
    const Mode editable = Mode::Editable;
    const Mode shortcut = Mode::EditableShortcutOverride;
    // AltGr is reported here as Ctrl+Alt with a printable text, "@": on a key press it types, but
    // on ShortcutOverride it is left to the window, while Ctrl+G, whose text is a control
    // character, and Alt+X are shortcuts.
    const std::vector<KeyCase> cases = {
        {"Right", Qt::Key_Right, {}, readOnly, move(Move::NextCharacter)},
        {"Shift+Right selects", Qt::SHIFT | Qt::Key_Right, {}, readOnly, select(Move::NextCharacter)},
        {"Left", Qt::Key_Left, {}, editable, move(Move::PreviousCharacter)},
        {"Ctrl+Right", Qt::CTRL | Qt::Key_Right, {}, readOnly, move(Move::NextWord)},
        {"Ctrl+Shift+Left", Qt::CTRL | Qt::SHIFT | Qt::Key_Left, {}, readOnly, select(Move::PreviousWord)},
        {"Down", Qt::Key_Down, {}, readOnly, move(Move::NextRow)},
        {"Shift+Up", Qt::SHIFT | Qt::Key_Up, {}, editable, select(Move::PreviousRow)},
        {"Page Down", Qt::Key_PageDown, {}, readOnly, move(Move::NextPage)},
        {"Shift+Page Up", Qt::SHIFT | Qt::Key_PageUp, {}, readOnly, select(Move::PreviousPage)},
        {"Home", Qt::Key_Home, {}, readOnly, move(Move::RowStart)},
        {"Shift+End", Qt::SHIFT | Qt::Key_End, {}, editable, select(Move::RowEnd)},
        {"Ctrl+Home", Qt::CTRL | Qt::Key_Home, {}, readOnly, move(Move::TextStart)},
        {"Ctrl+Shift+End", Qt::CTRL | Qt::SHIFT | Qt::Key_End, {}, readOnly, select(Move::TextEnd)},
        {"moves are claimed before the window's shortcuts", Qt::Key_Right, {}, shortcut,
         move(Move::NextCharacter)},

        {"Copy in a read-only view", QKeySequence::Copy, {}, readOnly, {Kind::Copy}},
        {"Select all in a read-only view", QKeySequence::SelectAll, {}, readOnly, {Kind::SelectAll}},
        {"Copy in an editable view", QKeySequence::Copy, {}, editable, {Kind::Copy}},

        {"Undo", QKeySequence::Undo, {}, editable, edit(Edit::Undo)},
        {"Redo", QKeySequence::Redo, {}, editable, edit(Edit::Redo)},
        {"Cut", QKeySequence::Cut, {}, editable, edit(Edit::Cut)},
        {"Paste", QKeySequence::Paste, {}, editable, edit(Edit::Paste)},
        {"Backspace", Qt::Key_Backspace, {}, editable, edit(Edit::DeleteBack)},
        {"Shift+Backspace deletes like Backspace", Qt::SHIFT | Qt::Key_Backspace, {}, editable,
         edit(Edit::DeleteBack)},
        {"Ctrl+Backspace deletes a word", Qt::CTRL | Qt::Key_Backspace, {}, editable,
         edit(Edit::DeleteWordBack)},
        {"Delete", Qt::Key_Delete, {}, editable, edit(Edit::DeleteForward)},
        {"Ctrl+Delete deletes a word", Qt::CTRL | Qt::Key_Delete, {}, editable, edit(Edit::DeleteWordForward)},
        {"Enter", Qt::Key_Return, QStringLiteral("\r"), editable, edit(Edit::NewLine)},
        {"keypad Enter", Qt::KeypadModifier | Qt::Key_Enter, QStringLiteral("\r"), editable,
         edit(Edit::NewLine)},
        {"Shift+Enter", Qt::SHIFT | Qt::Key_Return, QStringLiteral("\r"), editable, edit(Edit::NewLine)},
        {"edits are claimed before the window's shortcuts", QKeySequence::Undo, {}, shortcut,
         edit(Edit::Undo)},

        {"a letter types", Qt::Key_A, QStringLiteral("a"), editable, typing},
        {"a capital letter types", Qt::SHIFT | Qt::Key_A, QStringLiteral("A"), editable, typing},
        {"a key with no code of its own types", Qt::Key_unknown, QString::fromUtf8("😀"), editable, typing},
        {"AltGr types", Qt::CTRL | Qt::ALT | Qt::Key_Q, QStringLiteral("@"), editable, typing},
        {"a letter is claimed before the window's shortcuts", Qt::Key_A, QStringLiteral("a"), shortcut, typing},
        {"AltGr is left to the window's shortcuts", Qt::CTRL | Qt::ALT | Qt::Key_Q, QStringLiteral("@"),
         shortcut, none},
        {"Ctrl with a letter is a shortcut", Qt::CTRL | Qt::Key_G, QStringLiteral("\x07"), editable, none},
        {"Alt with a letter is a shortcut", Qt::ALT | Qt::Key_X, QStringLiteral("x"), editable, none},
        {"Tab moves the focus instead", Qt::Key_Tab, QStringLiteral("\t"), editable, none},
        {"Escape", Qt::Key_Escape, QStringLiteral("\x1b"), editable, none},

        {"a read-only view types nothing", Qt::Key_A, QStringLiteral("a"), readOnly, none},
        {"a read-only view deletes nothing", Qt::Key_Backspace, {}, readOnly, none},
        {"a read-only view pastes nothing", QKeySequence::Paste, {}, readOnly, none},
        {"a read-only view undoes nothing", QKeySequence::Undo, {}, readOnly, none},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A standard key the platform does not bind gives an empty sequence, and the case would
        // then test nothing.
        ASSERT_FALSE(c.key.isEmpty()) << "the platform binds no key to this";
        EXPECT_EQ(actionFor(c), c.expected);
    }
}
