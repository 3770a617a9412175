#pragma once

#include "core/history/command_history.h"

class RegistrySqlite;

// The command history in the settings file on platforms without a registry, beside the
// registry's tables and through the same connection, so that it shares the store's locking,
// its recovery from damage and its permissions. Each change is one write transaction that
// waits for the other running copies' (the store's busy timeout); reads never wait.
//
// Table (made by the first change; a store without it has an empty history):
//   command_history(seq INTEGER PRIMARY KEY, command BLOB, p1 BLOB, p2 BLOB, p3 BLOB,
//                   script BLOB, time INTEGER)
//       seq grows with every use, so the newest has the largest; texts are UTF-8 bytes, kept
//       as blobs so that any character (a NUL included) compares byte for byte.
// Not for use from several threads.
class CommandHistorySqlite : public olvenar::CommandHistoryStore
{
public:
    // `store` must outlive this object; when it could not be opened, every call fails.
    explicit CommandHistorySqlite(RegistrySqlite &store);

    olvenar::Result<std::vector<olvenar::HistoryEntry>> Load() override;
    olvenar::Result<void> Remember(const olvenar::HistoryEntry &entry) override;
    olvenar::Result<void> Forget(const olvenar::HistoryEntry &entry) override;
    olvenar::Result<void> Clear() override;
    bool TakesChanges() const override;

private:
    olvenar::Failure failure() const;

    RegistrySqlite &m_store;
};
