/*
 * Makes a cgroup v1 memory group below the process's own, limits it and moves the process in; the
 * destructor moves it back and removes the group. A failed step leaves its reason in m_why.
 */
#include "support/memory_group.h"

#include <QDir>
#include <QFile>

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace olvenar_test {

namespace {

bool put(const QString &path, const QByteArray &value)
{
    QFile file(path);
    // The flush is checked too, as QFile may hold the bytes until then.
    return file.open(QIODevice::WriteOnly) && file.write(value) == value.size() && file.flush();
}

} // namespace

MemoryGroup::MemoryGroup(long long bytes)
{
    QFile own(QStringLiteral("/proc/self/cgroup"));
    if (own.open(QIODevice::ReadOnly)) {
        // Each line is id:controllers:path; for 4:memory:/user.slice the base becomes
        // /sys/fs/cgroup/memory/user.slice, and a later matching line wins.
        for (const QByteArray &line : own.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(':');
            if (fields.size() >= 3 && fields[1].split(',').contains("memory"))
                m_base = QStringLiteral("/sys/fs/cgroup/memory") + QString::fromUtf8(fields[2]);
        }
    }
    if (m_base.isEmpty()) {
        m_why = QStringLiteral("no cgroup v1 memory hierarchy to make a group in");
        return;
    }
    // Only the kernel's own file system makes a group: inside a chroot without /sys mounted
    // the path is a plain folder, where a "limit" written is just a file.
    struct statfs where {};
    if (::statfs(QFile::encodeName(m_base).constData(), &where) != 0 ||
        (where.f_type != CGROUP_SUPER_MAGIC && where.f_type != CGROUP2_SUPER_MAGIC)) {
        m_why = QStringLiteral("no control group file system at ") + m_base;
        return;
    }
    const QString group = m_base + QStringLiteral("/olvenar-test-%1").arg(::getpid());
    if (!QDir().mkdir(group)) {
        m_why = QStringLiteral("control groups cannot be written here: ") + group;
        return;
    }
    m_group = group;
    // The limit goes in first; writing 0 to cgroup.procs then moves the writing process itself.
    if (!put(group + QStringLiteral("/memory.limit_in_bytes"), QByteArray::number(bytes)) ||
        !put(group + QStringLiteral("/cgroup.procs"), "0"))
        m_why = QStringLiteral("could not move into a control group of its own");
}

MemoryGroup::~MemoryGroup()
{
    if (m_group.isEmpty())
        return;
    // Moving out first empties the group, which cannot be removed while a process is in it.
    put(m_base + QStringLiteral("/cgroup.procs"), "0");
    QDir().rmdir(m_group);
}

} // namespace olvenar_test
