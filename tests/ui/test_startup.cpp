// Start-up and the folder panes in the real window: where the window opens, what the panes
// show on a first start and after a restart, what the settings store holds afterwards, and
// the Open and Edit items. Every store and folder is a temporary one.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/settings/regstry.h"
#include "core/settings/remembered_folders.h"
#include "platform/settings/registry_sqlite.h"
#include "support/window_parts.h"
#include "support/message_boxes.h"
#include "support/test_folders.h"
#include "ui/input/input_loader.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/main_window/main_window.h"
#include "ui/text_view/text_view.h"

using olvenar_test::waitUntil;

namespace {

class StartUpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = home.filePath(QStringLiteral("settings.sqlite3"));
        startFolder = QDir::currentPath();
    }
    void TearDown() override
    {
        // The window is destroyed first, then any message boxes the test left are cleared so none
        // carries into the next test. The current folder is put back because Open moves the
        // process's current folder.
        window.reset();
        olvenar_test::takeMessageBoxes();
        QDir::setCurrent(startFolder);
    }

    void start()
    {
        // The old window is destroyed before the new one opens the same store, as a real restart
        // would do. Calling start() a second time is therefore how a test restarts the program.
        window.reset();
        window = std::make_unique<MainWindow>(QString(), settings);
        window->show();
        // An ASSERT in a void helper returns only from start(), not from the test, so the calling
        // test goes on even if the window never showed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // What the store holds for a pane, read as a second program would read it.
    std::string stored(int pane)
    {
        // A separate store is opened on the same file as the window's, so the test sees what was
        // written to disk and not what the window holds in memory.
        RegistrySqlite store(settings);
        olvenar::Regstry registry(store);
        return olvenar::ReadRememberedFolder(registry, pane);
    }

    bool keyExists(int pane)
    {
        RegistrySqlite store(settings);
        // The handle starts at 0, so a failed open leaves it 0. The return of openKey is not
        // checked; a nonzero handle alone means the key exists, and it is closed again so no key
        // stays open.
        olvenar::RegHandle handle = 0;
        store.openKey(olvenar::kHkeyCurrentUser, std::string(olvenar::RememberedFolderKey(pane)), 0,
                      olvenar::kRegAccessMask, handle);
        if (handle != 0)
            store.closeKey(handle);
        return handle != 0;
    }

    QTemporaryDir home;
    QString settings;
    QString startFolder;
    std::unique_ptr<MainWindow> window;
};

// On a fresh store, the start must create keys for pane 0 and pane 1, each holding an empty
// string. Both panes must show the process's current folder.
TEST_F(StartUpTest, FirstStartCreatesBothKeysAndStaysOnTheCurrentFolder)
{
    start();
    for (int pane = 0; pane < 2; ++pane) {
        EXPECT_TRUE(keyExists(pane)) << pane;
        EXPECT_EQ(stored(pane), "") << pane;
        EXPECT_EQ(QDir(olvenar_test::paneOf(*window, pane)->folder()), QDir(startFolder)) << pane;
    }
    // The window's bottom-right corner lies on the screen's.
    const QRect screen = window->screen()->geometry();
    // frameGeometry includes the title bar and frame, so the whole outer window must end at the
    // screen's bottom-right corner.
    EXPECT_EQ(window->frameGeometry().bottomRight(), screen.bottomRight());
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
}

// The store is read right after each setFolder, before any restart, so the remembered value must
// be written at once. Values are kept with native separators.
TEST_F(StartUpTest, FolderChangesAreRememberedAtOnceAndRestoredAtTheNextStart)
{
    QTemporaryDir inputs, scripts;
    start();
    ASSERT_TRUE(olvenar_test::paneOf(*window, 0)->setFolder(inputs.path()).ok());
    ASSERT_TRUE(olvenar_test::paneOf(*window, 1)->setFolder(scripts.path()).ok());
    EXPECT_EQ(stored(0), QDir::toNativeSeparators(inputs.path()).toStdString());
    EXPECT_EQ(stored(1), QDir::toNativeSeparators(scripts.path()).toStdString());

    // This second start() builds a new window on the same store, which is what the restore is
    // checked against.
    start();
    EXPECT_EQ(olvenar_test::paneOf(*window, 0)->folder(), QDir::toNativeSeparators(inputs.path()));
    EXPECT_EQ(olvenar_test::paneOf(*window, 1)->folder(), QDir::toNativeSeparators(scripts.path()));
    EXPECT_EQ(stored(0), QDir::toNativeSeparators(inputs.path()).toStdString());
}

// The temporary folder is removed when the inner scope ends, after the window is gone. The store
// then names a folder that no longer exists.
TEST_F(StartUpTest, ARememberedFolderThatIsGoneNeverStopsTheStart)
{
    {
        QTemporaryDir gone;
        start();
        ASSERT_TRUE(olvenar_test::paneOf(*window, 0)->setFolder(gone.path()).ok());
        window.reset();
    }
    start();
    // Only that the pane shows some existing folder is checked here, not which one.
    EXPECT_TRUE(QFileInfo(olvenar_test::paneOf(*window, 0)->folder()).isDir());
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty()); // start-up shows no message
}

TEST_F(StartUpTest, ScriptPaneListsScriptsWhateverTheirLetterCase)
{
    QTemporaryDir scripts;
    for (const char *name : {"a.pl", "B.AWK", "c.Bat", "d.sh", "notes.txt", "Makefile"})
        QFile(scripts.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly);
    start();
    ASSERT_TRUE(olvenar_test::paneOf(*window, 1)->setFolder(scripts.path()).ok());
    ASSERT_TRUE(olvenar_test::paneOf(*window, 0)->setFolder(scripts.path()).ok());
    auto listed = [this](int pane) {
        QStringList names;
        // Each pane's list is found by its object name, "File1(0)" or "File1(1)".
        auto *list = window->findChild<QListWidget *>(QStringLiteral("File1(%1)").arg(pane));
        for (int row = 0; row < list->count(); ++row)
            names << list->item(row)->text();
        return names;
    };
    // In the script pane, only the .pl, .awk, .bat and .sh files are listed, whatever their case,
    // in the order given here. notes.txt and Makefile are left out.
    EXPECT_EQ(listed(1), (QStringList{"a.pl", "B.AWK", "c.Bat", "d.sh"}));
    EXPECT_EQ(listed(0).size(), 6); // every file, one without an extension too
}

TEST_F(StartUpTest, OpenMovesTheInputPaneAndTheCurrentFolderToTheChosenFile)
{
    QTemporaryDir chosenFolder, elsewhere;
    const QString chosen = chosenFolder.filePath(QStringLiteral("data.txt"));
    QFile(chosen).open(QIODevice::WriteOnly);
    start();
    // The chooser lambda captures answer by reference, so whatever answer holds when Open runs is
    // what it returns.
    QString answer = chosen;
    olvenar_test::inputOf(*window).setFileChooser([&](QWidget *, const QString &) { return answer; });
    window->findChild<QAction *>(QStringLiteral("Open"))->trigger();

    EXPECT_EQ(olvenar_test::paneOf(*window, 0)->folder(), QDir::toNativeSeparators(chosenFolder.path()));
    EXPECT_EQ(stored(0), QDir::toNativeSeparators(chosenFolder.path()).toStdString());
    EXPECT_EQ(QDir::current(), QDir(chosenFolder.path()));
    // data.txt was created empty, so the text view of pane 0 stays empty after it is opened.
    EXPECT_TRUE(window->findChild<TextView *>(QStringLiteral("Text1(0)"))->text().isEmpty());

    // A later cancel, with the pane moved elsewhere meanwhile, returns to the earlier file's folder.
    ASSERT_TRUE(olvenar_test::paneOf(*window, 0)->setFolder(elsewhere.path()).ok());
    // The chooser hands back the path it was given, which this test treats as a cancel.
    olvenar_test::inputOf(*window).setFileChooser([](QWidget *, const QString &previous) { return previous; });
    window->findChild<QAction *>(QStringLiteral("Open"))->trigger();
    EXPECT_EQ(olvenar_test::paneOf(*window, 0)->folder(), QDir::toNativeSeparators(chosenFolder.path()));
}

TEST_F(StartUpTest, EditWithNoFileSelectedSaysSo)
{
    start();
    // The button named Command2(1) is clicked on a fresh start, when nothing is selected in pane
    // 1.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Command2(1)")), Qt::LeftButton);
    EXPECT_TRUE(olvenar_test::oneMessageSaying(QString()));
}

} // namespace
