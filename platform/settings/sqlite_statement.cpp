/*
 * Thin SQLite helpers. `SqliteStatement` keeps the first error from preparing or binding in
 * `m_rc`, so a chain of binds needs checking only at `step`, which returns that error without
 * running the statement. `inWriteTransaction` wraps caller work in BEGIN IMMEDIATE, then COMMIT or
 * ROLLBACK. `isDamage` judges extended error codes by their primary part.
 */
#include "platform/settings/sqlite_statement.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3 *db, const char *sql)
{
    // A length of -1 reads the SQL up to its terminating NUL. When preparing fails, `m_stmt` stays
    // null, and finalizing null does nothing.
    m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

SqliteStatement &SqliteStatement::bind(int index, const std::string &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so `text` may go before `step`. The explicit
    // length keeps any embedded NUL.
    keep(sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, std::int64_t number)
{
    keep(sqlite3_bind_int64(m_stmt, index, number));
    return *this;
}

SqliteStatement &SqliteStatement::bindBlob(int index, const void *data, std::size_t size)
{
    // A null pointer would bind NULL; an empty value is an empty blob.
    keep(size == 0
             ? sqlite3_bind_zeroblob(m_stmt, index, 0)
             : sqlite3_bind_blob64(m_stmt, index, data, sqlite3_uint64(size), SQLITE_TRANSIENT));
    return *this;
}

int SqliteStatement::step()
{
    if (m_rc != SQLITE_OK)
        return m_rc;
    const int rc = sqlite3_step(m_stmt);
    // ROW and DONE are normal results; any other code is kept, so every later `step` gives it too.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        m_rc = rc;
    return rc;
}

std::int64_t SqliteStatement::number(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::string SqliteStatement::bytes(int column) const
{
    const void *data = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    // A NULL column or one with no bytes gives an empty string.
    return data && size > 0 ? std::string(static_cast<const char *>(data), std::size_t(size))
                            : std::string();
}

void SqliteStatement::keep(int rc)
{
    // The first error wins; later codes never hide it.
    if (m_rc == SQLITE_OK)
        m_rc = rc;
}

bool execSql(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int inWriteTransaction(sqlite3 *db, const std::function<bool()> &work)
{
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    if (work()) {
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return rc;
    } else {
        // When `work` gives up, the connection's last error is taken. If that is SQLITE_OK, the
        // return below turns it into SQLITE_ERROR, so a failure never reads as success.
        rc = sqlite3_extended_errcode(db);
    }
    // Also reached when COMMIT failed, so no transaction is left open.
    execSql(db, "ROLLBACK");
    return rc == SQLITE_OK ? SQLITE_ERROR : rc;
}

std::optional<std::int64_t> firstNumber(sqlite3 *db, const char *sql)
{
    SqliteStatement statement(db, sql);
    // No row, or an error, gives no value.
    if (statement.step() != SQLITE_ROW)
        return std::nullopt;
    return statement.number(0);
}

bool isDamage(int rc)
{
    // Extended codes carry the primary code in their low byte; for example, SQLITE_CORRUPT_VTAB
    // (267) & 0xFF is 11, SQLITE_CORRUPT.
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}
