// The command history in the real window, offscreen: every run remembers its command and
// parameters; Up and Down bring them back; the list that Ctrl+R or the drop-down button opens
// searches, takes and deletes; "コマンド履歴を消去" asks first; a restart and a second window
// on the same settings file see the history; long commands and pasted newlines come back whole.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/settings/command_history_sqlite.h"
#include "platform/settings/registry_sqlite.h"
#include "support/window_parts.h"
#include "support/message_boxes.h"
#include "support/run_window.h"
#include "support/test_folders.h"
#include "ui/command_history/history_list.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/main_window/main_window.h"
#include "ui/text_view/input_area.h"
#include "ui/text_view/text_view.h"

namespace {

using olvenar_test::RunWindow;

// Drives the real main window offscreen through RunWindow to check the command history from the
// keyboard, from the history list and in the settings store. Each test gets a settings file of its
// own inside a fresh temporary folder. Fields holds the command field and the three parameter
// fields as one comparable value. type fills them, run fills them and waits for the run to end,
// key and openList send keys to the command field, and stored reads the history back through
// RegistrySqlite and CommandHistorySqlite, apart from any window. Windows opened with open() all
// share that one settings file.
struct Fields
{
    QString command, p1, p2, p3;
    bool operator==(const Fields &) const = default;
};

// Googletest finds this through argument-dependent lookup and uses it to print a failing EXPECT_EQ
// on Fields. For example {"sort", "-r", "", ""} prints as "sort" [-r||].
void PrintTo(const Fields &fields, std::ostream *out)
{
    *out << '"' << fields.command.toStdString() << "\" [" << fields.p1.toStdString() << "|"
         << fields.p2.toStdString() << "|" << fields.p3.toStdString() << "]";
}

class CommandHistoryWindowTest : public ::testing::Test
{
protected:
    // Runs after every test, whether it passed or failed, and hands any message boxes the test
    // left behind to takeMessageBoxes.
    void TearDown() override { olvenar_test::takeMessageBoxes(); }

    // Each call builds a new window on the same settings path. Two windows open at once, or one
    // opened after another was destroyed, therefore read and write the same history.
    std::unique_ptr<RunWindow> open() { return std::make_unique<RunWindow>(QString(), settings); }

    // Finds a parameter field by object name, so k 0, 1 and 2 give "p1(0)", "p1(1)" and "p1(2)".
    static QLineEdit *parameter(RunWindow &w, int k)
    {
        return w.window->findChild<QLineEdit *>(QStringLiteral("p1(%1)").arg(k));
    }
    static Fields fields(RunWindow &w)
    {
        return {w.command->text(), parameter(w, 0)->text(), parameter(w, 1)->text(),
                parameter(w, 2)->text()};
    }
    // Only fills the fields and runs nothing, so it can leave a draft in place. Passing an empty
    // Fields clears all four fields.
    static void type(RunWindow &w, const Fields &f)
    {
        w.command->setText(f.command);
        // k 0, 1 and 2 take p1, p2 and p3 in turn.
        for (int k = 0; k < 3; ++k)
            parameter(w, k)->setText(k == 0 ? f.p1 : k == 1 ? f.p2 : f.p3);
    }
    static void run(RunWindow &w, const Fields &f)
    {
        type(w, f);
        // An ASSERT inside a void helper returns only from the helper. A failed run marks the test
        // as failed, but the calling test carries on.
        ASSERT_TRUE(w.runToEnd(f.command.toUtf8().constData()));
    }
    static void key(RunWindow &w, Qt::Key key)
    {
        // Focuses the field first so the key reaches the command field as a user's keystroke
        // would.
        w.command->setFocus();
        QTest::keyClick(w.command, key);
    }
    static HistoryList *openList(RunWindow &w)
    {
        w.command->setFocus();
        // Ctrl+R in the command field opens the list. EXPECT rather than ASSERT lets a missing
        // list come back as null, which each caller then checks with ASSERT_NE.
        QTest::keyClick(w.command, Qt::Key_R, Qt::ControlModifier);
        auto *list = w.window->findChild<HistoryList *>(QStringLiteral("CommandHistoryList"));
        EXPECT_TRUE(list && list->isVisible());
        return list;
    }
    // Reads the rows in display order. In the tests that is newest first, unless a search has
    // filtered them.
    static QStringList rows(HistoryList *list)
    {
        QStringList texts;
        for (int i = 0; i < list->list()->count(); ++i)
            texts << list->list()->item(i)->text();
        return texts;
    }
    // Returns empty when the SettingsState label is missing or hidden. Comparing the result with
    // an empty string therefore checks that no settings state is shown.
    static QString settingsState(RunWindow &w)
    {
        auto *state = w.window->findChild<QLabel *>(QStringLiteral("SettingsState"));
        return state && state->isVisible() ? state->text() : QString();
    }
    // The commands in the settings file, newest first, as another program reads them.
    std::vector<std::string> stored() const
    {
        // Opens a separate store on the settings path, so what it reads is what the windows wrote
        // to the file, not their in-memory state. If Load fails, the vector stays empty.
        RegistrySqlite store(settings);
        CommandHistorySqlite history(store);
        std::vector<std::string> commands;
        if (auto loaded = history.Load()) {
            for (const auto &entry : *loaded)
                commands.push_back(entry.command);
        }
        return commands;
    }

    // home must be declared before settings, because members are initialised in declaration order
    // and settings is built from home's path.
    QTemporaryDir home;
    QString settings = home.filePath(QStringLiteral("settings.sqlite3"));
};

TEST_F(CommandHistoryWindowTest, UpAndDownBringBackCommandsWithTheirParametersAndThenTheDraft)
{
    auto w = open();
    // The trailing space in the command checks that recall gives the text back exactly as it was
    // run.
    const Fields sort{QStringLiteral("sort -t, -k2 "), QStringLiteral("-r"), QString(), QString()};
    const Fields tr{QStringLiteral("tr"), QStringLiteral("a-z"), QStringLiteral("A-Z"),
                    QStringLiteral("x y")};
    run(*w, sort);
    run(*w, tr);
    const Fields draft{QStringLiteral("awk '{print $2}'"), QStringLiteral("1"), QString(),
                       QStringLiteral("3")};
    // The draft is typed but never run, so it is not in the history. It should only come back once
    // Down moves past the newest entry.
    type(*w, draft);

    key(*w, Qt::Key_Up);
    EXPECT_EQ(fields(*w), tr);
    key(*w, Qt::Key_Up);
    EXPECT_EQ(fields(*w), sort); // the command untrimmed, the parameters as typed
    key(*w, Qt::Key_Up);
    // A third Up with only two entries stays on the oldest entry instead of wrapping round.
    EXPECT_EQ(fields(*w), sort); // the oldest stays
    key(*w, Qt::Key_Down);
    EXPECT_EQ(fields(*w), tr);
    key(*w, Qt::Key_Down);
    EXPECT_EQ(fields(*w), draft); // past the newest: what was being written comes back
    key(*w, Qt::Key_Down);
    EXPECT_EQ(fields(*w), draft);

    // A recalled command runs like a typed one; using it again makes it the newest.
    key(*w, Qt::Key_Up);
    // Two Ups from the draft reach sort, which is then run by clicking rather than through run().
    key(*w, Qt::Key_Up);
    QTest::mouseClick(w->run, Qt::LeftButton);
    ASSERT_TRUE(w->waitForCycleEnd());
    // Running sort again moves it to the front without adding a copy, so the store still holds
    // exactly two entries.
    EXPECT_EQ(stored(), (std::vector<std::string>{"sort -t, -k2 ", "tr"}));
    key(*w, Qt::Key_Up);
    EXPECT_EQ(fields(*w), sort);
}

TEST_F(CommandHistoryWindowTest, TheSameCommandWithOtherParametersIsAnotherEntry)
{
    auto w = open();
    run(*w, {QStringLiteral("sort"), QStringLiteral("-r"), {}, {}});
    run(*w, {QStringLiteral("sort"), QStringLiteral("-n"), {}, {}});
    run(*w, {QStringLiteral("uniq"), {}, {}, {}});
    // This is the same command and parameters as the first run. It moves to the top and is not
    // listed twice, while sort with -n stays a separate entry.
    run(*w, {QStringLiteral("sort"), QStringLiteral("-r"), {}, {}});
    HistoryList *list = openList(*w);
    ASSERT_NE(list, nullptr);
    // A row shows only the non-empty parameters, after a full-width space. uniq has no parameters,
    // so its row has no bracket.
    EXPECT_EQ(rows(list),
              (QStringList{QStringLiteral("sort　［引数1: -r］"), QStringLiteral("uniq"),
                           QStringLiteral("sort　［引数1: -n］")}));
}

TEST_F(CommandHistoryWindowTest, ParametersPassedAsOneWordAreRememberedAsTyped)
{
    // Fault: with the parameters passed as one word, the history kept them quoted, so a
    // recalled entry was quoted a second time when it ran again.
    auto w = open();
    auto *asOneWord = w->window->findChild<QAction *>(QStringLiteral("QuoteParameters"));
    ASSERT_NE(asOneWord, nullptr);
    // Turns on passing the parameters as one word before the run, so the history records a run
    // made in that mode.
    asOneWord->setChecked(true);
    // Of the two input lines, only "a b" contains the single argument "a b", so both runs should
    // print just that line.
    w->input->resetText(QStringLiteral("a b\nc\n"));
    const Fields grep{QStringLiteral("grep"), QStringLiteral("a b"), {}, {}};
    run(*w, grep);
    EXPECT_EQ(w->result->text(), QStringLiteral("a b\n"));

    // Clears all four fields, so the values seen after Up can only have come from the history.
    type(*w, {});
    key(*w, Qt::Key_Up);
    EXPECT_EQ(fields(*w), grep);
    QTest::mouseClick(w->run, Qt::LeftButton);
    ASSERT_TRUE(w->waitForCycleEnd());
    // The rerun prints the same single line as the first run, which shows the recalled parameter
    // was passed once, exactly as typed.
    EXPECT_EQ(w->result->text(), QStringLiteral("a b\n"));
}

TEST_F(CommandHistoryWindowTest, HistorySurvivesARestartAndShowsASecondWindowsCommands)
{
    {
        // The inner block destroys the first window before the next two open, which stands in for
        // a restart.
        auto first = open();
        run(*first, {QStringLiteral("echo one"), QStringLiteral("a b"), {}, {}});
    }
    auto again = open();
    auto other = open(); // a second running copy on the same settings file
    // other runs before again, so in again's history "echo two" sits between its own "echo three"
    // and the older "echo one".
    run(*other, {QStringLiteral("echo two"), {}, {}, {}});
    run(*again, {QStringLiteral("echo three"), {}, {}, {}});
    key(*again, Qt::Key_Up);
    key(*again, Qt::Key_Up);
    // The second Up reaches the entry written by the other window, so again picks up history added
    // after it opened.
    EXPECT_EQ(fields(*again), (Fields{QStringLiteral("echo two"), {}, {}, {}}));
    key(*again, Qt::Key_Up);
    EXPECT_EQ(fields(*again), (Fields{QStringLiteral("echo one"), QStringLiteral("a b"), {}, {}}));
    EXPECT_EQ(stored(), (std::vector<std::string>{"echo three", "echo two", "echo one"}));
    EXPECT_EQ(settingsState(*again), QString());
}

TEST_F(CommandHistoryWindowTest, TheListSearchesWithoutRegardToCaseJapaneseIncludedAndTakesAnEntry)
{
    auto w = open();
    // Full-width letters, so the search for "ＥＲＲＯＲ" below checks that case is ignored beyond ASCII
    // too.
    run(*w, {QStringLiteral("grep ｅｒｒｏｒ"), {}, {}, {}});
    run(*w, {QStringLiteral("sed s/x/y/"), QStringLiteral("日本語の引数"), {}, {}});
    run(*w, {QStringLiteral("SORT -r"), {}, {}, {}});
    run(*w, {QStringLiteral("cat"), {}, {}, {}});
    HistoryList *list = openList(*w);
    ASSERT_NE(list, nullptr);
    // All four entries are shown before any search is typed.
    EXPECT_EQ(rows(list).size(), 4);

    struct Case
    {
        const char *search;
        QStringList expected;
    };
    const Case cases[] = {
        {"sort", {QStringLiteral("SORT -r")}},
        {"ＥＲＲＯＲ", {QStringLiteral("grep ｅｒｒｏｒ")}},
        {"日本語", {QStringLiteral("sed s/x/y/　［引数1: 日本語の引数］")}},
        {"nothing like it", {}},
    };
    // Each case clears the search first, so filters never stack. "sort" finds "SORT -r", and "日本語"
    // matches through the parameter text.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        list->searchField()->clear();
        // As an input method commits it: QTest types ASCII only.
        list->searchField()->insert(QString::fromUtf8(c.search));
        EXPECT_EQ(rows(list), c.expected);
    }

    list->searchField()->clear();
    // "s" matches both "SORT -r" and the sed entry, newest first. The newest match starts out
    // current, so Down moves to sed.
    QTest::keyClicks(list->searchField(), QStringLiteral("s"));
    QTest::keyClick(list->searchField(), Qt::Key_Down); // from "SORT -r" on to the next
    EXPECT_EQ(list->list()->currentItem()->text(),
              QStringLiteral("sed s/x/y/　［引数1: 日本語の引数］"));
    // Return takes the current entry, closes the list and fills the command and its parameters.
    QTest::keyClick(list->searchField(), Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(fields(*w),
              (Fields{QStringLiteral("sed s/x/y/"), QStringLiteral("日本語の引数"), {}, {}}));
}

TEST_F(CommandHistoryWindowTest, TheDropDownButtonInsideTheFieldOpensTheList)
{
    auto w = open();
    run(*w, {QStringLiteral("cat"), {}, {}, {}});
    // Records the field's geometry so the test can later check that the inside button left the
    // layout unchanged.
    const QRect before = w->command->geometry();
    auto *action = w->window->findChild<QAction *>(QStringLiteral("CommandHistoryButton"));
    ASSERT_NE(action, nullptr);
    QToolButton *button = nullptr;
    // Picks out the tool button among the command field's children whose default action is
    // CommandHistoryButton.
    for (QToolButton *candidate : w->command->findChildren<QToolButton *>()) {
        if (candidate->defaultAction() == action)
            button = candidate;
    }
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(w->command->rect().contains(button->geometry()));        // inside the field
    EXPECT_GT(button->geometry().center().x(), w->command->width() / 2); // at its right end
    QTest::mouseClick(button, Qt::LeftButton);
    auto *list = w->window->findChild<HistoryList *>(QStringLiteral("CommandHistoryList"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    // Fault: the list reached 60 pixels past the window's right edge.
    const QRect windowOnScreen(w->window->mapToGlobal(QPoint(0, 0)), w->window->size());
    EXPECT_LE(list->geometry().right(), windowOnScreen.right());
    EXPECT_GE(list->geometry().left(), windowOnScreen.left());
    EXPECT_EQ(rows(list), QStringList{QStringLiteral("cat")});
    QTest::keyClick(list->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    // Opening the list and closing it with Escape leaves the command field where it was.
    EXPECT_EQ(w->command->geometry(), before);
}

TEST_F(CommandHistoryWindowTest, DeleteInTheListRemovesTheEntryForGood)
{
    auto w = open();
    run(*w, {QStringLiteral("echo keep"), {}, {}, {}});
    run(*w, {QStringLiteral("curl -u me:secret https://example.org"), {}, {}, {}});
    run(*w, {QStringLiteral("echo newest"), {}, {}, {}});
    HistoryList *list = openList(*w);
    ASSERT_NE(list, nullptr);
    // With the cursor at the end of the search text, Delete in the search field removes the
    // highlighted entry instead of editing the text.
    QTest::keyClicks(list->searchField(), QStringLiteral("curl"));
    QTest::keyClick(list->searchField(), Qt::Key_Delete);
    // The filter "curl" is still applied and its only match is gone, so no rows remain.
    EXPECT_TRUE(rows(list).isEmpty());
    list->searchField()->clear();
    EXPECT_EQ(rows(list),
              (QStringList{QStringLiteral("echo newest"), QStringLiteral("echo keep")}));
    // In the list itself Delete removes the chosen row too.
    list->list()->setFocus();
    // Row 1 is "echo keep", because the rows are shown newest first.
    list->list()->setCurrentRow(1);
    QTest::keyClick(list->list(), Qt::Key_Delete);
    EXPECT_EQ(rows(list), QStringList{QStringLiteral("echo newest")});
    // The store no longer has the removed entries, so deleting from the list is saved to disk.
    EXPECT_EQ(stored(), std::vector<std::string>{"echo newest"});

    // Delete with text after the cursor edits the search, as everywhere.
    QTest::keyClicks(list->searchField(), QStringLiteral("ab"));
    QTest::keyClick(list->searchField(), Qt::Key_Home);
    // After Home the cursor sits before "a". Delete then removes that character from "ab", leaving
    // "b", and no history entry is touched.
    QTest::keyClick(list->searchField(), Qt::Key_Delete);
    EXPECT_EQ(list->searchField()->text(), QStringLiteral("b"));
    EXPECT_EQ(stored(), std::vector<std::string>{"echo newest"});
}

TEST_F(CommandHistoryWindowTest, ClearingTheHistoryAsksFirst)
{
    auto w = open();
    run(*w, {QStringLiteral("echo one"), {}, {}, {}});
    run(*w, {QStringLiteral("echo two"), {}, {}, {}});
    QAction *clear = w->window->findChild<QAction *>(QStringLiteral("ClearCommandHistory"));
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text(), QStringLiteral("コマンド履歴を消去"));

    // Cancel is tried first, while both entries still exist, and then the real clear.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "消去" : "キャンセル");
        clear->trigger();
        auto *question =
            w->window->findChild<QMessageBox *>(QStringLiteral("ClearHistoryQuestion"));
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(question->isVisible());
        EXPECT_EQ(
            question->text(),
            QStringLiteral("コマンド履歴をすべて消去しますか？ 消去した履歴は元に戻せません。"));
        // The clear button is found by its object name, while Cancel is found as the standard
        // button.
        QTest::mouseClick(yes ? question->findChild<QAbstractButton *>(QStringLiteral("ClearHistory"))
                              : question->button(QMessageBox::Cancel),
                          Qt::LeftButton);
        // Delivers pending deferred deletions, so a question box scheduled for deletion is
        // destroyed before the next round looks one up by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->command->clear();
        key(*w, Qt::Key_Up);
        // After the clear, Up has nothing to recall and the emptied field stays empty.
        EXPECT_EQ(w->command->text(), yes ? QString() : QStringLiteral("echo two"));
        EXPECT_EQ(stored().size(), yes ? 0u : 2u);
    }
}

TEST_F(CommandHistoryWindowTest, ALongCommandAndPastedNewlinesComeBackWhole)
{
    auto w = open();
    // 100 KB: a comment after a command the shell runs at once.
    const QString longCommand =
        QStringLiteral("printf long # ") + QString(100 * 1024, QLatin1Char('x'));
    run(*w, {longCommand, {}, {}, {}});
    EXPECT_EQ(w->result->text(), QStringLiteral("long"));

    // Pasted text with line ends and control characters stays in the field as pasted.
    const QString pasted = QStringLiteral("printf 'a\\n'\necho b\t\x01");
    QApplication::clipboard()->setText(pasted);
    w->command->clear();
    w->command->setFocus();
    QTest::keyClick(w->command, Qt::Key_V, Qt::ControlModifier);
    const QString inField = w->command->text();
    // The test takes whatever the field actually holds after pasting, and expects exactly that
    // text to come back from the history.
    ASSERT_FALSE(inField.isEmpty());
    QTest::mouseClick(w->run, Qt::LeftButton);
    ASSERT_TRUE(w->waitForCycleEnd());
    w->command->clear();
    key(*w, Qt::Key_Up);
    EXPECT_EQ(w->command->text(), inField);
    // The long command is the older of the two entries, so it comes second.
    key(*w, Qt::Key_Up);
    EXPECT_EQ(w->command->text(), longCommand);

    // In the list each is one row that shows its control characters.
    HistoryList *list = openList(*w);
    ASSERT_NE(list, nullptr);
    const QStringList shown = rows(list);
    ASSERT_EQ(shown.size(), 2);
    // The newest row is the pasted command, shown on one line without its raw newline or U+0001.
    EXPECT_FALSE(shown[0].contains(QLatin1Char('\n')));
    EXPECT_FALSE(shown[0].contains(QChar(1)));
    // The 100 KB command is shown shortened to fewer than 400 characters in its row.
    EXPECT_LT(shown[1].size(), 400);
    QTest::keyClick(list->searchField(), Qt::Key_Escape);

    // Destroys the window before reopening on the same settings, so the long command is read back
    // from the file.
    w.reset();
    auto again = open();
    key(*again, Qt::Key_Up);
    key(*again, Qt::Key_Up);
    EXPECT_EQ(again->command->text(), longCommand);
}

TEST_F(CommandHistoryWindowTest, ThePickedScriptIsRememberedWhileTheFieldHoldsItsCommand)
{
    QTemporaryDir scripts;
    const QString path = scripts.filePath(QStringLiteral("up.sh"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A two-line script for sh: a "#FUNC upper" line followed by tr.
        file.write("#FUNC upper\ntr a-z A-Z\n");
    }
    auto w = open();
    // Points the second folder pane at the scripts folder, so the script appears in its file list.
    ASSERT_TRUE(olvenar_test::paneOf(*w->window, 1)->setFolder(scripts.path()).ok());
    auto *files = w->window->findChild<QListWidget *>(QStringLiteral("File1(1)"));
    const QList<QListWidgetItem *> items =
        files->findItems(QStringLiteral("up.sh"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                      files->visualItemRect(items[0]).center());
    // Clicking the script puts " sh " and its path into the command field.
    ASSERT_EQ(w->command->text(), QStringLiteral(" sh ") + path);
    QTest::mouseClick(w->run, Qt::LeftButton);
    ASSERT_TRUE(w->waitForCycleEnd());
    // Adding " | cat" means the command is no longer the script run alone.
    w->command->setText(w->command->text() +
                        QStringLiteral(" | cat")); // no longer the script alone
    QTest::mouseClick(w->run, Qt::LeftButton);
    ASSERT_TRUE(w->waitForCycleEnd());

    RegistrySqlite store(settings);
    const auto loaded = CommandHistorySqlite(store).Load();
    ASSERT_TRUE(loaded.ok());
    // Two entries, newest first. The piped command is stored without a script path, and the script
    // run before it keeps its path.
    ASSERT_EQ(loaded->size(), 2u);
    EXPECT_EQ((*loaded)[0].scriptPath, "");
    EXPECT_EQ((*loaded)[1].scriptPath, path.toStdString());
    EXPECT_GT((*loaded)[1].time, 1700000000);
}

} // namespace
