// How the program ends when the system asks it to: through its event loop, or, when the
// window's thread is held up, without it, a few seconds later.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/system/termination.h"

namespace {

// What became of a child that was asked to end: its wait status, or -1 when it was still
// there after `timeoutMs` (it is killed then).
int statusAfterRequest(pid_t child, int signal, int timeoutMs)
{
    ::kill(child, signal);
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (clock.elapsed() > timeoutMs) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        ::usleep(20'000);
    }
    return status;
}

// A program whose event loop runs, or whose thread is held up in a call that never returns
// (as an open of a pipe without a writer held it up), once it is ready to be asked.
pid_t startProgram(bool heldUp)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        int argc = 1;
        char name[] = "program";
        char *argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        quitEventLoopOnTerminationSignals();
        ::close(ready[1]);
        if (heldUp) {
            for (;;)
                ::pause();
        }
        ::_exit(app.exec() == 0 ? 0 : 1);
    }
    ::close(ready[1]);
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(ready[0], &byte, 1); // ends when the child is ready
    ::close(ready[0]);
    return child;
}

TEST(Termination, TheEventLoopEndsTheProgram)
{
    const pid_t program = startProgram(false);
    ASSERT_GT(program, 0);
    const int status = statusAfterRequest(program, SIGTERM, 10000);
    ASSERT_NE(status, -1) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Fault: a program whose window's thread waited in an open of a pipe ignored SIGTERM for good.
TEST(Termination, AProgramHeldUpEndsAllTheSame)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const pid_t program = startProgram(true);
        ASSERT_GT(program, 0);
        QElapsedTimer clock;
        clock.start();
        const int status = statusAfterRequest(program, signal, 20000);
        ASSERT_NE(status, -1) << "the program did not end";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        std::cout << "held up, it ended " << clock.elapsed() << " ms after the request\n";
    }
}

TEST(Termination, ASecondRequestEndsAtOnce)
{
    const pid_t program = startProgram(true);
    ASSERT_GT(program, 0);
    ::kill(program, SIGTERM);
    ::usleep(100'000);
    QElapsedTimer clock;
    clock.start();
    const int status = statusAfterRequest(program, SIGTERM, 20000);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_LT(clock.elapsed(), 2000);
}

} // namespace
