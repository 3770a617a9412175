/*
 * Mounts a tmpfs of the requested size on the object's own temporary folder and keeps strerror's
 * text when the mount fails. It detaches the mount on destruction, and statvfs on that folder
 * gives the room left.
 */
#include "support/small_disk.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace olvenar_test {

SmallDisk::SmallDisk(long long bytes)
{
    const QByteArray where = QFile::encodeName(m_dir.path());
    // For bytes = 1048576 the options read "size=1048576,mode=0700", so only the owner can enter
    // the mount.
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("olvenar-test", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) == 0)
        m_mounted = true;
    else
        m_whyNot = QStringLiteral("needs a small disk of its own (a tmpfs), which cannot be "
                                  "mounted here: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

long long SmallDisk::freeBytes() const
{
    struct statvfs disk = {};
    if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &disk) != 0)
        return -1;
    // This is the blocks free to an unprivileged user times the fragment size, in bytes.
    return static_cast<long long>(disk.f_bavail) * static_cast<long long>(disk.f_frsize);
}

} // namespace olvenar_test
