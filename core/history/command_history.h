#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/result/result.h"

namespace olvenar {

// The commands that runs started, kept so that they can be run again. An entry holds what the
// user gave the run: never the input or the result texts, which may be large and private.
// Texts are UTF-8 and kept byte for byte: newlines, control characters and spaces at the ends
// included.
struct HistoryEntry
{
    std::string command;                   // the command field's text as typed, untrimmed
    std::array<std::string, 3> parameters; // the three parameter fields as typed
    std::string scriptPath;                // the picked script that filled the command field
    std::int64_t time = 0;                 // when the run started, seconds since 1970 (UTC)

    bool operator==(const HistoryEntry &) const = default;
};

// The most entries that a history keeps; the oldest go first.
inline constexpr std::size_t kHistoryLimit = 500;

// Whether two entries stand for the same command: the same command text and the same three
// parameters. The script path and the time do not count; the newer use replaces them.
bool IsSameCommand(const HistoryEntry &a, const HistoryEntry &b);

// The rules of a history kept newest first: `entry` becomes the first, an entry for the same
// command is merged into it (the newest use stands for both), and what lies beyond the limit
// goes.
void RememberCommand(std::vector<HistoryEntry> &newestFirst, HistoryEntry entry);

// Takes out the entry for the same command as `entry`; false when there is none.
bool ForgetCommand(std::vector<HistoryEntry> &newestFirst, const HistoryEntry &entry);

// Where a history outlives the process. Two running copies of the tool may share one store;
// each call is one whole change, made under the store's own lock, so that neither loses the
// other's entries. The rules are those of RememberCommand and ForgetCommand.
class CommandHistoryStore
{
public:
    virtual ~CommandHistoryStore() = default;

    // The entries, newest first, at most kHistoryLimit.
    virtual Result<std::vector<HistoryEntry>> Load() = 0;
    virtual Result<void> Remember(const HistoryEntry &entry) = 0;
    virtual Result<void> Forget(const HistoryEntry &entry) = 0;
    virtual Result<void> Clear() = 0;
    // Whether the store can keep changes at all just now; false for a store that may only be
    // read, whose history lasts as long as the process until it may be written again.
    virtual bool TakesChanges() const { return true; }
};

} // namespace olvenar
