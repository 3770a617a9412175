#pragma once

#include <QString>
#include <cstddef>

#include "core/result/result.h"

// The words for a change that could not be worked out or passed on.

// The status line's few words for a comparison refused for want of memory, and what it says
// at length: how much it needed and how much there was (TooLarge: `size` and `limit`).
QString comparisonRefusedStatus();
QString comparisonRefusedDetails(const olvenar::Failure &failure);

// A diff too large for the clipboard, with its size and the largest that is copied.
QString diffTooLargeToCopyMessage(std::size_t bytes, std::size_t limit);

// A diff that could not be written to a file.
QString diffNotSavedMessage(const olvenar::Failure &failure);
