// One folder pane on temporary folders: the chained drive, folder and file lists, the change
// signal that the saving rule hangs on, the file patterns and order, failures, and file
// selection by the user versus from code. Two stand-in drives live in the temporary folder.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/rerun_in_child.h"
#include "ui/folder_pane/folder_pane.h"

// Readable texts in failure messages.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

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
        EXPECT_TRUE(pane->setPattern(c.pattern).ok);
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

    EXPECT_TRUE(pane->setFolder(path("a/other")).ok);
    EXPECT_EQ(changedTo(), QStringList({path("a/other")}));
    EXPECT_EQ(filesWhenSignalled, QStringList({"x.bat"}));
    EXPECT_EQ(folderWhenSignalled, "other");
    EXPECT_EQ(pane->folder(), path("a/other"));

    // The same folder, however it is written, is no change.
    EXPECT_TRUE(pane->setFolder(path("a/start/../other/")).ok);
    EXPECT_EQ(changes->count(), 1);

    // A folder that is not there fails quietly and changes nothing.
    for (const QString &missing : {path("a/gone"), path("a/other/x.bat"), QString()}) {
        SCOPED_TRACE(missing.toStdString());
        const PaneResult result = pane->setFolder(missing);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.message.isEmpty());
    }
    EXPECT_EQ(changes->count(), 1);
    EXPECT_EQ(failures->count(), 0);
    EXPECT_EQ(pane->folder(), path("a/other"));
    EXPECT_EQ(texts(files), QStringList({"x.bat"}));

    // The drive list is left alone, even for a folder on another drive.
    EXPECT_TRUE(pane->setFolder(path("b")).ok);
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
    ASSERT_TRUE(pane->setFolder(path("a/other")).ok);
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
    const PaneResult result = pane->setDrive(path("b/inside/some file.txt"));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(drives->currentText(), "B");
    EXPECT_EQ(changedTo(), QStringList({path("b"), path("a/other"), path("b")}));

    // The drive already shown, and paths that no drive holds, change nothing.
    EXPECT_TRUE(pane->setDrive(path("b/inside")).ok);
    EXPECT_FALSE(pane->setDrive("relative/path").ok);
    EXPECT_FALSE(pane->setDrive(dir.path()).ok);
    EXPECT_EQ(changes->count(), 3);
    EXPECT_EQ(failures->count(), 0);
}

TEST_F(FolderPaneTest, ADriveThatCannotBeReadIsReportedAndThePaneStaysWhereItWas)
{
    ASSERT_TRUE(QDir(path("b")).removeRecursively());
    const PaneResult result = pane->setDrive(path("b"));
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(failures->count(), 1);
    EXPECT_TRUE(failures->at(0).at(1).toString().contains(path("b")));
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
    EXPECT_EQ(failures->at(0).at(0).toInt(), 0);
    EXPECT_TRUE(failures->at(0).at(1).toString().contains("sub10"));
    EXPECT_EQ(pane->folder(), start);
    EXPECT_EQ(texts(files).size(), 8);
    EXPECT_EQ(changes->count(), 0);

    EXPECT_TRUE(pane->refresh().ok);
    EXPECT_EQ(subfolderRows(), QStringList({"Sub1", "sub2"}));
    doubleClick(folders, folderRow("Sub1"));
    EXPECT_EQ(changedTo(), QStringList({path("a/start/Sub1")}));

    // The folder shown vanishes: refreshing says so and keeps the lists.
    ASSERT_TRUE(QDir(path("a/start/Sub1")).removeRecursively());
    EXPECT_FALSE(pane->refresh().ok);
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
    EXPECT_TRUE(failures->at(0).at(1).toString().contains("sub2"));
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
    EXPECT_TRUE(pane->setFileName(path("a/start/file10.log")).ok);
    EXPECT_EQ(pane->selectedFileName(), "file10.log");
    EXPECT_EQ(changes->count(), 0);
    EXPECT_TRUE(pane->setFileName(path("a/other/x.bat")).ok);
    EXPECT_EQ(pane->folder(), path("a/other"));
    EXPECT_EQ(pane->selectedFileName(), "x.bat");
    EXPECT_EQ(changedTo(), QStringList({path("a/other")}));
    EXPECT_TRUE(pane->setFileName("").ok);
    EXPECT_EQ(pane->folder(), path("a/other"));
    EXPECT_FALSE(pane->setFileName(path("a/gone/x.txt")).ok);

    // Reading the folder again, or a new pattern that still lists it, keeps the selection.
    EXPECT_TRUE(pane->refresh().ok);
    EXPECT_TRUE(pane->setPattern("*.BAT").ok);
    EXPECT_EQ(pane->selectedFileName(), "x.bat");
    EXPECT_EQ(clicks->count(), 3);

    // Moving to another folder leaves nothing selected.
    EXPECT_TRUE(pane->setFolder(start).ok);
    EXPECT_EQ(pane->selectedFileName(), "");
    EXPECT_EQ(clicks->count(), 3);
}

} // namespace
