#include "core/history/kept_history.h"

#include <algorithm>
#include <utility>

namespace olvenar {

KeptHistory::KeptHistory(CommandHistoryStore *store)
    : m_store(store)
{
    Reload();
}

bool KeptHistory::IsKept() const
{
    return m_store != nullptr && m_readable && m_waiting.empty() && m_store->TakesChanges();
}

void KeptHistory::Remember(HistoryEntry entry)
{
    RememberCommand(m_entries, entry);
    Wait({Change::What::Remember, std::move(entry)});
    StoreWaiting();
}

void KeptHistory::Forget(const HistoryEntry &entry)
{
    ForgetCommand(m_entries, entry);
    Wait({Change::What::Forget, entry});
    StoreWaiting();
}

void KeptHistory::Clear()
{
    m_entries.clear();
    Wait({Change::What::Clear, {}});
    StoreWaiting();
}

void KeptHistory::StoreWaiting()
{
    if (m_store == nullptr)
        return;
    std::size_t stored = 0;
    while (stored < m_waiting.size() && Store(m_waiting[stored]))
        ++stored;
    m_waiting.erase(m_waiting.begin(), m_waiting.begin() + std::ptrdiff_t(stored));
    if (m_waiting.empty() && (stored > 0 || !m_readable))
        Reload();
}

void KeptHistory::Wait(Change change)
{
    // What waits stays small however long the store refuses, and means what the changes
    // meant: a clear makes everything before it pointless, and a newer change of a command
    // replaces an older one of the same command.
    using What = Change::What;
    if (change.what == What::Clear) {
        m_waiting.clear();
    } else {
        std::erase_if(m_waiting, [&](const Change &waiting) {
            return waiting.what != What::Clear && IsSameCommand(waiting.entry, change.entry);
        });
    }
    const bool afterClear = !m_waiting.empty() && m_waiting.front().what == What::Clear;
    // Forgetting what a waiting clear has taken out already changes nothing.
    if (change.what == What::Forget && afterClear)
        return;
    m_waiting.push_back(std::move(change));

    // Once kHistoryLimit commands wait to be remembered, all that the store held before them
    // falls off the end when they land: a clear says so, and the oldest beyond the limit go.
    const auto remembered = std::count_if(m_waiting.begin(), m_waiting.end(),
                                          [](const Change &c) { return c.what == What::Remember; });
    if (std::size_t(remembered) < kHistoryLimit)
        return;
    std::erase_if(m_waiting, [](const Change &c) { return c.what != What::Remember; });
    if (m_waiting.size() > kHistoryLimit)
        m_waiting.erase(m_waiting.begin(), m_waiting.end() - std::ptrdiff_t(kHistoryLimit));
    m_waiting.insert(m_waiting.begin(), Change{What::Clear, {}});
}

bool KeptHistory::Store(const Change &change)
{
    switch (change.what) {
    case Change::What::Remember:
        return m_store->Remember(change.entry).ok();
    case Change::What::Forget:
        return m_store->Forget(change.entry).ok();
    case Change::What::Clear:
        return m_store->Clear().ok();
    }
    return false;
}

void KeptHistory::Reload()
{
    if (m_store == nullptr)
        return;
    Result<std::vector<HistoryEntry>> loaded = m_store->Load();
    m_readable = loaded.ok();
    if (loaded)
        m_entries = std::move(loaded).value();
}

} // namespace olvenar
