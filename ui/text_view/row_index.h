#pragma once

#include <QtGlobal>
#include <vector>

#include "core/document/text_document.h"

// Which lines of a text are cut into several rows. A row is one line of the text, or a slice
// of a line longer than kMaxRowBytes, so that no row ever makes painting or hit-testing
// costly; where every other row starts follows from the text's own line index, so this is all
// the view keeps besides the text. Built with the text's buffer for a loaded text, off the
// window's thread (buildRowIndex is a pure function).
inline constexpr qsizetype kMaxRowBytes = qsizetype(olvenar::TextBuffer::kLongLineBytes);

struct RowIndex
{
    struct LongLine
    {
        qsizetype line = 0;        // the line's number
        qsizetype length = 0;      // its bytes without "\n" or "\r\n"
        qsizetype rowsBefore = 0;  // rows that cut lines before it add to one row per line
        bool operator==(const LongLine &) const = default;
    };
    std::vector<LongLine> longLines; // in the order of the lines
    qsizetype longestLine = 0;       // the line of the longest row
    qsizetype longestRow = 0;        // the bytes of the longest row, at most kMaxRowBytes

    bool operator==(const RowIndex &) const = default;
};

RowIndex buildRowIndex(const olvenar::TextDocument &text);
// Sets rowsBefore of the long lines from `from` on, after a change to the list.
void countRowsBefore(RowIndex &index, std::size_t from);

// How many rows a line of `length` bytes (without its line end) takes.
inline qsizetype rowsOfLine(qsizetype length)
{
    return length <= kMaxRowBytes ? 1 : (length + kMaxRowBytes - 1) / kMaxRowBytes;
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
