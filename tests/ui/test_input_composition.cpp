// What input method events do to a text and its selection, and what the input method is told
// about the text, on a plain string without a window.
#include "ui/text_view/input_composition.h"

#include <QTextCharFormat>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Readable texts in failure messages.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A text as simple as it gets: a string, a selection, and edits that put the caret after them.
struct PlainText : ComposedText
{
    // The whole state a composition works on: the string plus anchor and cursor offsets into it,
    // in UTF-16 units.
    QString text;
    qsizetype anchorAt = 0;
    qsizetype cursorAt = 0;

    qsizetype length() const override { return text.size(); }
    // The position asked about is ignored: the whole string is given as the surrounding text,
    // starting at offset 0.
    QString around(qsizetype, qsizetype *start) const override
    {
        *start = 0;
        return text;
    }
    qsizetype anchor() const override { return anchorAt; }
    qsizetype cursor() const override { return cursorAt; }
    void replace(qsizetype from, qsizetype to, const QString &replacement) override
    {
        text.replace(from, to - from, replacement);
        // Every edit collapses the selection to a caret just after the replacement: replace(6, 11,
        // "") on "hello world" leaves "hello " with both ends at 6.
        anchorAt = cursorAt = from + replacement.size();
    }
    void select(qsizetype anchor, qsizetype cursor) override
    {
        anchorAt = anchor;
        cursorAt = cursor;
    }
};

// One event as an input method sends it.
struct Event
{
    QString preedit;
    QList<QInputMethodEvent::Attribute> attributes;
    QString commit;
    int replacementStart = 0;
    int replacementLength = 0;
    bool userSelects = false; // instead of an event: the user selects [anchor, cursor) = the two numbers
};

Event compose(const char *utf8)
{
    const QString text = QString::fromUtf8(utf8);
    // A preedit whose caret sits at its end, with length 1 so it is shown, as an input method
    // sends while the user types.
    return {text, {{QInputMethodEvent::Cursor, int(text.size()), 1}}, {}};
}

Event commit(const char *utf8, int replacementStart = 0, int replacementLength = 0)
{
    // An event that only commits text; replacementStart and replacementLength, counted from the
    // caret, let it replace text around it.
    return {{}, {}, QString::fromUtf8(utf8), replacementStart, replacementLength};
}

Event attributesOnly(const char *preedit, QInputMethodEvent::Attribute attribute)
{
    return {QString::fromUtf8(preedit), {attribute}, {}};
}

Event userSelects(int anchor, int cursor)
{
    // Never sent to the composition: the loop below applies it straight to the text, as a mouse
    // selection would.
    return {{}, {}, {}, anchor, cursor, true};
}

struct CompositionCase
{
    const char *name;
    QString text;
    qsizetype anchor;
    qsizetype cursor;
    std::vector<Event> events;
    QString expectedText;
    qsizetype expectedAnchor;
    qsizetype expectedCursor;
    QString expectedPreedit;
};

} // namespace

TEST(InputComposition, EventsChangeTheTextAndSelectionAsInQtsOwnFields)
{
    const QString hello = QStringLiteral("hello world");
    using A = QInputMethodEvent::Attribute;
    // Two worked cases: in "hello world" with 6..11 selected, committing "Z" at -2 of length 1
    // first removes the selection, giving "hello " with the caret at 6, then replaces the "o" at
    // 4, leaving "hellZ " with the caret at 5; in "first\nsecond" with the caret at 8 the caret's
    // line begins at 6, so the input method's selection 0..3 becomes 6..9 in the whole text.
    const std::vector<CompositionCase> cases = {
        {"composing over a selection removes it at once", hello, 6, 11, {compose("に")},
         QStringLiteral("hello "), 6, 6, QString::fromUtf8("に")},
        {"the same, selected backwards", hello, 11, 6, {compose("に")}, QStringLiteral("hello "), 6, 6,
         QString::fromUtf8("に")},
        {"the commit lands where the selection was", hello, 6, 11,
         {compose("に"), compose("にほ"), commit("日本")}, QString::fromUtf8("hello 日本"), 8, 8, QString()},
        {"a commit without composing replaces the selection", hello, 0, 5, {commit("X")},
         QStringLiteral("X world"), 1, 1, QString()},
        {"a composition taken back leaves the selection removed", hello, 6, 11,
         {compose("n"), compose("")}, QStringLiteral("hello "), 6, 6, QString()},
        {"an event that only places the caret keeps the selection", hello, 6, 11,
         {attributesOnly("", A(QInputMethodEvent::Cursor, 0, 1))}, hello, 6, 11, QString()},
        {"the input method may select text itself", hello, 6, 6,
         {attributesOnly("", A(QInputMethodEvent::Selection, 0, 5, {}))}, hello, 0, 5, QString()},
        {"its selection counts in the surrounding text, the caret's line", QStringLiteral("first\nsecond"), 8, 8,
         {attributesOnly("", A(QInputMethodEvent::Selection, 0, 3, {}))}, QStringLiteral("first\nsecond"), 6, 9,
         QString()},
        {"no selection from the input method while composing", hello, 3, 3,
         {{QStringLiteral("x"), {A(QInputMethodEvent::Selection, 0, 5, {})}, {}}}, hello, 3, 3,
         QStringLiteral("x")},
        {"a selection made during a composition stays while it does not change", hello, 0, 0,
         {compose("に"), userSelects(0, 5), attributesOnly("に", A(QInputMethodEvent::Cursor, 0, 1))}, hello, 0, 5,
         QString::fromUtf8("に")},
        {"reconversion replaces text before the caret", QString::fromUtf8("a日本b"), 3, 3, {commit("二本", -2, 2)},
         QString::fromUtf8("a二本b"), 3, 3, QString()},
        {"a replacement counts from the caret once the selection is gone", hello, 6, 11, {commit("Z", -2, 1)},
         QStringLiteral("hellZ "), 5, 5, QString()},
        {"a replacement reaching past the text is cut short", QStringLiteral("ab"), 2, 2, {commit("c", -5, 9)},
         QStringLiteral("c"), 1, 1, QString()},
    };
    for (const CompositionCase &c : cases) {
        SCOPED_TRACE(c.name);
        PlainText text;
        text.text = c.text;
        text.anchorAt = c.anchor;
        text.cursorAt = c.cursor;
        InputComposition composition;
        for (const Event &e : c.events) {
            if (e.userSelects) {
                // A user selection between events goes straight to the text, bypassing the
                // composition, so the next event finds a selection it did not make.
                text.select(e.replacementStart, e.replacementLength);
                continue;
            }
            // Each scripted event becomes a real QInputMethodEvent, commit string and replacement
            // included, applied in order to the same composition.
            QInputMethodEvent event(e.preedit, e.attributes);
            event.setCommitString(e.commit, e.replacementStart, e.replacementLength);
            composition.apply(event, text);
        }
        EXPECT_EQ(text.text, c.expectedText);
        EXPECT_EQ(std::make_pair(text.anchorAt, text.cursorAt),
                  std::make_pair(c.expectedAnchor, c.expectedCursor));
        EXPECT_EQ(composition.preedit(), c.expectedPreedit);
        // A composition counts as under way exactly when a preedit remains.
        EXPECT_EQ(composition.isComposing(), !c.expectedPreedit.isEmpty());
    }
}

TEST(InputComposition, KeepsTheInputMethodsCaretAndLook)
{
    PlainText text;
    InputComposition composition;
    QTextCharFormat converting;
    converting.setBackground(Qt::blue);
    const QString preedit = QString::fromUtf8("にほんご");
    // The preedit is 4 units long, while the second format asks for 3..102, far beyond it.
    QInputMethodEvent event(preedit, {{QInputMethodEvent::Cursor, 2, 0},
                                      {QInputMethodEvent::TextFormat, 0, 2, converting},
                                      {QInputMethodEvent::TextFormat, 3, 99, converting}});
    composition.apply(event, text);
    EXPECT_EQ(composition.cursor(), 2);
    EXPECT_FALSE(composition.isCursorShown()) << "a cursor of length 0 is hidden";
    // formatsAt(10) shifts the ranges to where the preedit starts in the text: 0..2 becomes
    // 10..12, and 3..102 is cut to the one unit left, 13..14.
    const QList<QTextLayout::FormatRange> formats = composition.formatsAt(10);
    ASSERT_EQ(formats.size(), 2);
    EXPECT_EQ(std::make_pair(formats[0].start, formats[0].length), std::make_pair(10, 2));
    EXPECT_EQ(std::make_pair(formats[1].start, formats[1].length), std::make_pair(13, 1))
        << "a format past the composed text is cut to it";
    EXPECT_EQ(formats[0].format.background(), QBrush(Qt::blue));

    QInputMethodEvent plain(QString::fromUtf8("かな"), {{QInputMethodEvent::Cursor, 9, 1}});
    composition.apply(plain, text);
    // "かな" is 2 units long, so the cursor at 9 is clamped to 2; its length of 1 makes it shown.
    EXPECT_EQ(composition.cursor(), 2) << "a cursor past the end goes to the end";
    EXPECT_TRUE(composition.isCursorShown());
    const QList<QTextLayout::FormatRange> underlined = composition.formatsAt(0);
    ASSERT_EQ(underlined.size(), 1);
    EXPECT_EQ(std::make_pair(underlined[0].start, underlined[0].length), std::make_pair(0, 2));
    // With no TextFormat attributes the whole preedit, 0..2, gets a single underlined range.
    EXPECT_TRUE(underlined[0].format.fontUnderline()) << "without formats of its own, underlined";

    composition.clear();
    EXPECT_FALSE(composition.isComposing());
    EXPECT_TRUE(composition.formatsAt(0).isEmpty());
}

TEST(InputComposition, TheInputMethodSeesTheCaretsLine)
{
    // Offsets here: "first" is 0..5 and its newline 5, "ab日本cd" is 6..12 with 日 at 8 and 本 at 9,
    // and "last" is 13..17; line-relative answers subtract 6, so cursor 8 answers 2 and anchor 10
    // answers 4.
    const QString text = QString::fromUtf8("first\nab日本cd\nlast");
    struct Query
    {
        Qt::InputMethodQuery query;
        qsizetype anchor;
        qsizetype cursor;
        QVariant expected;
    };
    // A selection within one line is cut from that line, while 4..7 crosses the newline and still
    // gives "t\na"; a caret at 0 or at the end, 17, sees the first or last line alone.
    const Query queries[] = {
        {Qt::ImSurroundingText, 8, 8, QString::fromUtf8("ab日本cd")},
        {Qt::ImCursorPosition, 8, 8, 2},
        {Qt::ImAnchorPosition, 10, 8, 4},
        {Qt::ImAnchorPosition, 0, 8, 0}, // an anchor on another line goes to this line's start
        {Qt::ImTextBeforeCursor, 9, 9, QString::fromUtf8("ab日")},
        {Qt::ImTextAfterCursor, 9, 9, QString::fromUtf8("本cd")},
        {Qt::ImCurrentSelection, 8, 10, QString::fromUtf8("日本")},
        {Qt::ImCurrentSelection, 4, 7, QStringLiteral("t\na")},
        {Qt::ImSurroundingText, 0, 0, QStringLiteral("first")},
        {Qt::ImSurroundingText, 17, 17, QStringLiteral("last")},
        {Qt::ImFont, 0, 0, QVariant()}, // the widget's to answer
        {Qt::ImCursorRectangle, 0, 0, QVariant()},
    };
    for (const Query &q : queries) {
        SCOPED_TRACE(testing::Message() << "query " << q.query << " cursor " << q.cursor);
        // answer is static and takes the whole text plus anchor and cursor, so no PlainText is
        // needed here.
        EXPECT_EQ(InputComposition::answer(q.query, text, q.anchor, q.cursor), q.expected);
    }
}

TEST(InputComposition, ALongLineIsSeenOnlyAroundTheCaretAndNeverHalfACharacter)
{
    const QString emoji = QString::fromUtf8("😀");
    QString line;
    // Each emoji is a surrogate pair, so the line is 600,000 UTF-16 units long with every pair
    // starting at an even index.
    for (int i = 0; i < 300000; ++i)
        line += emoji;
    // 300001 is odd and so falls between the two halves of a pair; 0 and line.size() test both
    // ends of the line.
    for (qsizetype cursor : {qsizetype(0), qsizetype(1000), qsizetype(300000), qsizetype(300001),
                             line.size()}) {
        SCOPED_TRACE(cursor);
        const auto [from, to] = InputComposition::surroundingRange(line, cursor);
        EXPECT_LE(from, cursor);
        EXPECT_GE(to, cursor);
        // The range must be a stretch of more than 1000 and fewer than 2100 units around the
        // caret.
        EXPECT_LT(to - from, 2100) << "a stretch, not the line";
        EXPECT_GT(to - from, 1000);
        // Neither end may land on a low surrogate, which would split a pair; the end is checked
        // only when it lies inside the line.
        EXPECT_FALSE(line.at(from).isLowSurrogate()) << "starts inside a pair";
        if (to < line.size()) {
            EXPECT_FALSE(line.at(to).isLowSurrogate()) << "ends inside a pair";
        }
    }
}
