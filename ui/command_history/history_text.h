#pragma once

#include <QString>

#include "core/history/command_history.h"

// How a history entry reads in the windows, and the search over entries.

// One line for a list: the command as typed, then its parameters that are not empty. Line
// ends, tabs and other control characters show as visible symbols, so that a pasted newline
// neither hides the rest nor breaks the row, and a very long command is cut short with "…".
QString historyEntryLine(const olvenar::HistoryEntry &entry);

// Whether the entry's command or one of its parameters holds `search`, letters compared
// without regard to case, full-width letters included ("ＡＢＣ" finds "ａｂｃ"). Everything
// matches an empty search.
bool historyEntryMatches(const olvenar::HistoryEntry &entry, const QString &search);
