/*
 * Starts a thread that checks a shared done flag every 20 ms. If the time runs out before the
 * destructor sets the flag, the thread prints what was waiting and ends the process. The
 * destructor sets the flag, joins the thread, then frees the shared state.
 */
#include "support/watchdog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace olvenar_test {

struct Watchdog::State
{
    std::atomic<bool> done = false;
    std::thread thread;
};

Watchdog::Watchdog(const char *what, int seconds) : m_state(new State)
{
    // The lambda captures the State pointer, not this, so the thread does not depend on the
    // Watchdog object's address.
    m_state->thread = std::thread([state = m_state, what, seconds] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!state->done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!state->done) {
            std::fprintf(stderr, "%s: still waiting after %d s\n", what, seconds);
            // _Exit ends the process at once without running destructors or atexit handlers, none
            // of which can then wait on a stuck thread.
            std::_Exit(1);
        }
    });
}

Watchdog::~Watchdog()
{
    m_state->done = true;
    // The thread is joined before the delete, so it never reads freed state.
    m_state->thread.join();
    delete m_state;
}

} // namespace olvenar_test
