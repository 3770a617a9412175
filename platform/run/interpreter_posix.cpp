#include "platform/run/interpreter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/command/interpreter_line.h"
#include "platform/run/run_leader_posix.h"

namespace {

// After a request to end, how long the run's processes may take to tidy up before they are
// ended outright.
constexpr int kGraceMs = 1500;

// A handle above the three standard ones, which the leader keeps as they are.
int aboveStandardHandles(int handle)
{
    if (handle > 2)
        return handle;
    const int moved = ::fcntl(handle, F_DUPFD_CLOEXEC, 3);
    ::close(handle);
    return moved;
}

} // namespace

struct InterpreterRun::State
{
    pid_t leader = -1;
    int control = -1;  // to the leader
    int lifeline = -1; // from the leader: its end is the run's end
    RunLeaderFacts *facts = nullptr;
    QSocketNotifier *notifier = nullptr;
    bool running = false;
    pid_t shell = 0; // the interpreter, which led its process group

    ~State()
    {
        if (control >= 0)
            ::close(control);
        if (lifeline >= 0)
            ::close(lifeline);
        if (facts)
            ::munmap(facts, sizeof(RunLeaderFacts));
    }
};

InterpreterRun::InterpreterRun(QObject *parent)
    : QObject(parent), m_state(std::make_unique<State>())
{
}

InterpreterRun::~InterpreterRun()
{
    if (isRunning()) {
        disconnect(); // nobody hears of an end that comes while the run goes away
        endTree(true);
        waitForFinished(5000);
    }
}

void InterpreterRun::start(const std::string &composedLine, const QString &inputPath,
                           const QString &outputPath, const QString &errorOutputPath,
                           const Confinement &confinement)
{
    State &state = *m_state;
    const auto refuse = [this](int error) {
        // Reported from the event loop, as the end of a command that ran would be.
        const QString message = QString::fromLocal8Bit(std::strerror(error));
        QMetaObject::invokeMethod(
            this, [this, message] { emit failedToStart(message); }, Qt::QueuedConnection);
    };
    void *shared = ::mmap(nullptr, sizeof(RunLeaderFacts), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return refuse(errno);
    state.facts = new (shared) RunLeaderFacts;
    int control[2];
    int lifeline[2];
    // A socket rather than a pipe: a request to a leader that has just ended must not end
    // the tool with SIGPIPE (see endTree).
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0)
        return refuse(errno);
    if (::pipe2(lifeline, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(control[0]);
        ::close(control[1]);
        return refuse(error);
    }
    for (int *handle : {&control[0], &control[1], &lifeline[0], &lifeline[1]})
        *handle = aboveStandardHandles(*handle);

    // Everything the leader needs, made before the fork: after it, nothing may be allocated.
    // The sandbox's program and arguments come first, when the run is held in by one.
    std::vector<std::string> words = confinement.wrapper;
    words.insert(words.end(), {"/bin/sh", "-c", olvenar::PosixShellScript(composedLine)});
    std::vector<char *> arguments;
    for (std::string &word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    const QByteArray input = QFile::encodeName(inputPath);
    const QByteArray output = QFile::encodeName(outputPath);
    const QByteArray errorOutput = QFile::encodeName(errorOutputPath);
    const RunLeaderLaunch launch = {arguments.data(), input.constData(), output.constData(),
                                    errorOutput.constData(), control[0], lifeline[1],
                                    state.facts, kGraceMs, confinement.fileSizeLimit,
                                    confinement.memoryLimit};
    const pid_t leader = ::fork();
    if (leader == 0)
        leadRun(launch);
    const int forkError = errno;
    ::close(control[0]);
    ::close(lifeline[1]);
    state.control = control[1];
    state.lifeline = lifeline[0];
    if (leader < 0)
        return refuse(forkError);
    state.leader = leader;
    state.running = true;
    state.notifier = new QSocketNotifier(state.lifeline, QSocketNotifier::Read, this);
    connect(state.notifier, &QSocketNotifier::activated, this, [this] {
        char ignored = 0;
        if (::read(m_state->lifeline, &ignored, 1) == 0)
            reportEnd();
    });
}

void InterpreterRun::reportEnd()
{
    State &state = *m_state;
    if (!state.running)
        return;
    state.running = false;
    state.notifier->setEnabled(false);
    int status = 0;
    while (::waitpid(state.leader, &status, 0) < 0 && errno == EINTR) {
    }
    const RunLeaderFacts &facts = *state.facts;
    state.shell = facts.shellPid.load();
    if (const int error = facts.startError.load()) {
        emit failedToStart(QString::fromLocal8Bit(std::strerror(error)));
        return;
    }
    if (facts.shellEnded.load() != 0) {
        emit ended(facts.exitCode.load(), facts.signal.load());
        return;
    }
    // The leader itself was ended from outside, and the interpreter with it.
    emit ended(0, WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL);
}

bool InterpreterRun::isRunning() const
{
    return m_state->running;
}

void InterpreterRun::endTree(bool force)
{
    if (!m_state->running)
        return;
    const char request = force ? kEndOutright : kEndPolitely;
    [[maybe_unused]] const ssize_t sent = ::send(m_state->control, &request, 1, MSG_NOSIGNAL);
}

bool InterpreterRun::leftRunning() const
{
    if (isRunning())
        return true;
    // The leader waits for every process of the run; only where the system cannot hand it
    // the orphans of the run could a member of the interpreter's group be left.
    const pid_t shell = m_state->shell;
    return shell > 0 && (::kill(-shell, 0) == 0 || errno != ESRCH);
}

int InterpreterRun::leftoverProcesses() const
{
    return m_state->facts ? m_state->facts->leftover.load() : 0;
}

qint64 InterpreterRun::errorOutputBytes() const
{
    return m_state->facts ? m_state->facts->errorBytes.load() : 0;
}

ErrorOutputKept InterpreterRun::errorOutputKept() const
{
    if (!m_state->facts || m_state->running)
        return {};
    const RunLeaderFacts &facts = *m_state->facts;
    return {facts.errorHead.load(), facts.errorDropped.load(), facts.errorWriteError.load() != 0};
}

bool InterpreterRun::waitForFinished(int msecs)
{
    if (!isRunning())
        return true;
    QDeadlineTimer deadline(msecs);
    for (;;) {
        pollfd lifeline = {m_state->lifeline, POLLIN, 0};
        const int remaining = int(deadline.remainingTime());
        const int ready = ::poll(&lifeline, 1, msecs < 0 ? -1 : remaining);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char ignored = 0;
        if (::read(m_state->lifeline, &ignored, 1) == 0) {
            reportEnd();
            return true;
        }
    }
}

QString signalName(int signal)
{
    const char *name = ::strsignal(signal);
    return name ? QString::fromLocal8Bit(name) : QString();
}

QString signalAbbreviation(int signal)
{
    // Numbers differ between systems; the names are the same everywhere.
    struct Named
    {
        int number;
        const char *name;
    };
    static const Named kNamed[] = {
        {SIGHUP, "HUP"},   {SIGINT, "INT"},   {SIGQUIT, "QUIT"}, {SIGILL, "ILL"},
        {SIGTRAP, "TRAP"}, {SIGABRT, "ABRT"}, {SIGBUS, "BUS"},   {SIGFPE, "FPE"},
        {SIGKILL, "KILL"}, {SIGUSR1, "USR1"}, {SIGSEGV, "SEGV"}, {SIGUSR2, "USR2"},
        {SIGPIPE, "PIPE"}, {SIGALRM, "ALRM"}, {SIGTERM, "TERM"}, {SIGXCPU, "XCPU"},
        {SIGXFSZ, "XFSZ"},
    };
    for (const Named &named : kNamed) {
        if (named.number == signal)
            return QString::fromLatin1(named.name);
    }
    return QString();
}

int signalOfExitStatus(int exitCode)
{
    return exitCode > 128 && exitCode < 128 + 65 ? exitCode - 128 : 0;
}
