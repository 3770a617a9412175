#pragma once

#include <QString>

#include "core/result/result.h"

// A file picked in the input pane, as the input area shows it: an RTF document as its visible
// text, any other file as decoded plain text. A file that is not text (NotText), too large
// (TooLarge), vanished or unreadable (System) fails instead, naming the file, and nothing is
// shown.
olvenar::Result<QString> readInputFile(const QString &path);
