// The rules of the command history, and how a running copy keeps its history when the store
// refuses changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/history/command_history.h"
#include "core/history/kept_history.h"

namespace {

using namespace olvenar;

// Builds an entry with three parameter fields and a time; the script path is left unset, so tests
// set it where they need one.
HistoryEntry Entry(std::string command, std::string p1 = "", std::string p2 = "",
                   std::string p3 = "", std::int64_t time = 0)
{
    HistoryEntry entry;
    entry.command = std::move(command);
    entry.parameters = {std::move(p1), std::move(p2), std::move(p3)};
    entry.time = time;
    return entry;
}

// Only the command text of each entry, newest first as the history holds them, so an expected
// order reads as a list.
std::vector<std::string> Commands(const std::vector<HistoryEntry> &entries)
{
    std::vector<std::string> commands;
    for (const HistoryEntry &entry : entries)
        commands.push_back(entry.command);
    return commands;
}

// Remembering 'sort' a second time takes out its older entry and puts the new one at the front.
// The list stays sort, uniq -c instead of growing to three entries, and the entry kept is the new
// one whole, time 3 and script path included.
TEST(CommandHistoryRules, NewestFirstAndTheSameCommandMergedIntoItsNewestUse)
{
    std::vector<HistoryEntry> history;
    RememberCommand(history, Entry("sort", "", "", "", 1));
    RememberCommand(history, Entry("uniq -c", "", "", "", 2));
    HistoryEntry again = Entry("sort", "", "", "", 3);
    again.scriptPath = "/scripts/sort.sh";
    RememberCommand(history, again);
    ASSERT_EQ(Commands(history), (std::vector<std::string>{"sort", "uniq -c"}));
    EXPECT_EQ(history[0], again); // the newest use's time and script stand for both
}

// Sameness compares the command text exactly and the three parameters field by field; time and
// script path are ignored. Each case is checked both through RememberCommand, which merges two
// same entries into one, and through IsSameCommand directly.
TEST(CommandHistoryRules, WhatMakesTwoCommandsTheSame)
{
    struct Case
    {
        const char *what;
        HistoryEntry a, b;
        bool same;
    };
    HistoryEntry withScript = Entry("sort");
    withScript.scriptPath = "/x/sort.sh";
    const Case cases[] = {
        {"identical", Entry("sort", "-r"), Entry("sort", "-r"), true},
        {"another time and script", Entry("sort", "", "", "", 5), withScript, true},
        {"another parameter", Entry("sort", "-r"), Entry("sort", "-n"), false},
        {"the parameter in another field", Entry("sort", "-r"), Entry("sort", "", "-r"), false},
        {"spaces at the end of the command are kept as typed", Entry("sort "), Entry("sort"),
         false},
        {"letter case counts", Entry("Sort"), Entry("sort"), false},
        {"newlines count", Entry("a\nb"), Entry("a b"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<HistoryEntry> history;
        RememberCommand(history, c.a);
        RememberCommand(history, c.b);
        EXPECT_EQ(history.size(), c.same ? 1u : 2u);
        EXPECT_EQ(IsSameCommand(c.a, c.b), c.same);
    }
}

TEST(CommandHistoryRules, KeepsAtMostTheLimitAndTheOldestGoFirst)
{
    std::vector<HistoryEntry> history;
    // kHistoryLimit + 20 distinct commands: the first twenty, echo 0 to echo 19, are pushed off
    // the back, so echo 20 is oldest and echo kHistoryLimit+19 newest.
    for (std::size_t i = 0; i < kHistoryLimit + 20; ++i)
        RememberCommand(history, Entry("echo " + std::to_string(i)));
    ASSERT_EQ(history.size(), kHistoryLimit);
    EXPECT_EQ(history.front().command, "echo " + std::to_string(kHistoryLimit + 19));
    EXPECT_EQ(history.back().command, "echo 20");
    // Using an old command again brings it to the front without pushing anything out.
    RememberCommand(history, Entry("echo 100"));
    EXPECT_EQ(history.size(), kHistoryLimit);
    EXPECT_EQ(history.front().command, "echo 100");
}

TEST(CommandHistoryRules, ForgetTakesOutTheSameCommandOnly)
{
    std::vector<HistoryEntry> history;
    RememberCommand(history, Entry("sort", "-r"));
    RememberCommand(history, Entry("sort", "-n"));
    // Forgetting finds an entry by sameness, so one that differs only in time still matches. It
    // reports whether anything went: a second forget of 'sort -r' gives false, and 'sort -n'
    // stays.
    EXPECT_TRUE(ForgetCommand(history, Entry("sort", "-r", "", "", 99)));
    EXPECT_FALSE(ForgetCommand(history, Entry("sort", "-r")));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].parameters[0], "-n");
}

// A store in memory that can be told to refuse, and that another running copy can write to.
class SwitchableStore : public CommandHistoryStore
{
public:
    // Returns the entries as they stand, so a command that another copy writes straight into them
    // shows on the next load.
    Result<std::vector<HistoryEntry>> Load() override
    {
        ++loads;
        if (refuseReads)
            return Refusal();
        return entries;
    }
    // Applies the history's own rules and logs each accepted change, so tests see which changes
    // reached the store and in what order. A refused change leaves both the entries and the log
    // untouched.
    Result<void> Remember(const HistoryEntry &entry) override
    {
        if (refuseWrites)
            return Refusal();
        RememberCommand(entries, entry);
        log.push_back("remember " + entry.command);
        return {};
    }
    Result<void> Forget(const HistoryEntry &entry) override
    {
        if (refuseWrites)
            return Refusal();
        ForgetCommand(entries, entry);
        log.push_back("forget " + entry.command);
        return {};
    }
    Result<void> Clear() override
    {
        if (refuseWrites)
            return Refusal();
        entries.clear();
        log.push_back("clear");
        return {};
    }

    static Failure Refusal() { return {FailureKind::System, "history", "database is locked"}; }

    std::vector<HistoryEntry> entries;
    std::vector<std::string> log;
    bool refuseReads = false;
    bool refuseWrites = false;
    int loads = 0;
};

TEST(KeptHistory, ChangesReachTheStoreAndTheOtherCopysCommandsShow)
{
    SwitchableStore store;
    RememberCommand(store.entries, Entry("from before"));
    // The store is read at construction, so the entry already in it shows and the history counts
    // as kept.
    KeptHistory history(&store);
    EXPECT_TRUE(history.IsKept());
    EXPECT_EQ(Commands(history.Entries()), (std::vector<std::string>{"from before"}));

    RememberCommand(store.entries, Entry("the other copy's"));
    // After this Remember, the entry the other copy wrote straight into the store shows in
    // Entries, between 'mine' and 'from before'.
    history.Remember(Entry("mine"));
    EXPECT_EQ(Commands(history.Entries()),
              (std::vector<std::string>{"mine", "the other copy's", "from before"}));
    history.Forget(Entry("from before"));
    EXPECT_EQ(Commands(store.entries), (std::vector<std::string>{"mine", "the other copy's"}));
    history.Clear();
    EXPECT_TRUE(store.entries.empty());
    EXPECT_TRUE(history.Entries().empty());
    EXPECT_TRUE(history.IsKept());
}

TEST(KeptHistory, AStoreThatRefusesChangesLeavesThemInMemoryUntilItTakesThemInOrder)
{
    SwitchableStore store;
    RememberCommand(store.entries, Entry("a"));
    RememberCommand(store.entries, Entry("b"));
    KeptHistory history(&store);
    store.refuseWrites = true;

    // While writes are refused, each change is applied in memory and waits; the store keeps b, a,
    // and IsKept turns false.
    history.Remember(Entry("c"));
    history.Forget(Entry("a"));
    history.Remember(Entry("d"));
    EXPECT_FALSE(history.IsKept());
    EXPECT_EQ(Commands(history.Entries()), (std::vector<std::string>{"d", "c", "b"}));
    EXPECT_EQ(Commands(store.entries), (std::vector<std::string>{"b", "a"})); // as it was

    store.refuseWrites = false;
    // The first change the store accepts afterwards is preceded by those that waited, in their
    // order, as the log shows.
    history.Remember(Entry("e"));
    EXPECT_EQ(store.log,
              (std::vector<std::string>{"remember c", "forget a", "remember d", "remember e"}));
    EXPECT_TRUE(history.IsKept());
    EXPECT_EQ(Commands(history.Entries()), (std::vector<std::string>{"e", "d", "c", "b"}));
}

TEST(KeptHistory, WhatWaitsStaysSmallAndMeansTheSame)
{
    SwitchableStore store;
    RememberCommand(store.entries, Entry("old"));
    KeptHistory history(&store);
    store.refuseWrites = true;
    // Three times the limit of remembers over kHistoryLimit + 10 distinct commands, then one more
    // remember and a forget, all waiting while refused.
    for (std::size_t i = 0; i < 3 * kHistoryLimit; ++i)
        history.Remember(Entry("echo " + std::to_string(i % (kHistoryLimit + 10))));
    history.Remember(Entry("echo 3"));
    history.Forget(Entry("echo 4"));
    store.refuseWrites = false;
    // The replay begins with a clear and holds at most the limit of remembers, not every change
    // that waited. Yet the store ends equal to the original with each change applied in turn.
    history.StoreWaiting();
    // Only as many as can matter were tried again, and the store ends as if it had taken
    // every change.
    EXPECT_LE(store.log.size(), kHistoryLimit + 1);
    EXPECT_EQ(store.log.front(), "clear");
    std::vector<HistoryEntry> expected;
    RememberCommand(expected, Entry("old"));
    for (std::size_t i = 0; i < 3 * kHistoryLimit; ++i)
        RememberCommand(expected, Entry("echo " + std::to_string(i % (kHistoryLimit + 10))));
    RememberCommand(expected, Entry("echo 3"));
    ForgetCommand(expected, Entry("echo 4"));
    EXPECT_EQ(Commands(store.entries), Commands(expected));
    EXPECT_EQ(Commands(history.Entries()), Commands(expected));

    // A clear makes everything before it pointless.
    store.refuseWrites = true;
    history.Remember(Entry("x"));
    history.Clear();
    history.Remember(Entry("y"));
    store.refuseWrites = false;
    store.log.clear();
    history.StoreWaiting();
    // Only the clear and what followed it reach the store; the remember of x is dropped.
    EXPECT_EQ(store.log, (std::vector<std::string>{"clear", "remember y"}));
}

TEST(KeptHistory, AStoreThatCannotBeReadGivesAHistoryInMemory)
{
    SwitchableStore store;
    RememberCommand(store.entries, Entry("unreadable"));
    store.refuseReads = true;
    store.refuseWrites = true;
    // The store is unreadable at construction, so the history starts in memory alone, without the
    // store's 'unreadable' entry, and is not kept.
    KeptHistory history(&store);
    EXPECT_FALSE(history.IsKept());
    history.Remember(Entry("a"));
    history.Remember(Entry("b"));
    EXPECT_EQ(Commands(history.Entries()), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(Commands(store.entries), (std::vector<std::string>{"unreadable"}));

    // Once the store can be read and written again, what waited lands, and the history is
    // the store's.
    store.refuseReads = false;
    store.refuseWrites = false;
    // Once the store can be read and written, the entries that waited are stored, and Entries
    // lists b, a and then what the store held.
    history.StoreWaiting();
    EXPECT_TRUE(history.IsKept());
    EXPECT_EQ(Commands(history.Entries()), (std::vector<std::string>{"b", "a", "unreadable"}));

    // A store that could not be read, with nothing waiting, is read again when asked to.
    SwitchableStore later;
    RememberCommand(later.entries, Entry("there all along"));
    later.refuseReads = true;
    KeptHistory fresh(&later);
    EXPECT_FALSE(fresh.IsKept());
    later.refuseReads = false;
    // Nothing was waiting, yet StoreWaiting still reads the store again.
    fresh.StoreWaiting();
    EXPECT_TRUE(fresh.IsKept());
    EXPECT_EQ(Commands(fresh.Entries()), (std::vector<std::string>{"there all along"}));

    // With no store at all the history works in memory alone and is never kept.
    KeptHistory memoryOnly(nullptr);
    memoryOnly.Remember(Entry("a"));
    EXPECT_EQ(Commands(memoryOnly.Entries()), (std::vector<std::string>{"a"}));
    EXPECT_FALSE(memoryOnly.IsKept());
}

} // namespace
