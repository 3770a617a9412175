#include "platform/run/write_room.h"

#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Below this the disk counts as full: a write that failed for want of room leaves at most a
// few blocks that were too few for it.
constexpr unsigned long long kFullBelow = 1ull << 20;

} // namespace

WriteRoom roomLeftFor(const QStringList &files)
{
    rlimit limit = {};
    const bool limited = ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (limited && info.exists() && rlim_t(info.size()) >= limit.rlim_cur)
            return WriteRoom::FileSizeLimit;
        struct statvfs disk = {};
        if (::statvfs(QFile::encodeName(info.absolutePath()).constData(), &disk) != 0)
            continue;
        // The blocks kept for the administrator are no room for anyone else.
        const unsigned long long blocks = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
        if (blocks * disk.f_frsize < kFullBelow)
            return WriteRoom::DiskFull;
    }
    return WriteRoom::Enough;
}
