// The run cycle without any window, with real /bin/sh commands: the phases and signals of every
// way a cycle can go, in their order, and what lands in the private working folder.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/document_text.h"
#include "platform/run/run_cycle.h"
#include "support/rerun_in_child.h"
#include "support/small_disk.h"
#include "support/test_folders.h"

using olvenar_test::waitUntil;

namespace {

std::string quoted(const QString &path)
{
    return "'" + path.toStdString() + "'";
}

const char *phaseName(RunCycle::Phase phase)
{
    switch (phase) {
    case RunCycle::Phase::Idle:
        return "idle";
    case RunCycle::Phase::Saving:
        return "saving";
    case RunCycle::Phase::Running:
        return "running";
    case RunCycle::Phase::Loading:
        return "loading";
    }
    return "?";
}

std::string outcomeName(const RunOutcome &outcome)
{
    switch (outcome.end) {
    case RunOutcome::End::Exited:
        return "exited " + std::to_string(outcome.exitCode);
    case RunOutcome::End::Signalled:
        return "signalled " + std::to_string(outcome.signal);
    case RunOutcome::End::Stopped:
        return "stopped";
    case RunOutcome::End::FailedToStart:
        return "not started";
    }
    return "?";
}

const char *endName(RunCycleEnd::What what)
{
    switch (what) {
    case RunCycleEnd::What::Loaded:
        return "loaded";
    case RunCycleEnd::What::StoppedWhileSaving:
        return "stopped while saving";
    case RunCycleEnd::What::StoppedWhileRunning:
        return "stopped while running";
    case RunCycleEnd::What::SaveFailed:
        return "save failed";
    case RunCycleEnd::What::StartFailed:
        return "start failed";
    case RunCycleEnd::What::LoadFailed:
        return "load failed";
    }
    return "?";
}

RunRequest request(const char *command, const QString &input = QString(), const char *p1 = "",
                   const char *p2 = "", const char *p3 = "")
{
    RunRequest request;
    request.command = QString::fromUtf8(command);
    request.parameters = {QString::fromUtf8(p1), QString::fromUtf8(p2), QString::fromUtf8(p3)};
    request.input = documentOf(input);
    return request;
}

class RunCyclePhases : public ::testing::Test
{
protected:
    void SetUp() override { makeCycle(parent.path()); }

    void makeCycle(const QString &exchangeParent)
    {
        cycle = std::make_unique<RunCycle>(exchangeParent);
        QObject::connect(cycle.get(), &RunCycle::phaseChanged,
                         [this](RunCycle::Phase phase) { events.push_back(phaseName(phase)); });
        QObject::connect(cycle.get(), &RunCycle::commandFinished, [this](const RunOutcome &o) {
            events.push_back("command " + outcomeName(o));
        });
        QObject::connect(cycle.get(), &RunCycle::ended, [this](const RunCycleEnd &e) {
            events.push_back(std::string("ended: ") + endName(e.what));
            end = e;
        });
    }

    // The folder exists before the first cycle, so that a test can lay a fault in it.
    const ExchangeFolder &folder()
    {
        EXPECT_TRUE(cycle->prepareFolder());
        return cycle->exchangeFolder();
    }

    void start(RunRequest r)
    {
        events.clear();
        end.reset();
        const olvenar::Result<void> started = cycle->start(std::move(r));
        ASSERT_TRUE(started) << started.failure().systemMessage;
    }

    bool waitForEnd()
    {
        return waitUntil([this] { return end.has_value(); });
    }

    QTemporaryDir parent;
    QTemporaryDir marks; // files that commands leave to say what they did
    std::unique_ptr<RunCycle> cycle;
    std::vector<std::string> events;
    std::optional<RunCycleEnd> end;
};

using Events = std::vector<std::string>;

TEST_F(RunCyclePhases, ANormalRunSavesRunsAndLoads)
{
    const QString input = QStringLiteral("b\n日本\na\n");
    start(request("  sort  ", input, "-r"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(events, (Events{"saving", "running", "command exited 0", "loading", "idle",
                              "ended: loaded"}));
    EXPECT_FALSE(cycle->isBusy());
    EXPECT_EQ(olvenar_test::fileBytes(cycle->exchangeFolder().inputPath()), input.toUtf8());
    EXPECT_EQ(olvenar_test::fileBytes(cycle->exchangeFolder().outputPath()),
              QStringLiteral("日本\nb\na\n").toUtf8());

    const LoadedResult loaded = cycle->takeResult();
    EXPECT_EQ(textOf(loaded.document), QStringLiteral("日本\nb\na\n"));
    // The rows come measured with the text, for the view to take as they are.
    EXPECT_EQ(loaded.rows, olvenar::BuildRowIndex(loaded.document));
    EXPECT_TRUE(cycle->takeResult().document.empty()); // handed over once

    // A start while a cycle is under way is refused, in a release build too, and changes
    // nothing of the cycle.
    start(request("sleep 5"));
    const olvenar::Result<void> second = cycle->start(request("echo no"));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.failure().kind, olvenar::FailureKind::Busy);
    EXPECT_EQ(cycle->request().command, QStringLiteral("sleep 5"));
    cycle->stop();
    ASSERT_TRUE(waitForEnd());
}

TEST_F(RunCyclePhases, TheCommandRunsAsRequestedWhateverTheInput)
{
    // The line is composed from the request: the command trimmed, parameters as given, an
    // empty one leaving its place out.
    start(request(" printf '[%s]' ", QString(), "a", "", "b c"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(textOf(cycle->takeResult().document), QStringLiteral("[a][b][c]"));
    EXPECT_EQ(cycle->request().command, QStringLiteral(" printf '[%s]' "));
}

TEST_F(RunCyclePhases, AFailedSaveRunsNoCommand)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "needs /dev/full, the device on which every write finds the disk full";
    const QString inputFile = folder().inputPath();
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), inputFile));
    const QString ran = marks.filePath(QStringLiteral("ran"));
    start(request(("touch " + quoted(ran)).c_str(), QStringLiteral("text\n")));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(events, (Events{"saving", "idle", "ended: save failed"}));
    EXPECT_EQ(end->failure.kind, olvenar::FailureKind::System);
    EXPECT_EQ(end->failure.subject, inputFile.toStdString());
    EXPECT_NE(end->failure.systemMessage.find(std::strerror(ENOSPC)), std::string::npos)
        << end->failure.systemMessage;
    EXPECT_FALSE(QFile::exists(ran));
}

TEST_F(RunCyclePhases, AFailedStartSaysWhyAndLoadsNothing)
{
    // The interpreter's standard output cannot be opened: a folder took the output file's place.
    ASSERT_TRUE(QDir().mkdir(folder().outputPath()));
    start(request("echo never", QStringLiteral("text\n")));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(events,
              (Events{"saving", "running", "command not started", "idle", "ended: start failed"}));
    EXPECT_EQ(end->failure.kind, olvenar::FailureKind::System);
    EXPECT_FALSE(end->failure.systemMessage.empty());
    EXPECT_EQ(cycle->outcome().end, RunOutcome::End::FailedToStart);
    EXPECT_EQ(olvenar_test::fileBytes(cycle->exchangeFolder().inputPath()), QByteArray("text\n"));
}

TEST_F(RunCyclePhases, StoppedWhileSavingTheCommandNeverStarts)
{
    const QString ran = marks.filePath(QStringLiteral("ran"));
    start(request(("touch " + quoted(ran)).c_str(), QStringLiteral("text\n")));
    // Still saving: the save's end can only come through the event loop.
    ASSERT_EQ(cycle->phase(), RunCycle::Phase::Saving);
    cycle->stop();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(events, (Events{"saving", "idle", "ended: stopped while saving"}));
    EXPECT_FALSE(QFile::exists(ran));
    EXPECT_EQ(olvenar_test::fileBytes(cycle->exchangeFolder().inputPath()), QByteArray("text\n"));
}

TEST_F(RunCyclePhases, StoppedWhileRunningTheCommandEndsAndNothingIsLoaded)
{
    const QString pidFile = marks.filePath(QStringLiteral("pid"));
    start(request(("sleep 600 & echo $! > " + quoted(pidFile) + "; echo partial; wait").c_str()));
    ASSERT_TRUE(waitUntil([&] { return !olvenar_test::fileBytes(pidFile).trimmed().isEmpty(); }));
    const pid_t child = pid_t(olvenar_test::fileBytes(pidFile).trimmed().toInt());
    ASSERT_EQ(cycle->phase(), RunCycle::Phase::Running);
    cycle->stop();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(events, (Events{"saving", "running", "command stopped", "idle",
                              "ended: stopped while running"}));
    EXPECT_TRUE(waitUntil([child] { return ::kill(child, 0) != 0; }, 5000));
    EXPECT_TRUE(cycle->takeResult().document.empty());
}

TEST_F(RunCyclePhases, AResultThatCannotBeReadIsAFailedLoad)
{
    struct Case
    {
        const char *name;
        std::string command;
    };
    const QString folderPath = folder().path();
    const Case cases[] = {
        {"the command removes its output",
         "cat; rm " + quoted(cycle->exchangeFolder().outputPath())},
        {"the command removes the whole folder", "cat; rm -rf " + quoted(folderPath)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start(request(c.command.c_str(), QStringLiteral("text\n")));
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(events, (Events{"saving", "running", "command exited 0", "loading", "idle",
                                  "ended: load failed"}));
        EXPECT_EQ(end->failure.kind, olvenar::FailureKind::System);
        EXPECT_EQ(end->failure.subject, cycle->exchangeFolder().outputPath().toStdString());
        EXPECT_FALSE(end->failure.systemMessage.empty());
    }
    // The next cycle makes a new folder rather than fail in the one that went away.
    start(request("tr a-z A-Z", QStringLiteral("again\n")));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(textOf(cycle->takeResult().document), QStringLiteral("AGAIN\n"));
    EXPECT_NE(cycle->exchangeFolder().path(), folderPath);
}

TEST_F(RunCyclePhases, AResultLargerThanTheLimitIsRefusedWithItsSize)
{
    cycle->setLargestLoadableResult(10);
    start(request("printf 0123456789A"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(events, (Events{"saving", "running", "command exited 0", "loading", "idle",
                              "ended: load failed"}));
    EXPECT_EQ(end->failure.kind, olvenar::FailureKind::TooLarge);
    EXPECT_EQ(end->failure.size, 11);
    EXPECT_EQ(end->failure.limit, 10);

    start(request("printf 0123456789")); // at the limit it loads
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(textOf(cycle->takeResult().document), QStringLiteral("0123456789"));
}

TEST_F(RunCyclePhases, AFolderThatCannotBeMadeRefusesTheStart)
{
    makeCycle(QStringLiteral("/proc/olvenar-nowhere"));
    const olvenar::Result<void> started = cycle->start(request("true"));
    ASSERT_FALSE(started);
    EXPECT_EQ(started.failure().subject, "/proc/olvenar-nowhere");
    EXPECT_FALSE(started.failure().systemMessage.empty());
    EXPECT_FALSE(cycle->isBusy());
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.empty());
}

TEST_F(RunCyclePhases, DestroyedWhileRunningItEndsTheCommandAndRemovesTheFolder)
{
    const QString pidFile = marks.filePath(QStringLiteral("pid"));
    start(request(("sleep 600 & echo $! > " + quoted(pidFile) + "; wait").c_str()));
    ASSERT_TRUE(waitUntil([&] { return !olvenar_test::fileBytes(pidFile).trimmed().isEmpty(); }));
    const pid_t child = pid_t(olvenar_test::fileBytes(pidFile).trimmed().toInt());
    const QString folderPath = cycle->exchangeFolder().path();
    cycle.reset();
    EXPECT_TRUE(waitUntil([child] { return ::kill(child, 0) != 0; }, 5000));
    EXPECT_FALSE(QFileInfo::exists(folderPath));
}

// The files of a run in its private folder, but the lock file that marks it as the instance's.
QStringList filesOfRuns(const QString &folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    files.removeAll(QStringLiteral("instance.lock"));
    return files;
}

// Fault: after a full disk, what a failed save had set aside stayed until a command ran, which
// could no longer happen: no run worked until the program started again.
TEST_F(RunCyclePhases, ASaveThatFailsForWantOfRoomLeavesNothingOfItsOwn)
{
    olvenar_test::SmallDisk disk(2 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    makeCycle(disk.path());
    // A result that fills the disk, loaded as far as it came and marked as cut short.
    start(request("head -c 3000000 /dev/zero", QStringLiteral("text\n")));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(end->what, RunCycleEnd::What::Loaded);
    EXPECT_EQ(cycle->outcome().cutShort, WriteRoom::DiskFull);
    const LoadedResult full = cycle->takeResult();
    EXPECT_EQ(full.cutShort, WriteRoom::DiskFull);
    EXPECT_LT(full.document.size(), std::size_t(3000000));

    // The next save makes its room from the files that the run before left.
    start(request("tr a-z A-Z", QStringLiteral("text\n")));
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(end->what, RunCycleEnd::What::Loaded) << end->failure.systemMessage;
    EXPECT_EQ(cycle->takeResult().cutShort, WriteRoom::Enough);
    EXPECT_EQ(olvenar_test::fileBytes(cycle->exchangeFolder().outputPath()), QByteArray("TEXT\n"));

    // An input larger than the disk: nothing of the run is left, and the room is back.
    start(request("cat", QString(3 << 20, QLatin1Char('x'))));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(end->what, RunCycleEnd::What::SaveFailed);
    EXPECT_NE(end->failure.systemMessage.find(std::strerror(ENOSPC)), std::string::npos);
    EXPECT_EQ(filesOfRuns(cycle->exchangeFolder().path()), QStringList());
    EXPECT_GT(disk.freeBytes(), (2 << 20) - (256 << 10));
    cycle.reset(); // its folder goes before the disk does
}

// Fault: a result cut short by the limit on the size of files looked like any other.
TEST_F(RunCyclePhases, AResultCutShortAtTheFileSizeLimitIsMarked)
{
    if (!olvenar_test::inChild()) {
        olvenar_test::rerunInChild(olvenar_test::withFileSizeLimit(1 << 20));
        return;
    }
    start(request("head -c 3000000 /dev/zero", QStringLiteral("text\n")));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(end->what, RunCycleEnd::What::Loaded);
    EXPECT_EQ(cycle->outcome().cutShort, WriteRoom::FileSizeLimit);
    const LoadedResult result = cycle->takeResult();
    EXPECT_EQ(result.cutShort, WriteRoom::FileSizeLimit);
    EXPECT_EQ(result.document.size(), std::size_t(1 << 20));
    start(request("head -c 1000 /dev/zero", QStringLiteral("text\n")));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(cycle->takeResult().cutShort, WriteRoom::Enough);
}

} // namespace
