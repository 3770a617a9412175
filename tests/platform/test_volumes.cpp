// What the drive list offers on POSIX, and which drive holds a path.
#include <QDir>
#include <gtest/gtest.h>

#include "platform/desktop/volumes.h"
#include "platform/desktop/volumes_posix.h"

namespace {

// Collects each volume's root path in list order, so a comparison shows which drive is missing,
// extra or out of place as plain paths.
QStringList roots(const QList<Volume> &volumes)
{
    QStringList out;
    for (const Volume &v : volumes)
        out.append(v.rootPath);
    return out;
}

TEST(RecognisableVolumes, KeepsTheUsersPlacesAndDropsTheSystemsOwn)
{
    // Besides the user's places, the mount table holds kernel, runtime and system mounts, a mount
    // on a file (/etc/hosts), a duplicate /home, a trailing slash (/data/) and a relative path,
    // each of which the expected list shows kept once or dropped.
    const QList<MountedFileSystem> mounts = {
        {"/", "overlay", ""},
        {"/proc", "proc", ""},
        {"/sys", "sysfs", ""},
        {"/sys/fs/cgroup", "cgroup2", ""},
        {"/dev", "devtmpfs", ""},
        {"/dev/shm", "tmpfs", ""},
        {"/run", "tmpfs", ""},
        {"/run/user/1000", "tmpfs", ""},
        {"/run/user/1000/gvfs", "fuse.gvfsd-fuse", ""},
        {"/snap/core22/864", "squashfs", ""},
        {"/tmp", "tmpfs", ""},
        {"/boot/efi", "vfat", "ESP"},
        {"/etc/hosts", "ext4", ""},
        {"/usr/local", "ext4", ""},
        {"/var/lib/docker", "ext4", ""},
        {"/home", "ext4", ""},
        {"/home/aiko", "ext4", ""},
        {"/media/aiko/USB STICK", "vfat", "USB STICK"},
        {"/run/media/aiko/DISC", "iso9660", "DISC"},
        {"/mnt/backup", "ext4", "Backup"},
        {"/data/", "xfs", ""},
        {"/home", "ext4", ""},
        {"relative", "ext4", ""},
    };
    const QList<Volume> volumes = recognisableVolumes(mounts, "/home/aiko");
    // Root comes first, then the home folder under its own label, then the rest sorted by root
    // path, with /data/ cleaned to /data and a mount's label appended in brackets as for
    // /mnt/backup.
    const QList<Volume> expected = {
        {"/", "/"},
        {"~ (ホーム)", "/home/aiko"},
        {"/data", "/data"},
        {"/home", "/home"},
        {"/media/aiko/USB STICK", "/media/aiko/USB STICK"},
        {"/mnt/backup [Backup]", "/mnt/backup"},
        {"/run/media/aiko/DISC", "/run/media/aiko/DISC"},
    };
    // Comparing the roots first gives a readable failure when the order or the set differs, before
    // the labels are compared too.
    EXPECT_EQ(roots(volumes), roots(expected));
    EXPECT_EQ(volumes, expected);
}

// Home is added only when it is non-empty and not root itself; "/home/aiko/" is cleaned to the
// same entry as "/home/aiko".
TEST(RecognisableVolumes, RootAlwaysAndHomeOnlyWhenItIsAFolderOfItsOwn)
{
    EXPECT_EQ(roots(recognisableVolumes({}, "/home/aiko")), QStringList({"/", "/home/aiko"}));
    EXPECT_EQ(roots(recognisableVolumes({}, "/")), QStringList({"/"}));
    EXPECT_EQ(roots(recognisableVolumes({}, "")), QStringList({"/"}));
    EXPECT_EQ(roots(recognisableVolumes({}, "/home/aiko/")), QStringList({"/", "/home/aiko"}));
}

// The expected value is an index into `volumes`, or -1 for no drive. A root holds a path only at a
// whole name: "/home/aikox" falls to /home (2), not ~ (1), and "/home/aiko/../bob" is cleaned
// first, giving /home too.
TEST(VolumeHolding, TheLongestRootThatHoldsThePathWholeNamesOnly)
{
    const QList<Volume> volumes = {
        {"/", "/"},
        {"~", "/home/aiko"},
        {"/home", "/home"},
        {"USB", "/media/aiko/USB"},
    };
    const struct
    {
        const char *path;
        int drive;
    } cases[] = {
        {"/home/aiko/docs/a.txt", 1},
        {"/home/aiko", 1},
        {"/home/aiko/", 1},
        {"/home/aikox", 2},
        {"/home/aiko/../bob", 2},
        {"/home", 2},
        {"/usr/bin", 0},
        {"/", 0},
        {"/media/aiko/USB", 3},
        {"/media/aiko/USB2", 0},
        {"relative/path", -1},
        {"", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(volumeHolding(volumes, QString::fromUtf8(c.path)), c.drive);
    }
    EXPECT_EQ(volumeHolding({}, "/home"), -1);
}

// Runs against this machine's real mounts, so it checks only what any POSIX machine gives: root,
// then the cleaned home path.
TEST(ListVolumes, ThisMachineOffersRootAndHomeAndNoPseudoFileSystems)
{
    const QList<Volume> volumes = listVolumes();
    ASSERT_GE(volumes.size(), 2);
    EXPECT_EQ(volumes[0].rootPath, "/");
    EXPECT_EQ(volumes[1].rootPath, QDir::cleanPath(QDir::homePath()));
    for (const Volume &v : volumes) {
        SCOPED_TRACE(v.rootPath.toStdString());
        EXPECT_FALSE(v.rootPath.startsWith("/proc") || v.rootPath.startsWith("/sys"));
        EXPECT_FALSE(v.label.isEmpty());
    }
    const std::optional<Volume> home = driveOfPath(QDir::homePath() + "/some/file.txt");
    ASSERT_TRUE(home.has_value());
    EXPECT_EQ(home->rootPath, QDir::cleanPath(QDir::homePath()));
}

} // namespace
