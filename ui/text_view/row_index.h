#pragma once

#include <QtGlobal>
#include <vector>

#include "core/document/row_index.h"

// The view counts rows and bytes as Qt does, signed.
using olvenar::RowIndex;
inline constexpr qsizetype kMaxRowBytes = qsizetype(olvenar::kMaxRowBytes);

// How many rows a line of `length` bytes (without its line end) takes.
inline qsizetype rowsOfLine(qsizetype length)
{
    return qsizetype(olvenar::RowsOfLine(std::size_t(length)));
}

// The rows an edit touched: rows [first, first + removedRows) before the edit became rows
// [first, first + insertedRows) after it. Later rows hold the same characters as before, only
// moved in the text and renumbered.
struct RowSplice
{
    qsizetype first = 0;
    qsizetype removedRows = 0;
    qsizetype insertedRows = 0;
};
