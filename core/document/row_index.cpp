/*
 * Lists the lines longer than kMaxRowBytes, and the longest row, either by taking a sole buffer's
 * own list or by walking the document line by line. It then gives each listed line the count of
 * extra rows the long lines before it add.
 */
#include "core/document/row_index.h"

#include <algorithm>

namespace olvenar {

void CountRowsBefore(RowIndex &index, std::size_t from)
{
    // The count continues from the entry before `from`: its rowsBefore plus the rows it takes
    // beyond one. For example, a 10000-byte line takes (10000 + 4095) / 4096 = 3 rows and so adds
    // 2.
    std::size_t before = from == 0 ? 0
                                   : index.longLines[from - 1].rowsBefore +
                                         RowsOfLine(index.longLines[from - 1].length) - 1;
    for (std::size_t i = from; i < index.longLines.size(); ++i) {
        index.longLines[i].rowsBefore = before;
        before += RowsOfLine(index.longLines[i].length) - 1;
    }
}

RowIndex BuildRowIndex(const TextDocument &text)
{
    RowIndex index;
    if (const TextBuffer *buffer = text.soleBuffer()) {
        // The buffer listed its long lines when it was indexed, on the loading thread.
        index.longLines = buffer->longLines();
        index.longestLine = buffer->longestLine().line;
        index.longestRow = std::min(buffer->longestLine().length, kMaxRowBytes);
    } else {
        const std::size_t size = text.size();
        std::size_t start = 0;
        for (std::size_t line = 0; start < size; ++line) {
            const std::size_t newline = text.nextNewline(start);
            std::size_t length = newline - start;
            // Only a line that ends in '\n' drops a '\r' before it; a last line without one keeps
            // every byte.
            if (newline < size && length > 0 && text.byteAt(newline - 1) == '\r')
                --length;
            if (length > kMaxRowBytes)
                index.longLines.push_back({line, length, 0});
            if (std::min(length, kMaxRowBytes) > index.longestRow) {
                index.longestRow = std::min(length, kMaxRowBytes);
                index.longestLine = line;
            }
            start = newline + 1;
        }
    }
    CountRowsBefore(index, 0);
    return index;
}

} // namespace olvenar
