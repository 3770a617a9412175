/*
 * Builds a text's row index, which lists every line longer than kMaxRowBytes and the longest row,
 * and numbers the extra rows that cut lines add.
 */
#include "ui/text_view/row_index.h"

// Each long line's rowsBefore is the sum of (rows − 1) over the long lines before it. For example,
// a first long line of 3 rows gives the next one rowsBefore 2. Starting at `from` reuses the entry
// before it, so that entry must already be correct.
void countRowsBefore(RowIndex &index, std::size_t from)
{
    qsizetype before = from == 0 ? 0
                                 : index.longLines[from - 1].rowsBefore +
                                       rowsOfLine(index.longLines[from - 1].length) - 1;
    for (std::size_t i = from; i < index.longLines.size(); ++i) {
        index.longLines[i].rowsBefore = before;
        before += rowsOfLine(index.longLines[i].length) - 1;
    }
}

RowIndex buildRowIndex(const olvenar::TextDocument &text)
{
    RowIndex index;
    // A text held in one buffer reuses that buffer's list, so the text is not scanned again.
    if (const olvenar::TextBuffer *buffer = text.soleBuffer()) {
        // The buffer listed its long lines when it was indexed, on the loading thread.
        for (const olvenar::TextBuffer::LongLine &line : buffer->longLines())
            index.longLines.push_back({qsizetype(line.line), qsizetype(line.length), 0});
        index.longestLine = qsizetype(buffer->longestLine().line);
        index.longestRow = std::min(qsizetype(buffer->longestLine().length), kMaxRowBytes);
    } else {
        // Otherwise the text is scanned newline by newline, and the loop ends once start passes
        // the text's size.
        const qsizetype size = qsizetype(text.size());
        qsizetype start = 0;
        for (qsizetype line = 0; start < size; ++line) {
            const qsizetype newline = qsizetype(text.nextNewline(std::size_t(start)));
            qsizetype length = newline - start;
            // A "\r" before "\n" is not counted; a last line with no newline keeps its trailing
            // "\r".
            if (newline < size && length > 0 && text.byteAt(std::size_t(newline - 1)) == '\r')
                --length;
            if (length > kMaxRowBytes)
                index.longLines.push_back({line, length, 0});
            // The width is capped at kMaxRowBytes, because a longer line is cut into rows no wider
            // than that.
            if (std::min(length, kMaxRowBytes) > index.longestRow) {
                index.longestRow = std::min(length, kMaxRowBytes);
                index.longestLine = line;
            }
            start = newline + 1;
        }
    }
    countRowsBefore(index, 0);
    return index;
}
