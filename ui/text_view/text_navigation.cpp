#include "ui/text_view/text_navigation.h"

#include "ui/text_view/drawn_characters.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// The drawn part of a row, with its characters as the view draws them, so that a step covers
// what shows as one character. A row is at most a few thousand characters long.
QString drawnRow(const TextRows &rows, qsizetype row)
{
    QString drawn = rows.rowText(row);
    makeDrawable(drawn);
    return drawn;
}

qsizetype nextGraphemeBoundary(const QString &row, qsizetype at)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, row);
    finder.setPosition(at);
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? row.size() : next;
}

qsizetype previousGraphemeBoundary(const QString &row, qsizetype at)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, row);
    finder.setPosition(at);
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? 0 : previous;
}

// Punctuation that stands apart from letters, so that Ctrl+Right stops at "." or "(" within
// "file.txt" or "f(x)".
bool isWordSeparator(QChar c)
{
    static constexpr QStringView separators = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
    return separators.contains(c);
}

// Kinds of character that a double click keeps together.
enum class CharKind { Space, Word, Hiragana, Katakana, Han, Other };

CharKind kindOf(char32_t u)
{
    if (u == U' ' || u == U'\t' || u == 0x3000)
        return CharKind::Space;
    if (u >= 0x3041 && u <= 0x309f)
        return CharKind::Hiragana;
    if ((u >= 0x30a0 && u <= 0x30ff) || (u >= 0x31f0 && u <= 0x31ff) ||
        (u >= 0xff66 && u <= 0xff9f))
        return CharKind::Katakana;
    if ((u >= 0x4e00 && u <= 0x9fff) || (u >= 0x3400 && u <= 0x4dbf) ||
        (u >= 0xf900 && u <= 0xfaff) || (u >= 0x20000 && u <= 0x3ffff) || u == 0x3005)
        return CharKind::Han;
    if (u == U'_' || QChar::isLetterOrNumber(u) || QChar::isMark(u))
        return CharKind::Word;
    if (QChar::isSpace(u))
        return CharKind::Space;
    return CharKind::Other;
}

} // namespace

qsizetype nextCharacterPosition(const TextRows &rows, qsizetype pos)
{
    const qsizetype n = rows.size();
    if (pos >= n)
        return n;
    const qsizetype row = rows.rowOf(pos);
    if (pos >= rows.rowDisplayEnd(row))
        return rows.rowEnd(row); // over the newline, "\r\n" being one step
    const QString drawn = drawnRow(rows, row);
    return rows.positionOfColumn(row, nextGraphemeBoundary(drawn, rows.columnOf(row, pos)));
}

qsizetype previousCharacterPosition(const TextRows &rows, qsizetype pos)
{
    if (pos <= 0)
        return 0;
    const qsizetype row = rows.rowOf(pos);
    const qsizetype start = rows.rowStart(row);
    const qsizetype displayEnd = rows.rowDisplayEnd(row);
    if (pos > displayEnd)
        return displayEnd;
    if (pos > start) {
        const QString drawn = drawnRow(rows, row);
        return rows.positionOfColumn(row,
                                     previousGraphemeBoundary(drawn, rows.columnOf(row, pos)));
    }
    const qsizetype previousEnd = rows.rowDisplayEnd(row - 1);
    if (previousEnd < pos)
        return previousEnd; // back over a newline
    // A long line cut into rows: step back inside the row before.
    const QString drawn = drawnRow(rows, row - 1);
    return rows.positionOfColumn(row - 1, previousGraphemeBoundary(drawn, drawn.size()));
}

qsizetype nextWordPosition(const TextRows &rows, qsizetype pos)
{
    const qsizetype n = rows.size();
    if (pos >= n)
        return n;
    const qsizetype row = rows.rowOf(pos);
    if (pos >= rows.rowDisplayEnd(row))
        return rows.rowEnd(row);
    const QString drawn = drawnRow(rows, row);
    const qsizetype length = drawn.size();
    qsizetype i = rows.columnOf(row, pos);
    if (isWordSeparator(drawn[i])) {
        while (i < length && isWordSeparator(drawn[i]))
            ++i;
    } else {
        while (i < length && !drawn[i].isSpace() && !isWordSeparator(drawn[i]))
            ++i;
    }
    while (i < length && drawn[i].isSpace())
        ++i;
    return rows.positionOfColumn(row, i);
}

qsizetype previousWordPosition(const TextRows &rows, qsizetype pos)
{
    if (pos <= 0)
        return 0;
    const qsizetype row = rows.rowOf(pos);
    const qsizetype start = rows.rowStart(row);
    if (pos <= start || pos > rows.rowDisplayEnd(row))
        return previousCharacterPosition(rows, pos); // back over a newline or a cut
    const QString drawn = drawnRow(rows, row);
    qsizetype i = rows.columnOf(row, pos);
    while (i > 0 && drawn[i - 1].isSpace())
        --i;
    if (i > 0 && isWordSeparator(drawn[i - 1])) {
        while (i > 0 && isWordSeparator(drawn[i - 1]))
            --i;
    } else {
        while (i > 0 && !drawn[i - 1].isSpace() && !isWordSeparator(drawn[i - 1]))
            --i;
    }
    return rows.positionOfColumn(row, i);
}

std::pair<qsizetype, qsizetype> wordAt(const TextRows &rows, qsizetype pos)
{
    const qsizetype row = rows.rowOf(pos);
    const qsizetype start = rows.rowStart(row);
    const qsizetype end = rows.rowDisplayEnd(row);
    if (start == end)
        return {pos, pos};
    // The row's characters as the text holds them, not as drawn: a word is made of letters.
    const QString text = rows.rowText(row);
    const qsizetype length = text.size();
    qsizetype at = std::clamp<qsizetype>(rows.columnOf(row, std::min(pos, end)), 0, length - 1);
    if (at > 0 && QChar::isLowSurrogate(text.at(at).unicode()) &&
        QChar::isHighSurrogate(text.at(at - 1).unicode()))
        --at;

    // Code point starting at i and its length in UTF-16 units.
    const auto codePointAt = [&](qsizetype i) -> std::pair<char32_t, int> {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < length &&
            QChar::isLowSurrogate(text.at(i + 1).unicode()))
            return {QChar::surrogateToUcs4(u, text.at(i + 1).unicode()), 2};
        return {u, 1};
    };
    const auto [first, firstLength] = codePointAt(at);
    const CharKind kind = kindOf(first);
    qsizetype wordStart = at;
    qsizetype wordEnd = at + firstLength;
    if (kind != CharKind::Other) {
        while (wordEnd < length) {
            const auto [u, size] = codePointAt(wordEnd);
            const CharKind next = kindOf(u);
            // The long vowel mark belongs to kana words written in either script.
            if (next != kind && !(u == 0x30fc && kind == CharKind::Hiragana))
                break;
            wordEnd += size;
        }
        while (wordStart > 0) {
            qsizetype i = wordStart - 1;
            if (i > 0 && QChar::isLowSurrogate(text.at(i).unicode()) &&
                QChar::isHighSurrogate(text.at(i - 1).unicode()))
                --i;
            if (kindOf(codePointAt(i).first) != kind)
                break;
            wordStart = i;
        }
    }
    return {rows.positionOfColumn(row, wordStart), rows.positionOfColumn(row, wordEnd)};
}
