#pragma once

#include <cstddef>
#include <vector>

#include "core/document/text_buffer.h"
#include "core/document/text_document.h"

namespace olvenar {

// The most bytes a row of a view holds: a longer line is cut into several rows.
inline constexpr std::size_t kMaxRowBytes = TextBuffer::kLongLineBytes;

// Which lines of a text are cut into several rows. A row is one line of the text, or a slice
// of a line longer than kMaxRowBytes, so that no row ever makes painting or hit-testing
// costly; where every other row starts follows from the text's own line index, so this is all
// a view keeps besides the text. Built with the text's buffer for a loaded text, off the
// window's thread (BuildRowIndex is a pure function).
struct RowIndex
{
    std::vector<LongLine> longLines; // in the order of the lines, rowsBefore counted
    std::size_t longestLine = 0;     // the line of the longest row
    std::size_t longestRow = 0;      // the bytes of the longest row, at most kMaxRowBytes

    bool operator==(const RowIndex &) const = default;
};

RowIndex BuildRowIndex(const TextDocument &text);
// Sets rowsBefore of the long lines from `from` on, after a change to the list.
void CountRowsBefore(RowIndex &index, std::size_t from);

// How many rows a line of `length` bytes (without its line end) takes.
inline std::size_t RowsOfLine(std::size_t length)
{
    return length <= kMaxRowBytes ? 1 : (length + kMaxRowBytes - 1) / kMaxRowBytes;
}

} // namespace olvenar
