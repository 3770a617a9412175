#pragma once

#include <QString>
#include <cstdint>
#include <map>

#include "core/settings/registry_functions.h"

struct sqlite3;

// The settings store on platforms without a registry: one SQLite file that keeps the current
// user's keys and values. It is the only state that outlives a run, so:
//  - every write is one transaction, the journal is a write-ahead log and commits are synced
//    (synchronous=FULL): a process killed at any moment leaves the last committed state;
//  - writers wait for one another (busy timeout, 5 s unless given; writes take the lock up
//    front), so two running copies share the file without losing an update; reads never wait
//    for a writer, and opening a store or a key that exists writes nothing, so a store that
//    another program keeps locked can still be read;
//  - key paths and value names reach SQL only as bound parameters;
//  - names compare without regard to letter case, as registry names do;
//  - only the user may read the file and its folder (0600 and 0700 on POSIX): it keeps the
//    command history, and commands can carry secrets. A store or folder that others could
//    read is mended when it is opened;
//  - a file that is damaged or not our store is found at open, moved aside under
//    "<name>.damaged-<local time>" (with its journal files) and a new store is started; it is
//    never deleted. When no store can be opened at all, every operation fails with a status
//    and the tool goes on without remembered settings;
//  - a link at the store's place, at a journal file's or at its folder's is a damaged store:
//    the link itself is set aside so, and what it leads to is never opened or touched; the
//    store is opened with SQLITE_OPEN_NOFOLLOW, and permissions are never changed through a
//    link;
//  - a store that may be read but not written (the file or its folder read-only) is read as
//    it is, and refuses changes (readOnly()); once it may be written again, the next change
//    opens it afresh and is kept. Log files left unwritable by such a time are mended at open.
//
// Schema (application_id 0x4F4C5652, user_version 1):
//   reg_key(id INTEGER PRIMARY KEY, path TEXT, folded TEXT UNIQUE)
//       path as first created, names joined by "\"; folded is its case-folded form
//   reg_value(key_id, name TEXT, folded TEXT, type INTEGER, data BLOB,
//             PRIMARY KEY (key_id, folded))
// Every key on a path has its own row, so a key exists exactly when it has one. The same file
// keeps the command history in a table of its own (CommandHistorySqlite), made by its first
// write; a version that knows nothing of it leaves it alone.
//
// Handles live in this object only; they are never 0. Not for use from several threads.
class RegistrySqlite : public olvenar::RegistryFunctions
{
public:
    // How long a call waits for another connection's lock before it fails.
    static constexpr int kDefaultBusyTimeoutMs = 5000;

    explicit RegistrySqlite(const QString &databasePath, int busyTimeoutMs = kDefaultBusyTimeoutMs);
    ~RegistrySqlite() override;
    RegistrySqlite(const RegistrySqlite &) = delete;
    RegistrySqlite &operator=(const RegistrySqlite &) = delete;

    // "olvenar/settings.sqlite3" in the user's configuration folder ($XDG_CONFIG_HOME, usually
    // ~/.config), independent of the application name that the program sets.
    static QString defaultPath();

    // False when no store could be opened; every operation then fails.
    bool isOpen() const { return m_db != nullptr; }
    // Where a damaged file was moved at open; empty when none was.
    QString movedAsidePath() const { return m_movedAside; }
    // Whether what was moved aside was a link (at the store's place or at its folder's).
    bool linkSetAside() const { return m_linkSetAside; }
    // Open, but only for reading: changes are refused until the store may be written again.
    bool readOnly() const { return m_db != nullptr && m_readOnly; }
    // Whether a change may go ahead now: a store opened only for reading is opened afresh
    // when it may be written again. False when it may not.
    bool mayWrite();
    const QString &path() const { return m_path; }
    // The open connection, for the other parts kept in the same file (the command history);
    // null when no store could be opened.
    sqlite3 *connection() const { return m_db; }

    olvenar::RegStatus createKey(olvenar::RegRoot root, const std::string &path,
                                 std::uint32_t options, std::uint32_t access,
                                 olvenar::RegHandle &handle, std::uint32_t *disposition) override;
    olvenar::RegStatus openKey(olvenar::RegRoot root, const std::string &path,
                               std::uint32_t options, std::uint32_t access,
                               olvenar::RegHandle &handle) override;
    olvenar::RegStatus setValue(olvenar::RegHandle handle, const std::string &name,
                                olvenar::RegType type, const std::uint8_t *data,
                                std::uint32_t size) override;
    olvenar::RegStatus queryValue(olvenar::RegHandle handle, const std::string &name,
                                  olvenar::RegType *type, std::uint8_t *data,
                                  std::uint32_t *size) override;
    olvenar::RegStatus closeKey(olvenar::RegHandle handle) override;

private:
    enum class OpenOutcome { Ready, Damaged, Unavailable };

    bool setLinksAside();
    static QString stamped(const QString &path);
    OpenOutcome openDatabase();
    OpenOutcome checkFile();
    void closeDatabase();
    bool moveAside();
    olvenar::RegHandle newHandle(std::int64_t keyId);
    const std::int64_t *keyOf(olvenar::RegHandle handle) const;
    // Why a call on the key `path` under `root` cannot go ahead; success when it can.
    olvenar::RegStatus refusalFor(olvenar::RegRoot root, const std::string &path) const;

    QString m_path;
    int m_busyTimeoutMs;
    QString m_movedAside;
    bool m_linkSetAside = false;
    bool m_readOnly = false;
    sqlite3 *m_db = nullptr;
    std::map<olvenar::RegHandle, std::int64_t> m_handles;
    olvenar::RegHandle m_lastHandle = 0;
};
