// The run of a command as its own feature, with a host of the test's own: the result area keeps
// the results before a failed run one Ctrl+Z away, Move up asks before it passes on what did
// not end well, and the status line says what a run replaced.
#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

#include "core/settings/run_options.h"
#include "support/fake_host.h"
#include "support/test_folders.h"
#include "ui/exchange/exchange_controller.h"
#include "ui/run/run_controller.h"
#include "ui/run/run_status.h"
#include "ui/run/status_line.h"
#include "ui/text_view/input_area.h"
#include "ui/window/command_script.h"

namespace {

using olvenar_test::FakeHost;
using olvenar_test::waitUntil;

class RunControllerTest : public ::testing::Test
{
protected:
    const MainWindowControls &ui() const { return host.controls(); }

    // Types the command, clicks Run and waits for the end; the record of the run.
    RunRecord run(const char *command)
    {
        std::optional<RunRecord> ended;
        const QMetaObject::Connection end =
            QObject::connect(&runs, &RunController::ended, [&](const RunRecord &r) { ended = r; });
        ui().command->setText(QString::fromUtf8(command));
        QTest::mouseClick(ui().run, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return ended.has_value(); })) << command;
        QObject::disconnect(end);
        return ended.value_or(RunRecord());
    }

    // Picks an encoding in "文字コード", as the user does.
    void choose(const char *encodingItem)
    {
        for (QAction *item : host.actionsIn(MenuSection::FileRunOptions)) {
            if (!item->menu())
                continue;
            for (QAction *choice : item->menu()->actions())
                if (choice->objectName() == QLatin1String(encodingItem))
                    choice->trigger();
        }
    }

    void key(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        widget->setFocus();
        QTest::keyClick(widget, key, modifiers);
    }

    QTemporaryDir exchange;
    FakeHost host;
    CommandScript script;
    ExchangeController encodings{host, script};
    RunController runs{host, script, encodings, exchange.path()};
};

TEST_F(RunControllerTest, AFailedRunShowsWhatItWroteAndCtrlZBringsTheGoodResultBack)
{
    EXPECT_TRUE(run("printf good").succeeded());
    EXPECT_EQ(ui().result->text(), QStringLiteral("good"));
    const RunRecord failed = run("olvenar-no-such-command");
    EXPECT_FALSE(failed.succeeded());
    EXPECT_EQ(ui().result->text(), QString()) << "the area shows what the command wrote";

    key(ui().result, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ui().result->text(), QStringLiteral("good"));
    key(ui().result, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(ui().result->text(), QString());
    key(ui().result, Qt::Key_Z, Qt::ControlModifier);

    // Clear is one step too, and the result area stays read-only for typing.
    QTest::mouseClick(ui().clear, Qt::LeftButton);
    EXPECT_EQ(ui().result->text(), QString());
    key(ui().result, Qt::Key_A);
    EXPECT_EQ(ui().result->text(), QString());
    key(ui().result, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ui().result->text(), QStringLiteral("good"));
}

TEST_F(RunControllerTest, MoveUpAsksBeforePassingOnAnEmptyResultOrOneThatDidNotEndWell)
{
    struct Case
    {
        const char *command;
        bool asks;
        bool answer;
        const char *inputAfter;
    };
    const Case cases[] = {
        {"printf good", false, false, "good"},
        {"printf partial; exit 3", true, false, "typed"},
        {"printf partial; exit 3", true, true, "partial"},
        {"true", true, false, "typed"}, // ended well, but wrote nothing
        {"true", true, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        ui().input->resetText(QStringLiteral("typed"));
        run(c.command);
        host.questions.clear();
        host.answers = {c.answer};
        // Alt+↑ anywhere in the window, as the button's tooltip says.
        key(ui().command, Qt::Key_Up, Qt::AltModifier);
        EXPECT_EQ(host.questions.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(host.questions.front().objectName, QStringLiteral("MoveUpQuestion"));
        }
        EXPECT_EQ(ui().input->text(), QString::fromUtf8(c.inputAfter));
    }

    // Once Ctrl+Z in the result area brings a good result back, it moves up without a word.
    run("printf good");
    run("printf bad; exit 1");
    key(ui().result, Qt::Key_Z, Qt::ControlModifier);
    host.questions.clear();
    QTest::mouseClick(ui().moveUp, Qt::LeftButton);
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(ui().input->text(), QStringLiteral("good"));
}

TEST_F(RunControllerTest, TheRecordCarriesTheLineThatRanAndTheStatusSaysWhatWasReplaced)
{
    StatusLine line;
    RunStatus status(host, runs, &line);
    const RunRecord sorted = run("  sort -r  ");
    EXPECT_TRUE(sorted.succeeded());
    EXPECT_EQ(sorted.command, QStringLiteral("  sort -r  ")) << "as typed";
    EXPECT_NE(sorted.commandLine.find("sort -r"), std::string::npos) << sorted.commandLine;

    // Shift-JIS cannot hold an emoji: the run asks, and goes with each of them replaced.
    choose("EncodingShiftJis");
    ui().input->resetText(QStringLiteral("a😀b😀\n"));
    host.answers = {true}; // "置き換えて実行"
    run("cat");
    ASSERT_TRUE(waitUntil([&] { return ui().result->text() == QStringLiteral("a〓b〓\n"); }))
        << ui().result->text().toStdString();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions.front().acceptText, QStringLiteral("置き換えて実行"));
    EXPECT_TRUE(line.message().contains(QStringLiteral("2 文字を「〓」に置き換えて実行しました")))
        << line.message().toStdString();
}

} // namespace
