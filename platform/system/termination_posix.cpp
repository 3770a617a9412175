#include "platform/system/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long the event loop has to end the program after a request, before the program ends
// without it: the window's thread may be held up (a read that waits, a long computation),
// and a request to end must end the program all the same.
constexpr unsigned kSecondsToEnd = 5;

int g_signalSocket[2] = {-1, -1};
volatile sig_atomic_t g_requested = 0; // the signal of the first request; 0 before any

// Ends the process as the signal's own action would have, had the program not handled it.
void endBySignal(int signal)
{
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Only async-signal-safe work here: one byte into a socket that the event loop watches, and a
// timer that ends the process should the loop not get to it. A second request ends it at once.
void onTerminationSignal(int signal)
{
    if (g_requested != 0) {
        endBySignal(signal);
        return;
    }
    g_requested = signal;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalSocket[0], &byte, 1);
    ::alarm(kSecondsToEnd);
}

void onTimeToEnd(int)
{
    endBySignal(g_requested);
}

} // namespace

void quitEventLoopOnTerminationSignals()
{
    if (g_signalSocket[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSocket) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_signalSocket[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    struct sigaction timer = {};
    timer.sa_handler = onTimeToEnd;
    sigemptyset(&timer.sa_mask);
    timer.sa_flags = SA_RESTART;
    ::sigaction(SIGALRM, &timer, nullptr);
}
