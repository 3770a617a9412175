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

// The whole of standard error as its details show it: all of it, or its first part, how much
// was left out, and its last part.
QString errorOutputText(const QString &head, qint64 dropped, const QString &tail);

// What the status line adds to a command's end: that it was stopped for its error output past
// `limit` bytes, that the tool ended `count` processes that it left running, or that its
// result may be cut short for want of room: a full disk, or the limit on the size of files.
QString errorOutputOverflowNote(qint64 limit);
QString leftoverProcessesNote(int count);
QString cutShortByFullDiskNote();
QString cutShortByFileSizeLimitNote();

// Asked before a result that may be cut short (LoadedResult::cutShort) is passed on: moved up
// into the input area, or saved.
QString moveUpIncompleteQuestion();
QString saveIncompleteQuestion();
