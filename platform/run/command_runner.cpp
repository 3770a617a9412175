#include "platform/run/command_runner.h"

#include <QFile>
#include <QTimer>

#include "platform/run/exchange_text.h"
#include "platform/run/interpreter.h"

namespace {

// After a polite request to end, how long a command may take to tidy up before it is ended
// outright.
constexpr int kGraceMs = 1500;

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
    m_forceTimer = new QTimer(this);
    m_forceTimer->setSingleShot(true);
    m_forceTimer->setInterval(kGraceMs);
    connect(m_forceTimer, &QTimer::timeout, this, [this] {
        if (isRunning())
            m_run->endTree(true);
    });
}

CommandRunner::~CommandRunner()
{
    // The run ends the command and what it started as it goes.
    if (m_run)
        m_run->disconnect(this);
}

void CommandRunner::start(const std::string &composedLine, const QString &inputPath,
                          const QString &outputPath, const QString &errorOutputPath)
{
    Q_ASSERT(!isRunning());
    m_stopRequested = false;
    m_errorOutputPath = errorOutputPath;
    m_run = new InterpreterRun(this);
    connect(m_run, &InterpreterRun::ended, this, &CommandRunner::onEnded);
    connect(m_run, &InterpreterRun::failedToStart, this, &CommandRunner::onFailedToStart);
    m_run->start(composedLine, inputPath, outputPath, errorOutputPath);
}

bool CommandRunner::isRunning() const
{
    return m_run && m_run->isRunning();
}

void CommandRunner::stop()
{
    if (!isRunning() || m_stopRequested)
        return;
    m_stopRequested = true;
    m_run->endTree(false);
    m_forceTimer->start();
}

bool CommandRunner::waitForFinished(int msecs)
{
    return !m_run || m_run->waitForFinished(msecs);
}

void CommandRunner::onEnded(int exitCode, int signal)
{
    RunOutcome outcome;
    if (m_stopRequested) {
        outcome.end = RunOutcome::End::Stopped;
    } else if (signal != 0) {
        outcome.end = RunOutcome::End::Signalled;
        outcome.signal = signal;
    } else {
        outcome.end = RunOutcome::End::Exited;
        outcome.exitCode = exitCode;
    }
    readErrorOutput(m_errorOutputPath, outcome);
    outcome.leftRunning = m_run->leftRunning();
    report(std::move(outcome));
}

void CommandRunner::onFailedToStart(const QString &message)
{
    RunOutcome outcome;
    outcome.end = RunOutcome::End::FailedToStart;
    outcome.startError = message;
    report(std::move(outcome));
}

void CommandRunner::report(RunOutcome outcome)
{
    m_forceTimer->stop();
    // The run may not be destroyed inside its own signal.
    if (m_run) {
        m_run->disconnect(this);
        m_run->deleteLater();
        m_run = nullptr;
    }
    emit finished(outcome);
}
