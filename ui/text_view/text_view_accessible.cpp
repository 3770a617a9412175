#include "ui/text_view/text_view_accessible.h"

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

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface && !view()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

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

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return view()->text().left(text_view_accessibility::kValueCap);
        return QAccessibleWidget::text(kind);
    }

    // ---- selection and cursor ----

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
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
        const qsizetype n = view()->text().size();
        const qsizetype start = std::clamp<qsizetype>(startOffset, 0, n);
        const qsizetype end = std::clamp<qsizetype>(endOffset, start, n);
        return view()->text().mid(start, end - start);
    }

    int characterCount() const override { return clampToInt(view()->text().size()); }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override
    {
        return answer(pieceAt(offset, boundary), startOffset, endOffset);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                             int *endOffset) const override
    {
        const Piece at = pieceAt(offset, boundary);
        Piece piece;
        // The end of the text has no character, but there is one before it.
        const qsizetype from = at.valid() ? at.start : offset == characterCount() ? offset : 0;
        if (boundary == QAccessible::NoBoundary || from <= 0)
            piece = Piece{};
        else if (boundary == QAccessible::CharBoundary)
            piece = Piece{previousCharacterPosition(rows(), from), from}; // "\r\n" is one step back
        else
            piece = pieceAt(int(from - 1), boundary);
        return answer(piece, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                            int *endOffset) const override
    {
        Piece piece = pieceAt(offset, boundary);
        if (piece.valid() && piece.end < characterCount() && boundary != QAccessible::NoBoundary)
            piece = pieceAt(int(piece.end), boundary);
        else
            piece = Piece{};
        return answer(piece, startOffset, endOffset);
    }

    // ---- geometry ----

    QRect characterRect(int offset) const override
    {
        const TextView *v = view();
        if (offset < 0 || offset >= characterCount())
            return QRect();
        QRect rect = v->caretRect(offset);
        const qsizetype row = rows().rowOf(offset);
        const qsizetype next = nextCharacterPosition(rows(), offset);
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
        if (!v->viewport()->rect().contains(local))
            return -1;
        return clampToInt(v->positionAt(local));
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        TextView *v = view();
        const qsizetype n = v->text().size();
        v->ensurePositionVisible(std::clamp<qsizetype>(endIndex, 0, n));
        v->ensurePositionVisible(std::clamp<qsizetype>(startIndex, 0, n));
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
        if (v->isReadOnly())
            return;
        v->replaceRange(startOffset, endOffset, text, EditHistory::Kind::Other);
    }

private:
    struct Piece
    {
        qsizetype start = -1;
        qsizetype end = -1;
        bool valid() const { return start >= 0; }
    };

    TextView *view() const { return static_cast<TextView *>(object()); }
    const TextRows &rows() const { return view()->m_rows; }
    bool hasSelection() const { return view()->selectionStart() != view()->selectionEnd(); }

    QString answer(Piece piece, int *startOffset, int *endOffset) const
    {
        *startOffset = clampToInt(piece.start);
        *endOffset = clampToInt(piece.end);
        if (!piece.valid())
            return QString();
        return view()->text().mid(piece.start, piece.end - piece.start);
    }

    // The stretch of the given kind that contains `offset`. A line is a display row with its
    // newline, as a screen reader reading "the current line" should hear what the screen
    // shows; a paragraph is a line of the text.
    Piece pieceAt(int offset, QAccessible::TextBoundaryType boundary) const
    {
        const TextView *v = view();
        const QString &text = v->text();
        const qsizetype n = text.size();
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
            const QStringView all(text);
            const qsizetype at = std::min<qsizetype>(offset, n - 1);
            const qsizetype start = at == 0 ? 0 : all.lastIndexOf(u'\n', at - 1) + 1;
            const qsizetype newline = all.indexOf(u'\n', at);
            return {start, newline < 0 ? n : newline + 1};
        }
        case QAccessible::WordBoundary:
        case QAccessible::SentenceBoundary:
            return segmentAt(offset, boundary == QAccessible::WordBoundary
                                         ? QTextBoundaryFinder::Word
                                         : QTextBoundaryFinder::Sentence);
        case QAccessible::NoBoundary:
            return {0, n};
        }
        return {};
    }

    // Words and sentences found within the offset's row; a row is at most a few thousand
    // characters, so this never scans the whole text.
    Piece segmentAt(qsizetype offset, QTextBoundaryFinder::BoundaryType type) const
    {
        const TextView *v = view();
        const qsizetype n = v->text().size();
        const qsizetype at = std::min(offset, n - 1);
        const qsizetype row = rows().rowOf(at);
        const qsizetype rowStart = rows().rowStart(row);
        const QString rowText = v->text().mid(rowStart, rows().rowEnd(row) - rowStart);
        QTextBoundaryFinder finder(type, rowText);
        finder.setPosition(int(at - rowStart));
        qsizetype start = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
        if (start < 0)
            start = 0;
        finder.setPosition(int(start));
        qsizetype end = finder.toNextBoundary();
        if (end < 0)
            end = rowText.size();
        return {rowStart + start, rowStart + end};
    }
};

namespace text_view_accessibility {

namespace {
QAccessibleInterface *createInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String("TextView"))
        if (auto *view = qobject_cast<TextView *>(object))
            return new TextViewAccessible(view);
    return nullptr;
}
} // namespace

void installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(createInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace text_view_accessibility
