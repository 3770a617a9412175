// One folder pane on temporary folders: the chained drive, folder and file lists, the change
// signal that the saving rule hangs on, the file patterns and order, failures, and file
// selection by the user versus from code. Two stand-in drives live in the temporary folder.
// Then the folder lists as the real window sizes them: long names and deep folders.
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/test_folders.h"

#include "support/window_parts.h"
#include "support/message_boxes.h"
#include "support/rerun_in_child.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/main_window/main_window.h"

// Readable texts in failure messages.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using olvenar::Failure;
using olvenar::FailureKind;

QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out.append(list->item(row)->text().trimmed());
    return out;
}

class FolderPaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *folder : {"a/start/Sub1", "a/start/sub2", "a/start/sub10",
                                   "a/start/.hidden", "a/other", "b/inside"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
        for (const char *file : {"b.txt", "A.TXT", "file10.log", "file2.log", "Makefile", "run.PL",
                                 "tool.awk", "deploy.sh", ".secret"})
            touch("a/start/" + QString::fromUtf8(file));
        touch("a/other/x.bat");
        touch("b/readme");
        start = path("a/start");
        savedCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(start));

        host.resize(300, 600);
        drives->setGeometry(0, 0, 300, 25);
        folders->setGeometry(0, 30, 300, 250);
        files->setGeometry(0, 290, 300, 300);
        drives->setObjectName("Drive1(0)");
        pane = std::make_unique<FolderPane>(0, drives, folders, files, nullptr, [this] {
            return QList<Volume>{{"A", path("a")}, {"B", path("b")}};
        });
        changes = std::make_unique<QSignalSpy>(pane.get(), &FolderPane::folderChanged);
        clicks = std::make_unique<QSignalSpy>(pane.get(), &FolderPane::fileClicked);
        failures = std::make_unique<QSignalSpy>(pane.get(), &FolderPane::failed);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void TearDown() override { QDir::setCurrent(savedCurrent); }

    QString path(const QString &relative) const { return dir.path() + '/' + relative; }
    void touch(const QString &relative) const
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The rows below the current folder: its subfolders.
    QStringList subfolderRows() const { return texts(folders).mid(folders->currentRow() + 1); }
    QListWidgetItem *folderRow(const QString &name) const
    {
        for (int row = 0; row < folders->count(); ++row) {
            if (folders->item(row)->text().trimmed() == name)
                return folders->item(row);
        }
        ADD_FAILURE() << "no folder row " << name.toStdString();
        return nullptr;
    }
    // The events of a real double-click: QTest's own sends only the second press.
    void doubleClick(QListWidget *list, QListWidgetItem *item) const
    {
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    }
    void click(QListWidget *list, QListWidgetItem *item) const
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }
    QListWidgetItem *fileRow(const QString &name) const
    {
        const QList<QListWidgetItem *> found = files->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The failure that the n-th failed() carried.
    Failure reported(qsizetype n) const
    {
        EXPECT_EQ(failures->at(n).at(0).toInt(), 0);
        return qvariant_cast<Failure>(failures->at(n).at(1));
    }
    // A failure's subject as the pane names it: the path with the platform's separators.
    static std::string subject(const QString &path)
    {
        return QDir::toNativeSeparators(path).toStdString();
    }
    // The folders that folderChanged carried, in order.
    QStringList changedTo() const
    {
        QStringList out;
        for (const QList<QVariant> &args : *changes) {
            EXPECT_EQ(args.at(0).toInt(), 0);
            out.append(args.at(1).toString());
        }
        return out;
    }

    QTemporaryDir dir;
    QString start;
    QString savedCurrent;
    QWidget host;
    QComboBox *drives = new QComboBox(&host);
    QListWidget *folders = new QListWidget(&host);
    QListWidget *files = new QListWidget(&host);
    std::unique_ptr<FolderPane> pane;
    std::unique_ptr<QSignalSpy> changes;
    std::unique_ptr<QSignalSpy> clicks;
    std::unique_ptr<QSignalSpy> failures;
};

TEST_F(FolderPaneTest, StartsOnTheProcessFolderWithItsChainSubfoldersAndFilesInOrder)
{
    EXPECT_EQ(pane->folder(), start);
    EXPECT_EQ(drives->currentText(), "A");
    EXPECT_EQ(pane->drive(), path("a"));
    EXPECT_EQ(drives->objectName(), "Drive1(0)");

    // The chain from the top of the file system down to the current folder, then its
    // subfolders; hidden ones are left out.
    const QStringList rows = texts(folders);
    EXPECT_EQ(rows.first(), "/");
    EXPECT_EQ(rows.mid(folders->currentRow() - 1, 2), QStringList({"a", "start"}));
    EXPECT_EQ(folders->currentItem()->text(), QString(2 * (start.count('/')), ' ') + "start");
    EXPECT_EQ(subfolderRows(), QStringList({"Sub1", "sub2", "sub10"}));

    EXPECT_EQ(texts(files), QStringList({"A.TXT", "b.txt", "deploy.sh", "file2.log", "file10.log",
                                         "Makefile", "run.PL", "tool.awk"}));
    EXPECT_EQ(pane->selectedFileName(), "");
}

TEST_F(FolderPaneTest, ThePatternChoosesTheFilesIgnoringLetterCase)
{
    const struct
    {
        const char *pattern;
        QStringList listed;
    } cases[] = {
        {"*.pl;*.awk;*.bat", {"run.PL", "tool.awk"}},
        {"*.pl;*.awk;*.bat;*.sh", {"deploy.sh", "run.PL", "tool.awk"}},
        {"*.LOG", {"file2.log", "file10.log"}},
        {"*.none", {}},
        {"*.*",
         {"A.TXT", "b.txt", "deploy.sh", "file2.log", "file10.log", "Makefile", "run.PL",
          "tool.awk"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_TRUE(pane->setPattern(c.pattern).ok());
        EXPECT_EQ(pane->pattern(), c.pattern);
        EXPECT_EQ(texts(files), c.listed);
    }
    EXPECT_EQ(changes->count(), 0);
}

TEST_F(FolderPaneTest, AFolderSetFromCodeMovesBothListsBeforeTheSignalAndTheCallReturn)
{
    QStringList filesWhenSignalled;
    QString folderWhenSignalled;
    QObject::connect(pane.get(), &FolderPane::folderChanged, [&](int, const QString &) {
        filesWhenSignalled = texts(files);
        folderWhenSignalled = folders->currentItem()->text().trimmed();
    });

    EXPECT_TRUE(pane->setFolder(path("a/other")).ok());
    EXPECT_EQ(changedTo(), QStringList({path("a/other")}));
    EXPECT_EQ(filesWhenSignalled, QStringList({"x.bat"}));
    EXPECT_EQ(folderWhenSignalled, "other");
    EXPECT_EQ(pane->folder(), path("a/other"));

    // The same folder, however it is written, is no change.
    EXPECT_TRUE(pane->setFolder(path("a/start/../other/")).ok());
    EXPECT_EQ(changes->count(), 1);

    // A folder that is not there fails quietly and changes nothing.
    const struct
    {
        QString folder;
        FailureKind kind;
    } missing[] = {
        {path("a/gone"), FailureKind::NotFound},
        {path("a/other/x.bat"), FailureKind::NotAFolder},
        {QString(), FailureKind::NotFound},
    };
    for (const auto &m : missing) {
        SCOPED_TRACE(m.folder.toStdString());
        const olvenar::Result<void> result = pane->setFolder(m.folder);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().kind, m.kind);
        EXPECT_EQ(result.failure().subject, subject(m.folder));
    }
    EXPECT_EQ(changes->count(), 1);
    EXPECT_EQ(failures->count(), 0);
    EXPECT_EQ(pane->folder(), path("a/other"));
    EXPECT_EQ(texts(files), QStringList({"x.bat"}));

    // The drive list is left alone, even for a folder on another drive.
    EXPECT_TRUE(pane->setFolder(path("b")).ok());
    EXPECT_EQ(drives->currentText(), "A");
    EXPECT_EQ(changedTo(), QStringList({path("a/other"), path("b")}));
}

TEST_F(FolderPaneTest, TheUserOpensAFolderByDoubleClickOrEnter)
{
    doubleClick(folders, folderRow("sub10"));
    EXPECT_EQ(pane->folder(), path("a/start/sub10"));
    EXPECT_TRUE(subfolderRows().isEmpty());
    EXPECT_TRUE(texts(files).isEmpty());

    // Up the chain with the keyboard.
    folders->setFocus();
    folders->setCurrentItem(folderRow("a"));
    QTest::keyClick(folders, Qt::Key_Return);
    EXPECT_EQ(pane->folder(), path("a"));
    EXPECT_EQ(subfolderRows(), QStringList({"other", "start"}));

    // Moving the highlight alone opens nothing.
    QTest::keyClick(folders, Qt::Key_Down);
    EXPECT_EQ(pane->folder(), path("a"));

    // Opening the folder already shown is no change.
    folders->setCurrentItem(folderRow("a"));
    QTest::keyClick(folders, Qt::Key_Enter);
    EXPECT_EQ(changedTo(), QStringList({path("a/start/sub10"), path("a")}));
    EXPECT_EQ(failures->count(), 0);
}

TEST_F(FolderPaneTest, ADriveChangeMovesToTheDrivesCurrentFolder)
{
    ASSERT_TRUE(pane->setFolder(path("a/other")).ok());
    changes->clear();

    // The user picks drive B: its top folder, since the pane has not been there.
    drives->setFocus();
    QTest::keyClick(drives, Qt::Key_Down);
    EXPECT_EQ(drives->currentText(), "B");
    EXPECT_EQ(pane->folder(), path("b"));
    EXPECT_EQ(texts(files), QStringList({"readme"}));

    // Back on A, the folder the pane showed last there.
    QTest::keyClick(drives, Qt::Key_Up);
    EXPECT_EQ(pane->folder(), path("a/other"));

    // From code: the drive that holds a path, with the change run before the call returns.
    EXPECT_TRUE(pane->setDrive(path("b/inside/some file.txt")).ok());
    EXPECT_EQ(drives->currentText(), "B");
    EXPECT_EQ(changedTo(), QStringList({path("b"), path("a/other"), path("b")}));

    // The drive already shown, and paths that no drive holds, change nothing.
    EXPECT_TRUE(pane->setDrive(path("b/inside")).ok());
    for (const QString &nowhere : {QStringLiteral("relative/path"), dir.path()}) {
        const olvenar::Result<void> result = pane->setDrive(nowhere);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().kind, FailureKind::NoDrive);
        EXPECT_EQ(result.failure().subject, subject(nowhere));
    }
    EXPECT_EQ(changes->count(), 3);
    EXPECT_EQ(failures->count(), 0);
}

TEST_F(FolderPaneTest, ADriveThatCannotBeReadIsReportedAndThePaneStaysWhereItWas)
{
    ASSERT_TRUE(QDir(path("b")).removeRecursively());
    const olvenar::Result<void> result = pane->setDrive(path("b"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind, FailureKind::NotFound);
    EXPECT_EQ(result.failure().subject, subject(path("b")));
    ASSERT_EQ(failures->count(), 1);
    EXPECT_EQ(reported(0).kind, FailureKind::NotFound);
    EXPECT_EQ(reported(0).subject, subject(path("b")));
    EXPECT_EQ(drives->currentText(), "B");
    EXPECT_EQ(pane->folder(), start);
    EXPECT_EQ(subfolderRows(), QStringList({"Sub1", "sub2", "sub10"}));
    EXPECT_EQ(changes->count(), 0);

    // Still usable: the user picks drive A again and opens a folder.
    QTest::keyClick(drives, Qt::Key_Up);
    doubleClick(folders, folderRow("sub2"));
    EXPECT_EQ(changedTo(), QStringList({path("a/start/sub2")}));
}

TEST_F(FolderPaneTest, AFolderRemovedAfterListingGivesAMessageAndThePaneStaysUsable)
{
    ASSERT_TRUE(QDir(path("a/start/sub10")).removeRecursively());
    doubleClick(folders, folderRow("sub10"));
    ASSERT_EQ(failures->count(), 1);
    EXPECT_EQ(reported(0).kind, FailureKind::NotFound);
    EXPECT_EQ(reported(0).subject, subject(path("a/start/sub10")));
    EXPECT_EQ(pane->folder(), start);
    EXPECT_EQ(texts(files).size(), 8);
    EXPECT_EQ(changes->count(), 0);

    EXPECT_TRUE(pane->refresh().ok());
    EXPECT_EQ(subfolderRows(), QStringList({"Sub1", "sub2"}));
    doubleClick(folders, folderRow("Sub1"));
    EXPECT_EQ(changedTo(), QStringList({path("a/start/Sub1")}));

    // The folder shown vanishes: refreshing says so and keeps the lists.
    ASSERT_TRUE(QDir(path("a/start/Sub1")).removeRecursively());
    const olvenar::Result<void> refreshed = pane->refresh();
    ASSERT_FALSE(refreshed.ok());
    EXPECT_EQ(refreshed.failure().kind, FailureKind::NotFound);
    EXPECT_EQ(pane->folder(), path("a/start/Sub1"));
    doubleClick(folders, folderRow("start"));
    EXPECT_EQ(pane->folder(), start);
}

TEST_F(FolderPaneTest, AFolderWithoutPermissionGivesAMessage)
{
    if (olvenar_test::needsUnprivilegedChild()) {
        olvenar_test::rerunInChild(olvenar_test::asUnprivilegedUser());
        return;
    }
    const QString locked = path("a/start/sub2");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    if (QFileInfo(locked).isReadable()) {
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        GTEST_SKIP() << "this process reads every folder; no permission can stop it";
    }
    doubleClick(folders, folderRow("sub2"));
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(failures->count(), 1);
    EXPECT_EQ(reported(0).kind, FailureKind::AccessDenied);
    EXPECT_EQ(reported(0).subject, subject(locked));
    EXPECT_EQ(pane->folder(), start);
    EXPECT_EQ(changes->count(), 0);
}

TEST_F(FolderPaneTest, TheUsersSelectionIsAClickButSettingTheFileNameIsNot)
{
    click(files, fileRow("b.txt"));
    EXPECT_EQ(clicks->count(), 1);
    EXPECT_EQ(pane->selectedFileName(), "b.txt");
    EXPECT_EQ(clicks->at(0).at(0).toInt(), 0);

    // The same file again, then the next one with the keyboard.
    click(files, fileRow("b.txt"));
    EXPECT_EQ(clicks->count(), 2);
    QTest::keyClick(files, Qt::Key_Down);
    EXPECT_EQ(clicks->count(), 3);
    EXPECT_EQ(pane->selectedFileName(), "deploy.sh");

    // From code: the file's folder and the file, but no click.
    EXPECT_TRUE(pane->setFileName(path("a/start/file10.log")).ok());
    EXPECT_EQ(pane->selectedFileName(), "file10.log");
    EXPECT_EQ(changes->count(), 0);
    EXPECT_TRUE(pane->setFileName(path("a/other/x.bat")).ok());
    EXPECT_EQ(pane->folder(), path("a/other"));
    EXPECT_EQ(pane->selectedFileName(), "x.bat");
    EXPECT_EQ(changedTo(), QStringList({path("a/other")}));
    EXPECT_TRUE(pane->setFileName("").ok());
    EXPECT_EQ(pane->folder(), path("a/other"));
    EXPECT_FALSE(pane->setFileName(path("a/gone/x.txt")).ok());

    // Reading the folder again, or a new pattern that still lists it, keeps the selection.
    EXPECT_TRUE(pane->refresh().ok());
    EXPECT_TRUE(pane->setPattern("*.BAT").ok());
    EXPECT_EQ(pane->selectedFileName(), "x.bat");
    EXPECT_EQ(clicks->count(), 3);

    // Moving to another folder leaves nothing selected.
    EXPECT_TRUE(pane->setFolder(start).ok());
    EXPECT_EQ(pane->selectedFileName(), "");
    EXPECT_EQ(clicks->count(), 3);
}

TEST_F(FolderPaneTest, FilesMadeOrRemovedByAnyoneAppearAndGoKeepingTheSelectionAndScroll)
{
    // Fault: a saved result or a chain saved as a script showed only after leaving the folder
    // and coming back.
    for (int k = 0; k < 60; ++k)
        touch(QStringLiteral("a/start/many%1.txt").arg(k, 2, 10, QLatin1Char('0')));
    ASSERT_TRUE(pane->refresh().ok());
    click(files, fileRow("b.txt"));
    files->verticalScrollBar()->setValue(files->verticalScrollBar()->maximum() / 2);
    const int scrolled = files->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    touch(QStringLiteral("a/start/new result.txt"));
    ASSERT_TRUE(olvenar_test::waitUntil([&] { return fileRow("new result.txt") != nullptr; }, 5000));
    EXPECT_EQ(pane->selectedFileName(), "b.txt");
    EXPECT_EQ(files->verticalScrollBar()->value(), scrolled);
    ASSERT_TRUE(QDir(path("a/start")).mkdir(QStringLiteral("made later")));
    ASSERT_TRUE(olvenar_test::waitUntil(
        [&] { return subfolderRows().contains(QStringLiteral("made later")); }, 5000));

    ASSERT_TRUE(QFile::remove(path("a/start/new result.txt")));
    ASSERT_TRUE(olvenar_test::waitUntil([&] { return fileRow("new result.txt") == nullptr; }, 5000));
    EXPECT_EQ(pane->selectedFileName(), "b.txt");
    EXPECT_EQ(clicks->count(), 1) << "a folder that changed is no click";
    EXPECT_EQ(changes->count(), 0) << "nor a folder change";
}

// The folder lists of the real window, 930 twips high: about three rows.
class FolderPaneInWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        window = std::make_unique<MainWindow>(QString(), home.filePath("settings.sqlite3"));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        olvenar_test::takeMessageBoxes();
    }

    QListWidget *folderList(int pane) const
    {
        return window->findChild<QListWidget *>(QStringLiteral("Dir1(%1)").arg(pane));
    }
    QString makeFolder(const QString &relative) const
    {
        EXPECT_TRUE(QDir(files.path()).mkpath(relative));
        return QDir(files.path()).filePath(relative);
    }
    // The rows that the list shows whole, top to bottom.
    static QList<int> visibleRows(const QListWidget *list)
    {
        QList<int> rows;
        for (int row = 0; row < list->count(); ++row) {
            if (list->viewport()->rect().contains(list->visualItemRect(list->item(row))))
                rows.append(row);
        }
        return rows;
    }

    QTemporaryDir home;
    QTemporaryDir files;
    std::unique_ptr<MainWindow> window;
};

// Fault: a long folder name gave Dir1 a horizontal scroll bar, which left about two rows of
// the small list visible.
TEST_F(FolderPaneInWindowTest, ALongFolderNameIsCutShortAndReadWholeInItsTooltipAndName)
{
    const QString longName = QString(20, QLatin1Char('x')) + QStringLiteral("_長いフォルダー名_") +
                             QString(60, QLatin1Char('y'));
    const QString folder = makeFolder(longName + QStringLiteral("/inner"));
    for (int pane = 0; pane < 2; ++pane) {
        SCOPED_TRACE(pane);
        ASSERT_TRUE(olvenar_test::paneOf(*window, pane)->setFolder(folder).ok());
        QListWidget *list = folderList(pane);
        QCoreApplication::processEvents(); // anything the list puts off until it is idle

        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);

        // The row stays inside the list, too narrow for its text, which is therefore cut.
        const int row = list->currentRow() - 1; // the long-named folder, above "inner"
        QListWidgetItem *item = list->item(row);
        ASSERT_EQ(item->text().trimmed(), longName);
        const QRect rect = list->visualItemRect(item);
        EXPECT_GE(rect.left(), 0);
        EXPECT_LE(rect.right(), list->viewport()->width() - 1);
        EXPECT_GT(list->fontMetrics().horizontalAdvance(item->text()), rect.width());
        EXPECT_NE(list->textElideMode(), Qt::ElideNone);

        // Read whole where the row cannot show it.
        EXPECT_TRUE(item->data(Qt::ToolTipRole).toString().contains(longName));
        QAccessibleInterface *listInterface = QAccessible::queryAccessibleInterface(list);
        ASSERT_NE(listInterface, nullptr);
        QAccessibleInterface *rowInterface = listInterface->child(row);
        ASSERT_NE(rowInterface, nullptr);
        EXPECT_EQ(rowInterface->text(QAccessible::Name), longName);
    }
}

// Fault: after a move the list only made sure that the current folder's row was visible, at
// its bottom edge, so the subfolders that the user came to open were scrolled out of sight.
TEST_F(FolderPaneInWindowTest, AfterAMoveTheCurrentFolderLeadsTheRowsWithItsSubfoldersBelow)
{
    const QString deep = makeFolder(QStringLiteral("d1/d2/d3/d4/d5"));
    for (const char *sub : {"s1", "s2", "s3", "s4"})
        makeFolder(QStringLiteral("d1/d2/d3/d4/d5/") + QLatin1String(sub));
    ASSERT_TRUE(olvenar_test::paneOf(*window, 1)->setFolder(QFileInfo(deep).path()).ok());
    QListWidget *list = folderList(1);

    // The user opens d5 with the keyboard: it leads, its subfolders follow.
    list->setFocus();
    list->setCurrentRow(list->currentRow() + 1);
    ASSERT_EQ(list->currentItem()->text().trimmed(), "d5");
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(olvenar_test::paneOf(*window, 1)->folder(), deep);
    QCoreApplication::processEvents();
    const int current = list->currentRow();
    const QList<int> shown = visibleRows(list);
    ASSERT_GE(shown.size(), 2); // the list holds a few rows
    EXPECT_EQ(shown.first(), current);
    EXPECT_EQ(list->item(shown[1])->text().trimmed(), "s1");

    // So does the folder that the next start restores.
    window.reset();
    window = std::make_unique<MainWindow>(QString(), home.filePath("settings.sqlite3"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    list = folderList(1);
    ASSERT_EQ(olvenar_test::paneOf(*window, 1)->folder(), deep);
    QCoreApplication::processEvents();
    EXPECT_EQ(visibleRows(list).value(0), list->currentRow());
    EXPECT_EQ(list->item(visibleRows(list).value(1))->text().trimmed(), "s1");

    // A folder without subfolders is the last row: the list scrolls as far as it goes.
    ASSERT_TRUE(olvenar_test::paneOf(*window, 1)->setFolder(deep + QStringLiteral("/s4")).ok());
    QCoreApplication::processEvents();
    EXPECT_EQ(list->currentRow(), list->count() - 1);
    EXPECT_EQ(visibleRows(list).last(), list->currentRow());
    EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
}

TEST_F(FolderPaneInWindowTest, AFolderThatIsGoneWhenOpenedIsNamedInTheMessage)
{
    const QString gone = makeFolder(QStringLiteral("gone"));
    ASSERT_TRUE(olvenar_test::paneOf(*window, 0)->setFolder(files.path()).ok());
    ASSERT_TRUE(QDir(gone).removeRecursively());
    QListWidget *list = folderList(0);
    list->setFocus();
    list->setCurrentRow(list->count() - 1);
    ASSERT_EQ(list->currentItem()->text().trimmed(), "gone");
    QTest::keyClick(list, Qt::Key_Return);

    EXPECT_EQ(olvenar_test::takeMessageBoxes(),
              QStringList({QStringLiteral("フォルダー「%1」が見つかりません。"
                                          "削除されたか、取り外された可能性があります。")
                               .arg(QDir::toNativeSeparators(gone))}));
    EXPECT_EQ(olvenar_test::paneOf(*window, 0)->folder(), files.path());
}

} // namespace
