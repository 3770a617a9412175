// The memory that a container or a systemd slice leaves the tool: the tightest limit of the
// control groups that hold it, read from cgroup v1 and v2 as the kernel lays them out, and, in
// a child of the test moved into a group of its own, the limit a real kernel enforces.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/files/control_group_memory.h"
#include "platform/files/text_limit.h"
#include "support/memory_group.h"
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
    write("cgroup/memory/docker/abc/memory.stat",
          "total_inactive_file 83886080\ntotal_active_file 20971520\ntotal_dirty 52428800\n");
    EXPECT_EQ(left(), (512 - 100) * kMiB) << "all of the file cache, active or not, is given back";
    // Cache not yet written is given back only once the disk has it: not free now.
    EXPECT_EQ(controlGroupMemoryLeft(root.filePath(QStringLiteral("proc-self-cgroup")),
                                     root.filePath(QStringLiteral("cgroup")),
                                     UnwrittenCache::CountsAsUsed),
              (512 - 150) * kMiB);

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
    const olvenar_test::MemoryGroup group(256 * kMiB);
    if (!group.made())
        GTEST_SKIP() << group.why().toStdString();
    EXPECT_GT(controlGroupMemoryLeft(), 0);
    EXPECT_LE(controlGroupMemoryLeft(), 256 * kMiB);
    EXPECT_LE(availableMemoryBytes(), 256 * kMiB);
    EXPECT_LE(largestLoadableText(), 128 * kMiB) << "half of what the group leaves, at most";
}

} // namespace
