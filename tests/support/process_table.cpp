/*
 * Counts processes whose /proc command line contains the marker bytes, visiting every /proc
 * directory entry.
 */
#include "support/process_table.h"

#include <QDir>
#include <QFile>

namespace olvenar_test {

int processesWith(const QByteArray &marker)
{
    int count = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // An entry whose cmdline cannot be opened, such as an ended process, is not counted.
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(marker))
            ++count;
    }
    return count;
}

} // namespace olvenar_test
