#pragma once

#include <QString>

#include "core/history/command_history.h"

// The command history in a file of its own, where the settings live in the registry (Windows):
// a JSON document beside the tool's other files in the user's local application data. Every
// change reads the file, applies the history's rules and writes the whole anew, atomically
// (a new file takes the old one's place), under a lock file that the other running copies
// wait for, so that none loses the others' entries. A file that cannot be read as a history
// is left as it is: every change then fails, and the tool keeps its history in memory.
//
//   {"format": "olvenar-command-history", "version": 1,
//    "entries": [{"command": "…", "parameters": ["…", "…", "…"], "script": "…",
//                 "time": 1700000000}, …]}   newest first
class CommandHistoryFile : public olvenar::CommandHistoryStore
{
public:
    // How long a change waits for another copy's lock before it fails.
    static constexpr int kDefaultLockWaitMs = 5000;

    explicit CommandHistoryFile(const QString &path, int lockWaitMs = kDefaultLockWaitMs);

    // "olvenar/command-history.json" in the user's local configuration folder.
    static QString defaultPath();

    olvenar::Result<std::vector<olvenar::HistoryEntry>> Load() override;
    olvenar::Result<void> Remember(const olvenar::HistoryEntry &entry) override;
    olvenar::Result<void> Forget(const olvenar::HistoryEntry &entry) override;
    olvenar::Result<void> Clear() override;

private:
    // Reads the entries, lets `change` rework them and writes them back, all under the lock.
    template <typename Change> olvenar::Result<void> rewrite(Change &&change);
    olvenar::Result<void> write(const std::vector<olvenar::HistoryEntry> &entries);
    olvenar::Failure failure(const QString &message) const;

    QString m_path;
    int m_lockWaitMs;
};
