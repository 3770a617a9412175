// The chain of runs in the real window, offscreen: which runs it holds as the user runs, moves
// up, undoes, edits and loads; and "手順をスクリプトとして保存…", whose script, picked in the
// script pane and run from the chain's first input, gives the chain's last result byte for
// byte.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/run/exchange_folder.h"
#include "support/window_parts.h"
#include "support/message_boxes.h"
#include "support/rerun_in_child.h"
#include "support/run_window.h"
#include "support/test_folders.h"
#include "ui/run/run_controller.h"
#include "ui/script/script_selection.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/script/hint_window.h"
#include "ui/main_window/main_window.h"
#include "ui/chain/save_chain_dialog.h"
#include "ui/run/status_line.h"
#include "ui/text_view/input_area.h"
#include "ui/text_view/text_view.h"

namespace {

using olvenar_test::RunWindow;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// One step as the user gives it: a command and three parameters.
struct Step
{
    const char *command;
    const char *p1 = "";
    const char *p2 = "";
    const char *p3 = "";
};

class ChainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w = std::make_unique<RunWindow>(QString(),
                                        home.filePath(QStringLiteral("settings.sqlite3")));
        ASSERT_TRUE(olvenar_test::paneOf(*w->window, 1)->setFolder(scripts.path()).ok());
    }
    void TearDown() override
    {
        w.reset();
        olvenar_test::takeMessageBoxes();
    }

    void run(const Step &step)
    {
        w->setParameters(step.p1, step.p2, step.p3);
        ASSERT_TRUE(w->runToEnd(step.command));
    }
    void moveUp() { w->click(w->controls().moveUp); }
    // The status line of a command that ended with 0, followed by the run's duration.
    bool endedWell() const
    {
        return w->status->message().startsWith(QStringLiteral("終了コード 0 ("));
    }
    void key(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        target->setFocus();
        QTest::keyClick(target, key, modifiers);
    }
    QAction *saveAction() const
    {
        return w->window->findChild<QAction *>(QStringLiteral("SaveChain"));
    }

    // Opens the dialog as the menu does; null when the menu entry is disabled.
    SaveChainDialog *openDialog()
    {
        if (!saveAction()->isEnabled())
            return nullptr;
        saveAction()->trigger();
        auto *dialog = w->window->findChild<SaveChainDialog *>(QStringLiteral("SaveChainDialog"));
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }
    // The steps that the dialog shows, one per line; empty when there is no chain.
    QStringList steps()
    {
        SaveChainDialog *dialog = openDialog();
        if (!dialog)
            return {};
        QStringList lines;
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("ChainSteps"));
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return lines;
    }
    // Fills the dialog and presses 保存.
    void save(SaveChainDialog *dialog, const QString &fileName, const QString &description,
              const QString &hints = QString())
    {
        dialog->findChild<QLineEdit *>(QStringLiteral("ChainDescription"))->setText(description);
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("ChainHints"))->setPlainText(hints);
        if (!fileName.isNull())
            dialog->findChild<QLineEdit *>(QStringLiteral("ChainFileName"))->setText(fileName);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ChainSave")),
                          Qt::LeftButton);
    }
    // Picks a script in the script pane, as the user clicks it.
    void pick(const QString &name)
    {
        ASSERT_TRUE(olvenar_test::paneOf(*w->window, 1)->refresh().ok());
        auto *list = w->window->findChild<QListWidget *>(QStringLiteral("File1(1)"));
        const QList<QListWidgetItem *> items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(items[0]).center());
    }
    QStringList listedScripts() const
    {
        QStringList names;
        auto *list = w->window->findChild<QListWidget *>(QStringLiteral("File1(1)"));
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    QByteArray lastOutput() const
    {
        return olvenar_test::fileBytes(olvenar_test::runOf(*w->window).cycle().exchangeFolder().outputPath());
    }

    QTemporaryDir home;
    QTemporaryDir scripts;
    std::unique_ptr<RunWindow> w;
};

TEST_F(ChainWindowTest, TheChainFollowsRunsMoveUpUndoAndEdits)
{
    w->input->resetText(QStringLiteral("b\na\nc\n"));
    EXPECT_FALSE(saveAction()->isEnabled()); // no run yet
    run({"exit 3"});
    EXPECT_FALSE(saveAction()->isEnabled()); // a failed run is no chain

    run({"sort"});
    EXPECT_EQ(steps(), QStringList{QStringLiteral("1. sort   ")});
    moveUp();
    run({"tr", "a-z", "A-Z"});
    moveUp();
    run({"cat -n"});
    EXPECT_EQ(steps(), (QStringList{QStringLiteral("1. sort   "), QStringLiteral("2. tr a-z A-Z "),
                                    QStringLiteral("3. cat -n   ")}));

    // Undo in the input area takes the last Move up back out, with the step run on it; redo
    // puts both back.
    key(w->input, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(steps().size(), 2);
    key(w->input, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(steps(), QStringList{QStringLiteral("1. sort   ")});
    key(w->input, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    key(w->input, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(steps().size(), 3);

    // A run on the same input replaces the step made on it.
    run({"cat"});
    EXPECT_EQ(steps().last(), QStringLiteral("3. cat   "));

    // Typing in the input area ends the chain there; the next good run starts a new one.
    key(w->input, Qt::Key_X);
    EXPECT_EQ(steps().size(), 3);
    run({"wc -l"});
    EXPECT_EQ(steps(), QStringList{QStringLiteral("1. wc -l   ")});

    // So does a run that fails, even after Move up.
    moveUp();
    run({"sh -c 'kill -TERM $$'"});
    run({"cat"});
    EXPECT_EQ(steps(), QStringList{QStringLiteral("1. cat   ")});

    // And loading a file into the input area.
    moveUp();
    run({"sort"});
    EXPECT_EQ(steps().size(), 2);
    const QString file = scripts.filePath(QStringLiteral("input.txt"));
    writeFile(file, "z\ny\n");
    ASSERT_TRUE(olvenar_test::paneOf(*w->window, 0)->setFolder(scripts.path()).ok());
    auto *inputFiles = w->window->findChild<QListWidget *>(QStringLiteral("File1(0)"));
    const QList<QListWidgetItem *> items =
        inputFiles->findItems(QStringLiteral("input.txt"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    QTest::mouseClick(inputFiles->viewport(), Qt::LeftButton, {},
                      inputFiles->visualItemRect(items[0]).center());
    ASSERT_EQ(w->input->text(), QStringLiteral("z\ny\n"));
    run({"sort"});
    EXPECT_EQ(steps(), QStringList{QStringLiteral("1. sort   ")});

    // Move up of an emptied result area is no link either.
    w->click(w->controls().clear);
    moveUp();
    run({"cat"});
    EXPECT_EQ(steps(), QStringList{QStringLiteral("1. cat   ")});
}

// The measure of a saved chain: picked in the script pane and run from the chain's first input,
// it gives the chain's last result byte for byte.
TEST_F(ChainWindowTest, TheSavedScriptReproducesTheChainsLastResultByteForByte)
{
    const QString first =
        QStringLiteral("りんご,3\nみかん,1\n# 見出し; | ここは消える\nりんご,3\nバナナ,12\n");
    const std::vector<Step> chain = {
        {"grep -v '^#' ; echo 'ぶどう,4' # 見出しを除く"}, // a list, and a comment to the end
        {"sort -t, -k2 -n | uniq -c ; echo \"[$#:$1]\""},  // a pipe of its own; no arguments
        {"awk -v", "\"tag=果物 [x]\"", "'{ print tag \": \" $0 }'"}, // spaces and quotes
        {"sed", "-e", "'s/: *\\([0-9]*\\) /: <\\1> /'", "-e 's/$/ 終/'"},
    };
    w->input->resetText(first);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (i > 0)
            moveUp();
        run(chain[i]);
        ASSERT_TRUE(endedWell()) << w->command->text().toStdString();
    }
    const QByteArray last = lastOutput();
    ASSERT_EQ(last.toStdString(),
              std::string("果物 [x]: <1> みかん,1 終\n果物 [x]: <2> りんご,3 終\n"
                          "果物 [x]: <1> ぶどう,4 終\n果物 [x]: <1> バナナ,12 終\n"
                          "果物 [x]: <> [0:] 終\n"));

    SaveChainDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("ChainFileName"))->text(),
              QDir(scripts.path()).filePath(QStringLiteral("chain.sh")));
    save(dialog, QString(), QStringLiteral("果物を数える"),
         QStringLiteral("集計します\n\n#PDEF は使いません\n"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
    const QString path = scripts.filePath(QStringLiteral("chain.sh"));
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(olvenar_test::fileBytes(path).startsWith(
        "#!/bin/sh\n#FUNC 果物を数える\n#HINT 集計します\n#HINT\n"));
    EXPECT_TRUE(listedScripts().contains(QStringLiteral("chain.sh"))); // listed at once
    EXPECT_TRUE(QFileInfo(path).isExecutable());

    // Picked, it fills the command field as any shell script does, and its tag lines read back.
    pick(QStringLiteral("chain.sh"));
    EXPECT_EQ(w->command->text(), QStringLiteral(" sh ") + path);
    EXPECT_EQ(w->window->findChild<QLabel *>(QStringLiteral("Label4"))->text(),
              QStringLiteral(" 果物を数える"));
    w->click(w->controls().hint);
    ASSERT_NE(olvenar_test::scriptOf(*w->window).hintWindow(), nullptr);
    EXPECT_EQ(olvenar_test::scriptOf(*w->window).hintWindow()->hintText(),
              QStringLiteral(" 集計します\n\n #PDEF は使いません\n"));
    olvenar_test::scriptOf(*w->window).hintWindow()->close();

    // The last step's parameters are still in the fields; the script does not take them.
    w->input->resetText(first);
    QTest::mouseClick(w->run, Qt::LeftButton);
    ASSERT_TRUE(w->waitForCycleEnd());
    EXPECT_TRUE(endedWell());
    EXPECT_EQ(lastOutput(), last);
}

TEST_F(ChainWindowTest, NamesThatTheShellWouldMisreadWorkAndOthersAreRefusedClearly)
{
    // Three steps from "b a": sorted, upper case, each line marked with ">".
    const auto buildChain = [this] {
        w->input->resetText(QStringLiteral("b\na\n"));
        run({"sort"});
        moveUp();
        run({"tr a-z A-Z"});
        moveUp();
        run({"sed", "'s/^/>/'"});
    };
    buildChain();
    const QByteArray last = lastOutput();
    ASSERT_EQ(last, QByteArray(">A\n>B\n"));

    // Spaces, quotes, "$", a backquote and Japanese: quoted where the command field needs it.
    for (const QString &name : {QStringLiteral("my steps $HOME 'q' \"d\" `x`.sh"),
                                QStringLiteral("手順 ｽﾃｯﾌﾟ"), QStringLiteral("-dash.sh")}) {
        SCOPED_TRACE(name.toStdString());
        SaveChainDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        save(dialog, name, QStringLiteral("名前の試験"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
        const QString saved =
            name.endsWith(QStringLiteral(".sh")) ? name : name + QStringLiteral(".sh");
        ASSERT_TRUE(QFileInfo::exists(scripts.filePath(saved)));
        pick(saved);
        w->input->resetText(QStringLiteral("b\na\n"));
        QTest::mouseClick(w->run, Qt::LeftButton);
        ASSERT_TRUE(w->waitForCycleEnd());
        EXPECT_EQ(lastOutput(), last);
        EXPECT_TRUE(endedWell());
        // Back to the chain for the next name.
        buildChain();
    }

    struct Refusal
    {
        QString fileName;
        QString message;
    };
    const Refusal refusals[] = {
        {QStringLiteral(""), QStringLiteral("ファイル名を入力してください。")},
        {QStringLiteral("tab\there.sh"),
         QStringLiteral("ファイル名に改行やタブなどの制御文字は使えません。")},
        {scripts.filePath(QStringLiteral("no such folder/x.sh")),
         QStringLiteral("フォルダー「%1」がありません。")
             .arg(scripts.filePath(QStringLiteral("no such folder")))},
    };
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(refusal.fileName.toStdString());
        const QStringList before = QDir(scripts.path()).entryList(QDir::Files);
        SaveChainDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        save(dialog, refusal.fileName, QStringLiteral("拒否"));
        EXPECT_EQ(olvenar_test::takeMessageBoxes(), QStringList{refusal.message});
        EXPECT_TRUE(dialog->isVisible()); // the user can put it right
        EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("ChainDescription"))->text(),
                  QStringLiteral("拒否"));
        dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(QDir(scripts.path()).entryList(QDir::Files), before);
    }
}

TEST_F(ChainWindowTest, AnExistingFileIsReplacedOnlyAfterTheUserSaysSo)
{
    const QString path = scripts.filePath(QStringLiteral("mine.sh"));
    writeFile(path, "#FUNC the user's own\n");
    w->input->resetText(QStringLiteral("x\n"));
    run({"cat"});
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "置き換える" : "キャンセル");
        SaveChainDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        save(dialog, QStringLiteral("mine"), QStringLiteral("新しい"));
        auto *question = dialog->findChild<QMessageBox *>(QStringLiteral("ReplaceScriptQuestion"));
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->text(),
                  QStringLiteral("「%1」は既にあります。置き換えますか？").arg(path));
        QTest::mouseClick(question->button(replace ? QMessageBox::Yes : QMessageBox::No),
                          Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (replace) {
            EXPECT_TRUE(olvenar_test::fileBytes(path).startsWith("#!/bin/sh\n#FUNC 新しい\n"));
        } else {
            EXPECT_EQ(olvenar_test::fileBytes(path), QByteArray("#FUNC the user's own\n"));
            ASSERT_NE(w->window->findChild<SaveChainDialog *>(QStringLiteral("SaveChainDialog")),
                      nullptr);
            dialog->reject();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    EXPECT_EQ(QDir(scripts.path()).entryList(QDir::Files), QStringList{QStringLiteral("mine.sh")});
}

TEST_F(ChainWindowTest, AFolderThatCannotBeWrittenIsSaidAndNothingIsLeftBehind)
{
    if (olvenar_test::needsUnprivilegedChild()) {
        olvenar_test::rerunInChild(olvenar_test::asUnprivilegedUser());
        return;
    }
    w->input->resetText(QStringLiteral("x\n"));
    run({"cat"});
    ASSERT_TRUE(QFile::setPermissions(scripts.path(), QFile::ReadOwner | QFile::ExeOwner));
    SaveChainDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    save(dialog, QString(), QStringLiteral("書けない"));
    EXPECT_TRUE(olvenar_test::oneMessageSaying(QStringLiteral("スクリプトを保存できませんでした。\n") +
                                               scripts.filePath(QStringLiteral("chain.sh")) +
                                               QStringLiteral(": ")));
    EXPECT_TRUE(dialog->isVisible());
    QFile::setPermissions(scripts.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(QDir(scripts.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
