// The status area of the real window with real /bin/sh commands: the line that Run will start
// and its warning about the shell's symbols in a parameter, the choice to pass parameters as
// one word each, a long command's progress, stopping, the end in plain words, and where the
// input came from and where commands start.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "support/window_parts.h"
#include "support/message_boxes.h"
#include "support/run_window.h"
#include "support/test_folders.h"
#include "support/widget_colours.h"
#include "ui/input/input_loader.h"
#include "ui/run/run_controller.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/widgets/elided_label.h"
#include "ui/main_window/main_window.h"
#include "ui/run/run_preview.h"
#include "ui/run/status_line.h"
#include "ui/input/status_location.h"
#include "ui/text_view/input_area.h"
#include "ui/text_view/text_view.h"

using olvenar_test::waitUntil;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

std::string quoted(const QString &path)
{
    return "'" + path.toStdString() + "'";
}

class StatusAreaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_startFolder = QDir::currentPath();
        // Commands start here: a file that a run makes lands in this folder.
        QDir::setCurrent(here.path());
        makeWindow();
    }
    void TearDown() override
    {
        w.reset();
        QDir::setCurrent(m_startFolder);
        olvenar_test::takeMessageBoxes();
    }

    void makeWindow()
    {
        w.reset();
        w = std::make_unique<olvenar_test::RunWindow>(
            QString(), settings.filePath(QStringLiteral("settings.sqlite3")));
        preview = w->window->findChild<RunPreview *>(QStringLiteral("RunPreview"));
        location = w->window->findChild<StatusLocation *>(QStringLiteral("StatusLocation"));
        quoteParameters = w->window->findChild<QAction *>(QStringLiteral("QuoteParameters"));
        ASSERT_NE(preview, nullptr);
        ASSERT_NE(location, nullptr);
        ASSERT_NE(quoteParameters, nullptr);
    }

    MainWindow *window() const { return w->window.get(); }
    QLineEdit *field(const char *name) const
    {
        return window()->findChild<QLineEdit *>(QString::fromUtf8(name));
    }
    void runToEnd(const std::string &command)
    {
        ASSERT_TRUE(w->runToEnd(command.c_str())) << command;
    }

    QTemporaryDir settings;
    QTemporaryDir here;
    std::unique_ptr<olvenar_test::RunWindow> w;
    RunPreview *preview = nullptr;
    StatusLocation *location = nullptr;
    QAction *quoteParameters = nullptr;

private:
    QString m_startFolder;
};

TEST_F(StatusAreaTest, ThePreviewShowsTheLineThatRunWillStartAsTheFieldsChange)
{
    // The line as the command line composes it: the command trimmed, each parameter as typed
    // after one space, an empty one adding nothing but its space.
    struct Case
    {
        const char *command;
        const char *a;
        const char *b;
        const char *c;
        QString shown;
    };
    const Case cases[] = {
        // Parameters left by an earlier script are seen before the run.
        {"sort -t, -k2", "4", "0", "", QStringLiteral("実行するコマンド: sort -t, -k2 4 0 ")},
        {"  tr a-z A-Z　", "", "", "", QStringLiteral("実行するコマンド: tr a-z A-Z   ")},
        {"awk -f cut.awk", "3", "", "/", QStringLiteral("実行するコマンド: awk -f cut.awk 3  /")},
        {"grep", " 日本 語 ", "", "", QStringLiteral("実行するコマンド: grep  日本 語   ")},
        {"   ", "4", "", "", QString()}, // a blank command runs nothing
    };
    for (const Case &c : cases) {
        w->setParameters(c.a, c.b, c.c);
        w->command->setText(QString::fromUtf8(c.command));
        EXPECT_EQ(preview->text(), c.shown) << c.command;
        EXPECT_EQ(preview->marked(), (std::array<bool, 3>{}));
        EXPECT_TRUE(preview->warning().isEmpty());
    }
    // A long command with a control character in it: the line keeps it all, cut to the room
    // only where it is shown.
    const QString pasted = QString(15000, QLatin1Char('x')) + QLatin1Char('\t') + QChar(0x1b) +
                           QString(15000, QLatin1Char('y'));
    w->setParameters("", "", "");
    w->command->setText(pasted);
    ASSERT_EQ(w->command->text(), pasted);
    EXPECT_EQ(preview->text(),
              QStringLiteral("実行するコマンド: ") + pasted + QStringLiteral("   "));

    // The line is read out whole, however little of it fits.
    w->command->setText(QStringLiteral("sort -r"));
    w->setParameters("", "", "");
    const QString name = QAccessible::queryAccessibleInterface(
                             window()->findChild<QWidget *>(QStringLiteral("RunPreviewLine")))
                             ->text(QAccessible::Name);
    EXPECT_EQ(name, QStringLiteral("実行するコマンド: sort -r   "));
}

TEST_F(StatusAreaTest, AParameterWithShellSymbolsIsMarkedAndTheWarningSaysWhatWillHappen)
{
    w->command->setText(QStringLiteral("printf '%s\\n'"));
    struct Case
    {
        const char *a;
        const char *b;
        std::array<bool, 3> marked;
        const char *warningHas;
    };
    const Case cases[] = {
        {"took>500ms", "", {true, false, false}, "引数1: 「>」でファイル「500ms」に書き込まれます"},
        {"x", "a|b", {false, true, false}, "引数2: 「|」で出力が次のコマンドに渡されます"},
        {"a;b", "", {true, false, false}, "「;」でコマンドがそこで区切られます"},
        {"a&b", "", {true, false, false}, "「&」でコマンドがそこで区切られます"},
        {"$HOME", "", {true, false, false}, "「$」は変数の値に置き換えられます"},
        {"`id`", "", {true, false, false}, "「`」で囲んだ部分がコマンドとして実行されます"},
        {"<in.txt", "", {true, false, false}, "「<」でファイル「in.txt」から読み込まれます"},
        {"'a>b'", "", {false, false, false}, ""}, // quoted by the user: the parameter's own
    };
    for (const Case &c : cases) {
        w->setParameters(c.a, c.b, "");
        EXPECT_EQ(preview->marked(), c.marked) << c.a << " " << c.b;
        EXPECT_TRUE(preview->warning().contains(QString::fromUtf8(c.warningHas)))
            << c.a << " → " << preview->warning().toStdString();
        EXPECT_EQ(preview->warning().isEmpty(), std::string(c.warningHas).empty());
    }
    // At length: the whole parameter, that the file is made where commands start, and the
    // way to pass the symbol as it stands.
    w->setParameters("took>500ms", "", "");
    EXPECT_TRUE(preview->warningDetails().contains(QStringLiteral("引数1「took>500ms」")));
    EXPECT_TRUE(preview->warningDetails().contains(QStringLiteral("上書き")));
    EXPECT_TRUE(preview->warningDetails().contains(
        QStringLiteral("「ファイル」→「引数を1つの語として渡す」")));
}

TEST_F(StatusAreaTest, PassingParametersAsOneWordQuotesThemForTheShell)
{
    // Off, the parameters go in as typed: "a b" is two arguments, and `took>500ms` sends the
    // output into a file "500ms" in the folder where commands start.
    ASSERT_FALSE(quoteParameters->isChecked());
    w->setParameters("a b", "took>500ms", "");
    runToEnd("printf '[%s]\\n'");
    // The output went to the file, not to the result.
    EXPECT_EQ(w->result->text(), QString());
    QFile made(here.filePath(QStringLiteral("500ms")));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    EXPECT_EQ(made.readAll(), QByteArray("[a]\n[b]\n[took]\n"));
    ASSERT_TRUE(made.remove());

    quoteParameters->trigger();
    ASSERT_TRUE(quoteParameters->isChecked());
    EXPECT_EQ(preview->text(),
              QStringLiteral("実行するコマンド: printf '[%s]\\n' 'a b' 'took>500ms' "));
    EXPECT_TRUE(preview->warning().isEmpty());
    runToEnd("printf '[%s]\\n'");
    EXPECT_EQ(w->result->text(), QStringLiteral("[a b]\n[took>500ms]\n"));
    EXPECT_FALSE(QFile::exists(here.filePath(QStringLiteral("500ms"))));

    // Every kind of text stays one word; an empty parameter still adds no argument.
    const char *const awkward[] = {"it's", "$HOME `id` *", "日本語 テキスト", "a\\b\"c"};
    for (const char *text : awkward) {
        w->setParameters(text, "", "-");
        runToEnd("printf '[%s]\\n'");
        EXPECT_EQ(w->result->text(), QStringLiteral("[%1]\n[-]\n").arg(QString::fromUtf8(text)))
            << text;
    }

    // Remembered: the next start passes parameters as one word too, until it is turned off.
    makeWindow();
    EXPECT_TRUE(quoteParameters->isChecked());
    quoteParameters->trigger();
    makeWindow();
    EXPECT_FALSE(quoteParameters->isChecked());
}

TEST_F(StatusAreaTest, ALongCommandShowsItsTimeAndOutputWhileItRuns)
{
    // The command writes its output step by step; the test lets it go on only when the status
    // line has shown the step before.
    const QString go1 = here.filePath(QStringLiteral("go1"));
    const QString go2 = here.filePath(QStringLiteral("go2"));
    const std::string command = "printf '%050000d' 0; until [ -e " + quoted(go1) +
                                " ]; do sleep 0.05; done; printf '%0150000d' 0; until [ -e " +
                                quoted(go2) + " ]; do sleep 0.05; done";
    QSignalSpy ended(&olvenar_test::runOf(*window()), &RunController::ended);
    w->startRun(command.c_str());
    EXPECT_EQ(preview->text().left(10), QStringLiteral("実行中のコマンド: "));
    EXPECT_TRUE(w->status->message().startsWith(QStringLiteral("実行中… 0 秒")))
        << w->status->message().toStdString();

    EXPECT_TRUE(waitUntil([&] {
        return w->status->message().contains(QStringLiteral("、出力 50.0 KB"));
    })) << w->status->message().toStdString();
    EXPECT_TRUE(
        w->status->message().contains(QRegularExpression(QStringLiteral("^実行中… \\d+ 秒、"))));
    writeFile(go1, "");
    EXPECT_TRUE(waitUntil([&] {
        return w->status->message().contains(QStringLiteral("、出力 200.0 KB"));
    })) << w->status->message().toStdString();
    writeFile(go2, "");
    ASSERT_TRUE(waitUntil([&] { return ended.count() > 0; }));

    // The end says what it always said, and how long the run took.
    EXPECT_TRUE(w->status->message().contains(
        QRegularExpression(QStringLiteral("^終了コード 0 \\(\\d+\\.\\d 秒\\)$"))))
        << w->status->message().toStdString();
    EXPECT_EQ(w->result->text().size(), 200000);
    EXPECT_TRUE(preview->text().startsWith(QStringLiteral("実行するコマンド: ")));
}

TEST_F(StatusAreaTest, StoppingSaysSoUntilTheCommandHasEnded)
{
    // The command ignores the polite request and ends only when it is ended outright, a
    // moment later.
    const auto byEsc = [this] { QTest::keyClick(window(), Qt::Key_Escape); };
    const auto byButton = [this] {
        QTest::mouseClick(window()->findChild<QPushButton *>(QStringLiteral("StopButton")),
                          Qt::LeftButton);
    };
    const QString started = here.filePath(QStringLiteral("started"));
    const std::string command = "trap '' TERM; : > " + quoted(started) + "; sleep 600";
    for (const auto &stop : {std::function<void()>(byEsc), std::function<void()>(byButton)}) {
        QFile::remove(started);
        QSignalSpy ended(&olvenar_test::runOf(*window()), &RunController::ended);
        w->startRun(command.c_str());
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(started); }));
        stop();
        EXPECT_EQ(w->status->message(), QStringLiteral("停止しています…"));
        EXPECT_EQ(w->status->tone(), OutcomeTone::Stopped);
        // Progress no longer takes the line while the command is still on its way out.
        QTest::qWait(600);
        EXPECT_TRUE(olvenar_test::runOf(*window()).isBusy());
        EXPECT_EQ(w->status->message(), QStringLiteral("停止しています…"));
        ASSERT_TRUE(waitUntil([&] { return ended.count() > 0; }));
        EXPECT_TRUE(w->status->message().startsWith(QStringLiteral("停止しました。")))
            << w->status->message().toStdString();
        EXPECT_EQ(w->status->tone(), OutcomeTone::Stopped);
    }
}

TEST_F(StatusAreaTest, TheEndIsSaidInPlainWordsAndAFailureIsColoured)
{
    const QString notAProgram = here.filePath(QStringLiteral("notes.txt"));
    writeFile(notAProgram, "just text\n");
    writeFile(here.filePath(QStringLiteral("a.txt")), "x\n");
    writeFile(here.filePath(QStringLiteral("b.txt")), "y\n");
    using T = OutcomeTone;
    struct Case
    {
        std::string command;
        const char *says; // from the start of the line
        T tone;
        const char *shellSays = ""; // the shell's own message, after the tool's words
    };
    const Case cases[] = {
        {"true", "終了コード 0 (", T::Plain},
        {"grep zzz", "終了コード 1: 一致する行はありませんでした (エラーではありません) (",
         T::Plain},
        {"sort | egrep 'z|q'",
         "終了コード 1: 一致する行はありませんでした (エラーではありません) (", T::Plain},
        {"diff a.txt b.txt", "終了コード 1: 違いがありました (エラーではありません) (", T::Plain},
        {"cmp a.txt b.txt", "終了コード 1: 違いがありました (エラーではありません) (", T::Plain},
        {"grep zzz | sort", "終了コード 0 (", T::Plain},
        {"sort | false", "終了コード 1 (", T::Failure},
        {"grep x /no/such/file", "終了コード 2 (", T::Failure, "No such file"},
        {"no-such-command-olvenar", "終了コード 127: コマンドが見つかりません (", T::Failure,
         "not found"},
        {quoted(notAProgram),
         "終了コード 126: コマンドを実行できません (実行の許可がないか、プログラムではありません) "
         "(",
         T::Failure, "Permission denied"},
        {"kill -TERM $$", "シグナル 15 (SIGTERM: 終了の要求) で終了しました (", T::Failure},
        {"sh -c 'kill -KILL $$'",
         "終了コード 137: コマンドがシグナル 9 (SIGKILL: 強制終了) で終了しました (", T::Failure},
    };
    const QColor failureColour(0xff, 0xd6, 0xd6);
    auto *shown = window()->findChild<ElidedLabel *>(QStringLiteral("StatusMessage"));
    w->input->resetText(QStringLiteral("abc\n"));
    for (const Case &c : cases) {
        runToEnd(c.command);
        const QString said = w->status->message();
        EXPECT_TRUE(said.startsWith(QString::fromUtf8(c.says)))
            << c.command << " → " << said.toStdString();
        EXPECT_TRUE(said.contains(QRegularExpression(QStringLiteral("\\(\\d+\\.\\d 秒\\)"))));
        if (*c.shellSays) {
            EXPECT_TRUE(said.contains(QStringLiteral(" — ")) &&
                        said.contains(QString::fromUtf8(c.shellSays)))
                << c.command << " → " << said.toStdString();
        }
        EXPECT_EQ(w->status->tone(), c.tone) << c.command;
        EXPECT_EQ(olvenar_test::faceColour(shown) == failureColour, c.tone == T::Failure)
            << c.command;
        // Fault: the status area grew when its buttons appeared and took the room from the
        // bottom of the layout.
        EXPECT_EQ(window()->centralWidget()->size(), QSize(780, 520)) << c.command;
    }
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
}

TEST_F(StatusAreaTest, TheStatusAreaSaysWhereTheInputCameFromAndWhereCommandsStart)
{
    const auto folderSaid = [](const QString &path) {
        return QStringLiteral("実行フォルダー: ") +
               QDir::toNativeSeparators(QDir(path).canonicalPath());
    };
    EXPECT_EQ(location->folderText(), folderSaid(here.path()));
    EXPECT_TRUE(location->inputText().isEmpty());

    // A file loaded into the input area is named until the text is edited.
    QTemporaryDir files;
    writeFile(files.filePath(QStringLiteral("日本語 data.txt")), "b\na\n");
    ASSERT_TRUE(olvenar_test::paneOf(*window(), 0)->setFolder(files.path()).ok());
    ASSERT_TRUE(olvenar_test::paneOf(*window(), 0)->refresh().ok());
    auto *list = window()->findChild<QListWidget *>(QStringLiteral("File1(0)"));
    const QList<QListWidgetItem *> items =
        list->findItems(QStringLiteral("日本語 data.txt"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(items[0]).center());
    EXPECT_EQ(location->inputText(), QStringLiteral("入力: 日本語 data.txt"));
    w->input->setFocus();
    QTest::keyClicks(w->input, QStringLiteral("c"));
    EXPECT_TRUE(location->inputText().isEmpty());

    // Move up says how to get the earlier input back, and that way works.
    runToEnd("sort");
    const QString before = w->input->text();
    w->click(w->controls().moveUp);
    EXPECT_EQ(location->inputText(),
              QStringLiteral("入力: 上に移動した結果 (Ctrl+Z で前の入力に戻せます)"));
    w->input->setFocus();
    QTest::keyClick(w->input, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w->input->text(), before);
    EXPECT_TRUE(location->inputText().isEmpty());

    // Open moves the folder in which commands start, and the status area follows.
    const QString chosen = files.filePath(QStringLiteral("日本語 data.txt"));
    olvenar_test::inputOf(*window()).setFileChooser([&](QWidget *, const QString &) { return chosen; });
    window()->findChild<QAction *>(QStringLiteral("Open"))->trigger();
    EXPECT_EQ(location->folderText(), folderSaid(files.path()));
    runToEnd("pwd");
    EXPECT_EQ(w->result->text(), QDir(files.path()).canonicalPath() + QLatin1Char('\n'));
}

} // namespace
