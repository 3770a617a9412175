#include "platform/desktop/volumes.h"

#include <QDir>
#include <QFileInfo>

QList<Volume> listVolumes()
{
    // Every drive letter in use, also a drive without a medium: selecting one is how the user
    // learns that it is empty.
    QList<Volume> volumes;
    for (const QFileInfo &drive : QDir::drives()) {
        const QString root = drive.absoluteFilePath(); // "C:/"
        volumes.append({QDir::toNativeSeparators(root).chopped(1), root});
    }
    return volumes;
}

Qt::CaseSensitivity fileNameCaseSensitivity()
{
    return Qt::CaseInsensitive;
}
