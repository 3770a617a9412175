/*
 * Keeps a history list newest first. Remembering removes any entry for the same command and
 * parameters, puts the new entry at the front and cuts the list to kHistoryLimit.
 */
#include "core/history/command_history.h"

#include <algorithm>
#include <utility>

namespace olvenar {

bool IsSameCommand(const HistoryEntry &a, const HistoryEntry &b)
{
    return a.command == b.command && a.parameters == b.parameters;
}

void RememberCommand(std::vector<HistoryEntry> &newestFirst, HistoryEntry entry)
{
    // Dropping the older use first means that a repeated command moves to the front instead of
    // taking a second slot.
    ForgetCommand(newestFirst, entry);
    newestFirst.insert(newestFirst.begin(), std::move(entry));
    if (newestFirst.size() > kHistoryLimit)
        newestFirst.resize(kHistoryLimit);
}

bool ForgetCommand(std::vector<HistoryEntry> &newestFirst, const HistoryEntry &entry)
{
    const auto same =
        std::find_if(newestFirst.begin(), newestFirst.end(),
                     [&](const HistoryEntry &kept) { return IsSameCommand(kept, entry); });
    if (same == newestFirst.end())
        return false;
    newestFirst.erase(same);
    return true;
}

} // namespace olvenar
