// The command history's stores on real files: the SQLite settings file (POSIX) and the file of
// its own that Windows uses, each through the same suite; then what only one of them has to
// show: two running copies writing at once, locks, damage, what lands on disk and who may
// read it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/history/command_history.h"
#include "platform/settings/command_history_file.h"
#include "platform/settings/command_history_sqlite.h"
#include "platform/settings/registry_sqlite.h"
#include "support/processes_at_once.h"
#include "support/test_folders.h"

namespace {

using namespace olvenar;

// Builds an entry with all three parameters, blanks as empty strings, and one fixed time, so
// entries built from the same arguments compare equal, as the EXPECT_EQ checks and Forget calls
// below need.
HistoryEntry Entry(const std::string &command, const std::string &p1 = "",
                   const std::string &p2 = "", const std::string &p3 = "")
{
    HistoryEntry entry;
    entry.command = command;
    entry.parameters = {p1, p2, p3};
    entry.time = 1700000000;
    return entry;
}

// Gives only the commands in the order loaded; a failed load is recorded as a failure and gives an
// empty list, so callers can compare at once.
std::vector<std::string> Commands(const Result<std::vector<HistoryEntry>> &loaded)
{
    std::vector<std::string> commands;
    EXPECT_TRUE(loaded.ok());
    if (loaded) {
        for (const HistoryEntry &entry : *loaded)
            commands.push_back(entry.command);
    }
    return commands;
}

// One store as a running copy of the tool opens it: what it needs stays alive with it.
struct OpenedStore
{
    // The SQLite history is built on *settings, so settings is declared first and thus destroyed
    // after history; the file store leaves it null.
    std::unique_ptr<RegistrySqlite> settings; // the SQLite store only
    std::unique_ptr<CommandHistoryStore> history;
};

// A store kind: its name, used in the test names, and how to open it in a folder.
struct StoreKind
{
    const char *name;
    std::function<OpenedStore(const QString &folder)> open;
};

// The SQLite history lives inside the settings store in settings.sqlite3, which the pair keeps
// alive.
const StoreKind kSqlite{"SettingsFile", [](const QString &folder) {
                            OpenedStore opened;
                            opened.settings = std::make_unique<RegistrySqlite>(
                                folder + QStringLiteral("/settings.sqlite3"), 3000);
                            opened.history =
                                std::make_unique<CommandHistorySqlite>(*opened.settings);
                            return opened;
                        }};
// The file store needs no settings store, only its JSON file in the folder.
const StoreKind kFile{"FileOfItsOwn", [](const QString &folder) {
                          OpenedStore opened;
                          opened.history = std::make_unique<CommandHistoryFile>(
                              folder + QStringLiteral("/command-history.json"), 3000);
                          return opened;
                      }};

void PrintTo(const StoreKind &kind, std::ostream *out)
{
    *out << kind.name;
}

// Each test gets a new empty folder; open() may be called many times on it, standing for a restart
// or a second running copy.
class HistoryStoreSuite : public ::testing::TestWithParam<StoreKind>
{
protected:
    OpenedStore open() const { return GetParam().open(dir.path()); }

    QTemporaryDir dir;
};

std::string StoreName(const ::testing::TestParamInfo<StoreKind> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Stores, HistoryStoreSuite, ::testing::Values(kSqlite, kFile), StoreName);

TEST_P(HistoryStoreSuite, AnEmptyStoreHasNoHistory)
{
    EXPECT_TRUE(Commands(open().history->Load()).empty());
    // Forgetting and clearing where nothing is kept yet is no failure.
    OpenedStore store = open();
    EXPECT_TRUE(store.history->Forget(Entry("sort")).ok());
    EXPECT_TRUE(store.history->Clear().ok());
}

TEST_P(HistoryStoreSuite, EntriesComeBackByteForByteAfterARestart)
{
    // Quotes, a control byte, a backslash before a line end, outer spaces, full-width spaces, a
    // tab and a NUL appended as a char, since a literal would stop there; the large entry is 100
    // KiB of letters and one three-byte UTF-8 character. The block closes the store before it
    // opens again, and Load gives the newest first.
    HistoryEntry awkward =
        Entry(std::string("  grep -v '^#' ; echo \"$HOME\" | tr 'a\x01' \\\n x  ") + '\0' + "end ",
              " 日本語　", "", "ＡＢＣ\t");
    awkward.scriptPath = "/home/花子/my scripts/it's.sh";
    awkward.time = 1712345678;
    HistoryEntry large = Entry(std::string(100 * 1024, 'x') + "\xE6\x97\xA5");
    {
        OpenedStore store = open();
        ASSERT_TRUE(store.history->Remember(awkward).ok());
        ASSERT_TRUE(store.history->Remember(large).ok());
    }
    OpenedStore again = open();
    const Result<std::vector<HistoryEntry>> loaded = again.history->Load();
    ASSERT_TRUE(loaded.ok());
    ASSERT_EQ(loaded->size(), 2u);
    EXPECT_EQ((*loaded)[0], large);
    EXPECT_EQ((*loaded)[1], awkward);
}

TEST_P(HistoryStoreSuite, FollowsTheRulesOfTheHistory)
{
    OpenedStore store = open();
    // Remembering ("sort", "-r") again moves it to the front with its new script path and time, so
    // three entries remain, not four; Forget then removes only the one with "-n". kHistoryLimit
    // echoes push out the oldest, "sort" and "uniq", leaving exactly kHistoryLimit, newest first.
    ASSERT_TRUE(store.history->Remember(Entry("sort", "-r")).ok());
    ASSERT_TRUE(store.history->Remember(Entry("uniq")).ok());
    ASSERT_TRUE(store.history->Remember(Entry("sort", "-n")).ok());
    HistoryEntry again = Entry("sort", "-r");
    again.scriptPath = "/s/sort.sh";
    again.time = 1800000000;
    ASSERT_TRUE(store.history->Remember(again).ok());
    Result<std::vector<HistoryEntry>> loaded = store.history->Load();
    ASSERT_TRUE(loaded.ok());
    ASSERT_EQ(Commands(loaded), (std::vector<std::string>{"sort", "sort", "uniq"}));
    EXPECT_EQ((*loaded)[0], again);
    EXPECT_EQ((*loaded)[1].parameters[0], "-n");

    ASSERT_TRUE(store.history->Forget(Entry("sort", "-n")).ok());
    EXPECT_EQ(Commands(store.history->Load()), (std::vector<std::string>{"sort", "uniq"}));

    for (std::size_t i = 0; i < kHistoryLimit; ++i)
        ASSERT_TRUE(store.history->Remember(Entry("echo " + std::to_string(i))).ok());
    const std::vector<std::string> full = Commands(store.history->Load());
    ASSERT_EQ(full.size(), kHistoryLimit);
    EXPECT_EQ(full.front(), "echo " + std::to_string(kHistoryLimit - 1));
    EXPECT_EQ(full.back(), "echo 0"); // "sort" and "uniq" were the oldest

    ASSERT_TRUE(store.history->Clear().ok());
    EXPECT_TRUE(Commands(store.history->Load()).empty());
    // A cleared history stays cleared for a store opened afterwards.
    EXPECT_TRUE(Commands(open().history->Load()).empty());
}

// Two running copies, each remembering its own commands as fast as it can.
TEST_P(HistoryStoreSuite, TwoProcessesWritingAtOnceKeepEachOthersEntries)
{
    {
        // Opened and loaded once before the copies start, so both begin from a store that exists
        // already.
        OpenedStore created = open();
        ASSERT_TRUE(created.history->Load().ok());
    }
    constexpr int kWrites = 120;
    std::vector<std::function<int()>> writers;
    for (const char *copy : {"a", "b"}) {
        // Each copy opens its own store and returns how many of its remembers failed.
        writers.push_back([this, copy] {
            OpenedStore store = open();
            int failures = 0;
            for (int n = 0; n < kWrites; ++n)
                failures +=
                    !store.history->Remember(Entry(std::string(copy) + std::to_string(n))).ok();
            return failures;
        });
    }
    EXPECT_EQ(olvenar_test::runInProcessesAtOnce(writers), std::vector<int>({0, 0}))
        << "remembers that failed in each process";
    const std::vector<std::string> commands = Commands(open().history->Load());
    // All 240 must be kept, so the limit must hold at least 240 entries.
    ASSERT_EQ(commands.size(), std::size_t(2 * kWrites));
    // Each copy's entries are all there, in the order it made them.
    for (const char *copy : {"a", "b"}) {
        int expected = kWrites - 1;
        for (const std::string &command : commands) {
            // rfind from position 0 tests for the prefix; the newest comes first, so one copy's
            // numbers must run 119 down to 0 and leave expected at -1.
            if (command.rfind(copy, 0) == 0) {
                EXPECT_EQ(command, copy + std::to_string(expected));
                --expected;
            }
        }
        EXPECT_EQ(expected, -1) << copy;
    }
}

// Only the user may read the settings file and its folder, as a shell's history: commands can
// carry passwords and tokens. Fault: the file was made 0644 and its folder 0755.
class SettingsFilePermissions : public ::testing::Test
{
protected:
    // The mode bits; the "user" permissions say what this process may do, not what is set.
    static QFile::Permissions mode(const QString &path)
    {
        return QFileInfo(path).permissions() &
               ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    }
    // 0600 for files, 0700 for the folder, and the group and other read bits that must not remain.
    static constexpr QFile::Permissions kOwnerReadWrite = QFile::ReadOwner | QFile::WriteOwner;
    static constexpr QFile::Permissions kOwnerFolder = kOwnerReadWrite | QFile::ExeOwner;
    static constexpr QFile::Permissions kOpen = QFile::ReadGroup | QFile::ReadOther;

    QTemporaryDir dir;
};

TEST_F(SettingsFilePermissions, ANewStoreAndItsFolderAreTheUsersAlone)
{
    const QString folder = dir.filePath(QStringLiteral("config/olvenar"));
    const QString path = folder + QStringLiteral("/settings.sqlite3");
    ::umask(022);
    RegistrySqlite store(path);
    ASSERT_TRUE(store.isOpen());
    CommandHistorySqlite history(store);
    ASSERT_TRUE(history.Remember(Entry("curl -u me:secret https://example.org")).ok());
    EXPECT_EQ(mode(folder), kOwnerFolder);
    for (const QString &file :
         {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFileInfo::exists(file));
        EXPECT_EQ(mode(file), kOwnerReadWrite);
    }
}

TEST_F(SettingsFilePermissions, AnExistingStoreIsMendedWhenItIsOpened)
{
    // The tool's own folder at its default place, as an earlier version left it: 0755 and 0644.
    const QString path = RegistrySqlite::defaultPath();
    const QString folder = QFileInfo(path).absolutePath();
    // The default path must lie under the home folder, or XDG_CONFIG_HOME must be set, before the
    // test changes modes there.
    ASSERT_TRUE(path.startsWith(QDir::homePath()) || qEnvironmentVariableIsSet("XDG_CONFIG_HOME"));
    QDir().mkpath(folder);
    {
        RegistrySqlite earlier(path);
        ASSERT_TRUE(earlier.isOpen());
    }
    // The folder is opened to 0755 and the files to 0644, then a reopen must bring the modes back
    // while leaving the database's bytes as they were.
    ASSERT_TRUE(
        QFile::setPermissions(folder, kOwnerFolder | kOpen | QFile::ExeGroup | QFile::ExeOther));
    ASSERT_NE(mode(folder), kOwnerFolder);
    for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
        QFile::setPermissions(file, kOwnerReadWrite | kOpen);
    const QByteArray before = olvenar_test::fileBytes(path);

    RegistrySqlite store(path);
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(mode(folder), kOwnerFolder);
    EXPECT_EQ(mode(path), kOwnerReadWrite);
    // The -wal and -shm files may be gone after the earlier store closed, so they are checked only
    // if they exist.
    for (const QString &file : {path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        if (QFileInfo::exists(file)) {
            EXPECT_EQ(mode(file), kOwnerReadWrite) << file.toStdString();
        }
    }
    EXPECT_EQ(olvenar_test::fileBytes(path), before);
}

TEST_F(SettingsFilePermissions, AccessIsOnlyEverTakenAwayNeverGiven)
{
    // A folder that someone chose for the store keeps its own access; a store that the user
    // made read-only stays read-only.
    const QString path = dir.filePath(QStringLiteral("settings.sqlite3"));
    {
        RegistrySqlite earlier(path);
        ASSERT_TRUE(earlier.isOpen());
    }
    const QFile::Permissions folderBefore = mode(dir.path());
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | kOpen));
    RegistrySqlite store(path);
    EXPECT_EQ(mode(dir.path()), folderBefore);
    // The 0444 file loses the group and other read bits and ends 0400; no write bit is added.
    EXPECT_EQ(mode(path), QFile::ReadOwner);
}

TEST(CommandHistorySqliteOnDisk, AClearedHistoryLeavesNoTraceInTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.sqlite3"));
    const std::string secret = "curl -u me:hunter2-very-secret https://example.org";
    {
        RegistrySqlite store(path);
        CommandHistorySqlite history(store);
        // Twenty entries holding the secret are remembered and then cleared; no file in the
        // folder, the database or any file beside it, may still hold its bytes.
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(history.Remember(Entry(secret + std::to_string(i))).ok());
        ASSERT_TRUE(history.Clear().ok());
    }
    for (const QString &file : QDir(dir.path()).entryList(QDir::Files)) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(olvenar_test::fileBytes(dir.filePath(file)).contains("hunter2"));
    }
}

TEST(CommandHistorySqliteOnDisk, AStoreLockedByAnotherProgramRefusesChangesAndStillReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.sqlite3"));
    RegistrySqlite store(path, 200);
    CommandHistorySqlite history(store);
    ASSERT_TRUE(history.Remember(Entry("before")).ok());
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    // A second connection holds an exclusive transaction: meanwhile Remember and Clear fail but
    // Load still gives the old entry; after ROLLBACK and close, writes succeed again.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(history.Remember(Entry("while locked")).ok());
    EXPECT_FALSE(history.Clear().ok());
    EXPECT_EQ(Commands(history.Load()), (std::vector<std::string>{"before"}));
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(history.Remember(Entry("after")).ok());
    EXPECT_EQ(Commands(history.Load()), (std::vector<std::string>{"after", "before"}));
}

TEST(CommandHistorySqliteOnDisk, AHistoryTableOfAnotherShapeIsLeftAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.sqlite3"));
    {
        RegistrySqlite made(path);
        ASSERT_TRUE(made.isOpen());
    }
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    // Another program makes command_history with a column of its own and one row; the history must
    // refuse every call and leave that row in place.
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TABLE command_history (something TEXT); "
                           "INSERT INTO command_history VALUES ('kept')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);

    RegistrySqlite store(path);
    ASSERT_TRUE(store.isOpen());
    CommandHistorySqlite history(store);
    EXPECT_FALSE(history.Load().ok());
    EXPECT_FALSE(history.Remember(Entry("sort")).ok());
    EXPECT_FALSE(history.Forget(Entry("sort")).ok());
    sqlite3_stmt *statement = nullptr;
    // Read through the store's own connection, to show the row is still there unchanged.
    sqlite3_prepare_v2(store.connection(), "SELECT something FROM command_history", -1, &statement,
                       nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)), "kept");
    sqlite3_finalize(statement);
}

TEST(CommandHistorySqliteOnDisk, NoStoreMeansEveryCallFails)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("a-file"));
    // A regular file where a folder is needed makes the store's path impossible, so the store does
    // not open and each history call then fails.
    QFile(blocker).open(QIODevice::WriteOnly);
    RegistrySqlite store(blocker + QStringLiteral("/settings.sqlite3"));
    ASSERT_FALSE(store.isOpen());
    CommandHistorySqlite history(store);
    EXPECT_FALSE(history.Load().ok());
    EXPECT_FALSE(history.Remember(Entry("sort")).ok());
    EXPECT_FALSE(history.Clear().ok());
}

TEST(CommandHistoryFileOnDisk, AFileThatIsNoHistoryIsLeftAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("command-history.json"));
    // Truncated JSON, binary bytes, another format and version 2 of this one, each written fresh
    // to the same path; Load, Remember and Clear must all fail and leave its bytes unchanged.
    for (const QByteArray &garbage :
         {QByteArray("{\"entries\": [tru"), QByteArray("\x00\x01\x02", 3),
          QByteArray("{\"format\": \"something else\"}"),
          QByteArray("{\"format\": \"olvenar-command-history\", \"version\": 2}")}) {
        SCOPED_TRACE(garbage.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(garbage);
        file.close();
        CommandHistoryFile history(path, 100);
        EXPECT_FALSE(history.Load().ok());
        EXPECT_FALSE(history.Remember(Entry("sort")).ok());
        EXPECT_FALSE(history.Clear().ok());
        EXPECT_EQ(olvenar_test::fileBytes(path), garbage);
    }
}

TEST(CommandHistoryFileOnDisk, ALockHeldByAnotherCopyRefusesChangesUntilItGoes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("command-history.json"));
    CommandHistoryFile history(path, 100);
    ASSERT_TRUE(history.Remember(Entry("before")).ok());
    {
        // A lock at the history's path plus ".lock", held here as another copy would: Remember
        // fails while it is held, Load still reads, and the lock goes at the end of the block.
        QLockFile other(path + QStringLiteral(".lock"));
        ASSERT_TRUE(other.tryLock(0));
        EXPECT_FALSE(history.Remember(Entry("while locked")).ok());
        EXPECT_EQ(Commands(history.Load()), (std::vector<std::string>{"before"}));
    }
    EXPECT_TRUE(history.Remember(Entry("after")).ok());
    EXPECT_EQ(Commands(history.Load()), (std::vector<std::string>{"after", "before"}));
    // The file written afterwards is the owner's alone, 0600.
    EXPECT_EQ(QFileInfo(path).permissions() &
                  ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace
