// Finding text in the real window: Ctrl+F in either text area, next, previous and wrap by key
// and button, match case, Japanese and full-width letters, the count, the marks on screen,
// finding after an edit, an empty text to find, a search while a run loads its result, and a
// bar that covers none of the layout's controls.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

#include "platform/run/run_cycle.h"
#include "support/message_boxes.h"
#include "support/run_window.h"
#include "support/test_folders.h"
#include "ui/find/find_bar.h"
#include "ui/window/layout.h"
#include "ui/main_window/main_window.h"
#include "ui/text_view/input_area.h"
#include "ui/text_view/text_view.h"

using olvenar_test::waitUntil;

namespace {

class FindBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QApplication::setActiveWindow(window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
        bar = window()->findChild<FindBar *>(QStringLiteral("FindBar"));
        field = window()->findChild<QLineEdit *>(QStringLiteral("FindText"));
        matchCase = window()->findChild<QCheckBox *>(QStringLiteral("FindMatchCase"));
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(field, nullptr);
        ASSERT_NE(matchCase, nullptr);
    }
    void TearDown() override { olvenar_test::takeMessageBoxes(); }

    MainWindow *window() const { return w.window.get(); }

    // Ctrl+F in `area`, as the user opens the bar.
    void openIn(TextView *area)
    {
        area->setFocus();
        QTest::keyClick(area, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(bar->isVisible());
        ASSERT_TRUE(field->hasFocus());
    }
    void type(const QString &needle)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        bool ascii = true;
        for (QChar c : needle)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            QTest::keyClicks(field, needle);
            return;
        }
        // Japanese and full-width letters come from the input method, committed at once.
        QInputMethodEvent commit;
        commit.setCommitString(needle);
        QApplication::sendEvent(field, &commit);
    }
    // The count once the workers have found the match and counted.
    QString countWhenDone()
    {
        settle();
        return bar->countText();
    }
    void settle()
    {
        waitUntil([&] { return !bar->isSearching() && !bar->isCounting(); }, 10000);
    }

    olvenar_test::RunWindow w;
    FindBar *bar = nullptr;
    QLineEdit *field = nullptr;
    QCheckBox *matchCase = nullptr;
};

// Both ways of searching: at once, as for a short text, and on a thread of its own, as for a
// long one.
class FindBarStepsTest : public FindBarTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(FindBarStepsTest, NextPreviousAndWrapGoFromMatchToMatchWithTheirPlaceInTheCount)
{
    if (GetParam())
        bar->setLargestTextSearchedAtOnce(0);
    w.input->resetText(QStringLiteral("alpha beta alpha gamma alpha"));
    openIn(w.input);
    type(QStringLiteral("alpha"));
    settle();
    EXPECT_EQ(w.input->selectionStart(), 0);
    EXPECT_EQ(countWhenDone(), QStringLiteral("1 / 3 件"));

    struct Step
    {
        const char *what;
        QWidget *target; // where the key goes
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        qsizetype selected; // start of the selected match
        const char *count;
        bool wrapped;
    };
    QWidget *next = window()->findChild<QPushButton *>(QStringLiteral("FindNext"));
    QWidget *previous = window()->findChild<QPushButton *>(QStringLiteral("FindPrevious"));
    const Step steps[] = {
        {"F3", field, Qt::Key_F3, Qt::NoModifier, 11, "2 / 3 件", false},
        {"Enter", field, Qt::Key_Return, Qt::NoModifier, 23, "3 / 3 件", false},
        {"F3 past the end", field, Qt::Key_F3, Qt::NoModifier, 0, "1 / 3 件", true},
        {"Shift+F3 past the start", field, Qt::Key_F3, Qt::ShiftModifier, 23, "3 / 3 件", true},
        {"Shift+Enter", field, Qt::Key_Return, Qt::ShiftModifier, 11, "2 / 3 件", false},
        {"the next button", next, Qt::Key_unknown, Qt::NoModifier, 23, "3 / 3 件", false},
        {"the previous button", previous, Qt::Key_unknown, Qt::NoModifier, 11, "2 / 3 件", false},
        {"F3 from the area itself", w.input, Qt::Key_F3, Qt::NoModifier, 23, "3 / 3 件", false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.key == Qt::Key_unknown)
            QTest::mouseClick(step.target, Qt::LeftButton);
        else
            QTest::keyClick(step.target, step.key, step.modifiers);
        settle();
        EXPECT_EQ(w.input->selectionStart(), step.selected);
        EXPECT_EQ(w.input->selectedText(), QStringLiteral("alpha"));
        EXPECT_EQ(countWhenDone(), QString::fromUtf8(step.count));
        EXPECT_EQ(!bar->note().isEmpty(), step.wrapped) << bar->note().toStdString();
    }

    // Esc closes the bar and gives the focus back to the area it searched, selection kept.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(w.input->hasFocus());
    EXPECT_EQ(w.input->selectionStart(), 23);
}

INSTANTIATE_TEST_SUITE_P(AtOnceAndOnAThread, FindBarStepsTest, ::testing::Values(false, true));

TEST_F(FindBarTest, MatchesCaseJapaneseAndFullWidthLetters)
{
    struct Case
    {
        const char *text;
        const char *needle;
        bool matchCase;
        const char *selected; // the first match as the area selects it
        qsizetype at;
        const char *count;
    };
    const Case cases[] = {
        {"Apple apple APPLE", "apple", false, "Apple", 0, "1 / 3 件"},
        {"Apple apple APPLE", "apple", true, "apple", 6, "1 / 1 件"},
        {"Apple apple APPLE", "APPLE", true, "APPLE", 12, "1 / 1 件"},
        {"東京と大阪と東京", "東京", false, "東京", 0, "1 / 2 件"},
        {"すもももももももものうち", "もも", true, "もも", 1, "1 / 4 件"},
        {"ＡＢＣ abc ａｂｃ", "ａｂｃ", false, "ＡＢＣ", 0, "1 / 2 件"},
        {"ＡＢＣ abc ａｂｃ", "ａｂｃ", true, "ａｂｃ", 8, "1 / 1 件"},
        {"ＡＢＣ abc ａｂｃ", "abc", false, "abc", 4, "1 / 1 件"},
        {"𠮷野家と𠮷野家", "野家", true, "野家", 2, "1 / 2 件"},
    };
    openIn(w.result);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text + std::string(" / ") + c.needle);
        w.result->resetText(QString::fromUtf8(c.text));
        matchCase->setChecked(c.matchCase);
        type(QString::fromUtf8(c.needle));
        EXPECT_EQ(w.result->selectedText(), QString::fromUtf8(c.selected));
        EXPECT_EQ(w.result->selectionStart(), c.at);
        EXPECT_EQ(countWhenDone(), QString::fromUtf8(c.count));
    }
}

TEST_F(FindBarTest, CountsWithThousandsSeparatedAndSaysWhenThereIsNone)
{
    QString text;
    for (int k = 0; k < 1204; ++k)
        text += QStringLiteral("行 %1 ねこ\n").arg(k);
    w.result->resetText(text);
    openIn(w.result);
    type(QStringLiteral("ねこ"));
    EXPECT_EQ(countWhenDone(), QStringLiteral("1 / 1,204 件"));
    QTest::keyClick(field, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(countWhenDone(), QStringLiteral("1,204 / 1,204 件"));
    EXPECT_EQ(w.result->selectionStart(), text.lastIndexOf(QStringLiteral("ねこ")));

    type(QStringLiteral("いぬ"));
    EXPECT_EQ(bar->countText(), QStringLiteral("0 件"));
    EXPECT_EQ(bar->note(), QStringLiteral("見つかりません"));
}

TEST_F(FindBarTest, AnEmptyTextToFindSaysSoAndSearchesNothing)
{
    w.input->resetText(QStringLiteral("abc abc"));
    w.input->setSelection(4, 4);
    openIn(w.input);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_F3}) {
        QTest::keyClick(field, key);
        EXPECT_EQ(bar->note(), QStringLiteral("文字列を入力してください"));
        EXPECT_EQ(bar->countText(), QString());
        EXPECT_EQ(w.input->selectionStart(), 4);
        EXPECT_EQ(w.input->selectedText(), QString());
    }
}

// The colour the area marks matches with, counted on the area's screen.
int markedPixels(TextView *area)
{
    const QImage shot = area->viewport()->grab().toImage();
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == QColor(0xFF, 0xE0, 0x66))
                ++count;
    return count;
}

TEST_F(FindBarTest, MarksTheMatchesOnScreenWhileOpen)
{
    w.input->resetText(QStringLiteral("one two\ntwo three\nfour two"));
    openIn(w.input);
    EXPECT_EQ(markedPixels(w.input), 0);
    type(QStringLiteral("two"));
    const int marked = markedPixels(w.input);
    // The selected one is drawn as the selection; the two others as marks.
    EXPECT_GT(marked, 0);
    type(QStringLiteral("three"));
    EXPECT_GT(marked, markedPixels(w.input)) << "a single match is the selected one";
    type(QStringLiteral("two"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(markedPixels(w.input), 0);
}

TEST_F(FindBarTest, FollowsTheTextAsTheUserTypesInTheArea)
{
    w.input->resetText(QStringLiteral("cat dog cat"));
    openIn(w.input);
    type(QStringLiteral("cat"));
    EXPECT_EQ(countWhenDone(), QStringLiteral("1 / 2 件"));

    // Back in the area with the bar open, the user types on at the end.
    w.input->setFocus();
    QTest::keyClick(w.input, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w.input, QStringLiteral(" cat bird"));
    EXPECT_EQ(w.input->text(), QStringLiteral("cat dog cat cat bird"));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(waitUntil([&] { return bar->countText() == QStringLiteral("3 件"); }, 10000))
        << bar->countText().toStdString();

    // The next match is the one after the caret, going round to the start.
    QTest::keyClick(w.input, Qt::Key_F3);
    EXPECT_EQ(w.input->selectionStart(), 0);
    EXPECT_EQ(countWhenDone(), QStringLiteral("1 / 3 件"));
    // An edit takes a match away: the count follows, and the next search goes on from the
    // caret.
    w.input->setSelection(8, 11);
    QTest::keyClicks(w.input, QStringLiteral("cow"));
    EXPECT_EQ(w.input->text(), QStringLiteral("cat dog cow cat bird"));
    EXPECT_TRUE(waitUntil([&] { return bar->countText() == QStringLiteral("2 件"); }, 10000))
        << bar->countText().toStdString();
    QTest::keyClick(w.input, Qt::Key_F3);
    EXPECT_EQ(w.input->selectionStart(), 12);
    EXPECT_EQ(countWhenDone(), QStringLiteral("2 / 2 件"));
}

TEST_F(FindBarTest, AnEditWhileALongSearchRunsDropsItsAnswer)
{
    bar->setLargestTextSearchedAtOnce(0);
    w.input->resetText(QStringLiteral("one cat two"));
    openIn(w.input);
    type(QStringLiteral("cat")); // the search's answer waits for the event loop
    w.input->insertText(QStringLiteral("dog "));
    settle();
    // An answer about the text before the edit would select "one" now.
    EXPECT_EQ(w.input->selectedText(), QString());
    EXPECT_EQ(w.input->cursorPosition(), 4);
    QTest::keyClick(field, Qt::Key_F3);
    settle();
    EXPECT_EQ(w.input->selectedText(), QStringLiteral("cat"));
    EXPECT_EQ(w.input->selectionStart(), 8);
}

TEST_F(FindBarTest, TheBarCoversNoControlOfTheLayout)
{
    QWidget *canvas = window()->centralWidget();
    std::map<std::string, QRect> before;
    for (const ControlSpec &spec : mainWindowControls()) {
        QWidget *control = canvas->findChild<QWidget *>(QString::fromUtf8(spec.name));
        ASSERT_NE(control, nullptr) << spec.name;
        before[spec.name] = control->geometry();
    }
    openIn(w.result);
    QApplication::processEvents();
    const QRect barInWindow(bar->mapTo(window(), QPoint(0, 0)), bar->size());
    ASSERT_FALSE(barInWindow.isEmpty());
    const QRect canvasShown(QPoint(0, 0), canvas->size());
    // The whole layout stays on show: the window grew by the bar's row if it had to.
    EXPECT_GE(canvas->height(), canvas->sizeHint().height());
    for (const ControlSpec &spec : mainWindowControls()) {
        SCOPED_TRACE(spec.name);
        QWidget *control = canvas->findChild<QWidget *>(QString::fromUtf8(spec.name));
        EXPECT_EQ(control->geometry(), before[spec.name]);
        EXPECT_TRUE(canvasShown.contains(control->geometry())) << "still wholly on show";
        const QRect inWindow(control->mapTo(window(), QPoint(0, 0)), control->size());
        EXPECT_FALSE(inWindow.intersects(barInWindow));
    }
}

TEST_F(FindBarTest, TheNotesShowWholeBesideTheFieldAtTheWindowsOwnSize)
{
    // Fault: at the window's own size the notes were cut to "1 / 4 件 末…" and "0 件 見つ…".
    w.result->resetText(QStringLiteral("abc abc\nabc\nabc\n"));
    openIn(w.result);
    auto *note = bar->findChild<QLabel *>(QStringLiteral("FindNote"));
    ASSERT_NE(note, nullptr);
    const auto shownWhole = [&] {
        QApplication::processEvents();
        return QFontMetricsF(note->font()).horizontalAdvance(bar->note()) <= note->width();
    };
    type("abc");
    for (int k = 0; k < 4; ++k)
        bar->findNext();
    EXPECT_FALSE(bar->note().isEmpty()) << "past the end the search went round";
    EXPECT_TRUE(shownWhole()) << bar->note().toStdString();
    EXPECT_FALSE(note->toolTip().isEmpty());
    type("zzz");
    EXPECT_EQ(bar->note(), QStringLiteral("見つかりません"));
    EXPECT_TRUE(shownWhole());
    EXPECT_GE(bar->findChild<QLineEdit *>(QStringLiteral("FindText"))->width(), 60)
        << "the field keeps room to type in";
}

TEST_F(FindBarTest, ASearchWhileARunLoadsItsResultWaitsForTheNewText)
{
    openIn(w.result);
    type(QStringLiteral("needle"));
    EXPECT_EQ(bar->note(), QStringLiteral("見つかりません"));

    auto *cycle = window()->findChild<RunCycle *>();
    ASSERT_NE(cycle, nullptr);
    QString noteWhileLoading;
    QString textWhileLoading;
    QObject::connect(cycle, &RunCycle::phaseChanged, bar, [&](RunCycle::Phase phase) {
        if (phase != RunCycle::Phase::Loading)
            return;
        // The user searches again while the result comes in.
        QTest::keyClick(field, Qt::Key_Return);
        noteWhileLoading = bar->note();
        textWhileLoading = w.result->text();
    });
    ASSERT_TRUE(w.runToEnd("seq 1 3000 | sed 's/^/needle /'"));
    EXPECT_EQ(noteWhileLoading,
              QStringLiteral("読み込み後に検索します"));
    EXPECT_EQ(textWhileLoading, QString()) << "the old text was not searched meanwhile";
    // Once loaded, the search starts again on the new text, from its start.
    EXPECT_EQ(w.result->selectionStart(), 0);
    EXPECT_EQ(w.result->selectedText(), QStringLiteral("needle"));
    EXPECT_EQ(countWhenDone(), QStringLiteral("1 / 3,000 件"));
    EXPECT_EQ(bar->note(), QString());
}

} // namespace
