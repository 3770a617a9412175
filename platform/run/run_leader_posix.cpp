#include "platform/run/run_leader_posix.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

extern char **environ;

namespace {

// The leader is single-threaded: the children file of its one thread lists all its children,
// ended ones that wait to be reaped among them.
constexpr const char *kChildrenFile = "/proc/thread-self/children";
constexpr int kMostChildren = 4096;
// How often processes that were ended outright are looked for again: their children become
// the leader's own as they go.
constexpr int kSweepMs = 10;

// The leader's own memory after the fork: nothing is allocated.
char g_childrenText[kMostChildren * 12];
pid_t g_children[kMostChildren];
char g_chunk[64 << 10];
char g_tail[kErrorTailKept];

std::int64_t nowMs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void onChildEnded(int) {}

void setAction(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

void closeRange(int first, int last)
{
    if (first > last)
        return;
#if defined(SYS_close_range)
    if (::syscall(SYS_close_range, unsigned(first), unsigned(last), 0u) == 0)
        return;
#endif
    for (int handle = first; handle <= std::min(last, 65535); ++handle)
        ::close(handle);
}

// Closes every handle that the tool held but the three standard ones and `keep`.
void keepOnly(int keep[], int count)
{
    std::sort(keep, keep + count);
    int next = 3;
    for (int i = 0; i < count; ++i) {
        closeRange(next, keep[i] - 1);
        next = keep[i] + 1;
    }
    closeRange(next, INT_MAX);
}

bool writeAll(int handle, const char *data, std::size_t size, int &error)
{
    while (size > 0) {
        const ssize_t written = ::write(handle, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

// The leader's children, into g_children; -1 where the system does not list them.
int readChildren()
{
    const int handle = ::open(kChildrenFile, O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return -1;
    std::size_t size = 0;
    for (;;) {
        const ssize_t got = ::read(handle, g_childrenText + size, sizeof g_childrenText - 1 - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        size += std::size_t(got);
    }
    ::close(handle);
    int count = 0;
    pid_t number = 0;
    bool inNumber = false;
    for (std::size_t i = 0; i <= size && count < kMostChildren; ++i) {
        const char c = i < size ? g_childrenText[i] : ' ';
        if (c >= '0' && c <= '9') {
            number = number * 10 + (c - '0');
            inNumber = true;
        } else if (inNumber) {
            g_children[count++] = number;
            number = 0;
            inNumber = false;
        }
    }
    return count;
}

// The interpreter's standard error, as it comes through the pipe: the first part goes to the
// file at once, the last part waits in memory until the end.
struct ErrorKeeper
{
    int file = -1;
    RunLeaderFacts *facts = nullptr;
    std::int64_t total = 0;
    std::int64_t head = 0;     // written to the file
    bool headOpen = true;      // false once the head is full, or a write to it failed
    std::int64_t tailStart = 0; // in g_tail, where the oldest byte kept stands
    std::int64_t tailSize = 0;

    void take(const char *data, std::int64_t size)
    {
        total += size;
        facts->errorBytes.store(total);
        if (headOpen) {
            const std::int64_t room = kErrorHeadKept - head;
            const std::int64_t now = std::min(room, size);
            int error = 0;
            if (!writeAll(file, data, std::size_t(now), error)) {
                facts->errorWriteError.store(error);
                headOpen = false;
            } else {
                head += now;
                data += now;
                size -= now;
                headOpen = head < kErrorHeadKept;
            }
        }
        if (size >= kErrorTailKept) {
            data += size - kErrorTailKept;
            size = kErrorTailKept;
        }
        for (std::int64_t i = 0; i < size; ++i) {
            const std::int64_t at = (tailStart + tailSize) % kErrorTailKept;
            g_tail[at] = data[i];
            if (tailSize < kErrorTailKept)
                ++tailSize;
            else
                tailStart = (tailStart + 1) % kErrorTailKept;
        }
    }

    // Reads what the pipe holds now; false once every writer has closed it.
    bool drain(int pipe)
    {
        for (int reads = 0; reads < 64; ++reads) {
            const ssize_t got = ::read(pipe, g_chunk, sizeof g_chunk);
            if (got > 0) {
                take(g_chunk, got);
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            return got < 0; // EAGAIN: open, nothing more now; 0: closed
        }
        return true;
    }

    // The tail after the head, and what was left out between them.
    void finish()
    {
        int error = 0;
        const std::int64_t firstPart = std::min(tailSize, kErrorTailKept - tailStart);
        if (tailSize > 0 && facts->errorWriteError.load() == 0 &&
            (!writeAll(file, g_tail + tailStart, std::size_t(firstPart), error) ||
             !writeAll(file, g_tail, std::size_t(tailSize - firstPart), error)))
            facts->errorWriteError.store(error);
        facts->errorHead.store(head);
        facts->errorDropped.store(total - head - tailSize);
        ::close(file);
    }
};

// Asks, or makes, every process of the run end: the interpreter's group, which lives on while
// any member does, and each process that has become the leader's child, with its own group.
void signalRun(pid_t group, int signal)
{
    ::kill(-group, signal);
    const int count = readChildren();
    for (int i = 0; i < count; ++i) {
        if (g_children[i] == group)
            continue;
        ::kill(g_children[i], signal);
        ::kill(-g_children[i], signal);
    }
}

void noteEnd(RunLeaderFacts &facts, int code, int status, int living)
{
    if (code == CLD_EXITED)
        facts.exitCode.store(status);
    else
        facts.signal.store(status);
    facts.leftover.store(living);
    facts.shellEnded.store(1);
}

// Reaps every ended child of the leader and notes the interpreter's end in `facts` once (with
// what it left running). The interpreter stays unreaped until the end: its number, and so its
// group's, can belong to no other process meanwhile. Gives how many other children still run.
int reapEnded(pid_t shell, bool shellEndNoted, RunLeaderFacts &facts)
{
    int count = readChildren();
    if (count < 0) {
        // Without the list of children: reaped as they come, the interpreter too.
        int status = 0;
        pid_t ended = 0;
        while ((ended = ::waitpid(-1, &status, WNOHANG)) > 0) {
            if (ended == shell)
                noteEnd(facts, WIFEXITED(status) ? CLD_EXITED : CLD_KILLED,
                        WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status), 0);
        }
        return ended == 0 ? 1 : 0;
    }
    for (int i = 0; i < count; ++i) {
        if (g_children[i] != shell)
            ::waitpid(g_children[i], nullptr, WNOHANG);
    }
    count = readChildren();
    int living = 0;
    for (int i = 0; i < count; ++i)
        living += g_children[i] != shell ? 1 : 0;
    siginfo_t ended = {};
    if (!shellEndNoted &&
        ::waitid(P_PID, id_t(shell), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        ended.si_pid == shell)
        noteEnd(facts, ended.si_code, ended.si_status, living);
    return living;
}

// The interpreter, in the child of the leader; never returns.
[[noreturn]] void startInterpreter(const RunLeaderLaunch &launch, pid_t leader, int errorPipe)
{
    ::setpgid(0, 0);
#if defined(__linux__)
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != leader)
        ::_exit(127);
#endif
    // As a shell started from a terminal has them: a closed pipe ends a writer.
    setAction(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const auto fail = [&launch] {
        launch.facts->startError.store(errno);
        ::_exit(127);
    };
    if (launch.fileSizeLimit >= 0) {
        // Held by the kernel at each write, not looked at now and then: output without end
        // stops at the limit, however fast it comes.
        const rlimit limit = {rlim_t(launch.fileSizeLimit), rlim_t(launch.fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            fail();
        setAction(SIGXFSZ, SIG_DFL);
    }
    if (launch.memoryLimit >= 0) {
        // Per process, not for the run as a whole, but enough that one command cannot take
        // the machine's memory from the desktop around it.
        const rlimit limit = {rlim_t(launch.memoryLimit), rlim_t(launch.memoryLimit)};
        if (::setrlimit(RLIMIT_DATA, &limit) != 0)
            fail();
    }
    const int input = ::open(launch.inputPath, O_RDONLY);
    if (input < 0 || ::dup2(input, 0) < 0)
        fail();
    const int output = ::open(launch.outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (output < 0 || ::dup2(output, 1) < 0)
        fail();
    if (::dup2(errorPipe, 2) < 0)
        fail();
    ::close(input);
    ::close(output);
    ::close(errorPipe);
    ::execve(launch.arguments[0], launch.arguments, environ);
    fail();
    ::_exit(127);
}

} // namespace

void leadRun(const RunLeaderLaunch &launch)
{
    RunLeaderFacts &facts = *launch.facts;
    const pid_t leader = ::getpid();
    ::setsid();
    // The tool's own ways of ending are not the leader's: it ends when its work is done.
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGALRM, SIGQUIT})
        setAction(signal, SIG_DFL);
    setAction(SIGCHLD, onChildEnded);
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    ::sigprocmask(SIG_SETMASK, &childSignal, nullptr);
    sigset_t waitMask;
    sigemptyset(&waitMask);
#if defined(__linux__)
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
    int keep[] = {launch.control, launch.lifeline};
    keepOnly(keep, 2);

    ErrorKeeper errors;
    errors.facts = &facts;
    errors.file = ::open(launch.errorOutputPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    int errorPipe[2];
    if (errors.file < 0 || ::pipe2(errorPipe, O_CLOEXEC) != 0) {
        facts.startError.store(errno);
        ::_exit(0);
    }
    const pid_t shell = ::fork();
    if (shell == 0)
        startInterpreter(launch, leader, errorPipe[1]);
    ::close(errorPipe[1]);
    if (shell < 0) {
        facts.startError.store(errno);
        ::_exit(0);
    }
    ::setpgid(shell, shell);
    facts.shellPid.store(shell);
    ::fcntl(errorPipe[0], F_SETFL, O_NONBLOCK);

    bool shellEnded = false;
    bool controlOpen = true;
    bool errorOpen = true;
    bool outright = false;
    std::int64_t deadline = -1; // when a request to end turns into ending outright
    const auto askToEnd = [&] {
        signalRun(shell, SIGTERM);
        if (deadline < 0)
            deadline = nowMs() + launch.graceMs;
    };
    for (;;) {
        const int living = reapEnded(shell, shellEnded, facts);
        if (facts.shellEnded.load() != 0 && !shellEnded) {
            shellEnded = true;
            // What the run left behind does not outlive it.
            if (living > 0)
                askToEnd();
        }
        if (shellEnded && living == 0)
            break;
        if (deadline >= 0 && nowMs() >= deadline)
            outright = true;
        if (outright)
            signalRun(shell, SIGKILL);

        pollfd watched[2];
        nfds_t watchedCount = 0;
        if (controlOpen)
            watched[watchedCount++] = {launch.control, POLLIN, 0};
        if (errorOpen)
            watched[watchedCount++] = {errorPipe[0], POLLIN, 0};
        const std::int64_t waitMs =
            outright ? kSweepMs : deadline >= 0 ? std::max<std::int64_t>(deadline - nowMs(), 0) : -1;
        timespec wait = {time_t(waitMs / 1000), long(waitMs % 1000) * 1'000'000};
        // SIGCHLD is let through only while waiting, so that an end between the look above
        // and the wait still ends the wait.
        ::ppoll(watched, watchedCount, waitMs < 0 ? nullptr : &wait, &waitMask);
        for (nfds_t i = 0; i < watchedCount; ++i) {
            if (watched[i].revents == 0)
                continue;
            if (watched[i].fd == launch.control) {
                char request = 0;
                const ssize_t got = ::read(launch.control, &request, 1);
                if (got == 0 || request == kEndOutright) {
                    // The tool is gone, or ends the run outright.
                    controlOpen = got != 0;
                    outright = true;
                } else if (got == 1 && request == kEndPolitely) {
                    askToEnd();
                }
            } else {
                errorOpen = errors.drain(errorPipe[0]);
            }
        }
    }
    // Every process of the run has ended: what is left in the pipe is all there will be.
    while (errorOpen && errors.drain(errorPipe[0])) {
        pollfd more = {errorPipe[0], POLLIN, 0};
        if (::poll(&more, 1, 0) <= 0)
            break;
    }
    errors.finish();
    ::waitpid(shell, nullptr, 0);
    ::_exit(0);
}
