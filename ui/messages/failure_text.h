#pragma once

#include <QString>

#include "core/result/result.h"

// A failure in the words the user reads: for a file, the file first (with the platform's
// separators), then what happened; for a folder pane, the folder or drive in the sentence.
QString failureText(const olvenar::Failure &failure);
