#include "platform/run/command_runner.h"

#include <QFile>
#include <QTimer>

#include <algorithm>

#include "platform/run/exchange_text.h"
#include "platform/run/interpreter.h"

namespace {

// After a polite request to end, how long a command may take to tidy up before it is ended
// outright.
constexpr int kGraceMs = 1500;

// A line's start this near the start of the kept end is where the end is shown from, rather
// than from inside a line or a character.
constexpr qint64 kLineStartWithin = 4096;

// What the outcome carries of standard error: all of it, or its first and last part with how
// much was left out between them, as the interpreter's run kept it or as the file holds it.
void readErrorOutput(const QString &path, const ErrorOutputKept &kept, RunOutcome &outcome)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 size = file.size();
    qint64 headBytes = kept.headBytes;
    qint64 dropped = kept.dropped;
    if (headBytes < 0 && size > CommandRunner::kErrorOutputKept) {
        headBytes = CommandRunner::kErrorOutputKept / 2;
        dropped = size - CommandRunner::kErrorOutputKept;
    }
    if (headBytes < 0 || dropped == 0) {
        outcome.errorOutput = decodeExchangeText(file.read(CommandRunner::kErrorOutputKept));
        return;
    }
    const QByteArray head = file.read(headBytes);
    const qint64 tailBytes = std::min(size - headBytes, CommandRunner::kErrorOutputKept / 2);
    file.seek(size - tailBytes);
    QByteArray tail = file.read(tailBytes);
    dropped += size - headBytes - tailBytes;
    const qsizetype lineStart = tail.left(kLineStartWithin).indexOf('\n');
    if (lineStart >= 0) {
        tail.remove(0, lineStart + 1);
        dropped += lineStart + 1;
    }
    outcome.errorOutput = decodeExchangeText(head);
    outcome.errorOutputTail = decodeExchangeText(tail);
    outcome.errorOutputDropped = dropped;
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
                          const QString &outputPath, const QString &errorOutputPath,
                          const Confinement &confinement)
{
    Q_ASSERT(!isRunning());
    m_stopRequested = false;
    m_outputPath = outputPath;
    m_errorOutputPath = errorOutputPath;
    m_run = new InterpreterRun(this);
    connect(m_run, &InterpreterRun::ended, this, &CommandRunner::onEnded);
    connect(m_run, &InterpreterRun::failedToStart, this, &CommandRunner::onFailedToStart);
    m_run->start(composedLine, inputPath, outputPath, errorOutputPath, confinement);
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

qint64 CommandRunner::errorOutputBytes() const
{
    return m_run ? m_run->errorOutputBytes() : 0;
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
    const ErrorOutputKept kept = m_run->errorOutputKept();
    readErrorOutput(m_errorOutputPath, kept, outcome);
    outcome.leftRunning = m_run->leftRunning();
    // A stop ends everything the command started: only a command that ended by itself can be
    // said to have left processes running.
    outcome.leftoverProcesses = m_stopRequested ? 0 : m_run->leftoverProcesses();
    outcome.cutShort = roomLeftFor({m_outputPath, m_errorOutputPath});
    if (outcome.cutShort == WriteRoom::Enough && kept.writeFailed)
        outcome.cutShort = WriteRoom::DiskFull;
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
