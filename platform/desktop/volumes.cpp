/*
 * Finds the listed volume that holds a path by comparing cleaned paths with the platform's case
 * rule, and looks up a path's drive among the volumes listed at that moment.
 */
#include "platform/desktop/volumes.h"

#include <QDir>

int volumeHolding(const QList<Volume> &volumes, const QString &path)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return -1;
    // Cleaning makes "/home//ann/." into "/home/ann" before the roots are compared.
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    const Qt::CaseSensitivity cs = fileNameCaseSensitivity();
    int best = -1;
    qsizetype bestLength = -1;
    for (qsizetype i = 0; i < volumes.size(); ++i) {
        const QString root = QDir::cleanPath(volumes[i].rootPath);
        // A root ends in "/" only when it is a file system's top ("/", "C:/").
        const bool holds =
            clean.compare(root, cs) == 0 ||
            (clean.startsWith(root, cs) &&
             (root.endsWith(QLatin1Char('/')) || clean.at(root.size()) == QLatin1Char('/')));
        // Only a strictly longer root wins, so "/home" beats "/" for "/home/x", and of two equal
        // roots the first listed is kept.
        if (holds && root.size() > bestLength) {
            best = int(i);
            bestLength = root.size();
        }
    }
    return best;
}

std::optional<Volume> driveOfPath(const QString &path)
{
    const QList<Volume> volumes = listVolumes();
    const int index = volumeHolding(volumes, path);
    if (index < 0)
        return std::nullopt;
    return volumes[index];
}
