// Work off the window's thread where only the newest job counts: a newer job or a cancel stops
// the one under way and drops its answer, and the object outlives none of its jobs.
#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "platform/threads/latest_job.h"
#include "support/test_folders.h"

namespace {

using olvenar_test::waitUntil;

// A job that runs until it is asked to stop, or for at most two seconds.
int untilStopped(std::stop_token stop, std::atomic<bool> &sawStop)
{
    for (int i = 0; i < 2000 && !stop.stop_requested(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sawStop = stop.stop_requested();
    return 1;
}

TEST(LatestJob, TheNewestJobsAnswerArrivesAndTheOneBeforeItIsStoppedAndDropped)
{
    QObject receiver;
    LatestJob<int> job(&receiver);
    std::atomic<bool> firstSawStop = false;
    QList<int> answers;
    job.start([&](std::stop_token stop) { return untilStopped(stop, firstSawStop); },
              [&](int answer) { answers << answer; });
    job.start([](std::stop_token) { return 2; }, [&](int answer) { answers << answer; });
    ASSERT_TRUE(waitUntil([&] { return !answers.isEmpty() && !job.isRunning(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, QList<int>{2});
    EXPECT_TRUE(firstSawStop);
}

TEST(LatestJob, ACancelledJobNeverAnswersAndTheObjectWaitsForItsJobs)
{
    std::atomic<bool> sawStop = false;
    std::atomic<bool> ended = false;
    QList<int> answers;
    {
        QObject receiver;
        LatestJob<int> job(&receiver);
        job.start(
            [&](std::stop_token stop) {
                const int answer = untilStopped(stop, sawStop);
                ended = true;
                return answer;
            },
            [&](int answer) { answers << answer; });
        job.cancel();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(ended) << "the destructor returned before its job had ended";
    EXPECT_TRUE(sawStop);
    QCoreApplication::processEvents();
    EXPECT_TRUE(answers.isEmpty());
}

} // namespace
