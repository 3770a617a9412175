#include "platform/settings/registry_sqlite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>
#include <cstring>
#include <optional>
#include <sqlite3.h>

#include "platform/settings/sqlite_statement.h"
#include "platform/settings/sqlite_files.h"

using namespace olvenar;

namespace {

// "OLVR": tells our store apart from any other SQLite file that happens to lie at the path.
constexpr int kApplicationId = 0x4F4C5652;
constexpr int kSchemaVersion = 1;
// Handles stay below the range of the predefined roots, so that one is never taken for the
// other.
constexpr RegHandle kLastHandle = 0x7FFFFFFF;

constexpr const char *kCreateSchema = R"sql(
CREATE TABLE reg_key (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL,
    folded TEXT NOT NULL UNIQUE
);
CREATE TABLE reg_value (
    key_id INTEGER NOT NULL REFERENCES reg_key(id),
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY (key_id, folded)
) WITHOUT ROWID;
INSERT INTO reg_key (path, folded) VALUES ('', '');
)sql";

// Registry names ignore letter case. Names that are not UTF-8 compare byte for byte; their
// folded form cannot equal that of any UTF-8 name, which is always valid UTF-8.
std::string folded(const std::string &name)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(QByteArrayView(name.data(), qsizetype(name.size())));
    if (decoder.hasError())
        return name;
    return text.toCaseFolded().toStdString();
}

// Looks a key up by its path in any letter case. Gives SQLITE_ROW with its id in `id`,
// SQLITE_DONE when there is no such key, or the error that stopped the read.
int findKey(sqlite3 *db, const std::string &path, std::int64_t &id)
{
    SqliteStatement select(db, "SELECT id FROM reg_key WHERE folded = ?1");
    select.bind(1, folded(path));
    const int rc = select.step();
    if (rc == SQLITE_ROW)
        id = sqlite3_column_int64(select.get(), 0);
    return rc;
}

// Only the user may read what the store keeps: commands can carry passwords and tokens, as a
// shell's history does. Access that others have is taken away (see keepToOwner).
void keepStoreToOwner(const QString &path)
{
    keepToOwner(path);
    for (const char *suffix : kJournalSuffixes)
        keepToOwner(path + QLatin1String(suffix));
}

// A key path is empty (the root itself) or names separated by single "\".
bool isValidKeyPath(const std::string &path)
{
    if (path.empty())
        return true;
    if (path.front() == '\\' || path.back() == '\\')
        return false;
    return path.find("\\\\") == std::string::npos;
}

} // namespace

RegistrySqlite::RegistrySqlite(const QString &databasePath, int busyTimeoutMs)
    : m_path(databasePath)
    , m_busyTimeoutMs(busyTimeoutMs)
{
    OpenOutcome outcome = setLinksAside() ? openDatabase() : OpenOutcome::Unavailable;
    if (outcome == OpenOutcome::Damaged) {
        closeDatabase();
        outcome = moveAside() ? openDatabase() : OpenOutcome::Unavailable;
    }
    if (outcome != OpenOutcome::Ready)
        closeDatabase();
}

RegistrySqlite::~RegistrySqlite()
{
    closeDatabase();
}

QString RegistrySqlite::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/olvenar/settings.sqlite3");
}

QString RegistrySqlite::stamped(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(target) || isLinkAt(target) ||
                    QFileInfo::exists(target + QStringLiteral("-wal"));
         ++n)
        target = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    return target;
}

bool RegistrySqlite::setLinksAside()
{
    // A link at the folder's place or at the store's is no store of ours, whatever it leads to
    // (an empty file, a missing one, a file of the user's, another folder): the store would be
    // made, or narrowed to the user alone, at the link's target. The link itself is set aside,
    // as a damaged store is; what it leads to is never opened or touched.
    const QString folder = QFileInfo(m_path).absolutePath();
    if (isLinkAt(folder)) {
        const QString target = stamped(folder);
        if (!renameWithoutFollowing(folder, target))
            return false;
        m_movedAside = target;
        m_linkSetAside = true;
        return true;
    }
    bool linked = isLinkAt(m_path);
    for (const char *suffix : kJournalSuffixes)
        linked = linked || isLinkAt(m_path + QLatin1String(suffix));
    if (!linked)
        return true;
    m_linkSetAside = true;
    return moveAside();
}

RegistrySqlite::OpenOutcome RegistrySqlite::openDatabase()
{
    const QString folder = QFileInfo(m_path).absolutePath();
    const bool folderIsNew = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder))
        return OpenOutcome::Unavailable;
    // The tool's own folder is the user's alone; a folder chosen for the store by someone
    // else keeps the access it has, unless it was made for the store.
    if (folderIsNew || folder == QFileInfo(defaultPath()).absolutePath())
        keepToOwner(folder);
    // A folder that may not be written (its owner made it read-only) keeps the settings that
    // the store holds readable: the store is read as it is, and changes are refused.
    const bool folderWritable = mayWriteAt(folder);
    const bool exists = QFileInfo::exists(m_path);
    if (!folderWritable && !exists)
        return OpenOutcome::Unavailable;
    mendLogFiles(m_path);
    QByteArray name = QFile::encodeName(m_path);
    int flags = SQLITE_OPEN_NOFOLLOW;
    if (folderWritable) {
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    } else {
        flags |= SQLITE_OPEN_READONLY;
        // Without its log files, which cannot be made here, the store is read as it stands.
        if (!QFileInfo::exists(m_path + QStringLiteral("-wal")) ||
            !QFileInfo::exists(m_path + QStringLiteral("-shm"))) {
            flags |= SQLITE_OPEN_URI;
            name = "file:" + QUrl::toPercentEncoding(m_path, "/") + "?immutable=1";
        }
    }
    if (sqlite3_open_v2(name.constData(), &m_db, flags, nullptr) != SQLITE_OK)
        return OpenOutcome::Unavailable;
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);

    // Only reads until the file is known to be ours: a file that is moved aside must keep the
    // bytes it had. A file that is not a database fails at the first of them.
    if (const OpenOutcome checked = checkFile(); checked != OpenOutcome::Ready)
        return checked;
    // The log files that SQLite makes later take the store's own permissions; one made just
    // now for a store that may only be read gets the owner's right to write back.
    keepStoreToOwner(m_path);
    mendLogFiles(m_path);
    m_readOnly = sqlite3_db_readonly(m_db, "main") == 1;
    if (m_readOnly) {
        const std::optional<std::int64_t> tables =
            firstNumber(m_db, "SELECT count(*) FROM sqlite_schema");
        return tables && *tables != 0 ? OpenOutcome::Ready : OpenOutcome::Unavailable;
    }

    // What is deleted (a cleared command history) is overwritten, not left in free pages.
    // With the log, a commit that waits for no flush still leaves the store whole after a
    // crash, losing at most the last changes to a power cut; waiting for the disk instead
    // held up the window for tens of milliseconds at every run, as each run remembers its
    // command.
    if (!execSql(m_db, "PRAGMA journal_mode=WAL") || !execSql(m_db, "PRAGMA synchronous=NORMAL") ||
        !execSql(m_db, "PRAGMA secure_delete=ON"))
        return OpenOutcome::Unavailable;

    // A store that has its schema needs no write to open: another program that holds the
    // write lock for a long time must not keep the tool from reading its settings.
    const std::optional<std::int64_t> tables =
        firstNumber(m_db, "SELECT count(*) FROM sqlite_schema");
    if (tables && *tables != 0)
        return OpenOutcome::Ready;

    // Inside one write transaction, so that two copies starting on a new file do not both lay
    // down the schema.
    const int rc = inWriteTransaction(m_db, [&] {
        const auto tables = firstNumber(m_db, "SELECT count(*) FROM sqlite_schema");
        if (!tables)
            return false;
        if (*tables != 0)
            return true;
        const std::string stamp = "PRAGMA application_id=" + std::to_string(kApplicationId)
                                  + "; PRAGMA user_version=" + std::to_string(kSchemaVersion);
        return execSql(m_db, kCreateSchema) && execSql(m_db, stamp.c_str());
    });
    if (rc != SQLITE_OK)
        return isDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unavailable;
    return OpenOutcome::Ready;
}

RegistrySqlite::OpenOutcome RegistrySqlite::checkFile()
{
    auto failed = [this] {
        return isDamage(sqlite3_extended_errcode(m_db)) ? OpenOutcome::Damaged
                                                        : OpenOutcome::Unavailable;
    };
    {
        SqliteStatement check(m_db, "PRAGMA quick_check");
        if (check.step() != SQLITE_ROW)
            return failed();
        const auto *verdict = reinterpret_cast<const char *>(sqlite3_column_text(check.get(), 0));
        if (!verdict || std::strcmp(verdict, "ok") != 0)
            return OpenOutcome::Damaged;
    }
    const std::optional<std::int64_t> tables =
        firstNumber(m_db, "SELECT count(*) FROM sqlite_schema");
    const std::optional<std::int64_t> applicationId = firstNumber(m_db, "PRAGMA application_id");
    const std::optional<std::int64_t> version = firstNumber(m_db, "PRAGMA user_version");
    if (!tables || !applicationId || !version)
        return failed();
    if (*tables == 0)
        return OpenOutcome::Ready;
    // Some other program's database: not ours to use, and not ours to destroy.
    if (*applicationId != kApplicationId)
        return OpenOutcome::Damaged;
    // A store of a later version of the tool is left alone for that version.
    if (*version > kSchemaVersion)
        return OpenOutcome::Unavailable;
    SqliteStatement keys(m_db, "SELECT id, path, folded FROM reg_key LIMIT 0");
    SqliteStatement values(m_db, "SELECT key_id, name, folded, type, data FROM reg_value LIMIT 0");
    return keys.step() == SQLITE_DONE && values.step() == SQLITE_DONE ? OpenOutcome::Ready
                                                                      : OpenOutcome::Damaged;
}

void RegistrySqlite::closeDatabase()
{
    m_handles.clear();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool RegistrySqlite::moveAside()
{
    // Renamed, links as links: what a link leads to stays where it is, as it is.
    const QString target = stamped(m_path);
    if ((QFileInfo::exists(m_path) || isLinkAt(m_path)) && !renameWithoutFollowing(m_path, target))
        return false;
    m_movedAside = target;
    keepToOwner(target);
    // The journal files go along: a new store must never replay an old log, and the log may
    // hold part of what the damaged file is missing.
    for (const char *suffix : kJournalSuffixes) {
        const QString journal = m_path + QLatin1String(suffix);
        if ((QFileInfo::exists(journal) || isLinkAt(journal)) &&
            !renameWithoutFollowing(journal, target + QLatin1String(suffix)))
            return false;
        keepToOwner(target + QLatin1String(suffix));
    }
    return true;
}

bool RegistrySqlite::mayWrite()
{
    if (!m_db)
        return false;
    if (!m_readOnly)
        return true;
    // Write access may have come back since the store was opened (the user made the file or
    // its folder writable again): a connection that could only read is opened afresh, so that
    // changes are kept again without a restart.
    if (!mayWriteAt(m_path) || !mayWriteAt(QFileInfo(m_path).absolutePath()))
        return false;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    if (openDatabase() != OpenOutcome::Ready) {
        closeDatabase();
        return false;
    }
    return !m_readOnly;
}

RegHandle RegistrySqlite::newHandle(std::int64_t keyId)
{
    do {
        m_lastHandle = m_lastHandle >= kLastHandle ? 1 : m_lastHandle + 1;
    } while (m_handles.count(m_lastHandle) != 0);
    m_handles.emplace(m_lastHandle, keyId);
    return m_lastHandle;
}

const std::int64_t *RegistrySqlite::keyOf(RegHandle handle) const
{
    const auto found = m_handles.find(handle);
    return found == m_handles.end() ? nullptr : &found->second;
}

RegStatus RegistrySqlite::refusalFor(RegRoot root, const std::string &path) const
{
    if (!m_db)
        return kRegStoreFailed;
    if (root != kHkeyCurrentUser)
        return kRegInvalidHandle;
    if (!isValidKeyPath(path))
        return kRegBadPathname;
    return kRegSuccess;
}

RegStatus RegistrySqlite::createKey(RegRoot root, const std::string &path, std::uint32_t,
                                    std::uint32_t, RegHandle &handle, std::uint32_t *disposition)
{
    handle = 0;
    if (const RegStatus refusal = refusalFor(root, path); refusal != kRegSuccess)
        return refusal;

    // A key that exists is only opened: start-up creates keys that are nearly always there,
    // and a read never waits for another program's write lock.
    std::int64_t keyId = 0;
    if (findKey(m_db, path, keyId) == SQLITE_ROW) {
        handle = newHandle(keyId);
        if (disposition)
            *disposition = kRegOpenedExistingKey;
        return kRegSuccess;
    }

    if (!mayWrite())
        return kRegStoreFailed;
    bool created = false;
    const int rc = inWriteTransaction(m_db, [&] {
        // Every key on the path, the key itself last.
        for (std::size_t end = path.find('\\');; end = path.find('\\', end + 1)) {
            const std::string prefix = path.substr(0, end);
            SqliteStatement insert(m_db, "INSERT INTO reg_key (path, folded) VALUES (?1, ?2) "
                                         "ON CONFLICT (folded) DO NOTHING");
            insert.bind(1, prefix).bind(2, folded(prefix));
            if (insert.step() != SQLITE_DONE)
                return false;
            created = sqlite3_changes(m_db) > 0;
            if (end == std::string::npos)
                break;
        }
        return findKey(m_db, path, keyId) == SQLITE_ROW;
    });
    if (rc != SQLITE_OK)
        return kRegStoreFailed;
    handle = newHandle(keyId);
    if (disposition)
        *disposition = created ? kRegCreatedNewKey : kRegOpenedExistingKey;
    return kRegSuccess;
}

RegStatus RegistrySqlite::openKey(RegRoot root, const std::string &path, std::uint32_t,
                                  std::uint32_t, RegHandle &handle)
{
    handle = 0;
    if (const RegStatus refusal = refusalFor(root, path); refusal != kRegSuccess)
        return refusal;
    std::int64_t keyId = 0;
    const int rc = findKey(m_db, path, keyId);
    if (rc == SQLITE_DONE)
        return kRegNotFound;
    if (rc != SQLITE_ROW)
        return kRegStoreFailed;
    handle = newHandle(keyId);
    return kRegSuccess;
}

RegStatus RegistrySqlite::setValue(RegHandle handle, const std::string &name, RegType type,
                                   const std::uint8_t *data, std::uint32_t size)
{
    const std::int64_t *keyId = keyOf(handle);
    if (!keyId || !m_db)
        return kRegInvalidHandle;
    if (!data && size != 0)
        return kRegInvalidParameter;
    if (!mayWrite())
        return kRegStoreFailed;
    const int rc = inWriteTransaction(m_db, [&] {
        // A value keeps the spelling of its name from when it was first stored.
        SqliteStatement upsert(m_db, "INSERT INTO reg_value (key_id, name, folded, type, data) "
                                     "VALUES (?1, ?2, ?3, ?4, ?5) "
                                     "ON CONFLICT (key_id, folded) DO UPDATE SET "
                                     "type = excluded.type, data = excluded.data");
        upsert.bind(1, *keyId).bind(2, name).bind(3, folded(name)).bind(4, std::int64_t{type});
        upsert.bindBlob(5, data, size);
        return upsert.step() == SQLITE_DONE;
    });
    return rc == SQLITE_OK ? kRegSuccess : kRegStoreFailed;
}

RegStatus RegistrySqlite::queryValue(RegHandle handle, const std::string &name, RegType *type,
                                     std::uint8_t *data, std::uint32_t *size)
{
    const std::int64_t *keyId = keyOf(handle);
    if (!keyId || !m_db)
        return kRegInvalidHandle;
    if (data && !size)
        return kRegInvalidParameter;
    SqliteStatement select(m_db,
                           "SELECT type, data FROM reg_value WHERE key_id = ?1 AND folded = ?2");
    select.bind(1, *keyId).bind(2, folded(name));
    const int rc = select.step();
    if (rc == SQLITE_DONE)
        return kRegNotFound;
    if (rc != SQLITE_ROW)
        return kRegStoreFailed;

    const auto storedType = static_cast<RegType>(sqlite3_column_int64(select.get(), 0));
    const void *stored = sqlite3_column_blob(select.get(), 1);
    const auto storedSize = static_cast<std::uint32_t>(sqlite3_column_bytes(select.get(), 1));
    if (type)
        *type = storedType;
    if (!data) {
        if (size)
            *size = storedSize;
        return kRegSuccess;
    }
    const std::uint32_t room = *size;
    *size = storedSize;
    if (room < storedSize)
        return kRegMoreData;
    if (storedSize != 0)
        std::memcpy(data, stored, storedSize);
    return kRegSuccess;
}

RegStatus RegistrySqlite::closeKey(RegHandle handle)
{
    return m_handles.erase(handle) != 0 ? kRegSuccess : kRegInvalidHandle;
}
