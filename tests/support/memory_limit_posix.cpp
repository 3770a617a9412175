/*
 * Bounds the process's address space through RLIMIT_AS, counted from the size it has now.
 */
#include "support/memory_limit.h"

#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

namespace olvenar_test {

ChildSetup forAMemoryLimit()
{
    ChildSetup setup;
    setup.what = "a process with a limit on its memory";
    return setup;
}

bool leaveRoomForMemory(long long room)
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return false;
    // The first field of statm is the total size in pages: 1000 pages of 4096 bytes make 4096000.
    const rlim_t used = rlim_t(statm.readLine().split(' ').first().toLongLong()) *
                        rlim_t(::sysconf(_SC_PAGESIZE));
    // Only the soft limit is set; the hard one stays unlimited, so liftMemoryLimit can raise it
    // again.
    const rlimit limit = {used + rlim_t(room), RLIM_INFINITY};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

void liftMemoryLimit()
{
    const rlimit limit = {RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_AS, &limit);
}

} // namespace olvenar_test
