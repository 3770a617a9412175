#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointF>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

class QTextLayout;

// Where each display row of a text starts. Built once per text, off the UI thread when the
// text is large (buildRowIndex is a pure function); a row is one line of the text, or a
// slice of a very long line so that no row ever makes painting or hit-testing costly.
struct RowIndex
{
    std::vector<qsizetype> starts; // offset of each row's first character in the text
    qsizetype longestRow = 0;      // length in characters of the longest row
};

RowIndex buildRowIndex(const QString &text);

// The result area: a read-only view of a large text that keeps the text and its row index
// and paints only the visible rows, so that showing hundreds of megabytes takes well under
// a second. Selection with mouse and keyboard, copy, select all, both scroll bars, and the
// text reachable through the accessibility interface like any text box.
class ResultView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit ResultView(QWidget *parent = nullptr);
    ~ResultView() override;

    // Replaces the whole content. The overload with an index takes one built elsewhere for
    // this very text (for instance on a worker thread).
    void setText(const QString &text);
    void setText(const QString &text, RowIndex index);
    const QString &text() const { return m_text; }
    void clear();

    qsizetype rowCount() const;
    QString selectedText() const;
    qsizetype selectionStart() const;
    qsizetype selectionEnd() const;
    void setSelection(qsizetype start, qsizetype end);
    qsizetype cursorPosition() const { return m_cursor; }

public slots:
    void copy() const;
    void selectAll();

signals:
    void textChanged();
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent *event) override;

private:
    friend class ResultViewAccessible;

    // Row geometry. Rows are addressed by index into m_index.starts; an empty text has no
    // rows, yet the caret still sits on a (virtual) row 0.
    qsizetype rowOf(qsizetype pos) const;
    qsizetype rowStart(qsizetype row) const;
    qsizetype rowEnd(qsizetype row) const;        // start of the next row, newline included
    qsizetype rowDisplayEnd(qsizetype row) const; // end of what is drawn: without "\r\n"
    int rowHeight() const;
    int visibleRows() const;
    qsizetype firstVisibleRow() const;
    int textOriginX() const;

    QTextLayout &layoutForRow(qsizetype row) const;
    void trimLayoutCache(qsizetype keepFirst, qsizetype keepLast) const;

    // Where a long line is cut, the offset ending one row also starts the next; `atRowEnd`
    // says the caret sits at the end of the earlier row (after End, or a click past its end).
    qsizetype visualRowOf(qsizetype pos, bool atRowEnd) const;
    qsizetype positionAt(QPointF viewportPoint, bool *atRowEnd = nullptr) const;
    qsizetype positionInRowAtX(qsizetype row, qreal x) const;
    qreal xInRow(qsizetype row, qsizetype pos) const; // from the row's start
    qreal xOfPosition(qsizetype pos) const;
    QRect caretRect(qsizetype pos, bool atRowEnd = false) const; // viewport coordinates

    qsizetype nextPosition(qsizetype pos) const;
    qsizetype previousPosition(qsizetype pos) const;
    qsizetype nextWordPosition(qsizetype pos) const;
    qsizetype previousWordPosition(qsizetype pos) const;
    std::pair<qsizetype, qsizetype> wordAt(qsizetype pos) const;

    bool handleMoveKey(QKeyEvent *event);
    void moveCursor(qsizetype pos, bool keepAnchor, bool atRowEnd = false);
    void setAnchorAndCursor(qsizetype anchor, qsizetype cursor, bool atRowEnd = false);
    void ensurePositionVisible(qsizetype pos, bool atRowEnd = false);
    void updateScrollBars();
    void measureContentWidth();
    void noteRowWidth(qreal width) const;
    void dragTo(QPointF viewportPoint);

    QString m_text;
    RowIndex m_index;
    qsizetype m_anchor = 0;
    qsizetype m_cursor = 0;
    bool m_cursorAtRowEnd = false;

    // Laid-out rows, kept only for what is on screen (plus what keyboard or mouse just
    // touched) so memory stays flat however large the text is.
    mutable std::unordered_map<qsizetype, std::unique_ptr<QTextLayout>> m_layouts;
    // Widest row known in pixels. It only grows while a text is shown, as rows wider than the
    // first estimate get laid out, so the horizontal range never cuts text off.
    mutable qreal m_contentWidth = 0;
    mutable bool m_scrollBarUpdatePending = false;
    qreal m_desiredX = -1; // caret column kept across Up/Down moves; -1 = take the caret's
    bool m_dragging = false;
    QPointF m_lastDragPoint;
    QBasicTimer m_autoScrollTimer;
};
