#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/diff/diff_rows.h"
#include "core/diff/inline_marks.h"
#include "core/document/text_document.h"

// The change from a run's input to its result, shown inline in the result area's place: every
// line of the result, and before the lines that a change added, the lines of the input that
// it removed, tinted red and green, with each line's numbers in the input and in the result.
// Inside a removed line and the added line in its place the characters that differ are marked
// again. Read-only. Only the rows on screen are read, decoded and compared, so that a text of
// a gigabyte scrolls as a screenful does.
class DiffView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit DiffView(QWidget *parent = nullptr);

    // Shows the comparison of `input` with `result`, its changes in `rows`, from the top.
    void setComparison(olvenar::TextDocument input, olvenar::TextDocument result,
                       std::shared_ptr<const olvenar::DiffRows> rows);
    void clearComparison();
    bool hasComparison() const { return m_rows != nullptr; }

    std::size_t changeCount() const { return m_rows ? m_rows->changeCount() : 0; }
    // The change last gone to, from 0; none until one is.
    std::optional<std::size_t> currentChange() const { return m_current; }
    // Goes to the next change after the current one (from the rows on screen when none is),
    // or the previous one, round from the last to the first and back.
    void showNextChange();
    void showPreviousChange();
    void showChange(std::size_t change);

    std::size_t firstVisibleRow() const;

    // What a row shows: the line numbers (empty where the row has none), its sign ('-', '+'
    // or ' '), its text as drawn, and the marked ranges of that text.
    struct ShownRow
    {
        QString inputNumber;
        QString resultNumber;
        QChar sign;
        QString text;
        std::vector<std::pair<int, int>> marks; // [from, to) in the text's UTF-16 units
    };
    ShownRow shownRow(std::size_t row) const;

signals:
    // The change gone to, or none.
    void currentChangeChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString lineText(const olvenar::TextDocument &text, std::size_t line) const;
    const olvenar::InlineMarks &marksOf(std::size_t change, std::size_t lineInChange) const;
    int rowHeight() const;
    int visibleRows() const;
    int gutterWidth() const;
    void updateScrollBars();

    olvenar::TextDocument m_input;
    olvenar::TextDocument m_result;
    std::shared_ptr<const olvenar::DiffRows> m_rows;
    std::size_t m_inputLines = 0;
    std::size_t m_resultLines = 0;
    std::optional<std::size_t> m_current;
    // The marks of the changed lines painted lately, by change and line in it.
    mutable std::map<std::pair<std::size_t, std::size_t>, olvenar::InlineMarks> m_marks;
    int m_widest = 0; // of the rows painted so far, for the horizontal scroll bar
};
