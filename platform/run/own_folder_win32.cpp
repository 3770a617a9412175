#include "platform/run/own_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

bool isLink(const QFileInfo &entry)
{
    return entry.isSymLink() || entry.isJunction();
}

} // namespace

// Each user has a temporary folder of their own under their profile, where no other user can
// make folders: there, a folder that is not a link is one of the user's own.
bool isOwnPlainFolder(const QString &path)
{
    const QFileInfo folder(path);
    return folder.isDir() && !isLink(folder);
}

bool removeOwnFolderTree(const QString &path)
{
    if (!isOwnPlainFolder(path))
        return false;
    bool removedAll = true;
    QDirIterator entries(path,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        if (entry.isDir() && !isLink(entry))
            removedAll = removeOwnFolderTree(entry.filePath()) && removedAll;
        else if (entry.isDir())
            removedAll = QDir().rmdir(entry.filePath()) && removedAll; // the link alone
        else
            removedAll = QFile::remove(entry.filePath()) && removedAll;
    }
    return QDir().rmdir(path) && removedAll;
}
