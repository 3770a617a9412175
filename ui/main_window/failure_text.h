#pragma once

#include <QString>

#include "core/result/result.h"

// A failure that a reader, the file loading or the editor launcher reported, in the words the
// user reads: the file concerned first (with the platform's separators), then what happened.
QString failureText(const olvenar::Failure &failure);
