#include <QDir>

#include "platform/journal/journal_folder.h"

QString journalFolder()
{
    // XDG_STATE_HOME counts only as an absolute path; a relative one is ignored, as desktops do.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/olvenar");
}
