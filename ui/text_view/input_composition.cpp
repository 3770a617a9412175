/*
 * Turns input method events into edits of a ComposedText and keeps the composition between them.
 * apply clears any selection, places committed text, then stores the new preedit with its formats
 * and caret. formatsAt hands those formats to the row painter, shifted to the caret's column.
 * answer and surroundingRange serve the input method's queries from a stretch limited to the
 * caret's line and kSurroundingReach.
 */
#include "ui/text_view/input_composition.h"

#include <QStringView>
#include <QTextCharFormat>

#include <algorithm>

QList<QTextLayout::FormatRange> InputComposition::formatsAt(int column) const
{
    QList<QTextLayout::FormatRange> formats;
    const int size = int(m_preedit.size());
    for (const QInputMethodEvent::Attribute &attribute : m_formats) {
        const QTextCharFormat format = attribute.value.value<QTextFormat>().toCharFormat();
        // Each attribute is clipped to the preedit and shifted by column: a preedit of 4 at column
        // 10 with start 2 and length 5 gives start 12, length 2.
        const int from = std::clamp(attribute.start, 0, size);
        const int length = std::clamp(attribute.length, 0, size - from);
        if (format.isValid() && length > 0)
            formats.append({column + from, length, format});
    }
    // The whole preedit is underlined only when no valid, non-empty format is left, so a
    // composition never shows unmarked.
    if (formats.isEmpty() && size > 0) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        formats.append({column, size, underline});
    }
    return formats;
}

void InputComposition::clear()
{
    m_preedit.clear();
    m_formats.clear();
    m_cursor = 0;
    m_cursorShown = true;
}

void InputComposition::apply(const QInputMethodEvent &event, ComposedText &text)
{
    // An event that commits nothing, replaces nothing and keeps the same preedit leaves the
    // selection alone; anything else deletes the selection first.
    const bool textComing = !event.commitString().isEmpty() || event.preeditString() != m_preedit ||
                            event.replacementLength() > 0;
    if (textComing && text.anchor() != text.cursor())
        text.replace(std::min(text.anchor(), text.cursor()), std::max(text.anchor(), text.cursor()),
                     QString());

    // The replaced stretch is counted from the caret, the selection being gone by now.
    if (!event.commitString().isEmpty() || event.replacementLength() > 0) {
        const qsizetype n = text.length();
        // replacementStart counts from the caret and may be negative: with the caret at 10, start
        // -2, length 2 and commit "x", offsets 8 to 10 become "x".
        const qsizetype from =
            std::clamp<qsizetype>(text.cursor() + event.replacementStart(), 0, n);
        const qsizetype to = std::clamp<qsizetype>(from + event.replacementLength(), from, n);
        text.replace(from, to, event.commitString());
    }

    m_preedit = event.preeditString();
    m_formats.clear();
    // The caret defaults to the preedit's end unless a Cursor attribute follows; a length of 0
    // there asks for no drawn caret.
    m_cursor = int(m_preedit.size());
    m_cursorShown = true;
    for (const QInputMethodEvent::Attribute &attribute : event.attributes()) {
        switch (attribute.type) {
        case QInputMethodEvent::TextFormat:
            m_formats.append(attribute);
            break;
        case QInputMethodEvent::Cursor:
            m_cursor = std::clamp(attribute.start, 0, int(m_preedit.size()));
            m_cursorShown = attribute.length != 0;
            break;
        case QInputMethodEvent::Selection:
            // Offsets into the surrounding text the input method was given.
            if (m_preedit.isEmpty()) {
                const qsizetype n = text.length();
                qsizetype windowStart = 0;
                const QString window = text.around(text.cursor(), &windowStart);
                // base is where the surrounding text from answer begins in the whole text, found
                // inside the window from around, which holds one character past the reach on each
                // side.
                const qsizetype base =
                    windowStart + surroundingRange(window, text.cursor() - windowStart).first;
                text.select(std::clamp<qsizetype>(base + attribute.start, 0, n),
                            std::clamp<qsizetype>(base + attribute.start + attribute.length, 0, n));
            }
            break;
        default:
            break;
        }
    }
}

QVariant InputComposition::answer(Qt::InputMethodQuery query, const QString &all, qsizetype anchor,
                                  qsizetype cursor)
{
    switch (query) {
    case Qt::ImSurroundingText: {
        const auto [from, to] = surroundingRange(all, cursor);
        return all.mid(from, to - from);
    }
    case Qt::ImCursorPosition:
        // Offsets are given relative to the range's start: a caret at 1500 on a line starting at 0
        // gives a range from 476, so 1024.
        return int(cursor - surroundingRange(all, cursor).first);
    case Qt::ImAnchorPosition: {
        const auto [from, to] = surroundingRange(all, cursor);
        return int(std::clamp(anchor, from, to) - from);
    }
    case Qt::ImTextBeforeCursor: {
        const qsizetype from = surroundingRange(all, cursor).first;
        return all.mid(from, cursor - from);
    }
    case Qt::ImTextAfterCursor:
        return all.mid(cursor, surroundingRange(all, cursor).second - cursor);
    case Qt::ImCurrentSelection: {
        const qsizetype start = std::min(anchor, cursor);
        const qsizetype end = std::max(anchor, cursor);
        // The selection is capped at twice the reach, 2048 characters.
        return all.mid(start, std::min(end - start, 2 * kSurroundingReach));
    }
    default:
        return QVariant();
    }
}

std::pair<qsizetype, qsizetype> InputComposition::surroundingRange(const QString &text,
                                                                   qsizetype cursor)
{
    const QStringView all(text);
    const qsizetype n = all.size();
    cursor = std::clamp<qsizetype>(cursor, 0, n);
    qsizetype from = std::max<qsizetype>(0, cursor - kSurroundingReach);
    qsizetype to = std::min(n, cursor + kSurroundingReach);
    // The range starts after the last newline before the caret and ends before the first newline
    // after it, so it stays on the caret's line.
    if (const qsizetype newline = all.sliced(from, cursor - from).lastIndexOf(u'\n'); newline >= 0)
        from += newline + 1;
    else if (from > 0 && QChar::isLowSurrogate(all[from].unicode()))
        ++from; // never hand over half a surrogate pair
    if (const qsizetype newline = all.sliced(cursor, to - cursor).indexOf(u'\n'); newline >= 0)
        to = cursor + newline;
    else if (to < n && QChar::isLowSurrogate(all[to].unicode()))
        --to;
    return {from, to};
}
