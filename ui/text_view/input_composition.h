#pragma once

#include <QInputMethodEvent>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <QVariant>
#include <utility>

// An editable text as an input method acts on it: its characters, its selection, and the one
// way it changes. The text view is one; its tests use a plain string. Offsets are UTF-16
// offsets into the whole text.
class ComposedText
{
public:
    virtual qsizetype length() const = 0;
    // A stretch of the text holding all that lies within InputComposition::kSurroundingReach
    // of `cursor` and one character more each way, where the text has them; `start` is where
    // it begins in the whole text. A text of a gigabyte hands over only that.
    virtual QString around(qsizetype cursor, qsizetype *start) const = 0;
    virtual qsizetype anchor() const = 0;
    virtual qsizetype cursor() const = 0;
    // [from, to) becomes `replacement`, as typing changes a text (typed runs are one Undo),
    // and the caret goes after it.
    virtual void replace(qsizetype from, qsizetype to, const QString &replacement) = 0;
    virtual void select(qsizetype anchor, qsizetype cursor) = 0;

protected:
    ~ComposedText() = default;
};

// What an input method is composing, and what its events do to the text. The composed text
// (the preedit) is shown at the caret but is not part of the text until the input method
// commits it. Text coming in, committed or only composed, takes the place of the selection at
// once, as it does in Qt's own text fields: so the selected text never shows beside a
// composition that is about to replace it, and one Undo after the commit brings it back (the
// removal and the committed text form one typed run).
class InputComposition
{
public:
    // How far around the caret an input method gets to see, in characters each way. It reads
    // the surrounding text for context (reconversion, prediction), and the caret's line can be
    // a hundred megabytes long.
    static constexpr qsizetype kSurroundingReach = 1024;

    const QString &preedit() const { return m_preedit; }
    bool isComposing() const { return !m_preedit.isEmpty(); }
    // The input method's own caret inside the preedit, and whether it wants one drawn.
    int cursor() const { return m_cursor; }
    bool isCursorShown() const { return m_cursorShown; }
    // How the preedit looks once put into a row at `column`: the input method's formats where
    // it gives them, else an underline.
    QList<QTextLayout::FormatRange> formatsAt(int column) const;

    void clear();
    void apply(const QInputMethodEvent &event, ComposedText &text);

    // The input method's questions about the text around the caret (surrounding text, caret
    // and anchor in it, selection); an invalid QVariant for the questions only the widget can
    // answer (where the caret is drawn, the font, whether it takes input at all).
    static QVariant answer(Qt::InputMethodQuery query, const QString &text, qsizetype anchor,
                           qsizetype cursor);
    // The stretch of text an input method gets to see: the caret's line, or a part of it
    // around the caret where the line is long.
    static std::pair<qsizetype, qsizetype> surroundingRange(const QString &text, qsizetype cursor);

private:
    QString m_preedit;
    QList<QInputMethodEvent::Attribute> m_formats; // relative to the preedit
    int m_cursor = 0;
    bool m_cursorShown = true;
};
