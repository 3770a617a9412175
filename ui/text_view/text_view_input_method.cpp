// The text view's side of input methods: it hands their events to its InputComposition, which
// decides what they do to the text, and tells them where the composing caret is drawn, so that
// the candidate window opens beside it.
#include "ui/text_view/text_view.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>

// The view as InputComposition edits it: through the view's own edit path, so that every
// change from an input method is an undoable step like typing.
class TextView::ComposingTarget : public ComposedText
{
public:
    explicit ComposingTarget(TextView &view)
        : m_view(view)
    {
    }
    qsizetype length() const override { return m_view.textLength(); }
    QString around(qsizetype cursor, qsizetype *start) const override
    {
        return m_view.textAround(cursor, start);
    }
    qsizetype anchor() const override { return m_view.unitsOf(m_view.m_anchor); }
    qsizetype cursor() const override { return m_view.cursorPosition(); }
    void replace(qsizetype from, qsizetype to, const QString &replacement) override
    {
        m_view.replaceRange(m_view.positionOfUnits(from), m_view.positionOfUnits(to), replacement,
                            EditHistory::Kind::Typing);
    }
    void select(qsizetype anchor, qsizetype cursor) override
    {
        m_view.setSelection(anchor, cursor);
    }

private:
    TextView &m_view;
};

void TextView::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    ComposingTarget target(*this);
    m_composition.apply(*event, target);
    if (m_composition.isComposing()) {
        // The composed text may reach past the view's edge; the caret inside it stays in
        // view, and with it the input method's candidate window.
        const qsizetype row = m_rows.visualRowOf(m_cursor, m_cursorAtRowEnd);
        ensureVisible(row, composingCaretX(row));
    }
    restartCaretBlink();
    viewport()->update();
    updateMicroFocus();
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return !m_readOnly;
    case Qt::ImCursorRectangle:
        return QRectF(composingCaretRect().translated(viewport()->pos()));
    case Qt::ImFont:
        return font();
    default:
        break;
    }
    if (query == Qt::ImCurrentSelection) {
        // The selection may reach far beyond the caret's surroundings; its head is enough.
        const qsizetype start = selectionStart();
        const qsizetype end =
            std::min(selectionEnd(), start + 2 * InputComposition::kSurroundingReach);
        return textBetween(positionOfUnits(start), positionOfUnits(end));
    }
    qsizetype windowStart = 0;
    const qsizetype cursor = cursorPosition();
    const QString window = textAround(cursor, &windowStart);
    if (QVariant answer = InputComposition::answer(query, window, unitsOf(m_anchor) - windowStart,
                                                   cursor - windowStart);
        answer.isValid())
        return answer;
    return QAbstractScrollArea::inputMethodQuery(query);
}

QString TextView::textAround(qsizetype cursor, qsizetype *start) const
{
    const qsizetype reach = InputComposition::kSurroundingReach + 2;
    const qsizetype from = positionOfUnits(std::max<qsizetype>(0, cursor - reach));
    *start = unitsOf(from);
    return textBetween(from, positionOfUnits(cursor + reach));
}

qreal TextView::composingCaretX(qsizetype row) const
{
    const qsizetype column = m_rows.columnOf(row, m_cursor);
    const std::unique_ptr<QTextLayout> layout = m_layouts.layoutWithInsert(
        row, column, m_composition.preedit(), m_composition.formatsAt(int(column)));
    return layout->lineAt(0).cursorToX(int(column) + m_composition.cursor());
}

QRect TextView::composingCaretRect() const
{
    QRect rect = caretRect(m_cursor, m_cursorAtRowEnd);
    if (!m_composition.isComposing())
        return rect;
    const qsizetype row = m_rows.visualRowOf(m_cursor, m_cursorAtRowEnd);
    rect.moveLeft(textOriginX() + int(std::floor(composingCaretX(row))));
    return rect;
}
