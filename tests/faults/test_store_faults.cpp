// Faults of the settings store, made for real: a read-only configuration folder, a store file
// replaced by garbage, a link in the store's place or the folder's, a store file read-only for
// a while, a store that another program keeps locked, and a power cut (the program killed
// outright) while it stores a folder. The tool must start and work each time,
// say what it could not keep, and never lose the store.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/settings/regstry.h"
#include "core/settings/remembered_folders.h"
#include "platform/settings/registry_sqlite.h"
#include "support/window_parts.h"
#include "support/message_boxes.h"
#include "support/rerun_in_child.h"
#include "support/run_window.h"
#include "ui/messages/settings_messages.h"
#include "support/stored_history.h"
#include "support/test_folders.h"
#include "ui/folder_pane/folder_memory.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/main_window/main_window.h"
#include "ui/text_view/input_area.h"
#include "ui/text_view/text_view.h"

using olvenar_test::waitUntil;

namespace {

const QString kHistoryNotKept =
    QStringLiteral("コマンド履歴を保存できません。履歴はこのウィンドウを閉じるまで使えます。");

class StoreFaultTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        olvenar_test::takeMessageBoxes();
        QDir::setCurrent(m_startFolder);
    }

    // A store that remembers `input` and `script` for the two panes, closed again.
    void seed(const QString &input, const QString &script)
    {
        RegistrySqlite store(settings);
        ASSERT_TRUE(store.isOpen());
        const olvenar::Regstry registry(store);
        olvenar::CreateRememberedFolderKeys(registry);
        olvenar::StoreRememberedFolder(registry, 0, input.toStdString());
        olvenar::StoreRememberedFolder(registry, 1, script.toStdString());
    }

    // What the store holds for a pane, read as a second program would read it.
    QString stored(int pane) const
    {
        RegistrySqlite store(settings);
        return QString::fromStdString(olvenar::ReadRememberedFolder(olvenar::Regstry(store), pane));
    }

    static QString settingsState(olvenar_test::RunWindow &w)
    {
        auto *state = w.window->findChild<QLabel *>(QStringLiteral("SettingsState"));
        return state && state->isVisible() ? state->text() : QString();
    }

    // The window works: a run goes through and shows its result, with no message.
    static void expectRunsAndShowsNoMessage(olvenar_test::RunWindow &w)
    {
        w.input->resetText(QStringLiteral("works\n"));
        ASSERT_TRUE(w.runToEnd("tr a-z A-Z"));
        EXPECT_EQ(w.result->text(), QStringLiteral("WORKS\n"));
        EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
    }

    // A file in each remembered folder, by which the panes show where they are.
    void markFolders()
    {
        for (const QString &marker : {inputs.filePath(QStringLiteral("input-marker.txt")),
                                      scripts.filePath(QStringLiteral("script-marker.pl"))}) {
            QFile file(marker);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    // A file in the folder `elsewhere`: opened, it moves the input pane there, and commands
    // start there from then on (see startWhereTheTestStarted).
    QString elsewhereFile() const
    {
        const QString path = elsewhere.filePath(QStringLiteral("other.txt"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("other\n");
        return path;
    }

    static QStringList listedFiles(olvenar_test::RunWindow &w, int pane)
    {
        auto *list = w.window->findChild<QListWidget *>(QStringLiteral("File1(%1)").arg(pane));
        QStringList names;
        for (int i = 0; list && i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }

    // What a folder holds, links as links: names, a file's bytes and permissions.
    static QStringList contentsOf(const QString &folder)
    {
        QStringList contents;
        for (const QFileInfo &entry :
             QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                            QDir::NoDotAndDotDot,
                                        QDir::Name)) {
            QString line = entry.fileName() + QStringLiteral(" %1").arg(
                                                  int(QFile::permissions(entry.filePath())), 0, 16);
            if (entry.isSymLink())
                line += QStringLiteral(" -> ") + entry.symLinkTarget();
            else if (entry.isFile())
                line += QStringLiteral(": ") + QString::fromUtf8(olvenar_test::fileBytes(entry.filePath()));
            contents << line;
        }
        struct stat status = {};
        if (::stat(QFile::encodeName(folder).constData(), &status) == 0)
            contents << QStringLiteral("mode %1").arg(status.st_mode & 07777, 0, 8);
        return contents;
    }

    static void runOnce(olvenar_test::RunWindow &w, const char *command)
    {
        w.input->resetText(QStringLiteral("x\n"));
        ASSERT_TRUE(w.runToEnd(command));
        EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
    }

    // A window without remembered folders opens in the current folder: each starts where the
    // test started, not where the file opened last has left it.
    void startWhereTheTestStarted() const { QDir::setCurrent(m_startFolder); }

    const QString m_startFolder = QDir::currentPath();
    QTemporaryDir home;
    QString configFolder = home.filePath(QStringLiteral("config/olvenar"));
    QString settings = configFolder + QStringLiteral("/settings.sqlite3");
    QTemporaryDir inputs, scripts, elsewhere;
};

TEST_F(StoreFaultTest, ReadOnlyConfigurationFolder)
{
    if (olvenar_test::needsUnprivilegedChild()) {
        olvenar_test::rerunInChild(olvenar_test::asUnprivilegedUser());
        return;
    }
    markFolders();
    for (const bool withStore : {true, false}) {
        SCOPED_TRACE(withStore ? "a store in the folder" : "no store yet");
        startWhereTheTestStarted();
        ASSERT_TRUE(QDir().mkpath(configFolder));
        if (withStore)
            seed(inputs.path(), scripts.path());
        else
            QFile::remove(settings);
        const QByteArray before = olvenar_test::fileBytes(settings);
        const QStringList filesBefore = QDir(configFolder).entryList(QDir::Files);
        ASSERT_TRUE(QFile::setPermissions(configFolder, QFile::ReadOwner | QFile::ExeOwner));
        {
            olvenar_test::RunWindow w(QString(), settings);
            if (withStore) {
                // Fault: the settings that could be read were not used at all. They are read,
                // and the line says that what changes is not kept.
                EXPECT_TRUE(listedFiles(w, 0).contains(QStringLiteral("input-marker.txt")));
                EXPECT_TRUE(listedFiles(w, 1).contains(QStringLiteral("script-marker.pl")));
                EXPECT_TRUE(settingsState(w).contains(kHistoryNotKept))
                    << settingsState(w).toStdString();
            } else {
                // Nothing to read, and nowhere to make a store: start-up says so.
                EXPECT_TRUE(settingsState(w).startsWith(QStringLiteral("設定ファイルを開けません")))
                    << settingsState(w).toStdString();
            }
            // Opening a file elsewhere moves the input pane there, which cannot be stored.
            w.window->openFiles({elsewhereFile()});
            EXPECT_TRUE(settingsState(w).contains(QStringLiteral("フォルダーを記憶できません")))
                << settingsState(w).toStdString();
            expectRunsAndShowsNoMessage(w);
        }
        QFile::setPermissions(configFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(olvenar_test::fileBytes(settings), before);
        EXPECT_EQ(QDir(configFolder).entryList(QDir::Files), filesBefore);
    }
}

// Fault: a link at the settings file's place led the store to its target: the database and its
// log were made beside a missing or empty file, a linked notes.txt was narrowed to 0600, a
// linked folder to 0700. A link is now a damaged store: set aside, its target untouched.
TEST_F(StoreFaultTest, ALinkAtTheStoresPlaceIsSetAsideAndItsTargetLeftAlone)
{
    struct Case
    {
        const char *name;
        QString linkAt;   // where the link stands
        QString target;   // what it leads to
        QByteArray bytes; // the target's, when it is a file; none: missing
        bool folder;      // the target is a folder with a store in it
        QString setAside; // the name the link has then
    };
    QTemporaryDir users;
    const QString storeAside = QStringLiteral("settings.sqlite3.damaged-*");
    const Case cases[] = {
        {"a link to a missing file", settings, users.filePath(QStringLiteral("missing.db")), {},
         false, storeAside},
        {"a link to an empty file", settings, users.filePath(QStringLiteral("empty.db")), "", false,
         storeAside},
        {"a link to the user's notes", settings, users.filePath(QStringLiteral("notes.txt")),
         "the user's notes\n", false, storeAside},
        {"a link at the log's place", settings + QStringLiteral("-wal"),
         users.filePath(QStringLiteral("log.txt")), "the user's log\n", false, storeAside + "-wal"},
        {"a linked folder", configFolder, users.filePath(QStringLiteral("olvenar")), {}, true,
         QStringLiteral("olvenar.damaged-*")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startWhereTheTestStarted();
        QDir(configFolder).removeRecursively();
        QFile::remove(configFolder);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(configFolder).absolutePath()));
        if (!c.folder) {
            ASSERT_TRUE(QDir().mkpath(configFolder));
        }
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(c.target));
            RegistrySqlite(c.target + QStringLiteral("/settings.sqlite3"));
            ASSERT_TRUE(QFile::setPermissions(c.target, QFile::Permissions(0x7755)));
        } else if (!c.bytes.isNull()) {
            QFile target(c.target);
            ASSERT_TRUE(target.open(QIODevice::WriteOnly));
            target.write(c.bytes);
            target.close();
            ASSERT_TRUE(QFile::setPermissions(c.target, QFile::Permissions(0x6644)));
        }
        const QStringList usersBefore = contentsOf(users.path());
        const QStringList targetBefore = c.folder ? contentsOf(c.target) : QStringList();
        ASSERT_EQ(::symlink(QFile::encodeName(c.target).constData(),
                            QFile::encodeName(c.linkAt).constData()),
                  0);
        {
            olvenar_test::RunWindow w(QString(), settings);
            // Said as what it was: a link, set aside, its target untouched.
            EXPECT_TRUE(settingsState(w).startsWith(settingsLinkSetAsideText()))
                << settingsState(w).toStdString();
            // The new store takes the folders from now on.
            w.window->openFiles({elsewhereFile()});
            EXPECT_FALSE(settingsState(w).contains(QStringLiteral("フォルダーを記憶できません")))
                << settingsState(w).toStdString();
        }
        EXPECT_EQ(contentsOf(users.path()), usersBefore);
        if (c.folder) {
            EXPECT_EQ(contentsOf(c.target), targetBefore);
        }
        EXPECT_FALSE(QFileInfo(c.linkAt).isSymLink()) << "the link stayed in the store's place";
        const QStringList aside = QDir(QFileInfo(c.linkAt).absolutePath())
                                      .entryList({c.setAside}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(QFileInfo(QFileInfo(c.linkAt).absolutePath() + QLatin1Char('/') + aside[0])
                      .symLinkTarget(),
                  c.target);
        EXPECT_EQ(stored(0), QDir::toNativeSeparators(elsewhere.path()));
        QDir(QFileInfo(c.linkAt).absolutePath()).remove(aside[0]);
    }
}

// Fault: a settings file made read-only for a while left a -shm that only reads; once the file
// could be written again, every start still said that the history was not kept.
TEST_F(StoreFaultTest, AStoreReadOnlyForAWhileKeepsChangesAgainOnceWritable)
{
    if (olvenar_test::needsUnprivilegedChild()) {
        olvenar_test::rerunInChild(olvenar_test::asUnprivilegedUser());
        return;
    }
    seed(inputs.path(), scripts.path());
    ASSERT_TRUE(QFile::setPermissions(settings, QFile::ReadOwner));
    {
        olvenar_test::RunWindow w(QString(), settings);
        runOnce(w, "echo while read-only");
        EXPECT_TRUE(settingsState(w).contains(kHistoryNotKept)) << settingsState(w).toStdString();
    }
    // Writable again: the next start keeps the history.
    ASSERT_TRUE(QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner));
    {
        olvenar_test::RunWindow w(QString(), settings);
        runOnce(w, "echo writable again");
        EXPECT_FALSE(settingsState(w).contains(kHistoryNotKept)) << settingsState(w).toStdString();
        // And without a restart: read-only, then writable while the window is open.
        ASSERT_TRUE(QFile::setPermissions(settings, QFile::ReadOwner));
    }
    {
        olvenar_test::RunWindow w(QString(), settings);
        runOnce(w, "echo read-only once more");
        EXPECT_TRUE(settingsState(w).contains(kHistoryNotKept)) << settingsState(w).toStdString();
        ASSERT_TRUE(QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner));
        runOnce(w, "echo kept at once");
        EXPECT_FALSE(settingsState(w).contains(kHistoryNotKept)) << settingsState(w).toStdString();
    }
    EXPECT_EQ(olvenar_test::storedCommands(settings), (std::vector<std::string>{"echo kept at once",
                                                          "echo read-only once more",
                                                          "echo writable again"}));
}

TEST_F(StoreFaultTest, StoreFileReplacedByGarbage)
{
    seed(inputs.path(), scripts.path());
    const QByteArray garbage = olvenar_test::overwriteWithGarbage(settings);
    ASSERT_FALSE(garbage.isEmpty());
    olvenar_test::RunWindow w(QString(), settings);
    EXPECT_TRUE(settingsState(w).startsWith(QStringLiteral("設定ファイルが壊れていたため")))
        << settingsState(w).toStdString();
    const QStringList aside =
        QDir(configFolder).entryList({QStringLiteral("settings.sqlite3.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(olvenar_test::fileBytes(configFolder + QLatin1Char('/') + aside[0]),
              garbage); // kept, not deleted
    EXPECT_EQ(QDir(olvenar_test::paneOf(*w.window, 0)->folder()), QDir::current());

    // The new store takes the folders from now on.
    ASSERT_TRUE(olvenar_test::paneOf(*w.window, 0)->setFolder(elsewhere.path()).ok());
    EXPECT_EQ(stored(0), QDir::toNativeSeparators(elsewhere.path()));
    EXPECT_FALSE(settingsState(w).contains(QStringLiteral("フォルダーを記憶できません")));
    expectRunsAndShowsNoMessage(w);
}

TEST_F(StoreFaultTest, StoreLockedByAnotherProgramForALongTime)
{
    seed(inputs.path(), scripts.path());
    // Another program takes the store's write lock and keeps it.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(settings).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    QElapsedTimer clock;
    clock.start();
    olvenar_test::RunWindow w(QString(), settings);
    const qint64 startMs = clock.elapsed();
    // The remembered folders are read in spite of the lock.
    EXPECT_EQ(olvenar_test::paneOf(*w.window, 0)->folder(), QDir::toNativeSeparators(inputs.path()));
    EXPECT_EQ(olvenar_test::paneOf(*w.window, 1)->folder(), QDir::toNativeSeparators(scripts.path()));
    EXPECT_EQ(settingsState(w), QString());

    clock.restart();
    ASSERT_TRUE(olvenar_test::paneOf(*w.window, 0)->setFolder(elsewhere.path()).ok());
    const qint64 changeMs = clock.elapsed();
    std::cout << "with the store locked: start-up took " << startMs << " ms, a folder change "
              << changeMs << " ms\n";
    EXPECT_TRUE(settingsState(w).startsWith(QStringLiteral("フォルダーを記憶できません")))
        << settingsState(w).toStdString();
    EXPECT_TRUE(w.window->findChild<QLabel *>(QStringLiteral("SettingsState"))
                    ->toolTip()
                    .contains(QDir::toNativeSeparators(elsewhere.path())));
    EXPECT_EQ(stored(0), QDir::toNativeSeparators(inputs.path()));
    expectRunsAndShowsNoMessage(w);

    // Once the lock is gone the folder is stored, without anything more from the user.
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(
        waitUntil([&] { return settingsState(w).isEmpty(); }, FolderMemory::kRetryIntervalMs * 3));
    EXPECT_EQ(stored(0), QDir::toNativeSeparators(elsewhere.path()));
    EXPECT_EQ(stored(1), QDir::toNativeSeparators(scripts.path()));
    EXPECT_TRUE(
        QDir(configFolder).entryList({QStringLiteral("*.damaged-*")}, QDir::Files).isEmpty());
}

// The real program, killed outright (as by a power cut) while its start-up stores a folder,
// then started again. The store holds a remembered folder in a form that the pane reports
// differently ("<folder>/."), so that every start stores it anew.
TEST_F(StoreFaultTest, PowerCutWhileAFolderIsStored)
{
    const QString folder = QDir::toNativeSeparators(inputs.path());
    const QString unsettled = folder + QStringLiteral("/.");
    QTemporaryDir temporary;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QDir temporaryDir(temporary.path());
    const QStringList privateFolders = {QStringLiteral("olvenar-*")};
    const auto start = [&](QProcess &program) {
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(OLVENAR_PROGRAM), {});
        return program.waitForStarted() &&
               waitUntil(
                   [&] { return !temporaryDir.entryList(privateFolders, QDir::Dirs).isEmpty(); },
                   30000);
    };
    const QString log = settings + QStringLiteral("-wal");

    // Milliseconds after the private folder appears; -1 kills as soon as the store's log grows.
    for (const int delayMs : {-1, -1, 0, 10, 30, 60, 120, 250}) {
        SCOPED_TRACE(delayMs);
        seed(unsettled, scripts.path());
        QProcess cut;
        const qint64 logBefore = QFileInfo(log).size();
        ASSERT_TRUE(start(cut));
        if (delayMs < 0)
            waitUntil([&] { return QFileInfo(log).size() != logBefore; }, 10000);
        else
            QTest::qWait(delayMs);
        ::kill(pid_t(cut.processId()), SIGKILL);
        ASSERT_TRUE(cut.waitForFinished(10000));
        for (const QString &left : temporaryDir.entryList(privateFolders, QDir::Dirs))
            QDir(temporaryDir.filePath(left)).removeRecursively(); // what the killed one left

        // Either the old form or the new one; never nothing, never a store moved aside.
        const QString afterCut = stored(0);
        std::cout << "killed "
                  << (delayMs < 0 ? "as the log grew" : std::to_string(delayMs) + " ms in")
                  << ": the store held the " << (afterCut == folder ? "new" : "old") << " form\n";
        EXPECT_TRUE(afterCut == unsettled || afterCut == folder) << afterCut.toStdString();
        EXPECT_EQ(stored(1), QDir::toNativeSeparators(scripts.path()));

        // The tool starts again, restores the folder and ends normally.
        QProcess again;
        ASSERT_TRUE(start(again));
        EXPECT_TRUE(waitUntil([&] { return stored(0) == folder; }, 30000))
            << stored(0).toStdString();
        ::kill(pid_t(again.processId()), SIGTERM);
        ASSERT_TRUE(again.waitForFinished(30000));
        EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
        EXPECT_TRUE(
            QDir(configFolder).entryList({QStringLiteral("*.damaged-*")}, QDir::Files).isEmpty());
        EXPECT_TRUE(temporaryDir.entryList(privateFolders, QDir::Dirs).isEmpty());
    }
}

} // namespace
