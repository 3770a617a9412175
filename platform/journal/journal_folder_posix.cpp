#include <QDir>

#include "platform/journal/journal_folder.h"

QString journalFolder()
{
    // The base directory specification: a relative XDG_STATE_HOME is to be ignored.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/olvenar");
}
