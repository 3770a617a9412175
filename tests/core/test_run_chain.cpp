// When a chain of runs starts, grows, ends, and what undoing a Move up does to it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/command/run_chain.h"

namespace {

using namespace olvenar;

// Applies events written as words: "run:X" (a run of X that ended well), "fail", "clear",
// "up", "undo", "redo", "edit".
RunChain Play(const std::string &events)
{
    RunChain chain;
    std::istringstream words(events);
    for (std::string word; words >> word;) {
        if (word.rfind("run:", 0) == 0)
            chain.RunSucceeded(word.substr(4));
        else if (word == "fail")
            chain.RunFailed();
        else if (word == "clear")
            chain.ResultCleared();
        else if (word == "up")
            chain.MovedUp();
        else if (word == "undo")
            chain.WholeInputUndone();
        else if (word == "redo")
            chain.WholeInputRedone();
        else if (word == "edit")
            chain.InputChanged();
        else
            ADD_FAILURE() << "unknown event " << word;
    }
    return chain;
}

std::string Joined(const std::vector<std::string> &steps)
{
    std::string joined;
    for (const std::string &step : steps)
        joined += (joined.empty() ? "" : " | ") + step;
    return joined;
}

TEST(RunChain, StepsAfterWhatTheUserDid)
{
    struct Case
    {
        const char *events;
        const char *steps;
    };
    const Case cases[] = {
        {"", ""},
        {"fail", ""},
        {"run:a", "a"},
        {"run:a up run:b up run:c", "a | b | c"},
        {"run:a up run:b up run:c up", "a | b | c"},
        // A run on the same input replaces the step made on it before.
        {"run:a run:b", "b"},
        {"run:a up run:b run:c", "a | c"},
        // Editing, loading, a failed run or a Move up of something else end the chain there;
        // it can still be saved, and the next good run starts a new one.
        {"run:a up run:b edit", "a | b"},
        {"run:a up run:b edit run:c", "c"},
        {"run:a up run:b edit up run:c", "c"},
        {"run:a up run:b fail", "a | b"},
        {"run:a up fail run:b", "b"},
        {"run:a up run:b fail up run:c", "c"},
        {"run:a clear up run:b", "b"},
        {"run:a up up run:b", "a | b"}, // the same result brought up twice
        // Undoing a Move up takes its link back out, with the step run on it.
        {"run:a up undo", "a"},
        {"run:a up undo run:b", "b"},
        {"run:a up run:b undo", "a"},
        {"run:a up run:b up run:c undo", "a | b"},
        {"run:a up run:b up run:c undo undo", "a"},
        {"run:a up run:b up run:c undo run:d", "a | d"},
        // Move up after an undo brings the last result up, with every step that made it.
        {"run:a up run:b up run:c undo up run:d", "a | b | c | d"},
        {"run:a up up undo run:b", "a | b"},
        {"run:a up up undo undo run:b", "b"},
        // Redoing it puts both back, until a newer run replaces them.
        {"run:a up run:b undo redo", "a | b"},
        {"run:a up run:b undo redo up run:c", "a | b | c"},
        {"run:a up undo run:b redo", "b"},
        {"run:a up undo run:b redo run:c", "c"},
        // An undo past the chain's first input, or a redo of an older text, ends it.
        {"run:a undo", "a"},
        {"run:a undo run:b", "b"},
        {"run:a up undo undo run:b", "b"},
        {"run:a redo run:b", "b"},
        // Once ended, undo and redo change nothing.
        {"run:a up run:b edit undo", "a | b"},
        {"run:a up run:b edit undo run:c", "c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.events);
        EXPECT_EQ(Joined(Play(c.events).Steps()), c.steps);
    }
}

TEST(RunChain, OpenUntilSomethingEndsIt)
{
    EXPECT_FALSE(Play("").IsOpen());
    EXPECT_TRUE(Play("run:a up").IsOpen());
    EXPECT_FALSE(Play("run:a up edit").IsOpen());
    EXPECT_FALSE(Play("run:a fail").IsOpen());
    EXPECT_TRUE(Play("run:a fail run:b").IsOpen());
    EXPECT_TRUE(Play("").IsEmpty());
    EXPECT_FALSE(Play("run:a edit").IsEmpty());
}

} // namespace
