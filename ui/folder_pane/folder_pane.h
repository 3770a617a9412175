#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "core/result/result.h"
#include "platform/desktop/volumes.h"

class QComboBox;
class QFileSystemWatcher;
class QTimer;
class QListWidget;
struct FolderListing;

// The three chained lists of one folder pane, attached to widgets that the window owns:
//  - the drive list offers the drives of platform/volumes; selecting one, by the user or by
//    setDrive(), moves the folder list to that drive's current folder;
//  - the folder list shows the chain of folders from the top of the file system down to the
//    current folder, then the current folder's subfolders; the user opens a row with a
//    double-click or Enter. The list is small: rows are as wide as the list, a long name is cut
//    short (whole in the row's tooltip and accessible name), and after each move the current
//    folder's row leads, followed by as many of its subfolders as fit;
//  - the file list shows the current folder's files that match the pattern.
// Every change of the current folder, whatever caused it, refreshes both lists and then emits
// folderChanged() before the call that caused it returns; moving to the folder already shown
// is no change and emits nothing. The folder shown is watched: files and folders made or
// removed in it appear and go at once, the selection and the lists' scrolling kept.
//
// Failures are values: an operation from code returns an olvenar::Result and shows nothing, so
// that start-up can skip what fails. Failures of what the user does, and of a drive change
// however it was made, are also reported through failed() for the window to show (in the words
// of failureText()); the pane then stays on its previous folder, fully usable. The failure's
// subject is the folder, or the path whose drive was sought. Nothing here changes the process's
// current folder.
//
// Folders are absolute paths with the platform's separators, ending in a separator only for
// the top of a file system ("/", "C:\").
class FolderPane : public QObject
{
    Q_OBJECT
public:
    using VolumeSource = std::function<QList<Volume>()>;

    // Starts on the process's current folder, with the pattern "*.*", and fills the widgets
    // (replacing what they held). The widgets keep their names and stay the window's; the
    // pane must not outlive them. `volumes` lists the drives; tests give drives of their own.
    FolderPane(int pane, QComboBox *driveList, QListWidget *folderList, QListWidget *fileList,
               QObject *parent = nullptr, VolumeSource volumes = listVolumes);

    int pane() const { return m_pane; }
    // The folder that the folder list and the file list show.
    QString folder() const;
    // The top folder of the drive that the drive list shows.
    QString drive() const;
    QString pattern() const { return m_pattern; }
    // The name, without folder, of the file selected in the file list; empty when none is.
    QString selectedFileName() const;

    // Selects the drive that holds `path` (a folder, a file or a drive's top). A drive other
    // than the one shown runs the drive change. Fails, changing nothing, when no drive holds
    // the path (NoDrive). A drive whose current folder cannot be read is also reported through failed();
    // the drive list then shows the new drive while the other lists stay where they were.
    olvenar::Result<void> setDrive(const QString &path);
    // Moves the folder list and the file list to `path`. Fails, changing nothing, for a folder
    // that does not exist (NotFound, also for an empty text), is no folder (NotAFolder) or may
    // not be read (AccessDenied). Leaves the drive list alone.
    olvenar::Result<void> setFolder(const QString &path);
    // Reads the drives, the subfolders and the files from the disk again; keeps the selection.
    olvenar::Result<void> refresh();
    // Lists the files that match `pattern` (see core/settings/remembered_folders.h) from now on.
    olvenar::Result<void> setPattern(const QString &pattern);
    // A full path moves the pane to the path's folder (as setFolder) and selects the file
    // when it is listed; an empty text changes nothing. Never emits fileClicked().
    olvenar::Result<void> setFileName(const QString &fullPathOrEmpty);

signals:
    // The pane now shows `folder`; both lists have followed already.
    void folderChanged(int pane, const QString &folder);
    // The user selected a file, with the mouse or the keyboard, or clicked the selected one.
    void fileClicked(int pane);
    // Something that the user did, or a drive change, failed.
    void failed(int pane, const olvenar::Failure &failure);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    olvenar::Result<void> moveTo(const QString &path);
    void showListing(const QString &folder, const FolderListing &listing);
    void watch(const QString &folder);
    void showChangedFolder();
    void fillFolderList(const QStringList &subfolders);
    void fillFileList(const QStringList &files, const QString &keepSelected);
    void selectFile(const QString &name);
    void refreshDrives();
    void showDriveOf(const QString &folder);
    QString currentFolderOfDrive(const QString &root) const;

    olvenar::Result<void> runDriveChange(int index);
    void onFolderOpened(const QString &folder);
    void onFileSelectionChanged();

    const int m_pane;
    QPointer<QComboBox> m_driveList;
    QPointer<QListWidget> m_folderList;
    QPointer<QListWidget> m_fileList;
    VolumeSource m_volumeSource;

    QList<Volume> m_volumes; // as the drive list shows them, item for item
    QString m_folder;        // "/" as separator
    QString m_pattern = QStringLiteral("*.*");
    QStringList m_subfolders; // as the folder list shows them
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_changed = nullptr; // a burst of changes is shown once
    QHash<QString, QString> m_driveFolders; // drive top -> the folder last shown on it
    bool m_filling = false;                 // the lists are being filled, not used
    bool m_fileMouseDown = false;
    bool m_fileSelectedWhileDown = false;
};
