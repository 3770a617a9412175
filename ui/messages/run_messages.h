#pragma once

#include <QString>

#include "core/result/result.h"

// What the window says when a step of a run fails: the text of its message box and of its
// status line. The run cycle reports only facts (which step, the system's message, the file,
// the sizes); the words are the window's.

QString folderNotMadeMessage(const olvenar::Failure &failure);
QString folderNotMadeStatus();

QString inputNotSavedMessage(const olvenar::Failure &failure);
QString inputNotSavedStatus(const olvenar::Failure &failure);

QString commandNotStartedMessage(const olvenar::Failure &failure);

// `outcome` says how the command ended, for an end that was not clean; empty otherwise.
QString resultNotLoadedMessage(const olvenar::Failure &failure, const QString &outcome);
QString resultNotLoadedStatus(const olvenar::Failure &failure);
