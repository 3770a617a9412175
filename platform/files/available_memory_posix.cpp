#include "platform/files/text_limit.h"

#include <QByteArray>
#include <QFile>

#include <unistd.h>

qint64 availableMemoryBytes()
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
