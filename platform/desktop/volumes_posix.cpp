/*
 * Turns the mounted file systems into the drive list, with the root first, then the home folder,
 * then the remaining mounts sorted by root path. recognisableVolumes chooses from a plain list of
 * mounts and a home path, so it needs nothing from the running machine. listVolumes feeds it from
 * QStorageInfo and then drops entries that are not folders. Mounts are left out by pseudo file
 * system type and by lying under a system folder, and each root is kept once.
 */
#include "platform/desktop/volumes_posix.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>

namespace {

// The type is matched whole and case-sensitively, so "fuse.sshfs" passes while "fuse.lxcfs" is
// left out.
bool isPseudoFileSystem(const QByteArray &fsType)
{
    static const QSet<QByteArray> pseudo = {
        "proc",        "sysfs",         "tmpfs",
        "devtmpfs",    "devpts",        "ramfs",
        "cgroup",      "cgroup2",       "securityfs",
        "pstore",      "efivarfs",      "bpf",
        "debugfs",     "tracefs",       "configfs",
        "fusectl",     "mqueue",        "hugetlbfs",
        "autofs",      "binfmt_misc",   "rpc_pipefs",
        "nsfs",        "overlay",       "squashfs",
        "selinuxfs",   "nfsd",          "aufs",
        "devfs",       "fuse.lxcfs",    "fuse.gvfsd-fuse",
        "fuse.portal", "fuse.snapfuse", "fuse.xdg-document-portal",
    };
    return pseudo.contains(fsType);
}

// Whole names only: "/runner" is not under "/run", but "/run/user" is.
bool isUnder(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Folders that belong to the system; what is mounted there is not a user's drive.
bool isSystemPlace(const QString &root)
{
    // This is checked first because /run/media lies under /run, which the system list refuses.
    if (isUnder(root, QStringLiteral("/run/media")))
        return false;
    static const QStringList systemFolders = {
        QStringLiteral("/proc"), QStringLiteral("/sys"),  QStringLiteral("/dev"),
        QStringLiteral("/run"),  QStringLiteral("/boot"), QStringLiteral("/etc"),
        QStringLiteral("/usr"),  QStringLiteral("/snap"), QStringLiteral("/var/lib"),
    };
    return std::any_of(systemFolders.begin(), systemFolders.end(),
                       [&](const QString &folder) { return isUnder(root, folder); });
}

QString mountLabel(const MountedFileSystem &mount, const QString &root)
{
    // The volume's own label helps to tell media apart, unless the mount point says it already.
    if (mount.name.isEmpty() || mount.name == QDir(root).dirName())
        return root;
    return QStringLiteral("%1 [%2]").arg(root, mount.name);
}

} // namespace

QList<Volume> recognisableVolumes(const QList<MountedFileSystem> &mounts, const QString &homePath)
{
    const QString rootFolder = QStringLiteral("/");
    // The root is always the first entry, labelled by its own path.
    QList<Volume> volumes = {{rootFolder, rootFolder}};
    const QString home = homePath.isEmpty() ? QString() : QDir::cleanPath(homePath);
    // The home folder is kept only when it is absolute and is not "/", so a home of "/" adds no
    // second entry.
    if (!home.isEmpty() && home != rootFolder && QDir::isAbsolutePath(home))
        volumes.append({QStringLiteral("~ (ホーム)"), home});

    QList<Volume> others;
    for (const MountedFileSystem &mount : mounts) {
        // Cleaning makes "/mnt/disk/" and "/mnt/disk" the same root in every comparison below.
        const QString root = QDir::cleanPath(mount.rootPath);
        if (!QDir::isAbsolutePath(root) || isPseudoFileSystem(mount.fsType) || isSystemPlace(root))
            continue;
        const auto known = [&](const Volume &v) { return v.rootPath == root; };
        // A mount at "/" or at the home folder is dropped, so the fixed labels stay. Of two mounts
        // at one root, the first keeps its label.
        if (std::any_of(volumes.begin(), volumes.end(), known) ||
            std::any_of(others.begin(), others.end(), known))
            continue;
        others.append({mountLabel(mount, root), root});
    }
    // Only the others are sorted, so the root and home stay on top whatever order the mounts come
    // in.
    std::sort(others.begin(), others.end(),
              [](const Volume &a, const Volume &b) { return a.rootPath < b.rootPath; });
    volumes.append(others);
    return volumes;
}

QList<Volume> listVolumes()
{
    QList<MountedFileSystem> mounts;
    for (const QStorageInfo &storage : QStorageInfo::mountedVolumes()) {
        // A mount that is not valid or not ready, such as a drive without its medium, is not
        // offered.
        if (storage.isValid() && storage.isReady())
            mounts.append({storage.rootPath(), storage.fileSystemType(), storage.name()});
    }
    QList<Volume> volumes = recognisableVolumes(mounts, QDir::homePath());
    // A mount can be a single file (containers bind files such as /etc/hosts), and the home
    // folder may be missing; neither is a place to browse.
    volumes.removeIf([](const Volume &v) {
        // The root is exempt, so it stays even if the check fails.
        return v.rootPath != QLatin1String("/") && !QFileInfo(v.rootPath).isDir();
    });
    return volumes;
}

Qt::CaseSensitivity fileNameCaseSensitivity()
{
    // This is one answer for the whole platform, not per file system: every comparison treats
    // letter case as significant.
    return Qt::CaseSensitive;
}
