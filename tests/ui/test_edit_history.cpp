// The undo history's limits: how much earlier text it keeps, and which steps go first when
// it would keep more. A step's weight is its text plus a small cost of its own.
#include "ui/text_view/edit_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

EditHistory::Step wholeTextStep(std::size_t earlierBytes)
{
    EditHistory::Step step;
    step.presentLength = 1;
    step.other = olvenar::TextDocument::fromUtf8(std::string(earlierBytes, 'a'));
    step.kind = EditHistory::Kind::WholeText;
    return step;
}

// The sizes of the earlier texts that Undo brings back, newest first, until none is left.
std::vector<std::size_t> undoneSizes(EditHistory &history)
{
    std::vector<std::size_t> sizes;
    while (history.canUndo())
        sizes.push_back(history.takeUndo().other.size());
    return sizes;
}

struct LimitCase
{
    const char *name;
    EditHistory::Limits limits;
    std::vector<std::size_t> recorded; // earlier texts' sizes, oldest first
    std::vector<std::size_t> undoable; // what Undo still brings back, newest first
};

TEST(EditHistory, KeepsEarlierTextsWithinItsLimits)
{
    const std::vector<LimitCase> cases = {
        {"steps within the budget are all kept", {1000, 1000}, {10, 20, 30}, {30, 20, 10}},
        {"the oldest go first past the budget", {200, 1000}, {60, 61, 62}, {62, 61}},
        {"the newest is kept past the budget", {100, 1000}, {50, 500}, {500}},
        {"a newest step past the largest kept is not kept either", {100, 300}, {50, 500}, {}},
        {"a step just within the largest kept is kept", {100, 532}, {500}, {500}},
    };
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.name);
        EditHistory history(c.limits);
        for (std::size_t size : c.recorded)
            history.record(wholeTextStep(size));
        EXPECT_EQ(undoneSizes(history), c.undoable);
    }
}

} // namespace
