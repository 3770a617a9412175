#include "platform/run/interpreter.h"

#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "core/command/interpreter_line.h"

struct InterpreterRun::State
{
    QProcess *process = nullptr; // a child of the run
    qint64 pid = 0;              // the shell's, which is also its process group's id
};

InterpreterRun::InterpreterRun(QObject *parent)
    : QObject(parent), m_state(std::make_unique<State>())
{
}

InterpreterRun::~InterpreterRun()
{
    if (isRunning()) {
        m_state->process->disconnect(this);
        endTree(true);
        m_state->process->waitForFinished(5000);
    }
}

void InterpreterRun::start(const std::string &composedLine, const QString &inputPath,
                           const QString &outputPath, const QString &errorOutputPath)
{
    auto *process = new QProcess(this);
    m_state->process = process;
    const std::string script = olvenar::PosixShellScript(composedLine);
    process->setProgram(QStringLiteral("/bin/sh"));
    process->setArguments({QStringLiteral("-c"), QString::fromUtf8(script)});
    // The shell's own standard input and output are the exchange files, so that every command
    // of a pipeline or a list reads and writes where the shell does, as typed at a terminal.
    process->setStandardInputFile(inputPath);
    process->setStandardOutputFile(outputPath);
    process->setStandardErrorFile(errorOutputPath);
    process->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // After a crash the code is the number of the signal that ended the shell.
        if (status == QProcess::CrashExit)
            emit ended(0, code);
        else
            emit ended(code, 0);
    });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A crash comes with `finished` as well; only a failed start ends the run here.
        if (error == QProcess::FailedToStart)
            emit failedToStart(m_state->process->errorString());
    });
    process->start();
    m_state->pid = process->processId();
}

bool InterpreterRun::isRunning() const
{
    return m_state->process && m_state->process->state() != QProcess::NotRunning;
}

void InterpreterRun::endTree(bool force)
{
    const qint64 pid = m_state->process ? m_state->process->processId() : 0;
    if (pid <= 0)
        return;
    // The shell leads a process group of its own (see start): the negative id reaches the
    // shell and every command it started.
    ::kill(-static_cast<pid_t>(pid), force ? SIGKILL : SIGTERM);
}

bool InterpreterRun::leftRunning() const
{
    if (m_state->pid <= 0 || isRunning())
        return true;
    // The shell led a group of its own, which lives on while any member does.
    return ::kill(-static_cast<pid_t>(m_state->pid), 0) == 0 || errno != ESRCH;
}

bool InterpreterRun::waitForFinished(int msecs)
{
    return !isRunning() || m_state->process->waitForFinished(msecs);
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
