#pragma once

#include <QString>

// The memory that the control groups holding the process leave it, in bytes: the tightest of
// their limits (the process's own group and every group above it, in cgroup v2 or in v1's
// memory hierarchy) less what the group uses, counting the file cache it would give back as
// free. -1 where no group limits memory. Inside a container or a systemd slice this, not the
// machine's free memory, is what a process may still take before it is killed.
//
// File cache that is not yet on the disk can only be given back once it is written: free in a
// moment, as a size limit may count it, but not free now, for memory about to be taken.
enum class UnwrittenCache { CountsAsFree, CountsAsUsed };

// `procCgroup` is the process's /proc/self/cgroup and `root` the cgroup file system's mount
// point; tests give folders of their own.
qint64 controlGroupMemoryLeft(const QString &procCgroup = QStringLiteral("/proc/self/cgroup"),
                              const QString &root = QStringLiteral("/sys/fs/cgroup"),
                              UnwrittenCache unwritten = UnwrittenCache::CountsAsFree);
