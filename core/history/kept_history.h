#pragma once

#include <vector>

#include "core/history/command_history.h"

namespace olvenar {

// The history as one running copy of the tool sees it: the entries in memory, and every change
// passed on to the store. When the store does not take a change (it is locked, read-only,
// damaged or missing), the change is made in memory all the same and waits; the next change
// tries the waiting ones again first, in their order. While any waits, or while the store
// cannot be read, the history is not kept: it lasts only as long as the process. Nothing the
// user did is lost from the history in memory either way.
//
// After every change that the store took, the entries are read back from it, so that the
// commands of another running copy show as well.
class KeptHistory
{
public:
    // `store` may be null: the history then lives in memory only. Reads the store's entries.
    explicit KeptHistory(CommandHistoryStore *store);

    // Newest first, at most kHistoryLimit.
    const std::vector<HistoryEntry> &Entries() const { return m_entries; }
    // Whether everything in Entries() is in the store, to outlive the process, and the store
    // takes what comes next.
    bool IsKept() const;

    void Remember(HistoryEntry entry);
    void Forget(const HistoryEntry &entry);
    void Clear();
    // Tries the changes that wait once more, now (now and then, and before the program ends),
    // and reads the store again when it could not be read before.
    void StoreWaiting();

private:
    struct Change
    {
        enum class What { Remember, Forget, Clear };
        What what = What::Remember;
        HistoryEntry entry;
    };

    void Wait(Change change);
    bool Store(const Change &change);
    void Reload();

    CommandHistoryStore *m_store;
    std::vector<HistoryEntry> m_entries;
    std::vector<Change> m_waiting;
    bool m_readable = false; // the store's entries were read
};

} // namespace olvenar
