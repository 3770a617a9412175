#pragma once

class QKeyEvent;

// Which key does what in a text view. The platform names the keys (QKeySequence's standard
// keys), the tables in key_bindings.cpp say which move or edit each one makes, and the view
// only carries the answer out.
namespace text_view_keys {

enum class Move {
    NextCharacter,
    PreviousCharacter,
    NextWord,
    PreviousWord,
    NextRow,
    PreviousRow,
    NextPage,
    PreviousPage,
    RowStart,
    RowEnd,
    TextStart,
    TextEnd
};

enum class Edit {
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

// What a key press asks of the view.
struct KeyAction
{
    enum class Kind { None, Move, Edit, TypeText, Copy, SelectAll };
    Kind kind = Kind::None;
    Move move = Move::NextCharacter; // for Kind::Move
    bool extendSelection = false;    // for Kind::Move: the Shift variant
    Edit edit = Edit::Undo;          // for Kind::Edit

    bool operator==(const KeyAction &) const = default;
};

// The action for a key press, or a shortcut override (the question whether the view wants a
// key before the window's shortcuts get it). A read-only view takes no edits and no typing;
// one that is `undoable` still takes Undo and Redo.
// Among shortcuts only unmodified keys count as typing, so combinations the window binds
// still reach it.
KeyAction keyAction(const QKeyEvent &event, bool editable, bool undoable = false);

} // namespace text_view_keys
