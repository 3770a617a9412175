/*
 * Exercises TextView through real Qt events and its public calls: loading text, selecting by keys
 * and mouse, copying, painting, scrolling, accessibility, editing with undo, and input method
 * composition. ShownView gives each case a shown, focused view of a fixed size, so pixel positions
 * and scroll ranges can be predicted from the font, while paintedPixels judges painting by
 * grabbing the viewport and counting pixels. perform turns Press lists into key events, and
 * expectRowsMatchTheText checks the view's rows against a freshly built index after edits.
 * FieldWindow runs the same input method cases against QLineEdit and TextView behind one Field
 * interface. Table-driven tests build a new view per case, so no selection, caret or history
 * carries from one case to the next.
 */
#include "ui/text_view/text_view.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "support/memory_limit.h"
#include "support/numbered_lines.h"

// Readable texts in failure messages.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using olvenar_test::numberedLines;

// Expected row counts are derived from this value, e.g. a 5,242,880-unit line gives 5,242,880 /
// 4096 = 1280 rows, so it has to match the cap the view itself uses or those checks fail.
constexpr qsizetype kRowCap = 4096; // the longest row the view lays out

// A shown view of a fixed size, so scroll ranges and hit positions are predictable.
struct ShownView
{
    // Owned by value, so each ShownView tears its view down when the case's scope ends.
    TextView view;

    // The view is sized, shown and focused before the text goes in, so key clicks reach it and the
    // scroll bars are set up for this viewport; the default 480x320 is what the scroll and hit
    // position checks below assume.
    explicit ShownView(const QString &text = QString(), QSize size = QSize(480, 320))
    {
        view.resize(size);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setFocus();
        view.resetText(text);
    }

    // Each row is taken to be exactly one line spacing tall; at() relies on it, adding 4 pixels of
    // left inset and aiming at the row's middle, e.g. with a spacing of 20, row 2 and x 10 give
    // the point (14, 50).
    int rowHeight() const { return view.fontMetrics().lineSpacing(); }
    // Viewport point in the middle of `row` (counted from the top of the viewport), `x`
    // pixels into the text.
    QPoint at(int row, int x) const { return QPoint(4 + x, row * rowHeight() + rowHeight() / 2); }
    // Width of a string in the view's font, used to aim clicks inside a given character and to
    // predict where the caret lands.
    int advance(const QString &s) const { return view.fontMetrics().horizontalAdvance(s); }
};

// How many pixels of the painted view differ from the background: zero means it looks blank.
int paintedPixels(TextView &view, QColor *seen = nullptr, QColor wanted = QColor())
{
    // Only the viewport is grabbed, so the frame and scroll bars never count; grab() renders the
    // widget at the moment of the call.
    const QImage image = view.viewport()->grab().toImage();
    const QRgb base = view.palette().color(QPalette::Base).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // With a valid `wanted`, only pixels of exactly that colour count, so anti-aliased
            // edges blended with the background are left out; otherwise anything unlike the Base
            // colour counts. `seen` ends up holding the last pixel that matched.
            if (wanted.isValid() ? pixel == wanted.rgb() : pixel != base) {
                ++count;
                if (seen)
                    *seen = QColor(pixel);
            }
        }
    }
    return count;
}

} // namespace

// ---- content ----------------------------------------------------------------------------

TEST(TextViewText, KeepsTheTextAsGiven)
{
    // Not shown: these checks need only the model, not painting.
    TextView view;
    QSignalSpy changed(&view, &TextView::textChanged);
    // Three lines with CRLF, a tab, a replacement character and a character outside the BMP; the
    // trailing "\n" gives no fourth row, which is why rowCount is 3.
    const QString text = QString::fromUtf8("日本語の行\n置換文字 \xEF\xBF\xBD です\r\n絵文字 😀\tタブ\n");
    view.resetText(text);
    EXPECT_EQ(view.text(), text);
    EXPECT_EQ(view.rowCount(), 3);
    EXPECT_EQ(changed.count(), 1);
    // A document is shown as it is: its bytes, not a copy, and bytes that are not UTF-8 stay.
    const olvenar::TextDocument bytes = olvenar::TextDocument::fromUtf8("a\xFF\r\nb");
    view.resetDocument(bytes);
    EXPECT_TRUE(view.document().sharesBytesWith(bytes)) << "the view copied the text";
    EXPECT_EQ(view.text(), QString::fromUtf16(u"a\uFFFD\r\nb"));
    EXPECT_EQ(view.document().utf8(), "a\xFF\r\nb");
    // After the spy is cleared, the resetText and the clear below emit once each, giving the count
    // of 2.
    changed.clear();
    view.resetText(text);

    // An empty text has no rows at all, not one empty row.
    view.clear();
    EXPECT_TRUE(view.text().isEmpty());
    EXPECT_EQ(view.rowCount(), 0);
    EXPECT_EQ(changed.count(), 2);
}

TEST(TextViewText, NewTextResetsSelectionAndScroll)
{
    ShownView shown(numberedLines(1000));
    TextView &view = shown.view;
    // A selection ending at unit 4000 puts the caret far below the first page, so the view has
    // scrolled; the ASSERT guards that premise.
    view.setSelection(5, 4000);
    ASSERT_GT(view.verticalScrollBar()->value(), 0);

    QSignalSpy selection(&view, &TextView::selectionChanged);
    view.resetText(numberedLines(2000));
    EXPECT_EQ(view.selectionStart(), 0);
    EXPECT_EQ(view.selectionEnd(), 0);
    EXPECT_EQ(view.cursorPosition(), 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    // Start, end and caret all move, yet selectionChanged comes once.
    EXPECT_EQ(selection.count(), 1);
}

TEST(TextViewText, PrebuiltIndexIsUsedAndAWrongOneIsNotTrusted)
{
    const olvenar::TextDocument text = olvenar::TextDocument::fromUtf8("one\ntwo\nthree");
    TextView view;
    // An index built from this same document is passed along with it.
    view.resetDocument(text, olvenar::BuildRowIndex(text));
    EXPECT_EQ(view.rowCount(), 3);

    // Rows of a text with a line long enough to be cut.
    RowIndex stale = olvenar::BuildRowIndex(olvenar::TextDocument::fromUtf8("x\ny\nz\n" + std::string(9000, 'w')));
    view.resetDocument(olvenar::TextDocument::fromUtf8("a\nb"), std::move(stale));
    EXPECT_EQ(view.rowCount(), 2);
}

// ---- selection and copy -----------------------------------------------------------------

TEST(TextViewSelection, SelectAllAndCopyPutsExactlyTheText)
{
    // CRLF, an empty line and a replacement character must all reach the clipboard unchanged, so
    // the copy does no line-end conversion.
    const QString text = QString::fromUtf8("first\r\nsecond 日本語\n\nlast \xEF\xBF\xBD");
    ShownView shown(text);
    TextView &view = shown.view;
    // Cleared first, so text left over from another test cannot make the copy look right.
    QGuiApplication::clipboard()->clear();

    QSignalSpy selection(&view, &TextView::selectionChanged);
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.selectedText(), text);
    EXPECT_EQ(selection.count(), 1);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

    // "first\r\n" is 7 units, so 7 to 13 covers exactly "second".
    view.setSelection(7, 13);
    view.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("second"));
}

// Fault: select-all and copy of a text larger than the memory left never came back; the copy
// decodes the whole selection for the clipboard. It is refused, and said, instead.
TEST(TextViewSelection, ACopyLargerThanTheMemoryLeftIsRefusedAndSaid)
{
    // The body runs only where inChild() is true; otherwise the test hands off to rerunInChild
    // with a memory limit and returns without checking anything itself.
    if (!olvenar_test::inChild()) {
        olvenar_test::rerunInChild(olvenar_test::forAMemoryLimit());
        return;
    }
    ShownView shown(QStringLiteral("kept\n"));
    TextView &view = shown.view;
    // 96 << 20 = 100,663,296 bytes of 'x', loaded as a document.
    view.resetDocument(olvenar::TextDocument::fromUtf8(std::string(std::size_t(96) << 20, 'x')));
    // Preset so a refused copy shows as the clipboard left untouched.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QSignalSpy refused(&view, &TextView::copyRefused);
    // The limit leaves 64 MB for everything mapped from now on; the copy would take 288 MB.
    ASSERT_TRUE(olvenar_test::leaveRoomForMemory(64ll << 20));
    view.selectAll();
    view.copy();
    // The limit is lifted before the checks, so the rest of the run is not held to it.
    olvenar_test::liftMemoryLimit();
    ASSERT_EQ(refused.count(), 1);
    // The refusal carries the bytes the copy would have needed: 3 * 100,663,296 = 301,989,888.
    EXPECT_EQ(refused.first().first().toLongLong(), 3 * (qint64(96) << 20)); // UTF-8 and UTF-16
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

// One table row: the keys are clicked in order on a fresh view with the caret at 0, then the
// selected text is compared.
struct KeyCase
{
    const char *name;
    QString text;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    QString selected;
};

TEST(TextViewSelection, KeyboardMovesAndExtends)
{
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const QString lines = QStringLiteral("first\nsecond\nthird");
    // Worked case "Down through a short row": End puts the caret at column 6 of "abcdef", Down
    // clamps it to the end of "ab", the next Down returns it to column 6 of "abcdefgh", and
    // Shift+End selects "gh". CRLF and a surrogate pair each count as one step.
    const std::vector<KeyCase> cases = {
        {"Shift+Down selects the first line and its newline", lines, {{Qt::Key_Down, shift}}, "first\n"},
        {"Shift+End stops before the newline", lines, {{Qt::Key_End, shift}}, "first"},
        {"Shift+Right by characters", lines, {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}}, "fi"},
        {"Down keeps the column", QStringLiteral("abcdef\nabcdefgh\nabc"),
         {{Qt::Key_Right, none}, {Qt::Key_Right, none}, {Qt::Key_Down, none}, {Qt::Key_End, shift}}, "cdefgh"},
        {"Down through a short row keeps the column", QStringLiteral("abcdef\nab\nabcdefgh"),
         {{Qt::Key_End, none}, {Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_End, shift}}, "gh"},
        {"Shift+Up undoes Shift+Down", lines, {{Qt::Key_Down, shift}, {Qt::Key_Up, shift}}, ""},
        {"Down on the last row goes to the end", lines,
         {{Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Down, shift}}, "third"},
        {"Ctrl+Shift+End selects to the end", lines, {{Qt::Key_Right, none}, {Qt::Key_End, ctrlShift}},
         "irst\nsecond\nthird"},
        {"Ctrl+Shift+Home selects back to the start", lines,
         {{Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Home, ctrlShift}}, lines},
        {"Home goes to the row start", lines,
         {{Qt::Key_Down, none}, {Qt::Key_End, none}, {Qt::Key_Home, shift}}, "second"},
        {"CRLF is one step", QStringLiteral("a\r\nb"), {{Qt::Key_End, none}, {Qt::Key_Right, shift}}, "\r\n"},
        {"Shift+Down over CRLF", QStringLiteral("a\r\nb"), {{Qt::Key_Down, shift}}, "a\r\n"},
        {"a surrogate pair is one step", QString::fromUtf8("😀x"), {{Qt::Key_Right, shift}},
         QString::fromUtf8("😀")},
        {"Shift+Left back over a newline", QStringLiteral("ab\ncd"),
         {{Qt::Key_Down, none}, {Qt::Key_Left, shift}}, "\n"},
        {"keys on an empty text do nothing", QString(),
         {{Qt::Key_Down, shift}, {Qt::Key_End, ctrlShift}, {Qt::Key_Right, shift}}, ""},
    };
    // Each case gets its own ShownView, so the caret starts at 0 and nothing is selected.
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        ShownView shown(c.text);
        for (const auto &[key, modifiers] : c.keys)
            QTest::keyClick(&shown.view, key, modifiers);
        EXPECT_EQ(shown.view.selectedText(), c.selected);
    }
}

TEST(TextViewSelection, CursorKeysAcrossRowsOfACutLine)
{
    // One line cut into three rows, the first two alike.
    const QString text = QString(2 * kRowCap, u'a') + QString(10, u'b');
    // Rows are units 0 to 4096, 4096 to 8192, and 8192 to 8202.
    ShownView shown(text);
    TextView &view = shown.view;
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.cursorPosition(), kRowCap) << "Down lands at the start of the second row";
    // From 4096, Shift+Left selects one 'a' at unit 4095, at the end of the first row.
    QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), QStringLiteral("a")) << "Left goes back into the first row";

    // End stays on the first row even though its end is where the second row starts, so
    // Shift+Down from there selects the second row, not the third.
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    // End puts the caret at 4096, the same offset as the second row's start, yet the view keeps it
    // on the first row, so Shift+Down moves it to 8192.
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(view.cursorPosition(), kRowCap);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), QString(kRowCap, u'a'));
    // The caret sits at 8192, taken as the second row's end, so End does not move it and the
    // selection stays at 4096 units.
    QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), QString(kRowCap, u'a')) << "End again stays put";
}

TEST(TextViewSelection, MouseClickDragAndDoubleClick)
{
    ShownView shown(QString::fromUtf8("hello world\nsecond line\n漢字かなカタカナ\nlast"));
    TextView &view = shown.view;
    QWidget *viewport = view.viewport();
    QSignalSpy selection(&view, &TextView::selectionChanged);

    // Click at the start of the first row, drag past the end of the second.
    QTest::mousePress(viewport, Qt::LeftButton, {}, shown.at(0, 0));
    QTest::mouseMove(viewport, shown.at(1, 2000));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, shown.at(1, 2000));
    EXPECT_EQ(view.selectedText(), QStringLiteral("hello world\nsecond line"));
    EXPECT_GE(selection.count(), 1);

    // Shift+click extends from the same anchor.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, shown.at(3, 2000));
    EXPECT_EQ(view.selectedText(), QString::fromUtf8("hello world\nsecond line\n漢字かなカタカナ\nlast"));

    // A plain click drops the selection.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, shown.at(1, 0));
    EXPECT_TRUE(view.selectedText().isEmpty());
    EXPECT_EQ(view.cursorPosition(), 12);

    struct DoubleClick
    {
        int row;
        // `before` ends with the character that was clicked; aiming 2 pixels left of its end puts
        // the click inside that character.
        QString before; // text of the row left of the click, plus half a character
        QString word;
    };
    // The third row's expected words break where kanji, hiragana and katakana meet, so a
    // double-click picks a run of one script.
    const DoubleClick doubleClicks[] = {
        {0, QStringLiteral("hello wo"), QStringLiteral("world")},
        {1, QStringLiteral("se"), QStringLiteral("second")},
        {2, QString::fromUtf8("漢字か"), QString::fromUtf8("かな")},
        {2, QString::fromUtf8("漢字かなカ"), QString::fromUtf8("カタカナ")},
        {2, QString::fromUtf8("漢"), QString::fromUtf8("漢字")},
    };
    for (const DoubleClick &c : doubleClicks) {
        SCOPED_TRACE(c.word.toStdString());
        const QPoint point = shown.at(c.row, shown.advance(c.before) - 2);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
        EXPECT_EQ(view.selectedText(), c.word);
    }
}

TEST(TextViewSelection, ContextMenuOffersCopyAndSelectAll)
{
    ShownView shown(QStringLiteral("alpha\nbeta"));
    TextView &view = shown.view;
    QStringList offered;
    bool copyEnabled = true;
    // Queued before the event is sent: it fires from the event loop that runs while the menu is
    // open, reads the entries, triggers one and closes the menu, which lets sendEvent return.
    QTimer::singleShot(0, &view, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions()) {
            offered << action->text();
            // Records whether the copy entry was enabled before anything was selected.
            if (action->text() == QString::fromUtf8("コピー"))
                copyEnabled = action->isEnabled();
        }
        for (QAction *action : menu->actions())
            if (action->text() == QString::fromUtf8("すべて選択"))
                action->trigger();
        menu->close();
    });
    // Sent straight to the viewport with the local point and its global counterpart, as a
    // mouse-driven context menu request.
    QContextMenuEvent event(QContextMenuEvent::Mouse, shown.at(0, 0), view.viewport()->mapToGlobal(shown.at(0, 0)));
    QCoreApplication::sendEvent(view.viewport(), &event);

    EXPECT_EQ(offered, QStringList({QString::fromUtf8("コピー"), QString::fromUtf8("すべて選択")}));
    // Nothing was selected when the menu opened, so copy was offered but disabled; the select-all
    // entry triggered from the menu then selected everything.
    EXPECT_FALSE(copyEnabled) << "nothing was selected to copy";
    EXPECT_EQ(view.selectedText(), QStringLiteral("alpha\nbeta"));
}

// ---- painting and scrolling -------------------------------------------------------------

TEST(TextViewPaint, EmptyViewIsBlankAndTextIsDrawn)
{
    ShownView shown;
    // Focus is taken away so nothing tied to focus, such as the caret, is drawn and the empty view
    // can count zero pixels.
    shown.view.clearFocus();
    EXPECT_EQ(paintedPixels(shown.view), 0);
    shown.view.resetText(QString::fromUtf8("日本語\tと English"));
    EXPECT_GT(paintedPixels(shown.view), 0);
}

TEST(TextViewPaint, SelectionIsPaintedInHighlightColour)
{
    ShownView shown(QStringLiteral("some text\nmore text\n"));
    TextView &view = shown.view;
    // Exact-colour counting: none before select-all, some after.
    const QColor highlight = view.palette().color(QPalette::Highlight);
    EXPECT_EQ(paintedPixels(view, nullptr, highlight), 0);
    view.selectAll();
    EXPECT_GT(paintedPixels(view, nullptr, highlight), 0);
}

TEST(TextViewPaint, CtrlEndScrollsToTheLastRowOfALongText)
{
    ShownView shown(numberedLines(100000));
    TextView &view = shown.view;
    QScrollBar *vertical = view.verticalScrollBar();
    EXPECT_EQ(vertical->value(), 0);
    EXPECT_EQ(vertical->singleStep(), 1);
    // Page size is the number of whole rows in the viewport, e.g. a 300-pixel viewport with
    // 17-pixel rows gives 17 rows and a maximum of 100000 - 17 = 99983.
    const int pageRows = view.viewport()->height() / shown.rowHeight();
    EXPECT_EQ(vertical->pageStep(), pageRows);
    EXPECT_EQ(vertical->maximum(), 100000 - pageRows);

    // Ctrl+End puts the caret at the very end and scrolls to the last page, and that page still
    // paints.
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(vertical->value(), vertical->maximum());
    EXPECT_EQ(view.cursorPosition(), view.text().size());
    EXPECT_GT(paintedPixels(view), 0);

    // One PageUp moves the scroll value back by exactly one page.
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(vertical->value(), vertical->maximum() - pageRows);
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(vertical->value(), 0);
}

TEST(TextViewPaint, HugeSingleLineShowsScrollsAndCopiesWhole)
{
    QString text(5 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(i % 97 == 0 ? u' ' : u'a' + i % 26));
    ShownView shown(text);
    TextView &view = shown.view;

    // 5,242,880 units cut at 4096 give exactly 1280 rows.
    EXPECT_EQ(view.rowCount(), (text.size() + kRowCap - 1) / kRowCap);
    EXPECT_GT(paintedPixels(view), 0);
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);

    // End without Ctrl goes to the end of the caret's row, unit 4096, which lies past the right
    // edge and makes the view scroll sideways.
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_GT(view.horizontalScrollBar()->value(), 0) << "the caret at the row end stays in view";
    EXPECT_GT(paintedPixels(view), 0);

    view.selectAll();
    view.copy();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied.size(), text.size());
    // Compared with EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print millions of
    // characters through PrintTo.
    EXPECT_TRUE(copied == text);
}

// ---- accessibility ----------------------------------------------------------------------

TEST(TextViewAccessibility, ReadOnlyMultiLineTextWithItsName)
{
    ShownView shown(QStringLiteral("alpha\r\nbeta gamma\nlast"));
    TextView &view = shown.view;
    view.setAccessibleName(QString::fromUtf8("実行結果"));

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(iface, nullptr);
    // The role is EditableText even though the view is read-only; the readOnly state says it
    // cannot be edited.
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(iface->state().readOnly);
    EXPECT_TRUE(iface->state().multiLine);
    EXPECT_TRUE(iface->state().focusable);
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8("実行結果"));
    EXPECT_EQ(iface->text(QAccessible::Value), view.text());

    QAccessibleTextInterface *text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), view.text().size());
    EXPECT_EQ(text->text(0, 5), QStringLiteral("alpha"));

    // Selection and caret go both ways.
    text->setSelection(0, 7, 11);
    EXPECT_EQ(view.selectedText(), QStringLiteral("beta"));
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(7, 11));
    EXPECT_EQ(text->selectionCount(), 1);
    // Removing selection 0 leaves none.
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
    text->setCursorPosition(3);
    EXPECT_EQ(view.cursorPosition(), 3);
    EXPECT_EQ(text->cursorPosition(), 3);
}

TEST(TextViewAccessibility, TextAroundAnOffset)
{
    ShownView shown(QStringLiteral("alpha\r\nbeta gamma\nlast"));
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&shown.view)->textInterface();
    ASSERT_NE(text, nullptr);

    // Selects which of the three interface calls a case makes.
    enum Where { Before, At, After };
    struct Case
    {
        Where where;
        int offset;
        QAccessible::TextBoundaryType boundary;
        QString expected;
        // -1 marks a case where nothing is found and no range is reported.
        int start;
    };
    // Offsets: "alpha\r\n" is 0 to 6, "beta gamma\n" is 7 to 17, "last" is 18 to 21. CRLF counts
    // as one character at 5; the end offset 22 still belongs to the last line; asking before the
    // first line or after the last gives nothing and -1.
    const Case cases[] = {
        {At, 0, QAccessible::CharBoundary, "a", 0},
        {At, 5, QAccessible::CharBoundary, "\r\n", 5},
        {After, 0, QAccessible::CharBoundary, "l", 1},
        {Before, 7, QAccessible::CharBoundary, "\r\n", 5},
        {At, 9, QAccessible::LineBoundary, "beta gamma\n", 7},
        {Before, 9, QAccessible::LineBoundary, "alpha\r\n", 0},
        {After, 9, QAccessible::LineBoundary, "last", 18},
        {At, 22, QAccessible::LineBoundary, "last", 18},
        {Before, 0, QAccessible::LineBoundary, "", -1},
        {After, 20, QAccessible::LineBoundary, "", -1},
        {At, 13, QAccessible::WordBoundary, "gamma", 12},
        {At, 12, QAccessible::ParagraphBoundary, "beta gamma\n", 7},
        {At, 3, QAccessible::NoBoundary, "alpha\r\nbeta gamma\nlast", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "where " << c.where << " offset " << c.offset << " boundary "
                                        << c.boundary);
        // Preset to -2 so a case that expects -1 shows the interface actually wrote the value.
        int start = -2, end = -2;
        QString got;
        if (c.where == Before)
            got = text->textBeforeOffset(c.offset, c.boundary, &start, &end);
        else if (c.where == At)
            got = text->textAtOffset(c.offset, c.boundary, &start, &end);
        else
            got = text->textAfterOffset(c.offset, c.boundary, &start, &end);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(start, c.start);
        // The end is checked only when a range was found.
        if (c.start >= 0) {
            EXPECT_EQ(end, c.start + c.expected.size());
        }
    }
}

TEST(TextViewAccessibility, GeometryFollowsTheDrawnText)
{
    ShownView shown(QStringLiteral("a\tb\nsecond"));
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&shown.view)->textInterface();
    ASSERT_NE(text, nullptr);

    // The tab expands to a tab stop well past a single space.
    const QRect a = text->characterRect(0);
    const QRect b = text->characterRect(2);
    EXPECT_GE(b.left() - a.left(), 4 * shown.advance(QStringLiteral(" ")));
    EXPECT_EQ(b.top(), a.top());
    // Character 4 is the 's' of "second".
    EXPECT_GT(text->characterRect(4).top(), a.top()) << "second row lies below the first";
    // A point one pixel inside 'b' maps back to its offset 2.
    EXPECT_EQ(text->offsetAtPoint(QPoint(b.left() + 1, b.center().y())), 2);
}

TEST(TextViewAccessibility, ValueOfAHugeTextIsCapped)
{
    TextView view;
    // Three million units, enough to be capped in the Value text while the text interface still
    // reports and serves every character.
    const QString big(3 * 1024 * 1024, u'x');
    view.resetText(big);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(iface, nullptr);
    const QString value = iface->text(QAccessible::Value);
    EXPECT_GT(value.size(), 0);
    EXPECT_LT(value.size(), big.size());
    EXPECT_EQ(iface->textInterface()->characterCount(), big.size());
    EXPECT_EQ(iface->textInterface()->text(big.size() - 3, big.size()), QStringLiteral("xxx"));
}

// ---- editing ----------------------------------------------------------------------------

namespace {

// One thing done at the keyboard: text typed (a key press for each character), or keys.
struct Press
{
    // An empty `keys` means the press is typed text.
    QString typed;
    QKeySequence keys;
};

Press type(const char *utf8)
{
    return {QString::fromUtf8(utf8), {}};
}

Press keys(const QKeySequence &sequence)
{
    return {QString(), sequence};
}

void perform(TextView &view, const std::vector<Press> &presses)
{
    for (const Press &press : presses) {
        if (press.keys.isEmpty()) {
            for (qsizetype i = 0; i < press.typed.size(); ++i) {
                // A high surrogate and the unit after it travel in one key event, so a character
                // outside the BMP arrives whole, as a keyboard would send it.
                const qsizetype length = press.typed.at(i).isHighSurrogate() ? 2 : 1;
                // Key_unknown with text makes the view treat it as typing, not as a shortcut.
                QTest::sendKeyEvent(QTest::Click, &view, Qt::Key_unknown, press.typed.mid(i, length), Qt::NoModifier);
                // Skips the low surrogate already sent.
                i += length - 1;
            }
        } else {
            QTest::keySequence(&view, press.keys);
        }
    }
}

// Every row as assistive technology reads it, against the rows a fresh index of the same
// text has: an edit that left the view's rows wrong shows here.
void expectRowsMatchTheText(TextView &view)
{
    // A new index over the view's current bytes gives the rows the text ought to have.
    TextRows fresh;
    fresh.reset(olvenar::TextDocument::fromUtf8(view.document().utf8()));
    ASSERT_EQ(view.rowCount(), fresh.rowCount());
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&view)->textInterface();
    for (qsizetype i = 0; i < fresh.rowCount(); ++i) {
        // Row boundaries go through unitsBefore to become the UTF-16 offsets the accessibility
        // interface reports.
        const qsizetype rowStart = fresh.unitsBefore(fresh.rowStart(i));
        const qsizetype end = fresh.unitsBefore(fresh.rowEnd(i));
        int start = -1, stop = -1;
        text->textAtOffset(int(rowStart), QAccessible::LineBoundary, &start, &stop);
        // Stops at the first wrong row, so one bad edit does not report thousands of failures.
        ASSERT_EQ(std::make_pair(qsizetype(start), qsizetype(stop)), std::make_pair(rowStart, end)) << "row " << i;
    }
}

} // namespace

// The selection is set before the presses; the text and caret after them are the expectations.
struct EditCase
{
    const char *name;
    QString text;
    qsizetype selectionStart;
    qsizetype selectionEnd;
    std::vector<Press> presses;
    QString expected;
    qsizetype cursor;
};

TEST(TextViewEditing, KeysEditTheText)
{
    const QString emoji = QString::fromUtf8("😀");
    // Worked cases: typing a character outside the BMP at 1 leaves the caret at 1 + 2 = 3; "typing
    // across lines" leaves it at 3 + 1 + 4 = 8; Ctrl+Delete from 0 removes "hello " with its
    // trailing space.
    const std::vector<EditCase> cases = {
        {"typing goes in at the caret", QStringLiteral("ac"), 1, 1, {type("b")}, QStringLiteral("abc"), 2},
        {"typing replaces the selection", QStringLiteral("hello world"), 0, 5, {type("さよなら")},
         QString::fromUtf8("さよなら world"), 4},
        {"typing a character outside the BMP", QStringLiteral("ab"), 1, 1, {type("😀")}, QStringLiteral("a") + emoji + "b", 3},
        {"Backspace deletes the character before", QStringLiteral("abc"), 3, 3, {keys(Qt::Key_Backspace)}, QStringLiteral("ab"), 2},
        {"Backspace takes a surrogate pair whole", "a" + emoji + "b", 3, 3, {keys(Qt::Key_Backspace)}, QStringLiteral("ab"), 1},
        {"Delete takes a surrogate pair whole", "a" + emoji + "b", 1, 1, {keys(Qt::Key_Delete)}, QStringLiteral("ab"), 1},
        {"a pair just typed is deleted whole", QStringLiteral("ab"), 1, 1, {type("x😀"), keys(Qt::Key_Backspace)},
         QStringLiteral("axb"), 2},
        {"Backspace takes CRLF whole", QStringLiteral("a\r\nb"), 3, 3, {keys(Qt::Key_Backspace)}, QStringLiteral("ab"), 1},
        {"Delete takes CRLF whole", QStringLiteral("a\r\nb"), 1, 1, {keys(Qt::Key_Delete)}, QStringLiteral("ab"), 1},
        {"Backspace with a selection deletes just the selection", QStringLiteral("abcdef"), 2, 4,
         {keys(Qt::Key_Backspace)}, QStringLiteral("abef"), 2},
        {"Shift+Backspace deletes like Backspace", QStringLiteral("abc"), 3, 3, {keys(Qt::SHIFT | Qt::Key_Backspace)},
         QStringLiteral("ab"), 2},
        {"Backspace at the start and Delete at the end do nothing", QStringLiteral("ab"), 0, 0,
         {keys(Qt::Key_Backspace), keys(Qt::Key_End), keys(Qt::Key_Delete)}, QStringLiteral("ab"), 2},
        {"Enter inserts a newline", QStringLiteral("ab"), 1, 1, {keys(Qt::Key_Return)}, QStringLiteral("a\nb"), 2},
        {"keypad Enter replaces the selection", QStringLiteral("abc"), 1, 2, {keys(Qt::KeypadModifier | Qt::Key_Enter)},
         QStringLiteral("a\nc"), 2},
        {"Ctrl+Backspace deletes the word before", QStringLiteral("hello world"), 11, 11,
         {keys(Qt::CTRL | Qt::Key_Backspace)}, QStringLiteral("hello "), 6},
        {"Ctrl+Delete deletes the word after", QStringLiteral("hello world"), 0, 0, {keys(Qt::CTRL | Qt::Key_Delete)},
         QStringLiteral("world"), 0},
        {"typing across lines", QString(), 0, 0, {type("日本語"), keys(Qt::Key_Return), type("テキスト")},
         QString::fromUtf8("日本語\nテキスト"), 8},
        {"Tab, Escape and shortcuts type nothing", QStringLiteral("ab"), 1, 1,
         {keys(Qt::Key_Tab), keys(Qt::Key_Escape), keys(Qt::CTRL | Qt::Key_G), keys(Qt::ALT | Qt::Key_X)},
         QStringLiteral("ab"), 1},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        ShownView shown(c.text);
        // Views start read-only, as the next test checks, so each case turns editing on.
        shown.view.setReadOnly(false);
        shown.view.setSelection(c.selectionStart, c.selectionEnd);
        QSignalSpy changed(&shown.view, &TextView::textChanged);
        perform(shown.view, c.presses);
        EXPECT_EQ(shown.view.text(), c.expected);
        EXPECT_EQ(shown.view.cursorPosition(), c.cursor);
        EXPECT_TRUE(shown.view.selectedText().isEmpty());
        // textChanged fires exactly when the text ends up different; cases that change nothing
        // must stay silent.
        EXPECT_EQ(changed.isEmpty(), c.expected == c.text) << "textChanged tells of every edit";
    }
}

TEST(TextViewEditing, ReadOnlyViewRefusesEdits)
{
    ShownView shown(QStringLiteral("keep\nthis"));
    TextView &view = shown.view;
    EXPECT_TRUE(view.isReadOnly());
    // A read-only view tells input methods they are not enabled.
    EXPECT_FALSE(view.inputMethodQuery(Qt::ImEnabled).toBool());
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    // A selection is set so Cut and Delete would have something to act on.
    view.setSelection(1, 3);
    perform(view, {type("x"), keys(Qt::Key_Backspace), keys(Qt::Key_Delete), keys(Qt::Key_Return),
                   keys(QKeySequence::Paste), keys(QKeySequence::Cut)});
    // A committed input method string must be refused just like typed keys.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ime"));
    QCoreApplication::sendEvent(&view, &commit);
    EXPECT_EQ(view.text(), QStringLiteral("keep\nthis"));
    EXPECT_FALSE(view.isUndoAvailable());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pasted")) << "cut did not copy either";
    // No editable interface is offered to assistive technology while read-only.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&view)->editableTextInterface(), nullptr);
}

TEST(TextViewEditing, CutAndPasteGoThroughTheClipboard)
{
    ShownView shown(QStringLiteral("one two three"));
    TextView &view = shown.view;
    view.setReadOnly(false);
    QClipboard *clipboard = QGuiApplication::clipboard();

    // Units 4 to 8 are "two ".
    view.setSelection(4, 8);
    perform(view, {keys(QKeySequence::Cut)});
    EXPECT_EQ(view.text(), QStringLiteral("one three"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("two "));
    view.setSelection(0, 3);
    // Pasting "two " over "one" gives "two  three", with the caret after the pasted text at 4.
    perform(view, {keys(QKeySequence::Paste)});
    EXPECT_EQ(view.text(), QStringLiteral("two  three")) << "paste replaces the selection";
    EXPECT_EQ(view.cursorPosition(), 4);

    // Pasted line ends become the text's own "\n".
    const std::pair<const char *, const char *> lineEnds[] = {
        {"a\r\nb", "a\nb"}, {"a\rb", "a\nb"}, {"a\r\n\r\nb\r", "a\n\nb\n"}, {"\r\r\n", "\n\n"}};
    for (const auto &[copied, pasted] : lineEnds) {
        SCOPED_TRACE(copied);
        // Each case starts from "[]" with the caret between the brackets at 1.
        view.resetText(QStringLiteral("[]"));
        view.setSelection(1, 1);
        clipboard->setText(QString::fromUtf8(copied));
        perform(view, {keys(QKeySequence::Paste)});
        EXPECT_EQ(view.text(), "[" + QString::fromUtf8(pasted) + "]");
    }

    // The loop leaves "[\n\n]"; pasting an empty clipboard over a full selection must leave it
    // unchanged.
    clipboard->clear();
    view.selectAll();
    view.paste();
    EXPECT_EQ(view.text(), QStringLiteral("[\n\n]")) << "an empty clipboard deletes nothing";
}

TEST(TextViewEditing, UndoAndRedoStepThroughEdits)
{
    ShownView shown;
    TextView &view = shown.view;
    view.setReadOnly(false);
    const Press undo = keys(QKeySequence::Undo);
    const Press redo = keys(QKeySequence::Redo);
    struct Step
    {
        const char *what;
        std::vector<Press> presses;
        QString expected;
    };
    // Trace: Left puts the caret at 2, so XY goes in before "c"; four Undos remove e, the newline,
    // d, and then the Backspace, giving "abc"; two Redos replay the Backspace and d, giving "abd".
    const Step script[] = {
        {"typing", {type("abc")}, QStringLiteral("abc")},
        {"a typed run is one step", {undo}, QString()},
        {"redo", {redo}, QStringLiteral("abc")},
        {"typing after a caret move", {keys(Qt::Key_Left), type("XY")}, QStringLiteral("abXYc")},
        {"only that run is undone", {undo}, QStringLiteral("abc")},
        {"Backspace", {keys(Qt::Key_End), keys(Qt::Key_Backspace)}, QStringLiteral("ab")},
        {"typing, Enter, typing", {type("d"), keys(Qt::Key_Return), type("e")}, QStringLiteral("abd\ne")},
        {"Enter splits the run", {undo}, QStringLiteral("abd\n")},
        {"then the newline", {undo}, QStringLiteral("abd")},
        {"then the run before it", {undo}, QStringLiteral("ab")},
        {"then the Backspace", {undo}, QStringLiteral("abc")},
        {"redo twice", {redo, redo}, QStringLiteral("abd")},
        {"a new edit", {type("z")}, QStringLiteral("abdz")},
        {"forgets what could be redone", {redo}, QStringLiteral("abdz")},
    };
    for (const Step &step : script) {
        SCOPED_TRACE(step.what);
        perform(view, step.presses);
        EXPECT_EQ(view.text(), step.expected);
    }
    EXPECT_TRUE(view.isUndoAvailable());
    EXPECT_FALSE(view.isRedoAvailable());

    // Replacing the whole text is one step, and Undo brings back the very text it replaced,
    // with its rows: a line long enough to be cut into rows tells them from another text's.
    const QString earlier = numberedLines(50000) + QString(3 * kRowCap, u'w') + QStringLiteral("\nend");
    view.resetText(earlier);
    // resetText starts a new history.
    EXPECT_FALSE(view.isUndoAvailable()) << "a new text starts a new history";
    view.setSelection(100, 100);
    view.insertText(QStringLiteral("inserted"));
    const QString edited = view.text();
    // Kept to check that Undo brings back this very document rather than a copy of it.
    const olvenar::TextDocument editedBytes = view.document();
    const QString later = QStringLiteral("x\r\ny\n");
    // The whole replacement is one undo step and puts the caret at 0.
    view.replaceWholeText(later);
    EXPECT_EQ(view.text(), later);
    EXPECT_EQ(view.cursorPosition(), 0);
    view.undo();
    EXPECT_TRUE(view.document().sharesBytesWith(editedBytes)) << "the replaced text was copied, not kept";
    // The rows restored with the bytes must still fit them.
    expectRowsMatchTheText(view);
    // The second Undo takes back the insertion, leaving nothing more to undo.
    view.undo();
    EXPECT_TRUE(view.text() == earlier);
    EXPECT_FALSE(view.isUndoAvailable());
    // Two Redos replay the insertion and the replacement.
    view.redo();
    view.redo();
    EXPECT_EQ(view.text(), later);
    expectRowsMatchTheText(view);
    view.undo();
    EXPECT_TRUE(view.text() == edited);
    expectRowsMatchTheText(view);
}

TEST(TextViewEditing, InputMethodComposesThenCommits)
{
    ShownView shown(QStringLiteral("first\nab\nlast"));
    TextView &view = shown.view;
    view.setReadOnly(false);
    EXPECT_TRUE(view.testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(view.inputMethodQuery(Qt::ImEnabled).toBool());
    // "first\n" is 6 units, so 7 lies between the 'a' and the 'b'.
    view.setSelection(7, 7);
    // Baseline pixel count before anything is composed.
    const int plain = paintedPixels(view);
    const QRect caret = view.inputMethodQuery(Qt::ImCursorRectangle).toRect();

    // A three-character preedit with the input method's caret at its end.
    QInputMethodEvent compose(QString::fromUtf8("にほん"), {{QInputMethodEvent::Cursor, 3, 1}});
    QCoreApplication::sendEvent(&view, &compose);
    EXPECT_EQ(view.text(), QStringLiteral("first\nab\nlast")) << "what is being composed is not text yet";
    EXPECT_GT(paintedPixels(view), plain) << "but it is drawn";
    const QRect composingCaret = view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_GT(composingCaret.left(), caret.left()) << "the caret follows the composed text";
    EXPECT_EQ(composingCaret.top(), caret.top());

    // An event with only a commit string inserts it at the caret.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("日本"));
    QCoreApplication::sendEvent(&view, &commit);
    EXPECT_EQ(view.text(), QString::fromUtf8("first\na日本b\nlast"));
    EXPECT_GT(paintedPixels(view), plain) << "and drawn as text once committed";
    // The input method sees the caret's line, and replaces what it converted before.
    EXPECT_EQ(view.inputMethodQuery(Qt::ImSurroundingText).toString(), QString::fromUtf8("a日本b"));
    EXPECT_EQ(view.inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
    QInputMethodEvent reconvert;
    // Replaces the two characters before the caret, as an input method does when it reconverts
    // text.
    reconvert.setCommitString(QString::fromUtf8("二本"), -2, 2);
    QCoreApplication::sendEvent(&view, &reconvert);
    EXPECT_EQ(view.text(), QString::fromUtf8("first\na二本b\nlast"));
    // The reconversion and the commit before it undo as separate steps.
    view.undo();
    EXPECT_EQ(view.text(), QString::fromUtf8("first\na日本b\nlast"));
    view.undo();
    EXPECT_EQ(view.text(), QStringLiteral("first\nab\nlast")) << "committed text undoes like typing";

    // Around a caret in a huge line, only a stretch of it.
    view.resetText(QString(1000000, u'x'));
    view.setSelection(500000, 500000);
    const QString around = view.inputMethodQuery(Qt::ImSurroundingText).toString();
    EXPECT_GT(around.size(), 100);
    EXPECT_LT(around.size(), 10000);
    const int at = view.inputMethodQuery(Qt::ImCursorPosition).toInt();
    EXPECT_TRUE(at > 0 && at < around.size());

    // Going read-only also turns the input method attribute off.
    view.setReadOnly(true);
    EXPECT_FALSE(view.inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_FALSE(view.testAttribute(Qt::WA_InputMethodEnabled));
}

TEST(TextViewEditing, CaretGoesOntoTheNewLineAfterEnterAtTheEnd)
{
    ShownView shown(QStringLiteral("ab"));
    TextView &view = shown.view;
    view.setReadOnly(false);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    const QRect before = view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QTest::keyClick(&view, Qt::Key_Return);
    const QRect after = view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // After Enter at the end, the caret moves one row down and back to the left, and typing keeps
    // it on that row.
    EXPECT_EQ(after.top(), before.top() + shown.rowHeight());
    EXPECT_LT(after.left(), before.left());
    perform(view, {type("c")});
    EXPECT_EQ(view.text(), QStringLiteral("ab\nc"));
    EXPECT_EQ(view.inputMethodQuery(Qt::ImCursorRectangle).toRect().top(), after.top());
}

TEST(TextViewEditing, TabMovesTheFocusInsteadOfTypingATab)
{
    QWidget window;
    auto *first = new TextView(&window);
    auto *second = new TextView(&window);
    first->setGeometry(0, 0, 200, 100);
    second->setGeometry(0, 100, 200, 100);
    first->setReadOnly(false);
    first->resetText(QStringLiteral("ab"));
    window.show();
    // The window is made active so focus moves between its children as the Tab keys ask.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    first->setFocus();
    // Tab moves focus to the next view even though the first is editable, and it types nothing.
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), second);
    QTest::keyClick(second, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(first->text(), QStringLiteral("ab"));
}

struct RowsEdit
{
    const char *name;
    qsizetype selectionStart;
    qsizetype selectionEnd;
    std::vector<Press> presses;
    QString inserted; // what the presses put in place of the selection
};

struct RowsCase
{
    const char *name;
    QString text;
    std::vector<RowsEdit> edits; // from the end backwards, so each position holds in `text`
};

TEST(TextViewEditing, EditsKeepEveryRowInPlace)
{
    const QString lines = numberedLines(100000);
    const auto lineStart = [&](int line) { return lines.indexOf(QStringLiteral("line %1\n").arg(line)); };
    // A line of the cap and a half, then one cut into several rows with a surrogate pair right
    // before a cut.
    const QString emoji = QString::fromUtf8("😀");
    // 4096 + 2048 + 1 = 6145: the first line has 6144 'a's, a cap and a half, plus its newline, so
    // the long line starts at 6145.
    const qsizetype longStart = kRowCap + kRowCap / 2 + 1;
    // The long line has 4095 'b's, then the pair at its units 4095 and 4096, then 8192 'c's, and
    // then "end" on a last line.
    const QString cutLines = QString(longStart - 1, u'a') + QStringLiteral("\n") + QString(kRowCap - 1, u'b') + emoji
        + QString(2 * kRowCap, u'c') + QStringLiteral("\nend");
    // The pasted text has a CRLF, so what goes in is "p\nq\nr".
    QGuiApplication::clipboard()->setText(QStringLiteral("p\r\nq\nr"));

    // Worked offsets: "deleting before a cut" removes one 'b' at longStart + 4093; "the rest of a
    // line deleted" removes units 4096 to 6144, the first line's second row, leaving its newline.
    const std::vector<RowsCase> cases = {
        {"100k lines", lines,
         {
             {"lines joined", lineStart(70000) - 1, lineStart(70000), {keys(Qt::Key_Backspace)}, QString()},
             {"Enter in the middle of a line", lineStart(60000) + 3, lineStart(60000) + 3, {keys(Qt::Key_Return)},
              QStringLiteral("\n")},
             {"typing in the middle", lineStart(50000) + 4, lineStart(50000) + 4, {type("XYZ")}, QStringLiteral("XYZ")},
             {"thousands of lines deleted", lineStart(30000) + 2, lineStart(40000) + 5, {keys(Qt::Key_Delete)}, QString()},
             {"a multi-line paste", lineStart(20000), lineStart(20000) + 3, {keys(QKeySequence::Paste)},
              QStringLiteral("p\nq\nr")},
         }},
        {"lines longer than the row cap", cutLines,
         {
             {"Enter in the second row", longStart + kRowCap + 50, longStart + kRowCap + 50, {keys(Qt::Key_Return)},
              QStringLiteral("\n")},
             {"deleting before a cut", longStart + kRowCap - 3, longStart + kRowCap - 2, {keys(Qt::Key_Backspace)}, QString()},
             {"typing in the first row", longStart + 10, longStart + 10, {type("d")}, QStringLiteral("d")},
             {"a multi-line paste", longStart + 3, longStart + 3, {keys(QKeySequence::Paste)}, QStringLiteral("p\nq\nr")},
             {"the rest of a line deleted from where it was cut", kRowCap, longStart - 1,
              {keys(Qt::Key_Delete)}, QString()},
             {"typing over a character", 5, 6, {type("x")}, QStringLiteral("x")},
         }},
    };
    for (const RowsCase &c : cases) {
        SCOPED_TRACE(c.name);
        ShownView shown(c.text);
        TextView &view = shown.view;
        view.setReadOnly(false);
        QString expected = c.text;
        for (const RowsEdit &edit : c.edits) {
            SCOPED_TRACE(edit.name);
            // Offsets come from the original text; because edits run from the end backwards, they
            // still point at the same characters.
            view.setSelection(edit.selectionStart, edit.selectionEnd);
            perform(view, edit.presses);
            // The expected text is built with the same replacement the presses should make.
            expected.replace(edit.selectionStart, edit.selectionEnd - edit.selectionStart, edit.inserted);
            // Stops the case on a mismatch, and EXPECT_TRUE keeps huge texts out of the failure
            // message.
            ASSERT_TRUE(view.text() == expected);
            expectRowsMatchTheText(view);
        }
        // One Undo per edit must get back to the start, since each edit was one undo step.
        for (size_t i = 0; i < c.edits.size(); ++i)
            view.undo();
        EXPECT_TRUE(view.text() == c.text);
        EXPECT_FALSE(view.isUndoAvailable()) << "each edit was one step";
        expectRowsMatchTheText(view);
    }
}

TEST(TextViewEditing, ContextMenuOffersEditsThatCanAct)
{
    ShownView shown(QStringLiteral("alpha beta"));
    TextView &view = shown.view;
    view.setReadOnly(false);
    view.setSelection(0, 0);
    // Typing first gives something to undo; the text is then "Xalpha beta", and 1 to 6 selects
    // "alpha".
    perform(view, {type("X")});
    view.setSelection(1, 6);
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));

    std::vector<std::pair<QString, bool>> offered;
    QTimer::singleShot(0, &view, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions()) {
            // Separators are left out, so only the actions and their enabled states are compared.
            if (!action->isSeparator())
                offered.emplace_back(action->text(), action->isEnabled());
        }
        for (QAction *action : menu->actions())
            if (action->text() == QString::fromUtf8("削除"))
                action->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, shown.at(0, 0), view.viewport()->mapToGlobal(shown.at(0, 0)));
    QCoreApplication::sendEvent(view.viewport(), &event);

    // Undo is on after the typing and Redo off; Cut, Copy and Delete are on thanks to the
    // selection, and Paste thanks to the clipboard text.
    const std::vector<std::pair<QString, bool>> expected = {
        {QString::fromUtf8("元に戻す"), true},  {QString::fromUtf8("やり直し"), false},
        {QString::fromUtf8("切り取り"), true},  {QString::fromUtf8("コピー"), true},
        {QString::fromUtf8("貼り付け"), true},  {QString::fromUtf8("削除"), true},
        {QString::fromUtf8("すべて選択"), true},
    };
    EXPECT_EQ(offered, expected);
    // Triggering Delete removed the selected "alpha".
    EXPECT_EQ(view.text(), QStringLiteral("X beta"));
}

TEST(TextViewAccessibility, EditableViewTakesEditsFromAssistiveTechnology)
{
    ShownView shown(QStringLiteral("hello world"));
    TextView &view = shown.view;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(iface, nullptr);
    view.setReadOnly(false);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_FALSE(iface->state().readOnly);
    EXPECT_TRUE(iface->state().editable);
    QAccessibleEditableTextInterface *editable = iface->editableTextInterface();
    ASSERT_NE(editable, nullptr);

    // Inserting at 5 puts the comma after "hello".
    editable->insertText(5, QStringLiteral(","));
    EXPECT_EQ(view.text(), QStringLiteral("hello, world"));
    EXPECT_EQ(iface->textInterface()->text(0, 6), QStringLiteral("hello,"));
    // 0 to 7 removes "hello, ".
    editable->deleteText(0, 7);
    EXPECT_EQ(view.text(), QStringLiteral("world"));
    editable->replaceText(0, 5, QStringLiteral("there"));
    EXPECT_EQ(view.text(), QStringLiteral("there"));
    // The insertion, the deletion and the replacement undo one by one, the three Undos returning
    // to "hello world".
    view.undo();
    EXPECT_EQ(view.text(), QStringLiteral("world")) << "each edit is a step the user can undo";
    view.undo();
    view.undo();
    EXPECT_EQ(view.text(), QStringLiteral("hello world"));
}

// ---- input methods over a selection ------------------------------------------------------

namespace {

// A text field as the input method tests drive it: the view, or Qt's own line edit, whose
// behaviour the view follows.
struct Field
{
    const char *name;
    QWidget *widget;
    // Takes an anchor and a cursor offset; each widget's lambda maps these to its own selection
    // call.
    std::function<void(const QString &text, int anchor, int cursor)> setTextAndSelection;
    std::function<QString()> text;
    std::function<QString()> selectedText;
    std::function<int()> cursor;
    std::function<void()> undo;
};

// A shown window holding the field and a second one to take the focus away to.
struct FieldWindow
{
    QWidget window;
    // Something else in the same window to move the focus to.
    QLineEdit *elsewhere = new QLineEdit(&window);
    TextView *view = nullptr;
    QLineEdit *lineEdit = nullptr;
    Field field;

    // `stock` picks QLineEdit, otherwise an editable TextView; both fields sit in the same kind of
    // window.
    explicit FieldWindow(bool stock)
    {
        window.resize(480, 200);
        elsewhere->setGeometry(0, 160, 200, 30);
        if (stock) {
            lineEdit = new QLineEdit(&window);
            lineEdit->setGeometry(0, 0, 480, 30);
            field = {"QLineEdit",
                     lineEdit,
                     [this](const QString &text, int anchor, int cursor) {
                         lineEdit->setText(text);
                         // QLineEdit takes a start and a length, so cursor - anchor is passed;
                         // from 6 and 11 the length is 5.
                         lineEdit->setSelection(anchor, cursor - anchor);
                     },
                     [this] { return lineEdit->text(); },
                     [this] { return lineEdit->selectedText(); },
                     [this] { return lineEdit->cursorPosition(); },
                     [this] { lineEdit->undo(); }};
        } else {
            view = new TextView(&window);
            view->setReadOnly(false);
            view->setGeometry(0, 0, 480, 150);
            field = {"TextView",
                     view,
                     [this](const QString &text, int anchor, int cursor) {
                         view->resetText(text);
                         // TextView takes the anchor and the cursor themselves.
                         view->setSelection(anchor, cursor);
                     },
                     [this] { return view->text(); },
                     [this] { return view->selectedText(); },
                     [this] { return int(view->cursorPosition()); },
                     [this] { view->undo(); }};
        }
        window.show();
        // The window is made active, so focus changes inside it reach the fields.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        field.widget->setFocus();
    }
};

// One thing that happens while composing: an input method event, or the focus moving away.
struct ImeStep
{
    QString preedit;
    QString commit;
    bool focusAway = false;
    bool caretOnly = false; // an event that only places the caret in an empty composition
};

ImeStep preedit(const char *utf8)
{
    return {QString::fromUtf8(utf8), {}};
}

ImeStep commitText(const char *utf8)
{
    return {{}, QString::fromUtf8(utf8)};
}

const ImeStep focusAway{{}, {}, true};
const ImeStep caretOnly{{}, {}, false, true};

// Focus away only moves the focus to the other field and sends no input method event.
void sendImeStep(FieldWindow &fields, const ImeStep &step)
{
    if (step.focusAway) {
        fields.elsewhere->setFocus();
        return;
    }
    QList<QInputMethodEvent::Attribute> attributes;
    // The Cursor attribute goes at the preedit's end; an empty preedit without it is how a
    // composition is cleared, while `caretOnly` sends the attribute on an empty preedit, which
    // only places the caret.
    if (!step.preedit.isEmpty() || step.caretOnly)
        attributes.append({QInputMethodEvent::Cursor, int(step.preedit.size()), 1});
    QInputMethodEvent event(step.preedit, attributes);
    // Preedit and commit travel in one event, so commitText ends any composition as it commits.
    event.setCommitString(step.commit);
    QCoreApplication::sendEvent(fields.field.widget, &event);
}

struct ImeCase
{
    const char *name;
    std::vector<ImeStep> steps;
    QString text;
    int cursor;
    QString selected;
    QString afterOneUndo;
};

} // namespace

// Fault: composing over a selection in the input area left the selected text highlighted
// beside the composition and replaced it only at the commit.
TEST(TextViewInputMethod, ComposingOverASelectionReplacesItAsQtsOwnFieldDoes)
{
    // The selection 6 to 11 is "world".
    const QString hello = QStringLiteral("hello world");
    const std::vector<ImeCase> cases = {
        {"composing takes the selected text away at once", {preedit("に")}, QStringLiteral("hello "), 6, QString(),
         hello},
        {"the commit lands where the selection was; one Undo brings the selected text back",
         {preedit("に"), preedit("にほ"), commitText("日本")}, QString::fromUtf8("hello 日本"), 8, QString(), hello},
        {"a composition erased with Backspace leaves the selection removed",
         {preedit("にほ"), preedit("に"), preedit("")}, QStringLiteral("hello "), 6, QString(), hello},
        {"a commit without composing replaces the selection", {commitText("X")}, QStringLiteral("hello X"), 7,
         QString(), hello},
        {"the focus moves away mid-composition and the input method commits",
         {preedit("に"), focusAway, commitText("日")}, QString::fromUtf8("hello 日"), 7, QString(), hello},
        {"two conversions in a row are undone together, as typing is",
         {preedit("にほん"), commitText("日本"), preedit("ご"), commitText("語")}, QString::fromUtf8("hello 日本語"), 9,
         QString(), hello},
        {"an event that only places the caret keeps the selection", {caretOnly}, hello, 11, QStringLiteral("world"),
         hello},
    };
    // QLineEdit runs first, so each expectation is also checked against Qt's own field, and
    // TextView must then give the same results.
    for (const bool stock : {true, false}) {
        for (const ImeCase &c : cases) {
            FieldWindow fields(stock);
            Field &field = fields.field;
            SCOPED_TRACE(testing::Message() << field.name << ": " << c.name);
            field.setTextAndSelection(hello, 6, 11);
            for (const ImeStep &step : c.steps)
                sendImeStep(fields, step);
            EXPECT_EQ(field.text(), c.text);
            EXPECT_EQ(field.cursor(), c.cursor);
            EXPECT_EQ(field.selectedText(), c.selected);
            // In every case one Undo restores the original text with "world".
            field.undo();
            EXPECT_EQ(field.text(), c.afterOneUndo);
        }
    }
}

// Fault: the selected text stayed highlighted with the composition drawn after it.
TEST(TextViewInputMethod, TheCompositionShowsWhereTheSelectionWas)
{
    ShownView shown(QStringLiteral("hello world"));
    TextView &view = shown.view;
    view.setReadOnly(false);
    view.setSelection(6, 11);
    const QColor highlight = view.palette().color(QPalette::Highlight);
    // The selection must be painted before composing, or the check after it proves nothing.
    ASSERT_GT(paintedPixels(view, nullptr, highlight), 0);

    const QString composed = QString::fromUtf8("にほ");
    QInputMethodEvent compose(composed, {{QInputMethodEvent::Cursor, int(composed.size()), 1}});
    QCoreApplication::sendEvent(&view, &compose);
    EXPECT_EQ(paintedPixels(view, nullptr, highlight), 0) << "nothing is highlighted any more";
    const QRect caret = view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The caret is reported in widget coordinates, so the viewport's offset is added to the
    // 4-pixel inset and the width of the text in front of the caret.
    const int expectedX = view.viewport()->x() + 4 + shown.advance(QStringLiteral("hello ") + composed);
    EXPECT_NEAR(caret.left(), expectedX, 2) << "the composition follows the text before the selection";
}

TEST(TextViewInputMethod, TheCandidateWindowOpensAtTheCaretInAScrolledView)
{
    // Far down and far right: both scroll bars have moved.
    QString text = numberedLines(3000);
    const qsizetype lineStart = text.indexOf(QStringLiteral("line 2000\n"));
    text.insert(lineStart, QString(400, u'x'));
    ShownView shown(text);
    TextView &view = shown.view;
    view.setReadOnly(false);
    // A caret 300 units into that line forces both scroll bars away from 0.
    view.setSelection(lineStart + 300, lineStart + 300);
    ASSERT_GT(view.verticalScrollBar()->value(), 0);
    ASSERT_GT(view.horizontalScrollBar()->value(), 0);
    const QRect plainCaret = view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    ASSERT_TRUE(view.rect().contains(plainCaret));

    const QString composed = QString::fromUtf8("にほんご");
    const int scrolledBefore = view.horizontalScrollBar()->value();
    // The input method's caret is at 2, inside the four-character composition.
    QInputMethodEvent compose(composed, {{QInputMethodEvent::Cursor, 2, 1}});
    QCoreApplication::sendEvent(&view, &compose);
    QRect caret = view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // Composing may scroll the view further sideways; the expected caret position is corrected by
    // that amount.
    const int scrolledBy = view.horizontalScrollBar()->value() - scrolledBefore;
    EXPECT_EQ(caret.top(), plainCaret.top());
    EXPECT_NEAR(caret.left(), plainCaret.left() - scrolledBy + shown.advance(composed.left(2)), 2)
        << "at the input method's caret inside the composition";
    EXPECT_TRUE(view.rect().contains(caret));

    // Scrolled away with the scroll bar, the view comes back to the composition.
    view.verticalScrollBar()->setValue(0);
    view.horizontalScrollBar()->setValue(0);
    QInputMethodEvent more(composed + composed, {{QInputMethodEvent::Cursor, int(2 * composed.size()), 1}});
    QCoreApplication::sendEvent(&view, &more);
    caret = view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_TRUE(view.rect().contains(caret)) << "caret at " << caret.x() << "," << caret.y();

    // A composition longer than the view is wide keeps its caret in view.
    QInputMethodEvent longer(QString(200, u'x'), {{QInputMethodEvent::Cursor, 200, 1}});
    QCoreApplication::sendEvent(&view, &longer);
    caret = view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_TRUE(view.rect().contains(caret)) << "caret at " << caret.x() << "," << caret.y();
    EXPECT_GT(paintedPixels(view), 0);
}
