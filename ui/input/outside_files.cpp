/*
 * Sorts URLs from a drop or the command line into one file to open and lists of what is left
 * unopened, keeping the order they came in.
 */
#include "ui/input/outside_files.h"

#include <QDir>
#include <QFileInfo>

OutsideFiles sortOutsideFiles(const QList<QUrl> &urls)
{
    OutsideFiles sorted;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile()) {
            sorted.notLocal << url.toDisplayString();
            continue;
        }
        const QFileInfo info(url.toLocalFile());
        const QString path = QDir::toNativeSeparators(info.absoluteFilePath());
        if (info.isDir())
            sorted.folders << path;
        else if (sorted.file.isEmpty())
            sorted.file = path;
        else
            sorted.moreFiles << path;
    }
    return sorted;
}

QList<QUrl> urlsOfPaths(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return urls;
}
