#pragma once

#include <QString>

#include "core/result/result.h"

// Where the journals of the work in progress live: the user's state folder
// ($XDG_STATE_HOME/olvenar, by default ~/.local/state/olvenar; %LOCALAPPDATA%\olvenar on
// Windows).
QString journalFolder();

// Makes `folder` where it is missing and leaves it to its owner alone (0700): the journals
// hold what the user typed.
olvenar::Result<void> makePrivateFolder(const QString &folder);
