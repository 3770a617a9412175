/*
 * Keeps the command history in a table of the settings database, reached through RegistrySqlite's
 * connection. Load reads the newest rows by descending seq. Remember, Forget and Clear each call
 * mayWrite first, which can reopen a store that was opened read-only, and then run one write
 * transaction. Remember removes every row with the same command and parameters, adds the entry
 * with the next seq and trims to kHistoryLimit, so a command that is run again moves to the top.
 */
#include "platform/settings/command_history_sqlite.h"

#include <optional>
#include <sqlite3.h>

#include "platform/settings/registry_sqlite.h"
#include "platform/settings/sqlite_statement.h"

using olvenar::HistoryEntry;

namespace {

// IF NOT EXISTS lets every Remember run this statement; the table appears only with the first
// change.
constexpr const char *kCreateTable = R"sql(
CREATE TABLE IF NOT EXISTS command_history (
    seq INTEGER PRIMARY KEY,
    command BLOB NOT NULL,
    p1 BLOB NOT NULL,
    p2 BLOB NOT NULL,
    p3 BLOB NOT NULL,
    script BLOB NOT NULL,
    time INTEGER NOT NULL
)
)sql";

constexpr const char *kTableExists =
    "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'command_history'";

// Binds ?1 to the command and ?2 to ?4 to the three parameters; the script and the time are left
// to the caller.
void bindCommand(SqliteStatement &statement, const HistoryEntry &entry)
{
    statement.bindBlob(1, entry.command.data(), entry.command.size());
    for (int k = 0; k < 3; ++k)
        statement.bindBlob(2 + k, entry.parameters[k].data(), entry.parameters[k].size());
}

// Matches on command and parameters only, so an entry run again from another script or at another
// time still replaces the old row. Blobs compare byte for byte, with no case folding.
bool forgetSameCommand(sqlite3 *db, const HistoryEntry &entry)
{
    SqliteStatement forget(db, "DELETE FROM command_history "
                               "WHERE command = ?1 AND p1 = ?2 AND p2 = ?3 AND p3 = ?4");
    bindCommand(forget, entry);
    return forget.step() == SQLITE_DONE;
}

} // namespace

CommandHistorySqlite::CommandHistorySqlite(RegistrySqlite &store)
    : m_store(store)
{
}

bool CommandHistorySqlite::TakesChanges() const
{
    return m_store.isOpen() && !m_store.readOnly();
}

olvenar::Failure CommandHistorySqlite::failure() const
{
    sqlite3 *db = m_store.connection();
    return {olvenar::FailureKind::System, m_store.path().toStdString(),
            db ? sqlite3_errmsg(db) : "the settings file could not be opened"};
}

olvenar::Result<std::vector<HistoryEntry>> CommandHistorySqlite::Load()
{
    sqlite3 *db = m_store.connection();
    if (!db)
        return failure();
    // A store without the table reads as an empty history; only a failed check of the table is a
    // failure.
    const std::optional<std::int64_t> exists = firstNumber(db, kTableExists);
    if (!exists)
        return failure();
    std::vector<HistoryEntry> entries;
    if (*exists == 0)
        return entries;
    SqliteStatement select(db, "SELECT command, p1, p2, p3, script, time FROM command_history "
                               "ORDER BY seq DESC LIMIT ?1");
    select.bind(1, std::int64_t(olvenar::kHistoryLimit));
    int rc = SQLITE_ROW;
    while ((rc = select.step()) == SQLITE_ROW) {
        HistoryEntry entry;
        entry.command = select.bytes(0);
        for (int k = 0; k < 3; ++k)
            entry.parameters[k] = select.bytes(1 + k);
        entry.scriptPath = select.bytes(4);
        entry.time = select.number(5);
        entries.push_back(std::move(entry));
    }
    // Any code but SQLITE_DONE means the read stopped part way; the rows read so far are dropped
    // and the call fails.
    if (rc != SQLITE_DONE)
        return failure();
    return entries;
}

olvenar::Result<void> CommandHistorySqlite::Remember(const HistoryEntry &entry)
{
    if (!m_store.mayWrite())
        return failure();
    // Fetched only after mayWrite, which may have closed and reopened the connection.
    sqlite3 *db = m_store.connection();
    const int rc = inWriteTransaction(db, [&] {
        if (!execSql(db, kCreateTable) || !forgetSameCommand(db, entry))
            return false;
        // seq is computed as the largest seq plus one: with rows up to 41 the entry gets 42, and
        // on an empty table it gets 1.
        SqliteStatement insert(db, "INSERT INTO command_history "
                                   "(seq, command, p1, p2, p3, script, time) VALUES ("
                                   "(SELECT coalesce(max(seq), 0) + 1 FROM command_history), "
                                   "?1, ?2, ?3, ?4, ?5, ?6)");
        bindCommand(insert, entry);
        insert.bindBlob(5, entry.scriptPath.data(), entry.scriptPath.size()).bind(6, entry.time);
        if (insert.step() != SQLITE_DONE)
            return false;
        // Keeps the kHistoryLimit rows with the largest seq. With a limit of N and N+1 rows after
        // the insert, the row with the smallest seq is deleted.
        SqliteStatement trim(db, "DELETE FROM command_history WHERE seq NOT IN "
                                 "(SELECT seq FROM command_history ORDER BY seq DESC LIMIT ?1)");
        trim.bind(1, std::int64_t(olvenar::kHistoryLimit));
        return trim.step() == SQLITE_DONE;
    });
    if (rc != SQLITE_OK)
        return failure();
    return {};
}

olvenar::Result<void> CommandHistorySqlite::Forget(const HistoryEntry &entry)
{
    if (!m_store.mayWrite())
        return failure();
    sqlite3 *db = m_store.connection();
    const int rc = inWriteTransaction(db, [&] {
        // A missing table leaves nothing to forget, and that counts as success.
        const std::optional<std::int64_t> exists = firstNumber(db, kTableExists);
        return exists && (*exists == 0 || forgetSameCommand(db, entry));
    });
    if (rc != SQLITE_OK)
        return failure();
    return {};
}

olvenar::Result<void> CommandHistorySqlite::Clear()
{
    if (!m_store.mayWrite())
        return failure();
    sqlite3 *db = m_store.connection();
    const int rc = inWriteTransaction(db, [&] {
        const std::optional<std::int64_t> exists = firstNumber(db, kTableExists);
        return exists && (*exists == 0 || execSql(db, "DELETE FROM command_history"));
    });
    if (rc != SQLITE_OK)
        return failure();
    // The cleared commands also leave the log, when no other copy is reading it just now.
    execSql(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    return {};
}
