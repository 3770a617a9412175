// Caret moves by character and by word, and the word a double click selects, as functions of
// the text alone. The functions take and give bytes of the text's UTF-8; the cases are written
// in characters (UTF-16 offsets, as a QString counts), and translated at the call.
#include "ui/text_view/row_index.h"
#include "ui/text_view/text_navigation.h"
#include "ui/text_view/text_rows.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Readable texts in failure messages.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Cases place text around this offset so that a row is cut at a known place: the first kRowCap
// units fill one row.
constexpr qsizetype kRowCap = 4096; // the longest row the view lays out

// openRowShown is false unless a test asks for it; only the open-row test sets it to true.
TextRows rowsOf(const QString &text, bool openRowShown = false)
{
    TextRows rows;
    // The QString's UTF-16 code units are reinterpreted as char16_t and handed over as a view. The
    // length is in code units, not characters.
    rows.reset(olvenar::TextDocument::fromUtf16(std::u16string_view(
        reinterpret_cast<const char16_t *>(text.constData()), size_t(text.size()))));
    rows.setOpenRowShown(openRowShown);
    return rows;
}

// A move given and answering in UTF-16 offsets.
template <typename Move>
qsizetype inUnits(Move move, const TextRows &rows, qsizetype from)
{
    // The move runs on positions and comes back as UTF-16 offsets. For "a😀b" from 1, the next
    // character lies past the emoji, which is two units in UTF-16 and four bytes in UTF-8, so the
    // answer is 3.
    return rows.unitsBefore(move(rows, rows.positionOfUnits(from)));
}

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// All offsets are UTF-16 units into text. next and previous are checked from the same from.
struct StepCase
{
    const char *name;
    QString text;
    qsizetype from;
    qsizetype next;     // what Right reaches from `from`
    qsizetype previous; // what Left reaches from `from`
};

} // namespace

TEST(TextNavigation, ACharacterIsWhatShowsAsOne)
{
    // With 4096 'a's before "bc", offset 4096 is where the first row ends. Right from there
    // reaches 4097, and Left reaches 4095.
    const QString cut = QString(kRowCap, u'a') + QStringLiteral("bc");
    // Here 4095 'x's put the emoji's two units at offsets 4095 and 4096. Right from 4095 reaches
    // 4097, so the pair is kept whole across the cut.
    const QString pairAtCut = QString(kRowCap - 1, u'x') + u("😀y");
    const std::vector<StepCase> cases = {
        {"plain letters", QStringLiteral("abc"), 1, 2, 0},
        {"a surrogate pair is one step", u("a😀b"), 1, 3, 0},
        {"from after a surrogate pair", u("a😀b"), 3, 4, 1},
        {"a letter with a combining mark is one step", u("xe\u0301y"), 1, 3, 0},
        {"from after a combined letter", u("xe\u0301y"), 3, 4, 1},
        {"CRLF is one step", QStringLiteral("a\r\nb"), 1, 3, 0},
        {"from after CRLF back over it", QStringLiteral("a\r\nb"), 3, 4, 1},
        {"from between CR and LF", QStringLiteral("a\r\nb"), 2, 3, 1},
        {"a lone CR is a character", QStringLiteral("a\rb"), 1, 2, 0},
        {"a newline", QStringLiteral("a\nb"), 2, 3, 1},
        {"the start stays put going back", QStringLiteral("ab"), 0, 1, 0},
        {"the end stays put going on", QStringLiteral("ab"), 2, 2, 1},
        {"an empty text", QString(), 0, 0, 0},
        {"a control character shows as a symbol that takes a mark", u("a\x01\u0301b"), 1, 3, 0},
        {"back across the cut of a long line", cut, kRowCap, kRowCap + 1, kRowCap - 1},
        {"on to the cut of a long line", cut, kRowCap - 1, kRowCap, kRowCap - 2},
        {"a surrogate pair that starts a cut row", pairAtCut, kRowCap - 1, kRowCap + 1, kRowCap - 2},
    };
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TextRows rows = rowsOf(c.text);
        EXPECT_EQ(inUnits(nextCharacterPosition, rows, c.from), c.next);
        EXPECT_EQ(inUnits(previousCharacterPosition, rows, c.from), c.previous);
    }
}

TEST(TextNavigation, BackFromTheOpenRowCrossesTheFinalNewline)
{
    // From the end of "ab\n" (offset 3) or "ab\r\n" (offset 4), Left lands at 2, stepping back
    // over the whole line ending in one move. Right stays at the end.
    for (const QString &text : {QStringLiteral("ab\n"), QStringLiteral("ab\r\n")}) {
        SCOPED_TRACE(text.toStdString());
        const TextRows rows = rowsOf(text, true);
        EXPECT_EQ(inUnits(previousCharacterPosition, rows, text.size()), 2);
        EXPECT_EQ(inUnits(nextCharacterPosition, rows, text.size()), text.size());
    }
}

TEST(TextNavigation, WordsEndAtSpacesAndPunctuation)
{
    // Right stops at the next word's start, and Left at the start of the word before. For "ab
    // cd" from 3, Right reaches 5 and Left reaches 0.
    const std::vector<StepCase> cases = {
        {"from a word's start past the space after it", QStringLiteral("hello world"), 0, 6, 0},
        {"from inside a word", QStringLiteral("hello world"), 8, 11, 6},
        {"from the end back to the last word", QStringLiteral("hello world"), 11, 11, 6},
        {"from a word's start back to the one before", QStringLiteral("hello world"), 6, 11, 0},
        {"from inside the spaces", QStringLiteral("ab   cd"), 3, 5, 0},
        {"punctuation is a word of its own", QStringLiteral("file.txt"), 4, 5, 0},
        {"a word stops at punctuation", QStringLiteral("file.txt"), 0, 4, 0},
        {"back over punctuation", QStringLiteral("file.txt"), 5, 8, 4},
        {"a run of punctuation together", QStringLiteral("a->b"), 1, 3, 0},
        {"tabs and ideographic spaces are spaces", u("日本\t\u3000語"), 0, 4, 0},
        {"Japanese without spaces is one run", u("日本語のテキスト"), 2, 8, 0},
        {"on over a newline", QStringLiteral("ab\ncd"), 2, 3, 0},
        {"back over a newline", QStringLiteral("ab\ncd"), 3, 5, 2},
        {"back over CRLF", QStringLiteral("ab\r\ncd"), 4, 6, 2},
        {"a control character is no space", QStringLiteral("a\x01" "b c"), 0, 4, 0},
        {"spaces at the end of the row", QStringLiteral("ab  \ncd"), 0, 4, 0},
    };
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TextRows rows = rowsOf(c.text);
        EXPECT_EQ(inUnits(nextWordPosition, rows, c.from), c.next);
        EXPECT_EQ(inUnits(previousWordPosition, rows, c.from), c.previous);
    }
}

TEST(TextNavigation, WordMovesStepAcrossTheCutOfALongLine)
{
    // The 4096 'a's and "bb" form one run of letters, yet it spans two rows.
    const QString text = QString(kRowCap, u'a') + QStringLiteral("bb cc");
    const TextRows rows = rowsOf(text);
    // Right from 0 stops at 4096, the end of the first row, though the letters go on into the next
    // one.
    EXPECT_EQ(inUnits(nextWordPosition, rows, 0), kRowCap) << "a word ends where its row does";
    EXPECT_EQ(inUnits(previousWordPosition, rows, kRowCap), kRowCap - 1)
        << "back over a cut by a character";
    // From 4096, Right goes past "bb " (offsets 4096 to 4098) to 4099, the start of "cc".
    EXPECT_EQ(inUnits(nextWordPosition, rows, kRowCap), kRowCap + 3);
}

TEST(TextNavigation, ADoubleClickSelectsAWordOfOneScript)
{
    const struct
    {
        const char *name;
        QString text;
        qsizetype pos;
        QString word;
    } cases[] = {
        {"a Latin word", QStringLiteral("hello world"), 8, QStringLiteral("world")},
        {"at a word's start", QStringLiteral("hello world"), 6, QStringLiteral("world")},
        {"at the end of a row, the word before", QStringLiteral("ab\ncd"), 2, QStringLiteral("ab")},
        {"kanji", u("漢字かなカタカナ"), 1, u("漢字")},
        {"hiragana", u("漢字かなカタカナ"), 2, u("かな")},
        {"katakana", u("漢字かなカタカナ"), 5, u("カタカナ")},
        {"the long vowel mark belongs to a hiragana word", u("らーめん屋"), 0, u("らーめん")},
        {"digits and underscores are word characters", QStringLiteral("x a_1b y"), 3, QStringLiteral("a_1b")},
        {"a run of spaces", QStringLiteral("a   b"), 2, QStringLiteral("   ")},
        {"punctuation alone", QStringLiteral("a,,b"), 1, QStringLiteral(",")},
        {"a kanji outside the BMP, clicked on its second half", u("𠀋x"), 1, u("𠀋")},
        {"an empty row selects nothing", QStringLiteral("a\n\nb"), 2, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TextRows rows = rowsOf(c.text);
        // wordAt gives the start and end positions of the word at the clicked position, and textOf
        // returns the text between them. For "𠀋x" at 1, the click falls between the surrogate
        // halves, yet the whole character is selected.
        const auto [start, end] = wordAt(rows, rows.positionOfUnits(c.pos));
        EXPECT_EQ(rows.textOf(start, end), c.word);
    }
}
