/*
 * LOCALAPPDATA when it is absolute, else AppData/Local under home, with "/olvenar" added.
 */
#include <QDir>

#include "platform/journal/journal_folder.h"

QString journalFolder()
{
    QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (local.isEmpty() || QDir::isRelativePath(local))
        local = QDir::homePath() + QStringLiteral("/AppData/Local");
    return QDir::fromNativeSeparators(local) + QStringLiteral("/olvenar");
}
