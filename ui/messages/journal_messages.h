#pragma once

#include <QString>
#include <QStringList>

#include "core/result/result.h"

// The words for the journal of the work in progress.

// The question at start after an unclean end, and its three answers.
QString leftoverWorkQuestion();
QString restoreAnswer();
QString discardAnswer();
QString showDifferencesAnswer();

// Journals that could not be read and were moved to the names in `movedTo` (which say why),
// or, in `leftInPlace`, could not even be moved and stay where they were.
QString journalsSetAsideMessage(const QStringList &movedTo, const QStringList &leftInPlace);

// The file that the journal's input referred to changed or is gone: only what was typed
// came back.
QString referencedFileChangedMessage(const QString &path);

// The status line's note when the journal could not be written.
QString journalNotWrittenStatus(const olvenar::Failure &failure);
