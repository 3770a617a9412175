#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/desktop/volumes.h"

// One mounted file system as the system reports it.
struct MountedFileSystem
{
    QString rootPath;  // where it is mounted
    QByteArray fsType; // "ext4", "vfat", "proc", ...
    QString name;      // the volume's own label; may be empty
};

// The drives that a POSIX machine offers, chosen from its mounted file systems: "/" first,
// then the home folder (a drive of its own even when it lies on another file system), then
// every mount that holds a user's files, ordered by where it is mounted. Left out are the
// kernel's and the system's own file systems (proc, sysfs, tmpfs, cgroup, snap images, ...)
// and mounts under the system's folders (/proc, /sys, /dev, /run except /run/media, /boot,
// /etc, /usr, /snap, /var/lib); removable media under /media, /run/media and /mnt stay.
// Decides from the list alone and touches no disk.
QList<Volume> recognisableVolumes(const QList<MountedFileSystem> &mounts, const QString &homePath);
