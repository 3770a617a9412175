#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointF>
#include <QList>
#include <QString>
#include <QUrl>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/text_view/edit_history.h"
#include "ui/text_view/text_change.h"
#include "ui/text_view/input_composition.h"
#include "ui/text_view/row_index.h"
#include "ui/text_view/row_layouts.h"
#include "ui/text_view/text_rows.h"

namespace text_view_keys {
enum class Move;
enum class Edit;
} // namespace text_view_keys

// A view of a large text that keeps the text as its UTF-8 bytes (olvenar::TextDocument) and
// paints only the visible rows, decoding just those, so that showing a gigabyte takes no
// longer than a screenful. Selection with mouse and keyboard, copy, select all, both scroll
// bars, and the text reachable through the accessibility interface like any text box.
// Read-only by default, as the result area uses it; made editable it serves as the input
// area, and every edit costs time in its own size, never in a rebuild of the whole view.
//
// Offsets in this interface are UTF-16 offsets, as in QString; inside, the view counts bytes.
//
// The widget combines parts that each stand alone: the text and its rows (TextRows), their
// layouts (RowLayouts), caret moves over the text (text_navigation.h), which key does what
// (key_bindings.h), input method composition (InputComposition) and the undo steps
// (EditHistory).
class TextView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TextView(QWidget *parent = nullptr);
    ~TextView() override;

    // Puts a text in place and forgets the edit history: nothing to undo before it. A
    // document is taken as it is, sharing its bytes; `index`, when given, is its rows measured
    // elsewhere (for instance on a worker thread).
    void resetText(const QString &text);
    void resetDocument(olvenar::TextDocument document, std::optional<RowIndex> index = {});
    const olvenar::TextDocument &document() const { return m_rows.document(); }
    // The whole text, decoded: as costly as the text is long.
    QString text() const;
    // The text's length in UTF-16 units, without decoding it.
    qsizetype textLength() const { return m_rows.units(); }
    // Empties the view and forgets the edit history.
    void clear();

    qsizetype rowCount() const { return m_rows.rowCount(); }
    QString selectedText() const;
    qsizetype selectionStart() const;
    qsizetype selectionEnd() const;
    void setSelection(qsizetype start, qsizetype end);
    qsizetype cursorPosition() const;

    // A read-only view refuses typing, paste, cut and the like from the user; the editing
    // functions below still work, for the program's own changes.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // Lets the user undo and redo the program's whole-text steps in a read-only view: the
    // result area brings back the results before the one it shows.
    void setUndoWhileReadOnly(bool on) { m_undoWhileReadOnly = on; }

    // Puts `text` at the caret in place of the selection, as one undoable step.
    void insertText(const QString &text);
    // Replaces the whole text as one step that Undo takes back, bringing the earlier text
    // back as it was, held meanwhile without a copy. `index`, when given, is the rows of
    // `document` measured already (buildRowIndex, on a worker), so that a text of many
    // megabytes takes no measuring on the window's thread.
    void replaceWholeText(const QString &text, TextOrigin origin = TextOrigin::Program);
    void replaceWholeText(const olvenar::TextDocument &document, TextOrigin origin,
                          std::optional<RowIndex> index = {});
    bool isUndoAvailable() const { return m_history.canUndo(); }
    bool isRedoAvailable() const { return m_history.canRedo(); }

    // Ranges to mark besides the selection, such as the matches of a search. The source is
    // asked at each paint for the ranges within the bytes [from, to) that the painted rows
    // span, and answers in bytes too (offsets into document()); an empty source marks none.
    using ByteRange = std::pair<std::size_t, std::size_t>;
    using MarkSource = std::function<std::vector<ByteRange>(std::size_t from, std::size_t to)>;
    void setMarkSource(MarkSource source);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public slots:
    void copy() const;
    void selectAll();
    void cut();
    void paste();
    void undo();
    void redo();

signals:
    // The text changed: what happened and where the step came from.
    void textChanged(const TextChange &change);
    void selectionChanged();
    // Files (or other URLs) were dropped on an editable view; what becomes of them is the
    // window's business. A dropped text, by contrast, goes in where it is dropped.
    void filesDropped(const QList<QUrl> &urls);
    // A copy of the selection was not made: the clipboard would need `bytes` bytes, more than
    // the memory there is to spare. Saying so is the window's business.
    void copyRefused(qint64 bytes);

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
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend class TextViewAccessible;
    class ComposingTarget;

    qsizetype selectionStartByte() const;
    qsizetype selectionEndByte() const;
    QString accessibleHead() const; // the start of the text handed to assistive technology
    // The bytes that the clipboard takes for the selection (its UTF-16 and its UTF-8), when
    // there is the memory to spare for them; -1 otherwise.
    qint64 clipboardBytesForSelection() const;
    void offerSelection() const;

    // ---- pixels: rows on screen, caret and hit positions (text_view.cpp) ----
    int rowHeight() const;
    int visibleRows() const;
    qsizetype firstVisibleRow() const;
    int textOriginX() const;
    qsizetype positionAt(QPointF viewportPoint, bool *atRowEnd = nullptr) const;
    // Between the UTF-16 offsets of the interface and the byte offsets inside.
    qsizetype unitsOf(qsizetype pos) const { return m_rows.unitsBefore(pos); }
    qsizetype positionOfUnits(qsizetype units) const { return m_rows.positionOfUnits(units); }
    QString textBetween(qsizetype from, qsizetype to) const { return m_rows.textOf(from, to); }
    qreal xOfPosition(qsizetype pos) const; // from the start of its row
    QRect caretRect(qsizetype pos, bool atRowEnd = false) const; // viewport coordinates

    void moveByKey(text_view_keys::Move move, bool keepAnchor);
    void moveCursor(qsizetype pos, bool keepAnchor, bool atRowEnd = false);
    void setAnchorAndCursor(qsizetype anchor, qsizetype cursor, bool atRowEnd = false);
    void ensurePositionVisible(qsizetype pos, bool atRowEnd = false);
    void ensureVisible(qsizetype row, qreal xInRow);
    void updateScrollBars();
    void followWiderRows();
    void dragTo(QPointF viewportPoint);
    void takeFont();

    // ---- editing (text_view_editing.cpp) ----
    enum class Caret { AfterChange, AtStart };
    void edit(text_view_keys::Edit edit);
    // The user's and the program's edits: [from, to) becomes `text`, one step of the history.
    void replaceRange(qsizetype from, qsizetype to, const QString &text, EditHistory::Kind kind,
                      TextOrigin origin = TextOrigin::User);
    void replaceRange(qsizetype from, qsizetype to, const olvenar::TextDocument &text,
                      EditHistory::Kind kind, TextOrigin origin, RowIndex *measured = nullptr);
    void deleteSelectionOr(qsizetype from, qsizetype to);
    void swapStep(EditHistory::Step &step);
    // Puts `replacement` in place of [position, position + length) and brings the row index,
    // cached layouts, scroll range, caret and listeners up to date; returns what it took out.
    // `measured`, when given for a whole text, are its rows, taken instead of measuring them;
    // `takenRows`, when the whole text is swapped, receives the rows of the text taken out.
    olvenar::TextDocument swapText(qsizetype position, qsizetype length,
                                   const olvenar::TextDocument &replacement, Caret caret,
                                   RowIndex *measured = nullptr,
                                   std::optional<RowIndex> *takenRows = nullptr);
    void notifyTextSwapped(qsizetype unitPosition, const olvenar::TextDocument &taken,
                           const olvenar::TextDocument &replacement, qsizetype caretAt);
    void notifyWholeText(const QString &oldHead);
    bool caretDrawn() const;
    void restartCaretBlink();

    // ---- drops (text_view_drop.cpp) ----
    void showDropPosition(qsizetype position);

    // ---- input methods (text_view_input_method.cpp) ----
    qreal composingCaretX(qsizetype row) const; // inside the composed text, from the row start
    QString textAround(qsizetype cursor, qsizetype *start) const; // see ComposedText::around
    QRect composingCaretRect() const;           // the caret, inside the composed text if any

    TextRows m_rows;
    RowLayouts m_layouts{m_rows};
    qsizetype m_anchor = 0; // bytes, as every offset below
    qsizetype m_cursor = 0;
    bool m_cursorAtRowEnd = false;

    bool m_scrollBarUpdatePending = false;
    qreal m_desiredX = -1; // caret column kept across Up/Down moves; -1 = take the caret's
    bool m_dragging = false;
    QPointF m_lastDragPoint;
    QBasicTimer m_autoScrollTimer;

    bool m_readOnly = true;
    bool m_undoWhileReadOnly = false;
    EditHistory m_history;
    bool m_editing = false; // an edit moves the caret; that must not end a typed run
    InputComposition m_composition;
    QBasicTimer m_caretTimer;
    bool m_caretBlinkOn = true;
    qsizetype m_dropPosition = -1; // where a dragged text would go in; -1 while none is dragged
    MarkSource m_marks;
};
