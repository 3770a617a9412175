// The settings store on real SQLite files in temporary folders: the shared suite of store
// behaviour, and what keeps the only state that outlives a run safe: reopening, damaged files,
// two running copies, a writer killed mid-way, names that look like SQL.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/settings/registry_sqlite.h"
#include "platform/settings/opened_settings.h"
#include "support/processes_at_once.h"
#include "support/rerun_in_child.h"
#include "support/registry_suite.h"
#include "support/test_folders.h"

namespace {

using namespace olvenar;
using olvenar_test::kKey;
using olvenar_test::kName;
using olvenar_test::kOtherKey;
using olvenar_test::RegistryConformance;
using olvenar_test::RegistryMaker;

QString scratchStore()
{
    static QTemporaryDir scratch;
    static int count = 0;
    return scratch.filePath(QStringLiteral("store-%1.sqlite3").arg(++count));
}

INSTANTIATE_TEST_SUITE_P(Sqlite, RegistryConformance,
                         ::testing::Values(RegistryMaker{
                             "Sqlite",
                             [] { return std::make_unique<RegistrySqlite>(scratchStore()); }}),
                         olvenar_test::registryMakerName);

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A store with both keys and a folder in each, closed again.
void makeStore(const QString &path)
{
    RegistrySqlite store(path);
    ASSERT_TRUE(store.isOpen());
    const Regstry regstry(store);
    regstry.CreateRegKey(kKey, kHkeyCurrentUser);
    regstry.CreateRegKey(kOtherKey, kHkeyCurrentUser);
    regstry.WriteRegValue(kKey, kName, std::string("/home/花子/入力"), kRegSz);
    regstry.WriteRegValue(kOtherKey, kName, std::string("/home/花子/filters"), kRegSz);
}

SettingValue readFrom(const QString &path, const std::string &key)
{
    RegistrySqlite store(path);
    EXPECT_TRUE(store.isOpen());
    EXPECT_EQ(store.movedAsidePath(), QString());
    return Regstry(store).ReadRegValue(key, kName);
}

class RegistrySqliteTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // In a folder that does not exist yet, as on a first start.
    QString path = dir.filePath(QStringLiteral("olvenar/settings.sqlite3"));
};

// What the window is told about a store that it may read but not write, and about a link set
// aside in the store's place, and how a store that may be written again keeps changes again.
TEST_F(RegistrySqliteTest, AStoreThatMayOnlyBeReadIsReadAndSaysSo)
{
    if (olvenar_test::needsUnprivilegedChild()) {
        olvenar_test::rerunInChild(olvenar_test::asUnprivilegedUser());
        return;
    }
    makeStore(path);
    const QString folder = QFileInfo(path).absolutePath();

    struct Case
    {
        const char *name;
        QString readOnly; // the folder or the file
    };
    for (const Case &c : {Case{"a read-only folder", folder}, Case{"a read-only file", path}}) {
        SCOPED_TRACE(c.name);
        const SettingValue before = readFrom(path, kKey);
        const QFile::Permissions writable = QFile::permissions(c.readOnly);
        // Qt gives the owner what it is told for the "user" as well.
        ASSERT_TRUE(QFile::setPermissions(c.readOnly,
                                          writable & ~(QFile::WriteOwner | QFile::WriteUser)));
        {
            const OpenedSettings store = openSettings(path, 1000);
            EXPECT_TRUE(store.opened);
            EXPECT_TRUE(store.readOnly);
            EXPECT_EQ(Regstry(*store.registry).ReadRegValue(kKey, kName), before);
            const Regstry regstry(*store.registry);
            regstry.WriteRegValue(kKey, kName, std::string("/x"), kRegSz);
            EXPECT_EQ(regstry.ReadRegValue(kKey, kName), before); // refused
            // Writable again while it is open: the next change is kept.
            ASSERT_TRUE(QFile::setPermissions(c.readOnly, writable));
            regstry.WriteRegValue(kKey, kName, std::string(c.name), kRegSz);
        }
        EXPECT_EQ(readFrom(path, kKey), SettingValue(std::string(c.name)));
        // The log files that a read-only time left are no hindrance now.
        for (const char *log : {"-wal", "-shm"}) {
            const QString file = path + QLatin1String(log);
            if (QFileInfo::exists(file)) {
                EXPECT_TRUE(QFile::permissions(file) & QFile::WriteOwner) << log;
            }
        }
    }
}

TEST_F(RegistrySqliteTest, ALinkInTheStoresPlaceIsSetAsideAndSaidToBeOne)
{
    QTemporaryDir users;
    const QString notes = users.filePath(QStringLiteral("notes.txt"));
    writeFile(notes, "the user's notes\n");
    ASSERT_TRUE(QFile::setPermissions(notes, QFile::Permissions(0x6644)));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(QFile::link(notes, path));
    const OpenedSettings store = openSettings(path, 1000);
    EXPECT_TRUE(store.opened);
    EXPECT_TRUE(store.movedAsideLink);
    EXPECT_FALSE(store.readOnly);
    EXPECT_TRUE(QFileInfo(store.movedAside).isSymLink());
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(olvenar_test::fileBytes(notes), QByteArray("the user's notes\n"));
    EXPECT_EQ(QFile::permissions(notes), QFile::Permissions(0x6644));
    EXPECT_EQ(QDir(users.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
}

TEST_F(RegistrySqliteTest, ValuesSurviveReopeningTheFile)
{
    makeStore(path);
    EXPECT_EQ(readFrom(path, kKey), SettingValue(std::string("/home/花子/入力")));
    EXPECT_EQ(readFrom(path, kOtherKey), SettingValue(std::string("/home/花子/filters")));
}

TEST_F(RegistrySqliteTest, AFileThatIsNotAUsableStoreIsMovedAsideAndANewStoreStarts)
{
    const auto foreignDatabase = [](const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "CREATE TABLE notes (text); INSERT INTO notes VALUES ('mine')", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    };
    const auto damagedStore = [](const QString &path) {
        makeStore(path);
        QByteArray bytes = olvenar_test::fileBytes(path);
        ASSERT_GE(bytes.size(), 8192);
        bytes.replace(4096, 4096, QByteArray(4096, '\xFF'));
        writeFile(path, bytes);
    };
    const auto truncatedStore = [](const QString &path) {
        makeStore(path);
        writeFile(path, olvenar_test::fileBytes(path).left(5000));
    };
    struct Case
    {
        const char *name;
        std::function<void(const QString &)> make;
        bool movedAside;
    };
    const std::vector<Case> cases = {
        {"EmptyFileIsAnEmptyStore", [](const QString &p) { writeFile(p, {}); }, false},
        {"Text", [](const QString &p) { writeFile(p, QByteArray(2000, 'x') + "\nnot SQL\n"); },
         true},
        {"Zeros", [](const QString &p) { writeFile(p, QByteArray(8192, '\0')); }, true},
        {"AnotherProgramsDatabase", foreignDatabase, true},
        {"DamagedStore", damagedStore, true},
        {"TruncatedStore", truncatedStore, true},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString store = folder.filePath(QStringLiteral("settings.sqlite3"));
        c.make(store);
        const QByteArray original = olvenar_test::fileBytes(store);
        {
            RegistrySqlite registry(store);
            ASSERT_TRUE(registry.isOpen());
            const QString aside = registry.movedAsidePath();
            if (c.movedAside) {
                EXPECT_TRUE(aside.startsWith(store + QStringLiteral(".damaged-")))
                    << aside.toStdString();
                EXPECT_EQ(olvenar_test::fileBytes(aside), original);
            } else {
                EXPECT_EQ(aside, QString());
            }
            const Regstry regstry(registry);
            regstry.CreateRegKey(kKey, kHkeyCurrentUser);
            regstry.WriteRegValue(kKey, kName, std::string("/srv/new"), kRegSz);
        }
        EXPECT_EQ(readFrom(store, kKey), SettingValue(std::string("/srv/new")));
    }
}

TEST(RegistrySqlite, WhenNoStoreCanBeOpenedEveryOperationFailsAndReadsGiveNothing)
{
    // What stands in the way: a folder where the file belongs, or a file where its folder does.
    for (const bool folderAtTheFilesPath : {true, false}) {
        SCOPED_TRACE(folderAtTheFilesPath ? "folder at the file's path" : "file at its folder's");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("olvenar/settings.sqlite3"));
        const QString blocker = folderAtTheFilesPath ? path : QFileInfo(path).absolutePath();
        if (folderAtTheFilesPath)
            ASSERT_TRUE(QDir().mkpath(blocker));
        else
            writeFile(blocker, "mine");

        RegistrySqlite store(path);
        EXPECT_FALSE(store.isOpen());
        RegHandle handle = 7;
        EXPECT_NE(store.createKey(kHkeyCurrentUser, kKey, 0, kRegAccessMask, handle, nullptr), 0);
        EXPECT_EQ(handle, 0u);
        handle = 7;
        EXPECT_NE(store.openKey(kHkeyCurrentUser, kKey, 0, kRegAccessMask, handle), 0);
        EXPECT_EQ(handle, 0u);
        const Regstry regstry(store);
        regstry.CreateRegKey(kKey, kHkeyCurrentUser);
        regstry.WriteRegValue(kKey, kName, std::string("/srv"), kRegSz);
        EXPECT_EQ(regstry.ReadRegValue(kKey, kName), SettingValue());

        // What stood in the way is still there, untouched.
        EXPECT_EQ(QFileInfo(blocker).isDir(), folderAtTheFilesPath);
        if (!folderAtTheFilesPath) {
            EXPECT_EQ(olvenar_test::fileBytes(blocker), QByteArray("mine"));
        }
    }
}

// Stores "<prefix><n>" under the key `count` times, each as its own write. Gives the number of
// writes that failed. Runs in a child process.
int writeMany(const QString &path, const std::string &key, const std::string &prefix, int count)
{
    RegistrySqlite store(path);
    RegHandle handle = 0;
    store.openKey(kHkeyCurrentUser, key, 0, kRegAccessMask, handle);
    const Regstry regstry(store);
    int failures = 0;
    for (int n = 1; n <= count; ++n)
        failures += regstry.PutValue(handle, kName, kRegSz, prefix + std::to_string(n)) != 0;
    return failures;
}

TEST_F(RegistrySqliteTest, TwoProcessesWritingTheTwoKeysAtOnceBothKeepTheirValues)
{
    makeStore(path);
    constexpr int kWrites = 60;
    std::vector<std::function<int()>> writers;
    for (const std::string &key : {kKey, kOtherKey})
        writers.push_back([this, key] { return writeMany(path, key, key + " ", kWrites); });
    EXPECT_EQ(olvenar_test::runInProcessesAtOnce(writers), std::vector<int>({0, 0}))
        << "writes that failed in each process";
    for (const std::string &key : {kKey, kOtherKey}) {
        EXPECT_EQ(readFrom(path, key), SettingValue(key + " " + std::to_string(kWrites)));
    }
}

TEST_F(RegistrySqliteTest, AWriterKilledMidwayLeavesTheLastCommittedValue)
{
    makeStore(path);
    // Each round kills the writer at another moment of its loop, on the store left by the last.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int reports[2];
        ASSERT_EQ(pipe(reports), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(reports[0]);
            RegistrySqlite store(path);
            RegHandle handle = 0;
            store.openKey(kHkeyCurrentUser, kKey, 0, kRegAccessMask, handle);
            const Regstry regstry(store);
            // Reports each write once it has been committed.
            for (std::int32_t n = 1;; ++n) {
                if (regstry.PutValue(handle, kName, kRegSz, "value " + std::to_string(n)) != 0)
                    _exit(1);
                if (write(reports[1], &n, sizeof n) != sizeof n)
                    _exit(2);
            }
        }
        close(reports[1]);
        std::int32_t last = 0;
        std::int32_t n = 0;
        while (last < 20 + 7 * round && read(reports[0], &n, sizeof n) == sizeof n)
            last = n;
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        while (read(reports[0], &n, sizeof n) == sizeof n)
            last = n;
        close(reports[0]);
        ASSERT_GT(last, 0);

        // The write under way when the kill came may have been committed, unreported.
        const SettingValue value = readFrom(path, kKey);
        const auto *text = std::get_if<std::string>(&value);
        ASSERT_TRUE(text);
        EXPECT_TRUE(*text == "value " + std::to_string(last) ||
                    *text == "value " + std::to_string(last + 1))
            << "last reported " << last << ", read " << *text;
        EXPECT_EQ(readFrom(path, kOtherKey), SettingValue(std::string("/home/花子/filters")));
    }
}

TEST_F(RegistrySqliteTest, NamesThatLookLikeSqlAreStoredLiterally)
{
    makeStore(path);
    struct Case
    {
        std::string key;
        std::string name;
    };
    // Each would reach or overwrite the folder of `kKey` if it were spliced into SQL or
    // matched as a pattern.
    const std::vector<Case> cases = {
        {"Robert'); DROP TABLE reg_key;--", "x' OR '1'='1"},
        {"Quendrell\\Tarnwhisk\\InDir%", "StringValue"},
        {"Quendrell_Tarnwhisk_InDir", "StringValue"},
        {"\"quoted\"\\[brackets]\\`ticks`", "?1"},
        {"semi;colon\\new\nline", ""},
    };
    RegistrySqlite store(path);
    const Regstry regstry(store);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        regstry.CreateRegKey(cases[i].key, kHkeyCurrentUser);
        regstry.WriteRegValue(cases[i].key, cases[i].name, "case " + std::to_string(i), kRegSz);
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(regstry.ReadRegValue(cases[i].key, cases[i].name),
                  SettingValue("case " + std::to_string(i)))
            << cases[i].key;
    }
    EXPECT_EQ(regstry.ReadRegValue(kKey, kName), SettingValue(std::string("/home/花子/入力")));
    EXPECT_EQ(regstry.ReadRegValue("Quendrell\\Tarnwhisk\\IXDir", kName), SettingValue());
}

TEST_F(RegistrySqliteTest, LetterCaseIsIgnoredBeyondAscii)
{
    RegistrySqlite store(path);
    const Regstry regstry(store);
    regstry.CreateRegKey("Ordner\\Äpfel Ωmega", kHkeyCurrentUser);
    regstry.WriteRegValue("ORDNER\\äPFEL ωMEGA", "Wert", std::string("/srv"), kRegSz);
    EXPECT_EQ(regstry.ReadRegValue("ordner\\Äpfel ΩMEGA", "WERT"),
              SettingValue(std::string("/srv")));
}

TEST_F(RegistrySqliteTest, DefaultPathIsInTheUsersConfigurationFolder)
{
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    EXPECT_EQ(RegistrySqlite::defaultPath(),
              dir.path() + QStringLiteral("/olvenar/settings.sqlite3"));
    if (before.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", before);
}

} // namespace
