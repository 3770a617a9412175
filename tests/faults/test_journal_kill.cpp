// The journal against kill -9: the real window, in a child process, keeps typing texts of many
// sizes while its journal is written, and is killed at random moments, 200 times. Every next
// start must offer a whole journal, byte for byte one of the texts that the window held, and
// never set one aside as torn.
#include <QDir>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>

#include "platform/journal/journal_folder.h"
#include "platform/journal/leftover_journals.h"
#include "support/rerun_in_child.h"
#include "support/run_window.h"
#include "support/test_folders.h"
#include "ui/main_window/main_window.h"
#include "ui/recovery/recovery_controller.h"
#include "ui/text_view/input_area.h"

namespace {

constexpr int kRounds = 200;
constexpr const char *kStateVariable = "OLVENAR_TEST_KILLED_STATE";

// The text of step `step`: from a line to about two megabytes, in lines of ASCII and Japanese.
std::string textOf(int step)
{
    const std::size_t size = 300 + std::size_t(step * 7919 % 53) * 40000;
    const std::string line = "step " + std::to_string(step) + " 日本語の行\n";
    std::string text;
    text.reserve(size + line.size());
    while (text.size() < size)
        text += line;
    return text;
}

std::string commandOf(int step)
{
    return "run " + std::to_string(step);
}

// In the child: the real window, typing one text after another, each written before the next.
void keepTypingUntilKilled()
{
    qputenv("XDG_STATE_HOME", qgetenv(kStateVariable));
    olvenar_test::RunWindow w;
    auto *recovery = w.window->findChild<RecoveryController *>(QStringLiteral("RecoveryController"));
    ASSERT_TRUE(recovery);
    int writes = 0;
    QObject::connect(recovery, &RecoveryController::written, [&] { ++writes; });
    for (int step = 0;; ++step) {
        const int before = writes;
        w.command->setText(QString::fromStdString(commandOf(step)));
        // A whole text typed over the last is more than enough characters for a write at once.
        w.input->replaceWholeText(olvenar::TextDocument::fromUtf8(textOf(step)), TextOrigin::User);
        olvenar_test::waitUntil([&] { return writes > before; }, 10000);
    }
}

} // namespace

TEST(JournalKill, EveryStartAfterKillMinus9OffersAWholeJournalOfATextThatWasTyped)
{
    if (olvenar_test::inChild()) {
        keepTypingUntilKilled();
        return;
    }
    QTemporaryDir place;
    const QString state = place.filePath(QStringLiteral("state"));
    const QString childTemp = place.filePath(QStringLiteral("tmp"));
    QDir().mkpath(childTemp);
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
    const QString folder = journalFolder();
    QRandomGenerator random(27);
    int offeredSteps = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = olvenar_test::startInChild(
            {.what = "the window typing while its journal is written",
             .environment = {{kStateVariable, state.toStdString()},
                             // What the child leaves in its temporary home goes with `place`.
                             {"TMPDIR", childTemp.toStdString()}},
             .adjust = {},
             .scratch = {}});
        ASSERT_GT(child, 0);
        // Once the first journal is there, at a random moment of the writes that follow.
        const bool started = olvenar_test::waitUntil(
            [&] { return !QDir(folder).entryList({QStringLiteral("*.journal")}).isEmpty(); }, 60000);
        if (started)
            QTest::qWait(int(random.bounded(400)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ASSERT_TRUE(started) << "the child wrote no journal";

        LeftoverSearch search = findLeftoverJournal(folder);
        EXPECT_TRUE(search.setAside.empty()) << "a torn journal: "
                                             << search.setAside.front().to.toStdString();
        ASSERT_TRUE(search.found);
        const olvenar::JournalRecord &record = search.found->record;
        ASSERT_TRUE(record.command.starts_with("run ")) << record.command;
        const int step = std::stoi(record.command.substr(4));
        ASSERT_TRUE(record.input);
        EXPECT_TRUE(record.input->utf8() == textOf(step))
            << "the journal of step " << step << " does not hold its text";
        offeredSteps += step;
        search.found->discard();
        ASSERT_TRUE(QDir(folder).entryList({QStringLiteral("*.journal*")}).isEmpty());
    }
    // The kills fell among the writes, not only after the first.
    EXPECT_GT(offeredSteps, kRounds);
}
