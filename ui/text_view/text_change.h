#pragma once

// Where a change of a text came from: the user's own edits in the view, or a step of the
// program's, named by what it put in. Undo and redo of a step report the origin of that step.
enum class TextOrigin {
    User,    // typed, pasted, dropped or deleted in the view
    Program, // put in by the program, for no reason that a listener tells apart
    File,    // a file loaded into the view
    MovedUp, // the result moved up into the input area
    Run,     // a run's result, or "Clear"
    Preview, // a preview's output, never a result
};

// One change of a view's text, as textChanged() reports it.
struct TextChange
{
    enum class Kind {
        Reset, // a text put in place, the edit history forgotten
        Edit,  // a step of the user or the program
        Undo,
        Redo,
    };
    Kind kind = Kind::Reset;
    bool wholeText = true; // the whole text was swapped as one step
    TextOrigin origin = TextOrigin::Program;
};
