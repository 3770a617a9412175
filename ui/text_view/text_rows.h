#pragma once

#include <QString>
#include <utility>

#include "ui/text_view/row_index.h"

// A text and its display rows: which row holds a position, and where each row starts and
// ends. It knows no font and no widget, so everything here is a matter of offsets. Rows are
// numbered from 0 in the order of the row index; an empty text has no rows, yet a caret still
// sits on a (virtual) row 0.
class TextRows
{
public:
    TextRows() = default;

    const QString &text() const { return m_text; }
    const RowIndex &index() const { return m_index; }

    // Takes a new text with an index built elsewhere for it (on a worker thread, say). An
    // index that plainly belongs to another text is not trusted but built anew.
    void reset(QString text, RowIndex index);
    // Puts `replacement` in place of [position, position + length) and returns what was there
    // together with the rows the change touched; only the lines it touched are scanned again.
    std::pair<QString, RowSplice> replace(qsizetype position, qsizetype length,
                                          const QString &replacement);
    // Swaps the whole text for another, handing the earlier one back without a copy.
    QString replaceAll(const QString &text);

    // An editable view shows an empty row after a final newline, where the caret goes after
    // Enter at the end; it is in no index, as it holds no character.
    void setOpenRowShown(bool shown) { m_openRowShown = shown; }

    qsizetype rowCount() const { return qsizetype(m_index.starts.size()); }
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

private:
    bool hasOpenRow() const;

    QString m_text;
    RowIndex m_index;
    bool m_openRowShown = false;
};
