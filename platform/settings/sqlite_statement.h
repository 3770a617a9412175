#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// The few pieces of SQLite that the settings file's parts share: statements whose values are
// only ever bound, never spliced into the SQL, and write transactions that wait their turn.

// A prepared statement that finalizes itself.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *db, const char *sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    SqliteStatement &bind(int index, const std::string &text);
    SqliteStatement &bind(int index, std::int64_t number);
    // Bytes as they are; an empty value is an empty blob, never NULL.
    SqliteStatement &bindBlob(int index, const void *data, std::size_t size);

    // SQLITE_ROW, SQLITE_DONE, or the first error met since the statement was prepared.
    int step();

    std::int64_t number(int column) const;
    // A column's bytes, text or blob alike.
    std::string bytes(int column) const;

    sqlite3_stmt *get() const { return m_stmt; }

private:
    void keep(int rc);

    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = 0;
};

// Runs SQL that takes no values; true when it all went through.
bool execSql(sqlite3 *db, const char *sql);

// Runs `work` as one write transaction and gives SQLITE_OK or the error that stopped it.
// IMMEDIATE takes the write lock before anything is read, so a second running copy waits for
// it (busy timeout) instead of failing halfway.
int inWriteTransaction(sqlite3 *db, const std::function<bool()> &work);

// The first column of the first row, for a statement that gives one number.
std::optional<std::int64_t> firstNumber(sqlite3 *db, const char *sql);

// Whether an error code says that the file is damaged or no database.
bool isDamage(int rc);
