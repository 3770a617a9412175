/*
 * Forks one child per writer and holds each child at a shared pipe until all exist. Closing the
 * pipe then releases them together, and their exit statuses are collected in writer order.
 */
#include "support/processes_at_once.h"

#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

namespace olvenar_test {

std::vector<int> runInProcessesAtOnce(const std::vector<std::function<int()>> &writers)
{
    int start[2];
    // Without the pipe no child is started and every writer reports -1.
    if (pipe(start) != 0)
        return std::vector<int>(writers.size(), -1);
    std::vector<pid_t> children;
    for (const std::function<int()> &writer : writers) {
        const pid_t child = fork();
        if (child == 0) {
            close(start[1]);
            char go = 0;
            // Every process begins when the parent closes the pipe's writing end.
            const ssize_t ignored = read(start[0], &go, 1);
            static_cast<void>(ignored);
            // A return below 0 exits as 0, and one above 100 exits as 100.
            _exit(std::clamp(writer(), 0, 100));
        }
        children.push_back(child);
    }
    close(start[0]);
    close(start[1]);
    std::vector<int> statuses;
    for (const pid_t child : children) {
        int status = 0;
        // A failed fork leaves -1 here, which is never waited for and reports -1.
        const bool exited = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status);
        statuses.push_back(exited ? WEXITSTATUS(status) : -1);
    }
    return statuses;
}

} // namespace olvenar_test
