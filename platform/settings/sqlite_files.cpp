/*
 * Small POSIX helpers for the store's files. Each works on the path in its native encoding and
 * checks it with lstat, so a link is seen as a link and is never followed. `keepToOwner` only ever
 * takes permission bits away. `mendLogFiles` gives write access back to the -wal and -shm files.
 */
#include "platform/settings/sqlite_files.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

bool isLinkAt(const QString &path)
{
    struct stat status = {};
    // A missing path gives false, just as a plain file does.
    return ::lstat(nativeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool renameWithoutFollowing(const QString &from, const QString &to)
{
    // rename acts on the entry at `from`, so a link moves as the link itself. Any failure, for
    // instance a target on another file system, gives false.
    return ::rename(nativeName(from).constData(), nativeName(to).constData()) == 0;
}

void keepToOwner(const QString &path)
{
    const QByteArray name = nativeName(path);
    struct stat status = {};
    if (::lstat(name.constData(), &status) != 0 || S_ISLNK(status.st_mode))
        return;
    // The owner's, the group's and the others' bits.
    constexpr mode_t kOthers = S_IRWXG | S_IRWXO;
    if ((status.st_mode & kOthers) != 0)
        ::chmod(name.constData(), status.st_mode & S_IRWXU);
}

bool mayWriteAt(const QString &path)
{
    return ::access(nativeName(path).constData(), W_OK) == 0;
}

void mendLogFiles(const QString &storePath)
{
    if (!mayWriteAt(storePath) || !mayWriteAt(QFileInfo(storePath).absolutePath()))
        return;
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString log = storePath + QLatin1String(suffix);
        const QByteArray name = nativeName(log);
        struct stat status = {};
        // Skipped when missing, when not a regular file (links included) or when already writable.
        if (::lstat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode) || mayWriteAt(log))
            continue;
        // For example, a log at 0444 gets (0400) | 0400 | 0200, which is 0600.
        if (::chmod(name.constData(), (status.st_mode & S_IRWXU) | S_IRUSR | S_IWUSR) == 0 &&
            mayWriteAt(log))
            continue;
        // Only the -shm file may be removed; the -wal file stays, even when it could not be
        // mended.
        if (QLatin1String(suffix) == QLatin1String("-shm"))
            ::unlink(name.constData());
    }
}
