// Faults of the store that keeps the command history, made for real around the real window: a
// settings file replaced by garbage, a history table that another version left in another
// shape, a store that another program keeps locked, and a read-only configuration folder.
// History must go on working while the tool runs, the settings line must say that it is not
// kept, and the store must be left as it was.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "platform/settings/command_history_sqlite.h"
#include "platform/settings/registry_sqlite.h"
#include "support/message_boxes.h"
#include "support/rerun_in_child.h"
#include "support/run_window.h"
#include "support/stored_history.h"
#include "support/test_folders.h"
#include "ui/main_window/main_window.h"
#include "ui/text_view/input_area.h"
#include "ui/text_view/text_view.h"

namespace {

// The text the tests look for in the settings line whenever the history is not kept.
const QString kNotKept =
    QStringLiteral("コマンド履歴を保存できません。履歴はこのウィンドウを閉じるまで使えます。");

// Each test gets a fresh temporary home, with the settings store under config/olvenar inside it.
// TearDown takes any message boxes left over, so they do not reach the next test.
class HistoryFaultTest : public ::testing::Test
{
protected:
    void TearDown() override { olvenar_test::takeMessageBoxes(); }

    static QString settingsState(olvenar_test::RunWindow &w)
    {
        auto *state = w.window->findChild<QLabel *>(QStringLiteral("SettingsState"));
        // Empty when the label is missing or hidden, so contains(kNotKept) is then false.
        return state && state->isVisible() ? state->text() : QString();
    }
    static void run(olvenar_test::RunWindow &w, const char *command)
    {
        w.input->resetText(QStringLiteral("x\n"));
        ASSERT_TRUE(w.runToEnd(command));
        // A store fault must not surface as a message box while commands run.
        EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
    }
    // The commands that Up brings back, newest first.
    static QStringList recalled(olvenar_test::RunWindow &w, int count)
    {
        QStringList commands;
        w.command->clear();
        w.command->setFocus();
        for (int i = 0; i < count; ++i) {
            QTest::keyClick(w.command, Qt::Key_Up);
            commands << w.command->text();
        }
        return commands;
    }
    // Reads the commands straight from the file on disk, not through the window.
    std::vector<std::string> stored() const { return olvenar_test::storedCommands(settings); }
    // Writes through the real store classes before any window opens; seed({}) only opens the
    // store, without remembering anything.
    void seed(const std::vector<std::string> &commands)
    {
        RegistrySqlite store(settings);
        CommandHistorySqlite history(store);
        for (const std::string &command : commands) {
            olvenar::HistoryEntry entry;
            entry.command = command;
            ASSERT_TRUE(history.Remember(entry).ok());
        }
    }

    QTemporaryDir home;
    // Members are initialised in their declared order, so home must come before the paths built
    // from it.
    QString configFolder = home.filePath(QStringLiteral("config/olvenar"));
    QString settings = configFolder + QStringLiteral("/settings.sqlite3");
};

TEST_F(HistoryFaultTest, ASettingsFileReplacedByGarbageStartsANewHistoryThatIsKept)
{
    seed({"echo old"});
    const QByteArray garbage = olvenar_test::overwriteWithGarbage(settings);
    ASSERT_FALSE(garbage.isEmpty());
    olvenar_test::RunWindow w(QString(), settings);
    run(w, "echo new");
    EXPECT_FALSE(settingsState(w).contains(kNotKept)) << settingsState(w).toStdString();
    EXPECT_EQ(stored(), std::vector<std::string>{"echo new"});
    // The damaged file is set aside beside the new store, holding exactly the garbage bytes.
    const QStringList aside =
        QDir(configFolder).entryList({QStringLiteral("settings.sqlite3.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(olvenar_test::fileBytes(configFolder + QLatin1Char('/') + aside[0]), garbage);
}

TEST_F(HistoryFaultTest, AHistoryTableInAnotherShapeIsLeftAloneAndTheHistoryLivesInMemory)
{
    seed({});
    // Leaves a command_history table with a single unrelated column, in place of the shape the
    // store expects.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(settings).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TABLE command_history (note TEXT); "
                           "INSERT INTO command_history VALUES ('from another version')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);

    olvenar_test::RunWindow w(QString(), settings);
    EXPECT_TRUE(settingsState(w).contains(kNotKept)) << settingsState(w).toStdString();
    run(w, "echo one");
    run(w, "echo two");
    EXPECT_EQ(recalled(w, 2),
              (QStringList{QStringLiteral("echo two"), QStringLiteral("echo one")}));
    EXPECT_TRUE(settingsState(w).contains(kNotKept));

    ASSERT_EQ(sqlite3_open(QFile::encodeName(settings).constData(), &other), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(other, "SELECT note FROM command_history", -1, &statement, nullptr);
    // The foreign row is still there and is the only row, so the window wrote nothing into that
    // table.
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                 "from another version");
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    sqlite3_close(other);
}

TEST_F(HistoryFaultTest, AStoreLockedByAnotherProgramKeepsTheHistoryWaitingUntilTheLockGoes)
{
    seed({"echo before"});
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(settings).constData(), &other), SQLITE_OK);
    // Another connection holds an exclusive transaction, so writes from the window cannot land.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    olvenar_test::RunWindow w(QString(), settings);
    EXPECT_EQ(recalled(w, 1),
              QStringList{QStringLiteral("echo before")}); // read in spite of the lock
    run(w, "echo while locked");
    EXPECT_TRUE(settingsState(w).contains(kNotKept)) << settingsState(w).toStdString();
    EXPECT_EQ(recalled(w, 2),
              (QStringList{QStringLiteral("echo while locked"), QStringLiteral("echo before")}));

    // Once the lock is gone the history lands, without anything more from the user.
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(
        olvenar_test::waitUntil([&] { return !settingsState(w).contains(kNotKept); }, 10000));
    EXPECT_EQ(stored(), (std::vector<std::string>{"echo while locked", "echo before"}));
    run(w, "echo after");
    EXPECT_FALSE(settingsState(w).contains(kNotKept)) << settingsState(w).toStdString();
    EXPECT_EQ(stored(),
              (std::vector<std::string>{"echo after", "echo while locked", "echo before"}));
}

TEST_F(HistoryFaultTest, AReadOnlyConfigurationFolderGivesAHistoryInMemoryAndChangesNothing)
{
    // The body runs only in a child process as an unprivileged user; the parent returns right
    // after starting it.
    if (olvenar_test::needsUnprivilegedChild()) {
        olvenar_test::rerunInChild(olvenar_test::asUnprivilegedUser());
        return;
    }
    seed({"echo before"});
    const QByteArray before = olvenar_test::fileBytes(settings);
    const QStringList filesBefore = QDir(configFolder).entryList(QDir::Files);
    // Removes write permission, so nothing can be created or replaced in the folder.
    ASSERT_TRUE(QFile::setPermissions(configFolder, QFile::ReadOwner | QFile::ExeOwner));
    {
        olvenar_test::RunWindow w(QString(), settings);
        EXPECT_TRUE(settingsState(w).contains(kNotKept)) << settingsState(w).toStdString();
        run(w, "echo one");
        EXPECT_EQ(recalled(w, 1), QStringList{QStringLiteral("echo one")});
    }
    // Restores write permission, so the temporary home can be removed.
    QFile::setPermissions(configFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(olvenar_test::fileBytes(settings), before);
    // No damaged copy or other new file may appear in the folder.
    EXPECT_EQ(QDir(configFolder).entryList(QDir::Files), filesBefore);
}

} // namespace
