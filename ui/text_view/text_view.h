#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QInputMethodEvent>
#include <QPointF>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ui/text_view/edit_history.h"
#include "ui/text_view/row_index.h"

class QTextLayout;

// A view of a large text that keeps the text and its row index and paints only the visible
// rows, so that showing hundreds of megabytes takes well under a second. Selection with mouse
// and keyboard, copy, select all, both scroll bars, and the text reachable through the
// accessibility interface like any text box. Read-only by default, as the result area uses
// it; made editable it serves as the input area, and every edit costs time in its own size
// (plus moving the text after it once), never in a rebuild of the whole view.
class TextView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TextView(QWidget *parent = nullptr);
    ~TextView() override;

    // Replaces the whole content and forgets the edit history. The overload with an index
    // takes one built elsewhere for this very text (for instance on a worker thread).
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

    // A read-only view refuses typing, paste, cut and the like from the user; the editing
    // functions below still work, for the program's own changes.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // Puts `text` at the caret in place of the selection, as one undoable step.
    void insertText(const QString &text);
    // Replaces the whole text as one undoable step: Undo brings the earlier text back as it
    // was, held meanwhile without a copy.
    void replaceAll(const QString &text);
    bool isUndoAvailable() const { return m_history.canUndo(); }
    bool isRedoAvailable() const { return m_history.canRedo(); }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public slots:
    void copy() const;
    void selectAll();
    void cut();
    void paste();
    void undo();
    void redo();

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
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    friend class TextViewAccessible;

    // Row geometry. Rows are addressed by index into m_index.starts; an empty text has no
    // rows, yet the caret still sits on a (virtual) row 0.
    qsizetype rowOf(qsizetype pos) const;
    qsizetype rowStart(qsizetype row) const;
    qsizetype rowEnd(qsizetype row) const;        // start of the next row, newline included
    qsizetype rowDisplayEnd(qsizetype row) const; // end of what is drawn: without "\r\n"
    // An editable view shows an empty row after a final newline, where the caret goes after
    // Enter at the end; it is in no index, as it holds no character.
    qsizetype shownRowCount() const;
    int rowHeight() const;
    int visibleRows() const;
    qsizetype firstVisibleRow() const;
    int textOriginX() const;

    QTextLayout &layoutForRow(qsizetype row) const;
    // A layout of the row's drawn text with `insert` put in at `column`, for the text an
    // input method is composing, which is shown but not yet part of the text.
    std::unique_ptr<QTextLayout> makeRowLayout(qsizetype row, qsizetype column = 0,
                                               const QString &insert = QString()) const;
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

    // ---- editing (text_view_editing.cpp) ----
    enum class Caret { AfterChange, AtStart };
    bool handleEditKey(QKeyEvent *event);
    // The user's and the program's edits: [from, to) becomes `text`, one step of the history.
    void replaceRange(qsizetype from, qsizetype to, const QString &text, EditHistory::Kind kind);
    void deleteSelectionOr(qsizetype from, qsizetype to);
    void swapStep(EditHistory::Step &step);
    // Puts `replacement` in place of [position, position + length) and brings the row index,
    // cached layouts, scroll range, caret and listeners up to date; returns what it took out.
    QString swapText(qsizetype position, qsizetype length, const QString &replacement, Caret caret);
    void forgetLayouts(const RowSplice &splice);
    void notifyTextSwapped(qsizetype position, const QString &taken, const QString &replacement,
                           qsizetype caretAt);
    std::pair<qsizetype, qsizetype> surroundingRange() const; // what an input method sees
    QRect composingCaretRect() const; // the caret, inside the composed text if there is one
    bool caretDrawn() const;
    void restartCaretBlink();
    void clearComposition();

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

    bool m_readOnly = true;
    EditHistory m_history;
    bool m_editing = false; // an edit moves the caret; that must not end a typed run
    // What an input method is composing: drawn at the caret, underlined, not in the text.
    QString m_preedit;
    QList<QInputMethodEvent::Attribute> m_preeditFormats; // relative to the composed text
    int m_preeditCursor = 0;
    bool m_preeditCursorShown = true;
    QBasicTimer m_caretTimer;
    bool m_caretBlinkOn = true;
};
