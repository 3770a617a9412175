/*
 * Gives assistive technology a text and editable-text interface over a TextView without decoding
 * the whole text. Each query converts between the UTF-16 offsets the accessibility API speaks
 * (positionOfUnits, unitsOf) and the byte offsets the view keeps, then reads only the bytes it
 * answers with. Boundary questions all go through pieceAt and pieceAtPosition, which find a
 * stretch in bytes, and then through answer, which turns it back into UTF-16 offsets and text.
 * Edits go through the view's replaceRange, so they join its undo history. installFactory
 * registers the factory with QAccessible through a function-local static.
 */
#include "ui/text_view/text_view_accessible.h"

#include "core/document/utf8.h"
#include "ui/text_view/clamp_to_int.h"
#include "ui/text_view/text_navigation.h"
#include "ui/text_view/text_view.h"

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>

#include <algorithm>

// What assistive technology sees of a TextView: a multi-line text box, read-only or
// editable as the view is. Qt's own helpers for the text interface copy the whole text for
// every question, which would be hundreds of megabytes here, so every answer below touches
// only the rows it needs.
class TextViewAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    explicit TextViewAccessible(TextView *view)
        : QAccessibleWidget(view, QAccessible::EditableText)
    {
    }

    // The editable interface is offered only while the view is editable. The check runs at every
    // cast, so it follows setReadOnly without keeping any state of its own.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface && !view()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // readOnly and editable are always set as opposites. They match the state-change event that
    // setReadOnly sends with both flags marked, so a reader that re-reads the state after that
    // event sees the new pair.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = view()->isReadOnly();
        state.editable = !view()->isReadOnly();
        state.multiLine = true;
        state.focusable = true;
        state.selectableText = true;
        return state;
    }

    // The Value is the capped head from accessibleHead, never the whole text. Other kinds, such as
    // Name or Description, come from the widget base.
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return view()->accessibleHead();
        return QAccessibleWidget::text(kind);
    }

    // ---- selection and cursor ----

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // Only selection index 0 exists. Any other index, or an empty selection, reports 0..0.
        if (selectionIndex == 0 && hasSelection()) {
            *startOffset = clampToInt(view()->selectionStart());
            *endOffset = clampToInt(view()->selectionEnd());
        }
    }

    int selectionCount() const override { return hasSelection() ? 1 : 0; }

    // The view has a single selection; adding one replaces it.
    void addSelection(int startOffset, int endOffset) override
    {
        view()->setSelection(startOffset, endOffset);
    }

    void removeSelection(int selectionIndex) override
    {
        // Removing the selection collapses it at the caret, so the cursor stays where it was.
        if (selectionIndex == 0) {
            const qsizetype cursor = view()->cursorPosition();
            view()->setSelection(cursor, cursor);
        }
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            view()->setSelection(startOffset, endOffset);
    }

    int cursorPosition() const override { return clampToInt(view()->cursorPosition()); }

    void setCursorPosition(int position) override { view()->setSelection(position, position); }

    // ---- text ----

    QString text(int startOffset, int endOffset) const override
    {
        // Offsets are clamped into [0, n], and end is kept at or after start. A reversed request
        // such as (10, 4) becomes start 10, end 10 and yields an empty string.
        const qsizetype n = view()->textLength();
        const qsizetype start = std::clamp<qsizetype>(startOffset, 0, n);
        const qsizetype end = std::clamp<qsizetype>(endOffset, start, n);
        return view()->textBetween(view()->positionOfUnits(start), view()->positionOfUnits(end));
    }

    int characterCount() const override { return clampToInt(view()->textLength()); }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override
    {
        return answer(pieceAt(offset, boundary), startOffset, endOffset);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                             int *endOffset) const override
    {
        // When pieceAt finds nothing and the offset is the end of the text, the search starts from
        // the last byte position instead. Any other invalid offset gives from 0, which yields no
        // piece. Example: text "ab", CharBoundary, offset 2: pieceAt is invalid because the end
        // has no character, from is 2, and the answer is the piece {1, 2}, "b".
        const Piece at = pieceAt(offset, boundary);
        Piece piece;
        // The end of the text has no character, but there is one before it.
        const qsizetype from = at.valid() ? at.start
                               : offset == characterCount() ? rows().size()
                                                            : 0;
        // Nothing lies before position 0, and NoBoundary already spans everything, so neither has
        // a piece before it.
        if (boundary == QAccessible::NoBoundary || from <= 0)
            piece = Piece{};
        else if (boundary == QAccessible::CharBoundary)
            piece = Piece{previousCharacterPosition(rows(), from), from}; // "\r\n" is one step back
        else
            piece = pieceAtPosition(previousCharacterPosition(rows(), from), boundary);
        return answer(piece, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                            int *endOffset) const override
    {
        // The next piece starts where the current one ends. Example: "ab c", WordBoundary at 0:
        // the current piece is {0, 2}, and pieceAtPosition(2) gives the space {2, 3}. At the end
        // of the text, or for NoBoundary, there is no next piece.
        Piece piece = pieceAt(offset, boundary);
        if (piece.valid() && piece.end < rows().size() && boundary != QAccessible::NoBoundary)
            piece = pieceAtPosition(piece.end, boundary);
        else
            piece = Piece{};
        return answer(piece, startOffset, endOffset);
    }

    // ---- geometry ----

    QRect characterRect(int unitOffset) const override
    {
        // Offsets at or past the end of the text have no character and get an empty rectangle.
        const TextView *v = view();
        if (unitOffset < 0 || unitOffset >= characterCount())
            return QRect();
        const qsizetype offset = v->positionOfUnits(unitOffset);
        QRect rect = v->caretRect(offset);
        const qsizetype row = rows().rowOf(offset);
        const qsizetype next = nextCharacterPosition(rows(), offset);
        // A character followed by another on the same row, within what the row displays, spans up
        // to just before the next character's x. The last one of a row, such as its newline, gets
        // the average character width instead, at least 1 pixel. The result is mapped into global
        // screen coordinates, as the interface expects.
        if (rows().rowOf(next) == row && next <= rows().rowDisplayEnd(row))
            rect.setRight(v->textOriginX() + int(v->xOfPosition(next)) - 1);
        else
            rect.setWidth(std::max(1, v->fontMetrics().averageCharWidth()));
        return QRect(v->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const TextView *v = view();
        const QPoint local = v->viewport()->mapFromGlobal(point);
        // A point outside the viewport is answered with -1, meaning no character. Inside it,
        // positionAt gives a byte position, which is turned into UTF-16 units.
        if (!v->viewport()->rect().contains(local))
            return -1;
        return clampToInt(v->unitsOf(v->positionAt(local)));
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        TextView *v = view();
        const qsizetype n = v->textLength();
        // The end is brought into view first and the start last. When the range is taller than the
        // view, the later call decides, so the start is what stays visible.
        v->ensurePositionVisible(v->positionOfUnits(std::clamp<qsizetype>(endIndex, 0, n)));
        v->ensurePositionVisible(v->positionOfUnits(std::clamp<qsizetype>(startIndex, 0, n)));
    }

    // Plain text throughout: one run of default attributes.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

    // ---- editing: the view's own edit path, so each change is one undoable step ----

    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, QString());
    }

    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }

    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        TextView *v = view();
        // A read-only view refuses assistive edits as it refuses the user's. The UTF-16 offsets
        // become byte positions here, and replaceRange clamps them and records one step of kind
        // Other.
        if (v->isReadOnly())
            return;
        v->replaceRange(v->positionOfUnits(startOffset), v->positionOfUnits(endOffset), text,
                        EditHistory::Kind::Other);
    }

private:
    // A stretch in byte offsets [start, end). A start of -1 means no piece, which answer reports
    // as -1..-1 with an empty string.
    struct Piece
    {
        qsizetype start = -1;
        qsizetype end = -1;
        bool valid() const { return start >= 0; }
    };

    // createInterface builds this interface only for a TextView, so the cast back from object()
    // holds.
    TextView *view() const { return static_cast<TextView *>(object()); }
    const TextRows &rows() const { return view()->m_rows; }
    bool hasSelection() const { return view()->selectionStart() != view()->selectionEnd(); }

    // A piece in byte offsets, answered in UTF-16 offsets.
    QString answer(Piece piece, int *startOffset, int *endOffset) const
    {
        if (!piece.valid()) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        *startOffset = clampToInt(view()->unitsOf(piece.start));
        *endOffset = clampToInt(view()->unitsOf(piece.end));
        return view()->textBetween(piece.start, piece.end);
    }

    Piece pieceAt(int offset, QAccessible::TextBoundaryType boundary) const
    {
        // An offset equal to characterCount is accepted, since the end of the text is a valid
        // caret place that some boundaries still reach. A negative offset, or one past the end,
        // gives no piece.
        if (offset < 0 || offset > characterCount())
            return {};
        return pieceAtPosition(view()->positionOfUnits(offset), boundary);
    }

    // The stretch of the given kind that contains `offset` (bytes). A line is a display row
    // with its newline, as a screen reader reading "the current line" should hear what the
    // screen shows; a paragraph is a line of the text.
    Piece pieceAtPosition(qsizetype offset, QAccessible::TextBoundaryType boundary) const
    {
        const qsizetype n = rows().size();
        // An empty text has no pieces of any kind, not even for NoBoundary.
        if (n == 0 || offset < 0 || offset > n)
            return {};

        switch (boundary) {
        case QAccessible::CharBoundary:
            if (offset == n)
                return {};
            return {offset, nextCharacterPosition(rows(), offset)};
        case QAccessible::LineBoundary: {
            const qsizetype row = rows().rowOf(offset);
            return {rows().rowStart(row), rows().rowEnd(row)};
        }
        case QAccessible::ParagraphBoundary: {
            const olvenar::TextDocument &text = rows().document();
            const qsizetype at = std::min<qsizetype>(offset, n - 1);
            const qsizetype line = qsizetype(text.lineOf(size_t(at)));
            const qsizetype start = qsizetype(text.lineStart(size_t(line)));
            const qsizetype newline = qsizetype(text.nextNewline(size_t(at)));
            return {start, newline >= n ? n : newline + 1};
        }
        case QAccessible::WordBoundary:
        case QAccessible::SentenceBoundary:
            return segmentAt(offset, boundary == QAccessible::WordBoundary
                                         ? QTextBoundaryFinder::Word
                                         : QTextBoundaryFinder::Sentence);
        case QAccessible::NoBoundary:
            return {0, n};
        }
        // Reached only for a boundary type the switch does not list, which then gets no piece.
        return {};
    }

    // Words and sentences found within the offset's row; a row is at most a few thousand
    // bytes, so this never scans the whole text.
    Piece segmentAt(qsizetype offset, QTextBoundaryFinder::BoundaryType type) const
    {
        const qsizetype n = rows().size();
        // The offset is clamped to the last byte and moved back to the start of its character.
        // This way the end of the text, or a byte inside a multi-byte UTF-8 sequence, still lands
        // on a whole character.
        const qsizetype at = rows().document().characterStart(size_t(std::min(offset, n - 1)));
        const qsizetype row = rows().rowOf(at);
        const qsizetype rowStart = rows().rowStart(row);
        const QString rowText = rows().textOf(rowStart, rows().rowEnd(row));
        QTextBoundaryFinder finder(type, rowText);
        // The finder works in UTF-16 columns of the row's decoded text, so the byte position is
        // turned into its column first.
        finder.setPosition(int(rows().columnOf(row, at)));
        // A position that is not a boundary steps back to the previous one. A -1 from the finder,
        // meaning none was found, becomes the row's start.
        qsizetype start = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
        if (start < 0)
            start = 0;
        finder.setPosition(int(start));
        // The next boundary ends the piece. If there is none (-1), the piece runs to the end of
        // the row's text.
        qsizetype end = finder.toNextBoundary();
        if (end < 0)
            end = rowText.size();
        // Turns a UTF-16 column back into a byte offset by counting units through the row's bytes.
        // Example: a row "é a" where é is two bytes and one unit; column 2 maps to byte 3. Each
        // call copies the row's bytes, which stays bounded by the row's length.
        const auto position = [&](qsizetype column) {
            const std::string bytes = rows().document().bytes(size_t(rowStart),
                                                               size_t(rows().rowEnd(row) - rowStart));
            return rowStart + qsizetype(olvenar::utf8::byteOffsetOfUnits(bytes, size_t(column)));
        };
        return {position(start), position(end)};
    }
};

namespace text_view_accessibility {

namespace {
QAccessibleInterface *createInterface(const QString &className, QObject *object)
{
    // Qt passes the object's class name. The qobject_cast also rejects any other class that
    // happens to share the name. Returning nullptr for everything else lets other factories or
    // Qt's defaults answer.
    if (className == QLatin1String("TextView"))
        if (auto *view = qobject_cast<TextView *>(object))
            return new TextViewAccessible(view);
    return nullptr;
}
} // namespace

void installFactory()
{
    // The static's initializer runs only once, even under concurrent calls, so the factory is
    // installed a single time however often this is called.
    static const bool installed = [] {
        QAccessible::installFactory(createInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace text_view_accessibility
