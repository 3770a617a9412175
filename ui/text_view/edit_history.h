#pragma once

#include <QtGlobal>
#include <deque>
#include <optional>
#include <vector>

#include "core/document/text_document.h"
#include "ui/text_view/row_index.h"
#include "ui/text_view/text_change.h"

// The undo and redo steps of an editable text. A step holds only what has to be put back to
// reverse it, never the text that is in place now, so undoing and redoing are the same swap
// and a large text is not kept twice: after Move up, the earlier input lives here while the
// view holds the new one. What a step holds is a document sharing the bytes it came from, so
// keeping it copies nothing. Offsets and lengths are bytes of the text.
class EditHistory
{
public:
    enum class Kind { Typing, Other, WholeText };

    // How much replaced text the history keeps, in bytes: the steps together as long as they
    // stay within `budget`, and the newest alone up to `largestKept`, whatever the budget.
    struct Limits
    {
        qsizetype budget;
        qsizetype largestKept;
    };
    static const Limits kDefaultLimits;

    explicit EditHistory(Limits limits = kDefaultLimits)
        : m_limits(limits)
    {
    }

    struct Step
    {
        qsizetype position = 0;      // where the step's text starts
        qsizetype presentLength = 0; // how long the step's text in the view is now
        olvenar::TextDocument other; // what a swap puts in its place
        // The rows of `other` when it is a whole text: measuring an edited text of a
        // gigabyte again, line by line, would hold the window for seconds.
        std::optional<RowIndex> otherRows;
        Kind kind = Kind::Other;
        TextOrigin origin = TextOrigin::User;
    };

    // Records an edit just made, and forgets what could have been redone. Typed text that
    // follows straight on from the typing before it joins that step, so one Undo takes back
    // a typed run rather than a single character.
    void record(Step step);

    // Ends the current typed run: the caret moved, or a step was undone or redone.
    void seal() { m_open = false; }

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    // Take a step to swap, and hand it back swapped: an undone step goes where Redo finds it,
    // a redone one back where Undo does.
    Step takeUndo();
    Step takeRedo();
    void putUndone(Step step);
    void putRedone(Step step);

    void clear();

private:
    static qsizetype weightOf(const Step &step);
    void keepWithinBudget();

    Limits m_limits;
    std::deque<Step> m_undo;
    std::vector<Step> m_redo;
    qsizetype m_weight = 0; // bytes held by both stacks, plus a little for each step
    bool m_open = false;    // the newest step is a typed run that may still grow
};
