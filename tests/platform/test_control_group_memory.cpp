// The memory that a container or a systemd slice leaves the tool: the tightest limit of the
// control groups that hold it, read from cgroup v1 and v2 as the kernel lays them out, and, in
// a child of the test moved into a group of its own, the limit a real kernel enforces.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/files/control_group_memory.h"
#include "platform/files/text_limit.h"
#include "support/memory_limit.h"
#include "support/rerun_in_child.h"

namespace {

constexpr qint64 kMiB = 1 << 20;

class ControlGroupMemoryTest : public ::testing::Test
{
protected:
    void write(const QString &relative, const QByteArray &bytes) const
    {
        const QString path = root.filePath(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    qint64 left() const
    {
        return controlGroupMemoryLeft(root.filePath(QStringLiteral("proc-self-cgroup")),
                                      root.filePath(QStringLiteral("cgroup")));
    }

    QTemporaryDir root;
};

TEST_F(ControlGroupMemoryTest, VersionTwoTakesTheTightestGroupAndCountsItsFileCacheAsFree)
{
    write("proc-self-cgroup", "0::/user.slice/app.scope\n");
    write("cgroup/cgroup.controllers", "cpu memory\n");
    write("cgroup/user.slice/memory.max", "1073741824\n");     // 1 GiB
    write("cgroup/user.slice/memory.current", "104857600\n"); // 100 MiB used
    write("cgroup/user.slice/app.scope/memory.max", "max\n");
    write("cgroup/user.slice/app.scope/memory.current", "52428800\n");
    write("cgroup/user.slice/memory.stat", "anon 1\ninactive_file 20971520\n"); // 20 MiB cache
    EXPECT_EQ(left(), 1024 * kMiB - (100 - 20) * kMiB);

    // The process's own group limits more tightly.
    write("cgroup/user.slice/app.scope/memory.max", "268435456\n"); // 256 MiB
    EXPECT_EQ(left(), (256 - 50) * kMiB);
    // A group that uses more than its limit leaves nothing, not less than nothing.
    write("cgroup/user.slice/app.scope/memory.current", "300000000\n");
    EXPECT_EQ(left(), 0);
}

TEST_F(ControlGroupMemoryTest, VersionOneReadsTheMemoryHierarchyAndNoLimitIsNone)
{
    write("proc-self-cgroup", "9:name=systemd:/\n4:memory:/docker/abc\n1:cpu,cpuacct:/\n0::/\n");
    write("cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"); // the kernel's "none"
    write("cgroup/memory/docker/memory.limit_in_bytes", "9223372036854771712\n");
    write("cgroup/memory/docker/abc/memory.limit_in_bytes", "9223372036854771712\n");
    EXPECT_EQ(left(), -1) << "no group limits memory";

    write("cgroup/memory/docker/abc/memory.limit_in_bytes", "536870912\n"); // 512 MiB
    write("cgroup/memory/docker/abc/memory.usage_in_bytes", "209715200\n");  // 200 MiB
    write("cgroup/memory/docker/abc/memory.stat", "total_inactive_file 104857600\n");
    EXPECT_EQ(left(), (512 - 100) * kMiB);

    // Nothing to read: no limit known.
    write("proc-self-cgroup", "");
    EXPECT_EQ(left(), -1);
}

// Fault: under a memory limit of a control group the tool took its size limit from the
// machine's free memory, and the kernel killed it instead of the tool refusing a large text.
TEST(ControlGroupMemory, AKernelsGroupLimitBoundsWhatTheToolLoads)
{
    if (!olvenar_test::inChild()) {
        olvenar_test::rerunInChild(olvenar_test::forAMemoryLimit());
        return;
    }
    // A group of this child's own below the one it is in, with a limit of 256 MiB.
    QFile own(QStringLiteral("/proc/self/cgroup"));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    QString base;
    QString limitFile;
    for (const QByteArray &line : own.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() >= 3 && fields[1].split(',').contains("memory")) {
            base = QStringLiteral("/sys/fs/cgroup/memory") + QString::fromUtf8(fields[2]);
            limitFile = QStringLiteral("memory.limit_in_bytes");
        }
    }
    if (base.isEmpty())
        GTEST_SKIP() << "no cgroup v1 memory hierarchy to make a group in";
    // Only the kernel's own file system makes a group: inside a chroot without /sys mounted
    // the path is a plain folder, where a "limit" written is just a file.
    struct statfs where {};
    if (::statfs(base.toLocal8Bit().constData(), &where) != 0 ||
        (where.f_type != CGROUP_SUPER_MAGIC && where.f_type != CGROUP2_SUPER_MAGIC))
        GTEST_SKIP() << "no control group file system at " << base.toStdString();
    const QString group = base + QStringLiteral("/olvenar-test-%1").arg(::getpid());
    if (!QDir().mkdir(group))
        GTEST_SKIP() << "control groups cannot be written here: " << group.toStdString();
    const auto put = [&](const QString &file, const QByteArray &value) {
        QFile f(group + QLatin1Char('/') + file);
        return f.open(QIODevice::WriteOnly) && f.write(value) == value.size() && f.flush();
    };
    const bool moved = put(limitFile, QByteArray::number(256 * kMiB)) &&
                       put(QStringLiteral("cgroup.procs"), "0");
    if (!moved) {
        QDir().rmdir(group);
        GTEST_SKIP() << "could not move into a control group of its own";
    }
    EXPECT_GT(controlGroupMemoryLeft(), 0);
    EXPECT_LE(controlGroupMemoryLeft(), 256 * kMiB);
    EXPECT_LE(availableMemoryBytes(), 256 * kMiB);
    EXPECT_LE(largestLoadableText(), 128 * kMiB) << "half of what the group leaves, at most";

    // Back to the group it came from, so that its own can go.
    QFile back(base + QStringLiteral("/cgroup.procs"));
    if (back.open(QIODevice::WriteOnly)) {
        back.write("0");
        back.close();
    }
    QDir().rmdir(group);
}

} // namespace
