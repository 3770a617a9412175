#pragma once

#include <QString>
#include <utility>

#include "core/document/text_document.h"
#include "ui/text_view/row_index.h"

// A text and its display rows: which row holds a position, and where each row starts and
// ends. It knows no font and no widget, so everything here is a matter of offsets. Offsets
// are bytes of the text (olvenar::TextDocument), each where a character starts; the view
// turns them into UTF-16 offsets only where Qt asks for those. Rows are numbered from 0; an
// empty text has no rows, yet a caret still sits on a (virtual) row 0.
class TextRows
{
public:
    TextRows() = default;

    const olvenar::TextDocument &document() const { return m_text; }
    const RowIndex &index() const { return m_index; }
    qsizetype size() const { return qsizetype(m_text.size()); }

    // Takes a new text with the rows prepared elsewhere for it (on a worker thread, say). An
    // index that plainly belongs to another text is not trusted but built anew.
    void reset(olvenar::TextDocument text, RowIndex index);
    void reset(olvenar::TextDocument text);
    // Puts `replacement` in place of [position, position + length) and returns what was there
    // together with the rows the change touched; only the lines it touched are measured again.
    std::pair<olvenar::TextDocument, RowSplice> replace(qsizetype position, qsizetype length,
                                                        const olvenar::TextDocument &replacement);
    // Swaps the whole text for another, handing the earlier one back without a copy, with its
    // rows, so that putting it back measures nothing.
    std::pair<olvenar::TextDocument, RowIndex> replaceAll(olvenar::TextDocument text);
    std::pair<olvenar::TextDocument, RowIndex> replaceAll(olvenar::TextDocument text,
                                                          RowIndex index);

    // An editable view shows an empty row after a final newline, where the caret goes after
    // Enter at the end; it is in no index, as it holds no character.
    void setOpenRowShown(bool shown) { m_openRowShown = shown; }

    qsizetype rowCount() const;
    qsizetype shownRowCount() const;
    qsizetype rowOf(qsizetype pos) const;
    qsizetype rowStart(qsizetype row) const;
    qsizetype rowEnd(qsizetype row) const;        // start of the next row, newline included
    qsizetype rowDisplayEnd(qsizetype row) const; // end of what is drawn: without "\n" or "\r\n"
    // Where a long line is cut, the offset ending one row also starts the next; `atRowEnd`
    // says the caret sits at the end of the earlier row (after End, or a click past its end).
    qsizetype visualRowOf(qsizetype pos, bool atRowEnd) const;
    // A row as long as the longest one, to measure how wide the text gets; -1 without rows.
    qsizetype aLongestRow() const;

    // The text of [from, to) as UTF-16, and the drawn part of a row.
    QString textOf(qsizetype from, qsizetype to) const;
    QString rowText(qsizetype row) const;
    // UTF-16 units from the start of `row` to `pos`, and back.
    qsizetype columnOf(qsizetype row, qsizetype pos) const;
    qsizetype positionOfColumn(qsizetype row, qsizetype column) const;
    // The whole text's UTF-16 offsets: of a position, and the position of one.
    qsizetype unitsBefore(qsizetype pos) const { return qsizetype(m_text.unitsBefore(size_t(pos))); }
    qsizetype positionOfUnits(qsizetype units) const;
    qsizetype units() const { return qsizetype(m_text.units()); }
    unsigned char byteAt(qsizetype pos) const { return m_text.byteAt(std::size_t(pos)); }

private:
    bool hasOpenRow() const;
    qsizetype lineCount() const; // lines that have a row: a final empty line has none
    qsizetype lineLength(qsizetype line) const;
    qsizetype firstRowOfLine(qsizetype line) const;
    // The line of a row, and which of its rows it is.
    std::pair<qsizetype, qsizetype> lineOfRow(qsizetype row) const;
    qsizetype cut(qsizetype lineStart, qsizetype k) const;
    qsizetype lineRows(qsizetype line) const;

    olvenar::TextDocument m_text;
    RowIndex m_index;
    bool m_openRowShown = false;
};
