// The journal in the real window: work typed before a crash offered at the next start with
// "復元", "破棄" and "差分を見る", brought back byte for byte; a normal close that leaves
// nothing to ask about; a damaged journal said at start; two windows that keep their own.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/journal/journal_folder.h"
#include "support/message_boxes.h"
#include "support/run_window.h"
#include "support/window_parts.h"
#include "ui/input/input_loader.h"
#include "support/test_folders.h"
#include "ui/main_window/main_window.h"
#include "ui/recovery/recovery_controller.h"
#include "ui/text_view/input_area.h"

namespace {

// Returns the visible top-level widget named "LeftoverWorkQuestion", or null if there is none or
// it is not a QMessageBox. The tests read null as "the window asked nothing".
QMessageBox *leftoverQuestion()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("LeftoverWorkQuestion") && top->isVisible())
            return qobject_cast<QMessageBox *>(top);
    return nullptr;
}

// Waits until the window's search for a leftover journal, started when it was shown, ended.
bool leftoverSearchEnded(olvenar_test::RunWindow &w)
{
    // If the window has no RecoveryController child, this returns false at once instead of
    // waiting. Otherwise it polls for up to 60000 ms until the controller stops looking for a
    // leftover journal.
    auto *recovery = w.window->findChild<RecoveryController *>(QStringLiteral("RecoveryController"));
    return recovery && olvenar_test::waitUntil([&] { return !recovery->isLookingForLeftover(); }, 60000);
}

// The "*.journal*" pattern also matches set-aside files such as "9-0000beef.journal.damaged-…".
// Tests that count only live journals filter the list again with "\\.journal$".
QStringList journalFiles()
{
    return QDir(journalFolder()).entryList({QStringLiteral("*.journal*")}, QDir::Files);
}

// Types `text` into `widget` a key at a time, as a keyboard with the text's characters would
// (keyClicks knows only ASCII).
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // A newline goes as the Return key, so the widget handles it as a key press rather than as
        // text.
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        // Every other character goes as a press and release of Key_unknown that carries the
        // character as its text. This is how "せ" or "二" reaches the widget.
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

class RecoveryWindow : public ::testing::Test
{
protected:
    // Emptying the journal folder before each test keeps journals left by an earlier test from
    // raising a question or showing up in journalFiles().
    void SetUp() override { QDir(journalFolder()).removeRecursively(); }

    // Types into the input area, the command and a parameter of `w` and waits until the
    // journal holds it.
    static void typeWork(olvenar_test::RunWindow &w, const QString &text)
    {
        auto *recovery = w.window->findChild<RecoveryController *>(QStringLiteral("RecoveryController"));
        ASSERT_TRUE(recovery);
        // The wait below allows kQuietMs plus 5000 ms, so it covers the controller's quiet period
        // before it emits written.
        QSignalSpy written(recovery, &RecoveryController::written);
        typeText(w.input, text);
        typeText(w.command, QStringLiteral("tr a-z A-Z"));
        typeText(w.window->findChild<QLineEdit *>(QStringLiteral("p1(1)")), QStringLiteral("二番目"));
        ASSERT_TRUE(written.wait(RecoveryController::kQuietMs + 5000));
    }
};

} // namespace

TEST_F(RecoveryWindow, WorkLeftByACrashIsOfferedAndRestoredByteForByte)
{
    const QString typed = QStringLiteral("line one\nせん二\n last");
    {
        olvenar_test::RunWindow crashed;
        typeWork(crashed, typed);
        // SetUp emptied the folder, so the first window has nothing to offer.
        EXPECT_EQ(leftoverQuestion(), nullptr);
        // The window goes without closing, as in a crash: its journal stays.
    }
    // The window was destroyed without close(), and at least one journal file is still on disk.
    ASSERT_FALSE(journalFiles().isEmpty());

    olvenar_test::RunWindow next;
    QMessageBox *question = nullptr;
    // The assignment inside the lambda keeps the box it found in question; waitUntil polls for up
    // to 5000 ms.
    ASSERT_TRUE(olvenar_test::waitUntil([&] { return (question = leftoverQuestion()); }, 5000));
    EXPECT_EQ(question->text(), QStringLiteral("前回の作業が残っています。復元しますか？"));
    QStringList captions;
    for (QAbstractButton *button : question->buttons())
        captions << button->text();
    // The captions are compared in the order buttons() returns them.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("復元"), QStringLiteral("破棄"),
                                     QStringLiteral("差分を見る")}));
    auto *restore = question->findChild<QPushButton *>(QStringLiteral("RestoreLeftover"));
    ASSERT_TRUE(restore);
    QTest::mouseClick(restore, Qt::LeftButton);
    // QString::toStdString gives UTF-8, so this compares bytes, including the newlines and the
    // Japanese characters.
    EXPECT_EQ(next.input->document().utf8(), typed.toStdString());
    EXPECT_EQ(next.command->text(), QStringLiteral("tr a-z A-Z"));
    EXPECT_EQ(next.window->findChild<QLineEdit *>(QStringLiteral("p1(1)"))->text(),
              QStringLiteral("二番目"));

    // A normal close leaves nothing, and the next start asks nothing.
    next.window->close();
    EXPECT_EQ(journalFiles(), QStringList());
    olvenar_test::RunWindow after;
    // Waiting for the search to end first means the missing question is checked only after the
    // window could have shown one.
    ASSERT_TRUE(leftoverSearchEnded(after));
    EXPECT_EQ(leftoverQuestion(), nullptr);
}

TEST_F(RecoveryWindow, TheDifferencesThenDiscardLeaveTheWindowAsItWas)
{
    {
        olvenar_test::RunWindow crashed;
        typeWork(crashed, QStringLiteral("typed text\n"));
    }
    olvenar_test::RunWindow next;
    QMessageBox *question = nullptr;
    ASSERT_TRUE(olvenar_test::waitUntil([&] { return (question = leftoverQuestion()); }, 5000));
    QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("ShowLeftoverDifferences")),
                      Qt::LeftButton);
    QDialog *differences = nullptr;
    ASSERT_TRUE(olvenar_test::waitUntil([&] {
        return (differences = next.window->findChild<QDialog *>(QStringLiteral("JournalDifferences")));
    }, 5000));
    EXPECT_TRUE(differences->isVisible());
    // Rejecting the differences dialog brings the same question back, which the next wait picks
    // up.
    differences->reject();
    ASSERT_TRUE(olvenar_test::waitUntil([&] { return (question = leftoverQuestion()); }, 5000));
    QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("DiscardLeftover")),
                      Qt::LeftButton);
    // After discarding, the input and command are empty and no journal file is left, not even a
    // damaged one.
    EXPECT_EQ(next.input->document().size(), 0u);
    EXPECT_EQ(next.command->text(), QString());
    EXPECT_EQ(journalFiles(), QStringList());
}

TEST_F(RecoveryWindow, ADamagedJournalIsSetAsideAndSaidAtStart)
{
    // SetUp removed the folder, so it is made again before the damaged file is written into it.
    QDir().mkpath(journalFolder());
    ASSERT_FALSE(
        olvenar_test::overwriteWithGarbage(journalFolder() + QStringLiteral("/9-0000beef.journal"))
            .isEmpty());
    olvenar_test::RunWindow w;
    ASSERT_TRUE(leftoverSearchEnded(w));
    const QStringList files = journalFiles();
    ASSERT_EQ(files.size(), 1);
    // The damaged journal keeps its name with ".damaged-" and a suffix added, and it is the only
    // file left.
    EXPECT_TRUE(files.front().startsWith(QStringLiteral("9-0000beef.journal.damaged-")));
    EXPECT_EQ(leftoverQuestion(), nullptr);
    // The single message names the set-aside file by its full path in the journal folder.
    EXPECT_TRUE(olvenar_test::oneMessageSaying(QStringLiteral("前回の作業の記録が壊れていた"),
                                               {journalFolder() + QLatin1Char('/') + files.front()}));
}

TEST_F(RecoveryWindow, TwoRunningWindowsKeepTheirOwnJournalsAndOfferNeither)
{
    olvenar_test::RunWindow first;
    olvenar_test::RunWindow second;
    typeWork(first, QStringLiteral("first"));
    typeWork(second, QStringLiteral("second"));
    // Both windows are still open, so each journal is live. The third window sees two journals and
    // offers neither.
    EXPECT_EQ(journalFiles().filter(QRegularExpression(QStringLiteral("\\.journal$"))).size(), 2);
    olvenar_test::RunWindow third;
    ASSERT_TRUE(leftoverSearchEnded(third));
    EXPECT_EQ(leftoverQuestion(), nullptr);
}

TEST_F(RecoveryWindow, AnEditedFileIsJournaledByReferenceAndComesBack)
{
    QTemporaryDir place;
    const QString path = place.filePath(QStringLiteral("input.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int line = 0; file.size() < (12 << 20); ++line)
        file.write("line " + QByteArray::number(line) + "\n");
    file.close();
    std::string edited;
    {
        olvenar_test::RunWindow crashed;
        InputLoader &loader = olvenar_test::inputOf(*crashed.window);
        loader.load(path);
        ASSERT_TRUE(olvenar_test::waitUntil(
            [&] { return !loader.isLoading() && crashed.input->document().size() > 0; }));
        typeWork(crashed, QStringLiteral("typed over the file "));
        edited = crashed.input->document().utf8();
        const QStringList journals = journalFiles().filter(QRegularExpression(QStringLiteral("\\.journal$")));
        ASSERT_EQ(journals.size(), 1);
        // A journal under 64 KiB for a 12 MiB input shows it refers to the file rather than
        // holding its bytes.
        EXPECT_LT(QFileInfo(QDir(journalFolder()).filePath(journals.front())).size(), 64 * 1024);
    }
    olvenar_test::RunWindow next;
    QMessageBox *question = nullptr;
    ASSERT_TRUE(olvenar_test::waitUntil([&] { return (question = leftoverQuestion()); }, 5000));
    QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("RestoreLeftover")),
                      Qt::LeftButton);
    // Comparing with == inside EXPECT_TRUE means a failure does not print both 12 MiB strings.
    EXPECT_TRUE(next.input->document().utf8() == edited);
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
}
