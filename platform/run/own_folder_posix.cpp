#include "platform/run/own_folder.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isOwnFolder(const struct stat &status)
{
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

// Removes everything inside the open folder `folder`. Every entry is looked at and opened
// relative to the folder, without following a link, so that no link and no folder renamed
// meanwhile can lead the removal elsewhere.
bool emptyFolder(int folder)
{
    const int listing = ::dup(folder);
    if (listing < 0)
        return false;
    DIR *entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return false;
    }
    bool removedAll = true;
    while (const dirent *entry = ::readdir(entries)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat status;
        if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            removedAll = false;
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            const int inner =
                ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0) {
                removedAll = false;
                continue;
            }
            removedAll = emptyFolder(inner) && removedAll;
            ::close(inner);
            removedAll = ::unlinkat(folder, name, AT_REMOVEDIR) == 0 && removedAll;
        } else {
            removedAll = ::unlinkat(folder, name, 0) == 0 && removedAll;
        }
    }
    ::closedir(entries);
    return removedAll;
}

} // namespace

bool isOwnPlainFolder(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && isOwnFolder(status);
}

bool removeOwnFolderTree(const QString &path)
{
    const QFileInfo info(path);
    const int parent = ::open(QFile::encodeName(info.absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    const QByteArray name = QFile::encodeName(info.fileName());
    bool removed = false;
    const int folder =
        ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        struct stat status;
        // Looked at again once open: what was checked by name may have been replaced since.
        if (::fstat(folder, &status) == 0 && isOwnFolder(status)) {
            removed = emptyFolder(folder);
            removed = ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0 && removed;
        }
        ::close(folder);
    }
    ::close(parent);
    return removed;
}
