#pragma once

#include <QString>

#include "core/journal/journal_record.h"

class QDialog;
class QWidget;

// What the journal holds against what the window shows now: the fields that differ, then the
// input area's text as a unified diff from the window's text to the journal's.
QString journalDifferencesText(const olvenar::JournalRecord &journal,
                               const olvenar::JournalRecord &now);

// A window-modal dialog that shows `text`, closed by "閉じる"; it deletes itself once closed.
QDialog *openJournalDifferences(QWidget *parent, const QString &text);
