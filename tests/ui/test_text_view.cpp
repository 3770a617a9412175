#include "ui/result_view.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

constexpr qsizetype kRowCap = 4096; // the longest row the view lays out

// A shown view of a fixed size, so scroll ranges and hit positions are predictable.
struct ShownView
{
    ResultView view;

    explicit ShownView(const QString &text = QString(), QSize size = QSize(480, 320))
    {
        view.resize(size);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setFocus();
        view.setText(text);
    }

    int rowHeight() const { return view.fontMetrics().lineSpacing(); }
    // Viewport point in the middle of `row` (counted from the top of the viewport), `x`
    // pixels into the text.
    QPoint at(int row, int x) const { return QPoint(4 + x, row * rowHeight() + rowHeight() / 2); }
    int advance(const QString &s) const { return view.fontMetrics().horizontalAdvance(s); }
};

// How many pixels of the painted view differ from the background: zero means it looks blank.
int paintedPixels(ResultView &view, QColor *seen = nullptr, QColor wanted = QColor())
{
    const QImage image = view.viewport()->grab().toImage();
    const QRgb base = view.palette().color(QPalette::Base).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (wanted.isValid() ? pixel == wanted.rgb() : pixel != base) {
                ++count;
                if (seen)
                    *seen = QColor(pixel);
            }
        }
    }
    return count;
}

QString numberedLines(int count)
{
    QString text;
    text.reserve(count * 12);
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    return text;
}

} // namespace

// ---- row index --------------------------------------------------------------------------

struct RowIndexCase
{
    const char *name;
    QString text;
    std::vector<qsizetype> starts;
    qsizetype longestRow;
};

TEST(ResultViewRowIndex, RowsStartAtLinesAndLongLinesAreCut)
{
    const QString emoji = QString::fromUtf8("😀");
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
        {"cut never splits a surrogate pair", QString(kRowCap - 1, u'x') + emoji + QStringLiteral("y"),
         {0, kRowCap - 1}, kRowCap - 1},
    };
    for (const RowIndexCase &c : cases) {
        SCOPED_TRACE(c.name);
        const RowIndex index = buildRowIndex(c.text);
        EXPECT_EQ(index.starts, c.starts);
        EXPECT_EQ(index.longestRow, c.longestRow);
    }
}

TEST(ResultViewRowIndex, ManyLinesEachGetOneRow)
{
    const QString text = numberedLines(100000);
    const RowIndex index = buildRowIndex(text);
    ASSERT_EQ(index.starts.size(), 100000u);
    for (size_t i = 1; i < index.starts.size(); ++i) {
        ASSERT_EQ(text.at(index.starts[i] - 1), u'\n') << "row " << i;
        ASSERT_TRUE(QStringView(text).sliced(index.starts[i]).startsWith(QStringLiteral("line %1\n").arg(i))) << i;
    }
    EXPECT_EQ(index.longestRow, QStringLiteral("line 99999").size());
}

// ---- content ----------------------------------------------------------------------------

TEST(ResultViewText, KeepsTheTextAsGiven)
{
    ResultView view;
    QSignalSpy changed(&view, &ResultView::textChanged);
    const QString text = QString::fromUtf8("日本語の行\n置換文字 \xEF\xBF\xBD です\r\n絵文字 😀\tタブ\n");
    view.setText(text);
    EXPECT_EQ(view.text(), text);
    EXPECT_EQ(view.text().constData(), text.constData()) << "the view copied the text";
    EXPECT_EQ(view.rowCount(), 3);
    EXPECT_EQ(changed.count(), 1);

    view.clear();
    EXPECT_TRUE(view.text().isEmpty());
    EXPECT_EQ(view.rowCount(), 0);
    EXPECT_EQ(changed.count(), 2);
}

TEST(ResultViewText, NewTextResetsSelectionAndScroll)
{
    ShownView shown(numberedLines(1000));
    ResultView &view = shown.view;
    view.setSelection(5, 4000);
    ASSERT_GT(view.verticalScrollBar()->value(), 0);

    QSignalSpy selection(&view, &ResultView::selectionChanged);
    view.setText(numberedLines(2000));
    EXPECT_EQ(view.selectionStart(), 0);
    EXPECT_EQ(view.selectionEnd(), 0);
    EXPECT_EQ(view.cursorPosition(), 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    EXPECT_EQ(selection.count(), 1);
}

TEST(ResultViewText, PrebuiltIndexIsUsedAndAWrongOneIsNotTrusted)
{
    const QString text = QStringLiteral("one\ntwo\nthree");
    ResultView view;
    view.setText(text, buildRowIndex(text));
    EXPECT_EQ(view.rowCount(), 3);

    RowIndex stale = buildRowIndex(QStringLiteral("x\ny\nz\nw\nv\n"));
    view.setText(QStringLiteral("a\nb"), std::move(stale));
    EXPECT_EQ(view.rowCount(), 2);
}

// ---- selection and copy -----------------------------------------------------------------

TEST(ResultViewSelection, SelectAllAndCopyPutsExactlyTheText)
{
    const QString text = QString::fromUtf8("first\r\nsecond 日本語\n\nlast \xEF\xBF\xBD");
    ShownView shown(text);
    ResultView &view = shown.view;
    QGuiApplication::clipboard()->clear();

    QSignalSpy selection(&view, &ResultView::selectionChanged);
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.selectedText(), text);
    EXPECT_EQ(selection.count(), 1);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

    view.setSelection(7, 13);
    view.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("second"));
}

struct KeyCase
{
    const char *name;
    QString text;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    QString selected;
};

TEST(ResultViewSelection, KeyboardMovesAndExtends)
{
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const QString lines = QStringLiteral("first\nsecond\nthird");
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
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        ShownView shown(c.text);
        for (const auto &[key, modifiers] : c.keys)
            QTest::keyClick(&shown.view, key, modifiers);
        EXPECT_EQ(shown.view.selectedText(), c.selected);
    }
}

TEST(ResultViewSelection, CursorKeysAcrossRowsOfACutLine)
{
    // One line cut into three rows, the first two alike.
    const QString text = QString(2 * kRowCap, u'a') + QString(10, u'b');
    ShownView shown(text);
    ResultView &view = shown.view;
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.cursorPosition(), kRowCap) << "Down lands at the start of the second row";
    QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), QStringLiteral("a")) << "Left goes back into the first row";

    // End stays on the first row even though its end is where the second row starts, so
    // Shift+Down from there selects the second row, not the third.
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(view.cursorPosition(), kRowCap);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), QString(kRowCap, u'a'));
    QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), QString(kRowCap, u'a')) << "End again stays put";
}

TEST(ResultViewSelection, MouseClickDragAndDoubleClick)
{
    ShownView shown(QString::fromUtf8("hello world\nsecond line\n漢字かなカタカナ\nlast"));
    ResultView &view = shown.view;
    QWidget *viewport = view.viewport();
    QSignalSpy selection(&view, &ResultView::selectionChanged);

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
        QString before; // text of the row left of the click, plus half a character
        QString word;
    };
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

TEST(ResultViewSelection, ContextMenuOffersCopyAndSelectAll)
{
    ShownView shown(QStringLiteral("alpha\nbeta"));
    ResultView &view = shown.view;
    QStringList offered;
    bool copyEnabled = true;
    QTimer::singleShot(0, &view, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions()) {
            offered << action->text();
            if (action->text() == QString::fromUtf8("コピー"))
                copyEnabled = action->isEnabled();
        }
        for (QAction *action : menu->actions())
            if (action->text() == QString::fromUtf8("すべて選択"))
                action->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, shown.at(0, 0), view.viewport()->mapToGlobal(shown.at(0, 0)));
    QCoreApplication::sendEvent(view.viewport(), &event);

    EXPECT_EQ(offered, QStringList({QString::fromUtf8("コピー"), QString::fromUtf8("すべて選択")}));
    EXPECT_FALSE(copyEnabled) << "nothing was selected to copy";
    EXPECT_EQ(view.selectedText(), QStringLiteral("alpha\nbeta"));
}

// ---- painting and scrolling -------------------------------------------------------------

TEST(ResultViewPaint, EmptyViewIsBlankAndTextIsDrawn)
{
    ShownView shown;
    shown.view.clearFocus();
    EXPECT_EQ(paintedPixels(shown.view), 0);
    shown.view.setText(QString::fromUtf8("日本語\tと English"));
    EXPECT_GT(paintedPixels(shown.view), 0);
}

TEST(ResultViewPaint, SelectionIsPaintedInHighlightColour)
{
    ShownView shown(QStringLiteral("some text\nmore text\n"));
    ResultView &view = shown.view;
    const QColor highlight = view.palette().color(QPalette::Highlight);
    EXPECT_EQ(paintedPixels(view, nullptr, highlight), 0);
    view.selectAll();
    EXPECT_GT(paintedPixels(view, nullptr, highlight), 0);
}

TEST(ResultViewPaint, CtrlEndScrollsToTheLastRowOfALongText)
{
    ShownView shown(numberedLines(100000));
    ResultView &view = shown.view;
    QScrollBar *vertical = view.verticalScrollBar();
    EXPECT_EQ(vertical->value(), 0);
    EXPECT_EQ(vertical->singleStep(), 1);
    const int pageRows = view.viewport()->height() / shown.rowHeight();
    EXPECT_EQ(vertical->pageStep(), pageRows);
    EXPECT_EQ(vertical->maximum(), 100000 - pageRows);

    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(vertical->value(), vertical->maximum());
    EXPECT_EQ(view.cursorPosition(), view.text().size());
    EXPECT_GT(paintedPixels(view), 0);

    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(vertical->value(), vertical->maximum() - pageRows);
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(vertical->value(), 0);
}

TEST(ResultViewPaint, HugeSingleLineShowsScrollsAndCopiesWhole)
{
    QString text(5 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(i % 97 == 0 ? u' ' : u'a' + i % 26));
    ShownView shown(text);
    ResultView &view = shown.view;

    EXPECT_EQ(view.rowCount(), (text.size() + kRowCap - 1) / kRowCap);
    EXPECT_GT(paintedPixels(view), 0);
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);

    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_GT(view.horizontalScrollBar()->value(), 0) << "the caret at the row end stays in view";
    EXPECT_GT(paintedPixels(view), 0);

    view.selectAll();
    view.copy();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied.size(), text.size());
    EXPECT_TRUE(copied == text);
}

// ---- accessibility ----------------------------------------------------------------------

TEST(ResultViewAccessibility, ReadOnlyMultiLineTextWithItsName)
{
    ShownView shown(QStringLiteral("alpha\r\nbeta gamma\nlast"));
    ResultView &view = shown.view;
    view.setAccessibleName(QString::fromUtf8("実行結果"));

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(iface, nullptr);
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
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
    text->setCursorPosition(3);
    EXPECT_EQ(view.cursorPosition(), 3);
    EXPECT_EQ(text->cursorPosition(), 3);
}

TEST(ResultViewAccessibility, TextAroundAnOffset)
{
    ShownView shown(QStringLiteral("alpha\r\nbeta gamma\nlast"));
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&shown.view)->textInterface();
    ASSERT_NE(text, nullptr);

    enum Where { Before, At, After };
    struct Case
    {
        Where where;
        int offset;
        QAccessible::TextBoundaryType boundary;
        QString expected;
        int start;
    };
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
        if (c.start >= 0) {
            EXPECT_EQ(end, c.start + c.expected.size());
        }
    }
}

TEST(ResultViewAccessibility, GeometryFollowsTheDrawnText)
{
    ShownView shown(QStringLiteral("a\tb\nsecond"));
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&shown.view)->textInterface();
    ASSERT_NE(text, nullptr);

    // The tab expands to a tab stop well past a single space.
    const QRect a = text->characterRect(0);
    const QRect b = text->characterRect(2);
    EXPECT_GE(b.left() - a.left(), 4 * shown.advance(QStringLiteral(" ")));
    EXPECT_EQ(b.top(), a.top());
    EXPECT_GT(text->characterRect(4).top(), a.top()) << "second row lies below the first";
    EXPECT_EQ(text->offsetAtPoint(QPoint(b.left() + 1, b.center().y())), 2);
}

TEST(ResultViewAccessibility, ValueOfAHugeTextIsCapped)
{
    ResultView view;
    const QString big(3 * 1024 * 1024, u'x');
    view.setText(big);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(iface, nullptr);
    const QString value = iface->text(QAccessible::Value);
    EXPECT_GT(value.size(), 0);
    EXPECT_LT(value.size(), big.size());
    EXPECT_EQ(iface->textInterface()->characterCount(), big.size());
    EXPECT_EQ(iface->textInterface()->text(big.size() - 3, big.size()), QStringLiteral("xxx"));
}
