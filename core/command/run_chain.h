#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace olvenar {

// The chain that the user builds step by step: run a command, look at the result, Move up,
// run the next command on it. The chain is the command lines of the runs that Move up linked,
// starting from the last input that the user edited, loaded or typed, and ending with the run
// made on the input as it is now. Saved as a script, it gives from that first input what the
// chain's last run gave.
//
// The window reports what happens to the input and result areas; the chain keeps no text of
// its own, only which step produced what the areas hold:
//  - A run that ends well (status 0) adds its line. It follows the steps whose results are
//    linked into the input; a step made earlier on the same input is replaced. When the chain
//    was ended, the run starts a new one.
//  - Move up links the result that the result area holds into the input: the steps that
//    produced it lead to the input from then on.
//  - Editing or loading the input, a Move up that brings no step's result, and a run that
//    fails (a non-zero status, a signal, a stop, or no result) end the chain there: it can
//    still be saved, but the next run that ends well starts a new one.
//  - Undoing a Move up takes its link back out, and with it the step run on the linked
//    result; redoing it puts both back, until a new run replaces them.
class RunChain
{
public:
    // A run on the input as it is now ended with status 0 and its result is shown; `line` is
    // what the interpreter ran.
    void RunSucceeded(std::string line);
    // A run ended otherwise; what the result area shows is no step's result.
    void RunFailed();
    // The result area was emptied.
    void ResultCleared();
    // Move up put the result area's text into the input area.
    void MovedUp();
    // An undo or a redo in the input area swapped its whole text, as a Move up does.
    void WholeInputUndone();
    void WholeInputRedone();
    // Anything else changed the input: the user's edits, a loaded file, any other undo.
    void InputChanged();

    // The lines of the chain in their order; empty when there is none.
    std::vector<std::string> Steps() const;
    bool IsEmpty() const { return Steps().empty(); }
    // Whether the next run that ends well extends this chain rather than starting a new one.
    bool IsOpen() const { return m_open; }

private:
    void End();

    // A Move up: how many steps led to the input before it, and after it.
    struct MoveUp
    {
        std::size_t before = 0;
        std::size_t after = 0;
    };

    // From the first input on; each step ran on the result of the one before it. Steps
    // beyond the linked ones and the one run on the input may wait for a redo.
    std::vector<std::string> m_steps;
    std::size_t m_linked = 0; // how many steps lead to the input as it is now
    long m_resultStep = -1;   // the step whose result the result area holds; -1 none
    bool m_open = false;
    // The Move ups since the chain began, oldest first: the input area's whole-text swaps.
    // The first `m_applied` are in place; the rest wait for a redo.
    std::vector<MoveUp> m_moveUps;
    std::size_t m_applied = 0;
};

} // namespace olvenar
