// What a run changed, with a host of the test's own: the summary and sizes in the status area,
// the change shown over the result area with its marks, next and previous with wrap and the
// count, a newer run's change winning over a stale one still being worked out, edits and Clear
// taking the change away, the memory guard, and the diff saved and copied.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "core/diff/unified_diff.h"
#include "support/fake_host.h"
#include "ui/diff/change_summary.h"
#include "ui/diff/diff_controller.h"
#include "ui/diff/diff_view.h"
#include "ui/run/run_record.h"
#include "ui/text_view/input_area.h"

namespace {

using olvenar::TextDocument;
using olvenar_test::FakeHost;

// Tests DiffController with a FakeHost instead of the real window. The fixture connects the
// input's textChanged signal to followInput, as the main window does. runEnds replays a run in its
// fixed order: reset the input, call followRunStart, replace the result with origin Run, then call
// followRun. The comparison ends with the compared signal, so tests wait for it on a QSignalSpy
// for up to 20 seconds. host must be declared before diff, because diff is built from it.
class DiffControllerTest : public ::testing::Test
{
protected:
    DiffControllerTest()
    {
        // Wired as the main window wires it.
        QObject::connect(ui().input, &TextView::textChanged, &diff, &DiffController::followInput);
    }
    const MainWindowControls &ui() const { return host.controls(); }

    // A run of `input` that gave `result`, as the run controller shows it and tells of it.
    void runEnds(const std::string &input, const std::string &result)
    {
        // The input is set before followRunStart, and the result is replaced between
        // followRunStart and followRun. An input edit made in that gap ends the comparison, as the
        // last test shows.
        ui().input->resetDocument(TextDocument::fromUtf8(input));
        diff.followRunStart();
        ui().result->replaceWholeText(TextDocument::fromUtf8(result), TextOrigin::Run);
        diff.followRun(RunRecord());
    }
    bool compared(const std::string &input, const std::string &result)
    {
        // The spy is created before runEnds, so it is already listening when the comparison
        // starts.
        QSignalSpy spy(&diff, &DiffController::compared);
        runEnds(input, result);
        return spy.wait(20000);
    }
    QString changeText() const { return diff.summary()->changeText(); }

    FakeHost host;
    DiffController diff{host};
};

TEST_F(DiffControllerTest, TheStatusAreaSaysWhatTheRunChangedAndHowLargeTheTextsAre)
{
    struct Case
    {
        std::string input;
        std::string result;
        QString change;
        QString sizes;
    };
    std::string thousands;
    // Writes the lines "0" to "1203", giving 1,204 lines. The count is shown with a thousands
    // separator.
    for (int k = 0; k < 1204; ++k)
        thousands += std::to_string(k) + "\n";
    // In the last case only the final line differs, by its line end: "b" against "b\n" counts as
    // one line removed and one added, with 2 lines on each side.
    const Case cases[] = {
        {"a\nb\nc\n", "a\nB\nc\nd\n", "変更: +2 行 −1 行", "入力 3 行 / 結果 4 行"},
        {"a\nb\nc\n", "a\nb\nc\n", "変更なし", "入力 3 行 / 結果 3 行"},
        {thousands, "", "変更: +0 行 −1,204 行", "入力 1,204 行 / 結果 0 行"},
        {"a\nb", "a\nb\n", "変更: +1 行 −1 行", "入力 2 行 / 結果 2 行"},
    };
    for (const Case &c : cases) {
        runEnds(c.input, c.result);
        // Straight after the run, before compared is emitted, the summary says the comparison is
        // being worked out.
        EXPECT_EQ(changeText(), QStringLiteral("変更: 計算しています…")) << "until it is ready";
        QSignalSpy spy(&diff, &DiffController::compared);
        ASSERT_TRUE(spy.wait(20000));
        EXPECT_EQ(changeText(), c.change);
        EXPECT_EQ(diff.summary()->sizesText(), c.sizes);
    }
}

TEST_F(DiffControllerTest, TheChangeStandsOverTheResultAreaWhichKeepsItsText)
{
    ASSERT_TRUE(compared("alpha\nwe recieve it\ngamma\ndelta\nepsilon\n",
                         "alpha\nwe receive it\ngamma\nepsilon\nzeta\n"));
    ASSERT_FALSE(diff.view()->isVisible());
    diff.showAction()->trigger();
    ASSERT_TRUE(diff.view()->isVisible());
    EXPECT_EQ(diff.view()->geometry(), ui().result->geometry());
    EXPECT_EQ(ui().result->text(), QStringLiteral("alpha\nwe receive it\ngamma\nepsilon\nzeta\n"));

    // Rows: alpha, -recieve, +receive, gamma, -delta, epsilon, +zeta.
    const DiffView::ShownRow removed = diff.view()->shownRow(1);
    EXPECT_EQ(removed.sign, QLatin1Char('-'));
    EXPECT_EQ(removed.inputNumber, QStringLiteral("2"));
    EXPECT_EQ(removed.resultNumber, QString());
    EXPECT_EQ(removed.text, QStringLiteral("we recieve it"));
    // Marks are half-open character ranges. In "we recieve it", index 6 is the "i" that comes
    // before "e", so the range {6,7} covers that one letter.
    EXPECT_EQ(removed.marks, (std::vector<std::pair<int, int>>{{6, 7}})) << "the typo's letter";
    const DiffView::ShownRow added = diff.view()->shownRow(2);
    EXPECT_EQ(added.sign, QLatin1Char('+'));
    EXPECT_EQ(added.resultNumber, QStringLiteral("2"));
    // In "we receive it" the "i" is at index 7, so the added row marks {7,8}.
    EXPECT_EQ(added.marks, (std::vector<std::pair<int, int>>{{7, 8}}));
    const DiffView::ShownRow common = diff.view()->shownRow(5);
    EXPECT_EQ(common.text, QStringLiteral("epsilon"));
    EXPECT_EQ(common.inputNumber, QStringLiteral("5"));
    EXPECT_EQ(common.resultNumber, QStringLiteral("4"));
    // Row 4 is the removed "delta". No added row follows it, so it is not paired and gets no
    // character marks.
    EXPECT_TRUE(diff.view()->shownRow(4).marks.empty()) << "a line removed alone is not paired";

    // Three changes; next and previous go round.
    EXPECT_EQ(diff.summary()->positionText(), QStringLiteral("3 か所"));
    // Starting with no change selected, Next goes 0, 1, 2 and then wraps back to 0.
    const std::optional<std::size_t> expected[] = {0, 1, 2, 0};
    for (const auto change : expected) {
        diff.view()->showNextChange();
        EXPECT_EQ(diff.view()->currentChange(), change);
    }
    EXPECT_EQ(diff.summary()->positionText(), QStringLiteral("1 / 3 か所"));
    diff.view()->showPreviousChange();
    // Previous from change 0 wraps to the last change, which is 2. The position text counts from
    // 1, giving "3 / 3".
    EXPECT_EQ(diff.view()->currentChange(), 2u);
    EXPECT_EQ(diff.summary()->positionText(), QStringLiteral("3 / 3 か所"));

    // Triggering the action again hides the view and clears the position text.
    diff.showAction()->trigger();
    EXPECT_FALSE(diff.view()->isVisible());
    EXPECT_TRUE(ui().result->isVisible());
    EXPECT_EQ(diff.summary()->positionText(), QString());
}

TEST_F(DiffControllerTest, ANewerRunsChangeWinsOverAStaleOneStillBeingWorkedOut)
{
    // A first run on a large text, whose comparison takes a while...
    std::string large, changed;
    // 200,000 lines in which every hundredth is changed, a size that keeps the comparison busy for
    // a while.
    for (int k = 0; k < 200000; ++k) {
        large += "line " + std::to_string(k) + " of the first run\n";
        changed += (k % 100 == 0 ? "LINE " : "line ") + std::to_string(k) + " of the first run\n";
    }
    QSignalSpy spy(&diff, &DiffController::compared);
    runEnds(large, changed);
    ASSERT_TRUE(diff.isComparing());
    // ...and a second run ends before it is done.
    runEnds("x\ny\n", "x\n");
    ASSERT_TRUE(spy.wait(20000));
    EXPECT_EQ(changeText(), QStringLiteral("変更: +0 行 −1 行"));
    // The first run's answer never arrives.
    QTest::qWait(2000);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(changeText(), QStringLiteral("変更: +0 行 −1 行"));
}

TEST_F(DiffControllerTest, AnEditOfEitherTextTakesTheChangeAway)
{
    struct Case
    {
        const char *what;
        std::function<void(const MainWindowControls &)> change;
    };
    const Case cases[] = {
        {"an edit of the input",
         [](const MainWindowControls &ui) { ui.input->insertText(QStringLiteral("typed")); }},
        {"Move up",
         [](const MainWindowControls &ui) {
             ui.input->replaceWholeText(ui.result->document(), TextOrigin::MovedUp);
         }},
        {"Clear", [](const MainWindowControls &ui) {
             ui.result->replaceWholeText(QString(), TextOrigin::Run);
         }},
    };
    // Checked once before the loop, so each new comparison shows the view straight away.
    diff.showAction()->setChecked(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(compared("a\nb\n", "a\nc\n"));
        ASSERT_TRUE(diff.view()->isVisible());
        ASSERT_TRUE(diff.saveAction()->isEnabled());
        c.change(ui());
        EXPECT_EQ(changeText(), QString());
        EXPECT_FALSE(diff.view()->isVisible());
        EXPECT_FALSE(diff.saveAction()->isEnabled());
        EXPECT_FALSE(diff.copyAction()->isEnabled());
    }
    // An edit while the run is under way: the result is not the change of the input shown.
    ui().input->resetDocument(TextDocument::fromUtf8("a\nb\n"));
    diff.followRunStart();
    // An input edit between followRunStart and followRun means the result does not belong to the
    // input now shown, so no comparison starts.
    ui().input->insertText(QStringLiteral("typed"));
    ui().result->replaceWholeText(TextDocument::fromUtf8("a\n"), TextOrigin::Run);
    diff.followRun(RunRecord());
    EXPECT_FALSE(diff.isComparing());
    EXPECT_EQ(changeText(), QString());
}

TEST_F(DiffControllerTest, SaysSoInsteadOfComparingWhenMemoryWouldNotSuffice)
{
    // A limit of 1000 is already too small for this tiny pair of texts. compared is still emitted,
    // carrying the refusal message.
    diff.setMemoryLimit(1000);
    ASSERT_TRUE(compared("a\nb\n", "a\nc\n"));
    EXPECT_EQ(changeText(), QStringLiteral("変更: メモリーが足りないため計算しません"));
    EXPECT_FALSE(diff.hasComparison());
    diff.showAction()->setChecked(true);
    EXPECT_FALSE(diff.view()->isVisible());
    EXPECT_FALSE(diff.saveAction()->isEnabled());
}

TEST_F(DiffControllerTest, SavesAndCopiesTheChangeAsAUnifiedDiff)
{
    // Both texts mix CRLF line ends with an invalid UTF-8 byte, and the result has no final
    // newline.
    const std::string input = "one\r\ntwo\r\n日本\xff\n";
    const std::string result = "one\r\n2\r\n日本\xff";
    ASSERT_TRUE(compared(input, result));
    const TextDocument a = TextDocument::fromUtf8(input), b = TextDocument::fromUtf8(result);
    // The expected text is built with the same library calls, using a limit of 1 shifted left by
    // 30.
    auto comparison = olvenar::CompareTexts(a, b, std::size_t(1) << 30);
    const std::string expected = olvenar::UnifiedDiffText(a, b, comparison->value(), "入力", "結果");
    ASSERT_FALSE(expected.empty());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("変更.diff"));
    QSignalSpy saved(&diff, &DiffController::saved);
    diff.saveTo(path);
    ASSERT_TRUE(saved.wait(20000));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), expected);
    EXPECT_TRUE(host.messages.isEmpty());

    // A folder that is not there: a message, and nothing else changes.
    diff.saveTo(folder.filePath(QStringLiteral("missing/変更.diff")));
    ASSERT_TRUE(saved.wait(20000));
    EXPECT_EQ(host.messages.size(), 1);

    diff.copyAction()->trigger();
    // The clipboard holds the same unified diff, decoded as UTF-8.
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(expected.data(), qsizetype(expected.size())));
}

} // namespace
