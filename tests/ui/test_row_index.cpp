// The rows of a text without a window: where rows start, how an edit is spliced into the
// rows, and which row holds which position. Offsets are bytes of the text's UTF-8; every text
// below is ASCII wherever that makes them the characters' offsets as well.
#include "ui/text_view/row_index.h"
#include "ui/text_view/text_rows.h"

#include "support/numbered_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using olvenar_test::numberedLines;

// Cut positions in the cases below are derived from this value. For example, 2 * kRowCap + 10 x's
// followed by "\nz" give rows at 0, 4096, 8192 and 8203.
constexpr qsizetype kRowCap = 4096; // the longest row the view lays out

// Builds a TextDocument from the QString's UTF-16 code units; the size passed is counted in code
// units, not bytes.
olvenar::TextDocument doc(const QString &text)
{
    return olvenar::TextDocument::fromUtf16(
        std::u16string_view(reinterpret_cast<const char16_t *>(text.constData()), size_t(text.size())));
}

// Leaving openRowShown false gives the read-only view, with no open row after a final newline.
TextRows rowsOf(const QString &text, bool openRowShown = false)
{
    TextRows rows;
    rows.reset(doc(text));
    rows.setOpenRowShown(openRowShown);
    return rows;
}

// Where each row starts, as the rows say.
std::vector<qsizetype> rowStarts(const TextRows &rows)
{
    std::vector<qsizetype> starts;
    for (qsizetype row = 0; row < rows.rowCount(); ++row)
        starts.push_back(rows.rowStart(row));
    return starts;
}

// Builds the rows afresh from the text, so other tests can compare spliced rows against it.
std::vector<qsizetype> rowStarts(const QString &text)
{
    return rowStarts(rowsOf(text));
}

} // namespace

// ---- row index --------------------------------------------------------------------------

struct RowIndexCase
{
    const char *name;
    QString text;
    // Expected row starts, in bytes of the UTF-8.
    std::vector<qsizetype> starts;
    // Expected longestRow from BuildRowIndex. In the character cases it is kRowCap even though the
    // first row is shorter. For example, 4094 x's, then "日" (bytes 4094–4096), then "y" are cut at
    // 4094, yet the line is 4098 bytes.
    qsizetype longestRow;
};

TEST(TextViewRowIndex, RowsStartAtLinesAndLongLinesAreCut)
{
    const QString emoji = QString::fromUtf8("😀"); // four bytes
    // Worked case: in "ab\ncd\n\nef" the rows are "ab\n" at 0, "cd\n" at 3, the empty "\n" at 6
    // and "ef" at 7. The longest is 2, so a line end never counts toward a row's length.
    const std::vector<RowIndexCase> cases = {
        {"empty text", QString(), {}, 0},
        {"no trailing newline", QStringLiteral("abc"), {0}, 3},
        {"trailing newline opens no row", QStringLiteral("abc\n"), {0}, 3},
        {"empty lines are rows", QStringLiteral("ab\ncd\n\nef"), {0, 3, 6, 7}, 2},
        {"only newlines", QStringLiteral("\n\n"), {0, 1}, 0},
        {"CRLF is not counted", QStringLiteral("ab\r\ncd\r\n"), {0, 4}, 2},
        {"lone CR stays in the row", QStringLiteral("a\rb\n"), {0}, 3},
        {"line of exactly the cap plus CRLF", QString(kRowCap, u'x') + QStringLiteral("\r\nz"),
         {0, kRowCap + 2}, kRowCap},
        {"long line cut at the cap", QString(2 * kRowCap + 10, u'x') + QStringLiteral("\nz"),
         {0, kRowCap, 2 * kRowCap, 2 * kRowCap + 11}, kRowCap},
        {"cut never splits a character", QString(kRowCap - 1, u'x') + emoji + QStringLiteral("y"),
         {0, kRowCap - 1}, kRowCap},
        {"cut never splits a character of three bytes",
         QString(kRowCap - 2, u'x') + QStringLiteral("日y"), {0, kRowCap - 2}, kRowCap},
    };
    for (const RowIndexCase &c : cases) {
        // The case name appears in any failure raised inside the loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowStarts(c.text), c.starts);
        EXPECT_EQ(olvenar::BuildRowIndex(doc(c.text)).longestRow, c.longestRow);
    }
}

TEST(TextViewRowIndex, ManyLinesEachGetOneRow)
{
    const QString text = numberedLines(100000);
    const std::vector<qsizetype> starts = rowStarts(text);
    ASSERT_EQ(starts.size(), 100000u);
    for (size_t i = 1; i < starts.size(); ++i) {
        // Every line is ASCII, so a byte offset from the rows is also the QString index used here.
        ASSERT_EQ(text.at(starts[i] - 1), u'\n') << "row " << i;
        ASSERT_TRUE(QStringView(text).sliced(starts[i]).startsWith(QStringLiteral("line %1\n").arg(i))) << i;
    }
    EXPECT_EQ(olvenar::BuildRowIndex(doc(text)).longestRow, QStringLiteral("line 99999").size());
}

struct SpliceCase
{
    const char *name;
    QString text;
    // Byte offset of the edit. Every case puts it inside an ASCII prefix, so the QString::replace
    // below uses the same offset in UTF-16 units.
    qsizetype position;
    qsizetype removed;
    QString inserted;
};

// Worked case "a cut line shortened to one row": 4101 a's then "\nz" has rows at 0, 4096 and 4102.
// Removing 5 bytes at 4096 leaves 4096 a's, with rows at 0 and 4097.
TEST(TextViewRowIndex, AnEditSplicedInGivesTheRowsOfAFreshIndex)
{
    const QString emoji = QString::fromUtf8("😀"); // four bytes
    const QString longLine = QString(3 * kRowCap + 5, u'a') + QStringLiteral("\nz");
    const std::vector<SpliceCase> cases = {
        {"typing in a middle line", QStringLiteral("ab\ncd\nef"), 4, 0, QStringLiteral("X")},
        {"a newline splits a line", QStringLiteral("abcd\nef"), 2, 0, QStringLiteral("\n")},
        {"deleting a newline joins lines", QStringLiteral("ab\ncd\nef"), 2, 1, QString()},
        {"appending after a final newline", QStringLiteral("ab\n"), 3, 0, QStringLiteral("c")},
        {"deleting the last line", QStringLiteral("ab\ncd"), 3, 2, QString()},
        {"a newline after a CR makes CRLF", QStringLiteral("ab\rcd"), 3, 0, QStringLiteral("\n")},
        {"a multi-line paste into a line", QStringLiteral("abcdef"), 3, 0, QStringLiteral("1\n2\n\n3")},
        {"deleting across lines", QStringLiteral("l1\nl2\nl3\nl4"), 1, 7, QString()},
        {"into an empty text", QString(), 0, 0, QStringLiteral("a\nb")},
        {"deleting everything", QStringLiteral("a\nb"), 0, 3, QString()},
        {"typing in the first row of a cut line", longLine, 10, 0, QStringLiteral("b")},
        {"deleting just before a cut", longLine, kRowCap - 1, 1, QString()},
        {"deleting right at a cut", longLine, kRowCap, 1, QString()},
        {"a cut line shortened to one row", QString(kRowCap + 5, u'a') + QStringLiteral("\nz"), kRowCap, 5, QString()},
        {"a newline inside a cut line", longLine, kRowCap + 7, 0, QStringLiteral("\n")},
        {"a long line pasted in", QStringLiteral("ab\ncd"), 4, 0, QString(2 * kRowCap + 3, u'q') + QStringLiteral("\nr")},
        {"a character pushed onto a cut", QString(kRowCap - 2, u'x') + emoji + QStringLiteral("yyyy"), 0, 0,
         QStringLiteral("z")},
        {"a character pulled off a cut", QString(kRowCap - 1, u'x') + emoji + QStringLiteral("yy"), 0, 1, QString()},
    };
    for (const SpliceCase &c : cases) {
        SCOPED_TRACE(c.name);
        TextRows rows = rowsOf(c.text);
        const QString edited = QString(c.text).replace(c.position, c.removed, c.inserted);
        rows.replace(c.position, c.removed, doc(c.inserted));
        const TextRows fresh = rowsOf(edited);
        EXPECT_EQ(rowStarts(rows), rowStarts(fresh));
        EXPECT_EQ(rows.index().longLines, fresh.index().longLines);
        // The spliced longestRow may stay above the fresh one, for example after the longest line
        // is deleted, but it must never fall below it.
        EXPECT_GE(rows.index().longestRow, fresh.index().longestRow);
    }

    // Many edits in a row, long and short, on a text with long lines, CRLF and surrogate pairs.
    std::mt19937 random(7);
    // Several copies of the kRowCap - 1 w's in a row make lines long enough to be cut. The emoji
    // and "\r\n" give characters and line ends that a cut or an edit could split.
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("\n"), QStringLiteral("\r\n"), emoji,
                              QStringLiteral("\r"), QString(kRowCap - 1, u'w')};
    const auto someText = [&](int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += pieces[random() % std::size(pieces)];
        return text;
    };
    // Offsets are bytes here: edits go where characters start.
    TextRows rows = rowsOf(someText(60));
    for (int step = 0; step < 300; ++step) {
        const olvenar::TextDocument &text = rows.document();
        const qsizetype position =
            qsizetype(text.characterStart(size_t(random() % (text.size() + 1))));
        const qsizetype end = qsizetype(text.characterStart(std::min<size_t>(
            text.size(), size_t(position) + (random() % 3 == 0 ? random() % 9000 : random() % 4))));
        rows.replace(position, end - position, doc(someText(int(random() % 4))));
        TextRows fresh;
        // The fresh rows are rebuilt from a copy of the whole edited document, and ASSERT stops at
        // the first step whose rows differ.
        fresh.reset(rows.document().slice(0, rows.document().size()));
        ASSERT_EQ(rowStarts(rows), rowStarts(fresh)) << "step " << step;
        ASSERT_EQ(rows.index().longLines, fresh.index().longLines) << "step " << step;
    }
}

// ---- rows of a text ---------------------------------------------------------------------

struct RowOfCase
{
    const char *name;
    QString text;
    bool openRowShown;
    qsizetype pos;
    qsizetype row;
    qsizetype start;
    // rowEnd includes the line end.
    qsizetype end;
    // rowDisplayEnd excludes the line end. In "ab\r\ncd\n\nef", row 0 ends at 4 but displays up to
    // 2, so CR and LF are both left out.
    qsizetype displayEnd;
};

TEST(TextViewRows, WhichRowHoldsAPositionAndWhereItEnds)
{
    const QString lines = QStringLiteral("ab\r\ncd\n\nef");
    const QString cut = QString(kRowCap + 3, u'x');
    const std::vector<RowOfCase> cases = {
        {"start of the text", lines, false, 0, 0, 0, 4, 2},
        {"before CRLF, the newline is no part of what is drawn", lines, false, 2, 0, 0, 4, 2},
        {"between CR and LF still the first row", lines, false, 3, 0, 0, 4, 2},
        {"right after the newline starts the next row", lines, false, 4, 1, 4, 7, 6},
        {"an empty line is a row of its own", lines, false, 7, 2, 7, 8, 7},
        {"the end of the text is on the last row", lines, false, 10, 3, 8, 10, 10},
        {"past a final newline, read-only: still the last row", QStringLiteral("ab\n"), false, 3, 0, 0, 3, 2},
        {"past a final newline, editable: the open row", QStringLiteral("ab\n"), true, 3, 1, 3, 3, 3},
        {"an empty text has row 0", QString(), true, 0, 0, 0, 0, 0},
        {"a cut line: the cut starts the next row", cut, false, kRowCap, 1, kRowCap, kRowCap + 3, kRowCap + 3},
        {"a cut line: just before the cut", cut, false, kRowCap - 1, 0, 0, kRowCap, kRowCap},
    };
    for (const RowOfCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TextRows rows = rowsOf(c.text, c.openRowShown);
        const qsizetype row = rows.rowOf(c.pos);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(rows.rowStart(row), c.start);
        EXPECT_EQ(rows.rowEnd(row), c.end);
        EXPECT_EQ(rows.rowDisplayEnd(row), c.displayEnd);
    }
}

TEST(TextViewRows, AnEditableTextShowsAnOpenRowAfterAFinalNewline)
{
    const struct
    {
        QString text;
        qsizetype readOnly;
        qsizetype editable;
    } cases[] = {
        {QString(), 0, 1},
        {QStringLiteral("ab"), 1, 1},
        {QStringLiteral("ab\n"), 1, 2},
        {QStringLiteral("ab\r\n\n"), 2, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // With an open row, an empty text has one row and "ab\r\n\n" has three. A text without a
        // final newline, such as "ab", gains nothing.
        EXPECT_EQ(rowsOf(c.text, false).shownRowCount(), c.readOnly);
        EXPECT_EQ(rowsOf(c.text, true).shownRowCount(), c.editable);
    }
}

TEST(TextViewRows, TheEndOfACutRowStaysOnItWhenTheCaretWasPutThere)
{
    const QString text = QString(2 * kRowCap, u'a') + QStringLiteral("\nb");
    // 8192 a's, then "\nb", give rows at 0, 4096 and 8193. Offset 8193 comes just after the
    // newline, so it is row 2 whichever way the flag is set.
    const TextRows rows = rowsOf(text);
    EXPECT_EQ(rows.visualRowOf(kRowCap, false), 1) << "the cut starts the second row";
    EXPECT_EQ(rows.visualRowOf(kRowCap, true), 0) << "End on the first row keeps the caret there";
    EXPECT_EQ(rows.visualRowOf(kRowCap + 1, true), 1) << "only the very cut is ambiguous";
    EXPECT_EQ(rows.visualRowOf(2 * kRowCap + 1, true), 2) << "after a newline nothing is";
    EXPECT_EQ(rows.visualRowOf(0, true), 0);
}

TEST(TextViewRows, EditsKeepTheRowsInStepWithTheText)
{
    TextRows rows = rowsOf(QStringLiteral("one\ntwo\nthree"));
    // Offsets 4 to 7 hold "two". It is replaced by two lines, so the splice starts at row 1,
    // removes one row and inserts two.
    const auto [taken, splice] = rows.replace(4, 3, doc(QStringLiteral("2\n2b")));
    EXPECT_EQ(taken.utf8(), "two");
    EXPECT_EQ(rows.document().utf8(), "one\n2\n2b\nthree");
    EXPECT_EQ(rowStarts(rows), rowStarts(QStringLiteral("one\n2\n2b\nthree")));
    EXPECT_EQ(splice.first, 1);
    EXPECT_EQ(splice.removedRows, 1);
    EXPECT_EQ(splice.insertedRows, 2);

    const olvenar::TextDocument earlier = doc(QStringLiteral("earlier\n"));
    rows.reset(earlier);
    // replaceAll hands back the earlier document, sharing its buffer, together with the row index
    // it had.
    const auto [handedBack, handedRows] = rows.replaceAll(doc(QStringLiteral("x\ny")));
    EXPECT_EQ(handedBack.soleBuffer(), earlier.soleBuffer()) << "the earlier text was copied";
    EXPECT_EQ(handedRows, olvenar::BuildRowIndex(earlier));
    EXPECT_EQ(rows.document().utf8(), "x\ny");
    EXPECT_EQ(rows.rowCount(), 2);
}

// Each case pairs a text with the index of another. After reset, the rows and cut lines must match
// those of the text's own index.
TEST(TextViewRows, AnIndexOfAnotherTextIsNotTrusted)
{
    const QString longLine(2 * kRowCap + 1, u'x');
    const struct
    {
        const char *name;
        QString text;
        QString indexedText;
    } cases[] = {
        {"a cut line past the text's lines", QStringLiteral("a\nb"),
         QStringLiteral("x\ny\nz\n") + longLine},
        {"no cut line for a text that has one", longLine, QString()},
        {"cut lines for an empty text", QString(), longLine},
        {"a cut line of another length", QString(kRowCap + 1, u'a'), longLine},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TextRows rows;
        rows.reset(doc(c.text), olvenar::BuildRowIndex(doc(c.indexedText)));
        // For example, "a\nb" given the index of "x\ny\nz\n" plus a cut line must end up with no
        // cut lines.
        EXPECT_EQ(rows.index().longLines, olvenar::BuildRowIndex(doc(c.text)).longLines);
        EXPECT_EQ(rowStarts(rows), rowStarts(c.text));
    }
}
