#include "platform/files/text_limit.h"

#include "platform/files/control_group_memory.h"

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace {

// What a limit on the process's address space (`ulimit -v`) leaves for new memory; -1 without
// one. The system's free memory means nothing to a process that may not map it.
qint64 addressSpaceLeft()
{
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    QFile statm(QStringLiteral("/proc/self/statm"));
    qint64 used = 0;
    if (statm.open(QIODevice::ReadOnly))
        used = statm.readLine().split(' ').first().toLongLong() * sysconf(_SC_PAGESIZE);
    return std::max<qint64>(qint64(limit.rlim_cur) - used, 0);
}

qint64 systemMemoryAvailable()
{
    // Linux counts the page cache that it would give up as available, as it should be here.
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : meminfo.readAll().split('\n')) {
            if (line.startsWith("MemAvailable:")) {
                bool ok = false;
                const qint64 kib = line.mid(13).trimmed().split(' ').first().toLongLong(&ok);
                if (ok)
                    return kib * 1024;
            }
        }
    }
#if defined(_SC_AVPHYS_PAGES)
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return qint64(pages) * pageSize;
#endif
    return -1;
}

} // namespace

qint64 addressSpaceLeftBytes()
{
    return addressSpaceLeft();
}

namespace {

qint64 memoryLeft(UnwrittenCache unwritten)
{
    // The tightest of what the machine has free, what a limit on the process's address space
    // leaves, and what its control groups leave: a container's limit is not the machine's.
    qint64 least = -1;
    for (const qint64 left : {systemMemoryAvailable(), addressSpaceLeft(),
                              controlGroupMemoryLeft(QStringLiteral("/proc/self/cgroup"),
                                                     QStringLiteral("/sys/fs/cgroup"), unwritten)}) {
        if (left >= 0)
            least = least < 0 ? left : std::min(least, left);
    }
    return least;
}

} // namespace

qint64 availableMemoryBytes()
{
    return memoryLeft(UnwrittenCache::CountsAsFree);
}

qint64 memoryFreeNowBytes()
{
    return memoryLeft(UnwrittenCache::CountsAsUsed);
}
