#include "platform/files/control_group_memory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <algorithm>
#include <optional>

namespace {

// Kernels write "no limit" as "max" (v2) or as a number near 2^63 (v1).
constexpr qint64 kNoLimitAbove = qint64(1) << 62;

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

std::optional<qint64> numberIn(const QString &path)
{
    bool ok = false;
    const qint64 number = contentsOf(path).toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// A field of memory.stat ("inactive_file 12345").
qint64 statField(const QString &folder, const QByteArray &name)
{
    for (const QByteArray &line : contentsOf(folder + QStringLiteral("/memory.stat")).split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts[0] == name)
            return parts[1].toLongLong();
    }
    return 0;
}

struct Files
{
    const char *limit;
    const char *usage;
    // The fields of memory.stat that count file cache it can drop: the active part as well,
    // which the kernel moves to the inactive one under pressure. A mapped text read twice
    // (indexed, then shown) is all active, and is no more the tool's memory than before.
    const char *reclaimable;
    const char *reclaimableActive;
    // The fields that count file cache not yet on the disk, which cannot be dropped before
    // it is written: a copy just made of a large file is all of that for a while.
    const char *dirty;
    const char *writeback;
};

// The least that any group from `folder` up to `top` leaves; -1 where none limits.
qint64 leftFrom(QString folder, const QString &top, const Files &files, UnwrittenCache unwritten)
{
    qint64 least = -1;
    for (;;) {
        const std::optional<qint64> limit = numberIn(folder + QLatin1Char('/') + QLatin1String(files.limit));
        if (limit && *limit < kNoLimitAbove) {
            qint64 droppable = statField(folder, files.reclaimable) +
                               statField(folder, files.reclaimableActive);
            if (unwritten == UnwrittenCache::CountsAsUsed)
                droppable -= statField(folder, files.dirty) + statField(folder, files.writeback);
            const qint64 used = numberIn(folder + QLatin1Char('/') + QLatin1String(files.usage)).value_or(0)
                                - std::max<qint64>(droppable, 0);
            const qint64 left = std::max<qint64>(*limit - std::max<qint64>(used, 0), 0);
            least = least < 0 ? left : std::min(least, left);
        }
        if (folder.size() <= top.size())
            return least;
        folder = folder.left(folder.lastIndexOf(QLatin1Char('/')));
    }
}

} // namespace

qint64 controlGroupMemoryLeft(const QString &procCgroup, const QString &root,
                              UnwrittenCache unwritten)
{
    qint64 least = -1;
    const auto take = [&least](qint64 left) {
        if (left >= 0)
            least = least < 0 ? left : std::min(least, left);
    };
    // Lines of "hierarchy:controllers:path"; v2 is the one with hierarchy 0 and no controllers.
    for (const QByteArray &line : contentsOf(procCgroup).split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        const QString path = QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + 2));
        const QString relative = path == QLatin1String("/") ? QString() : path;
        if (fields[0] == "0" && fields[1].isEmpty()) {
            // v2, mounted at the root itself or, beside v1, under "unified".
            for (const QString &top : {root, root + QStringLiteral("/unified")}) {
                if (QFile::exists(top + QStringLiteral("/cgroup.controllers")))
                    take(leftFrom(top + relative, top,
                                  {"memory.max", "memory.current", "inactive_file", "active_file", "file_dirty",
                                   "file_writeback"},
                                  unwritten));
            }
        } else if (fields[1].split(',').contains("memory")) {
            const QString top = root + QStringLiteral("/memory");
            take(leftFrom(top + relative, top,
                          {"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file",
                           "total_active_file",
                           "total_dirty", "total_writeback"},
                          unwritten));
        }
    }
    return least;
}
