/*
 * Runs one composed command line through the platform's interpreter in a QProcess, with standard
 * error written to a file, and reports the end as a RunOutcome through the finished signal. start
 * creates the process and connects its finished and errorOccurred signals to the two handlers, and
 * both handlers go through report. stop sends a polite end to the process tree and starts a
 * single-shot timer that ends the tree outright once the grace period has passed. report stops
 * that timer, detaches the process, hands it to deleteLater and clears m_process, so isRunning is
 * already false when listeners hear of the end.
 */
#include "platform/command_runner.h"

#include <QFile>
#include <QProcess>
#include <QTimer>

#include "platform/exchange_text.h"
#include "platform/interpreter.h"

namespace {

// After a polite request to end, how long a command may take to tidy up before it is ended
// outright.
constexpr int kGraceMs = 1500;

// At most kErrorOutputKept bytes are kept, and truncated means more bytes followed: a 12-byte file
// with 10 kept gives 10 bytes and true. An unreadable file leaves both fields as they were.
void readErrorOutput(const QString &path, RunOutcome &outcome)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = file.read(CommandRunner::kErrorOutputKept);
    outcome.errorOutputTruncated = !file.atEnd();
    outcome.errorOutput = decodeExchangeText(head);
}

} // namespace

CommandRunner::CommandRunner(QObject *parent) : QObject(parent)
{
    // One timer serves every run. start never stops it; only report does.
    m_forceTimer = new QTimer(this);
    m_forceTimer->setSingleShot(true);
    m_forceTimer->setInterval(kGraceMs);
    // The timer fires only after stop, and if the process has ended in the meantime nothing is
    // done.
    connect(m_forceTimer, &QTimer::timeout, this, [this] {
        if (isRunning())
            endProcessTree(*m_process, true);
    });
}

CommandRunner::~CommandRunner()
{
    if (isRunning()) {
        // Disconnecting first means the forced end emits no finished signal from a runner that is
        // being destroyed.
        m_process->disconnect(this);
        endProcessTree(*m_process, true);
        m_process->waitForFinished(5000);
    }
}

void CommandRunner::start(const std::string &composedLine, const QString &inputPath,
                          const QString &outputPath, const QString &errorOutputPath)
{
    Q_ASSERT(!isRunning());
    // This is reset for each run, so a stop from an earlier run cannot mark this one as Stopped.
    m_stopRequested = false;
    m_errorOutputPath = errorOutputPath;
    // Each run gets a new process object; the previous one was passed to deleteLater in report.
    m_process = new QProcess(this);
    prepareInterpreter(*m_process, composedLine, inputPath, outputPath);
    m_process->setStandardErrorFile(errorOutputPath);
    connect(m_process, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { onProcessFinished(code, status); });
    connect(m_process, &QProcess::errorOccurred, this,
            [this](QProcess::ProcessError error) { onProcessError(error); });
    m_process->start();
}

bool CommandRunner::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

void CommandRunner::stop()
{
    // A second stop while the first is pending does nothing, so the forced end still comes
    // kGraceMs after the first request.
    if (!isRunning() || m_stopRequested)
        return;
    m_stopRequested = true;
    // false is the polite request; the timer's handler later passes true.
    endProcessTree(*m_process, false);
    m_forceTimer->start();
}

bool CommandRunner::waitForFinished(int msecs)
{
    // With no process (never started, or already reported), there is nothing to wait for.
    if (!m_process)
        return true;
    return m_process->state() == QProcess::NotRunning || m_process->waitForFinished(msecs);
}

void CommandRunner::onProcessFinished(int exitCode, int exitStatus)
{
    RunOutcome outcome;
    // A stop request outranks how the process ended: a stopped command that then exits with 0
    // still reports Stopped.
    if (m_stopRequested) {
        outcome.end = RunOutcome::End::Stopped;
    } else if (exitStatus == QProcess::CrashExit) {
        outcome.end = RunOutcome::End::Signalled;
        outcome.signal = exitCode; // on POSIX the number of the signal that ended it
    } else {
        outcome.end = RunOutcome::End::Exited;
        outcome.exitCode = exitCode;
    }
    readErrorOutput(m_errorOutputPath, outcome);
    report(std::move(outcome));
}

void CommandRunner::onProcessError(int error)
{
    // A crash comes with `finished` as well; only a failed start ends the run here.
    if (error != QProcess::FailedToStart)
        return;
    RunOutcome outcome;
    outcome.end = RunOutcome::End::FailedToStart;
    outcome.startError = m_process->errorString();
    report(std::move(outcome));
}

void CommandRunner::report(RunOutcome outcome)
{
    // Stopping the timer here keeps a late forced end from hitting the next run's process.
    m_forceTimer->stop();
    // The process object may not be destroyed inside its own signal.
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
        // m_process is cleared before the emit, so a slot may call start again at once.
        m_process = nullptr;
    }
    emit finished(outcome);
}
