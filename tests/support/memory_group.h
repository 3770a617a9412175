#pragma once

#include <QString>

namespace olvenar_test {

// A control group of this process's own, below the one it is in, whose memory the kernel
// limits to `bytes`: how a container or a systemd slice bounds the tool. Only in a child
// (rerunInChild): the process stays in it until the group is left. Where none can be made
// (no memory hierarchy of cgroup v1, a chroot without the kernel's file system, no right to
// write there), `made()` is false and `why()` says which, for a skip.
class MemoryGroup
{
public:
    explicit MemoryGroup(long long bytes);
    // Moves the process back to the group it came from and removes its own.
    ~MemoryGroup();
    MemoryGroup(const MemoryGroup &) = delete;
    MemoryGroup &operator=(const MemoryGroup &) = delete;

    bool made() const { return m_why.isEmpty(); }
    const QString &why() const { return m_why; }

private:
    QString m_base;  // the group the process was in
    QString m_group; // its own; empty when none was made
    QString m_why;
};

} // namespace olvenar_test
