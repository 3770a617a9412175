#include "platform/run/run_cycle.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include "core/command/command_line.h"

RunCycle::RunCycle(const QString &exchangeParent, QObject *parent)
    : QObject(parent)
    , m_folder(exchangeParent)
    , m_runner(std::make_unique<CommandRunner>())
{
    connect(m_runner.get(), &CommandRunner::finished, this, &RunCycle::onCommandFinished);
    connect(&m_saving, &QFutureWatcher<olvenar::Result<void>>::finished, this, &RunCycle::onSaved);
    connect(&m_loading, &QFutureWatcher<Loading>::finished, this, &RunCycle::onLoaded);
}

RunCycle::~RunCycle()
{
    // The command, and the workers that write and read the exchange files, end before the
    // private folder goes away with its files.
    m_runner.reset();
    // Only the worker of the current phase may still run; a future whose result was taken
    // would never report an end.
    if (m_phase == Phase::Saving)
        m_saving.waitForFinished();
    if (m_phase == Phase::Loading)
        m_loading.waitForFinished();
}

olvenar::Result<void> RunCycle::prepareFolder()
{
    return m_folder.ensure();
}

olvenar::Result<void> RunCycle::start(RunRequest request)
{
    Q_ASSERT(m_phase == Phase::Idle);
    if (m_phase != Phase::Idle)
        return {};
    if (olvenar::Result<void> made = m_folder.ensure(); !made)
        return made;
    m_request = std::move(request);
    m_commandLine.clear();
    m_outcome = RunOutcome();
    m_result = LoadedResult();
    m_stopBeforeStart = false;
    enter(Phase::Saving);
    const QString path = m_folder.inputPath();
    const QString text = m_request.input; // shared, not copied: the worker only reads it
    const QString staleOutputs[] = {m_folder.outputPath(), m_folder.errorOutputPath()};
    m_saving.setFuture(QtConcurrent::run([path, text, staleOutputs] {
        // A result left from an earlier run must never pass for this run's. Removing one of
        // hundreds of megabytes takes the file system a while, so not on the window's thread.
        for (const QString &stale : staleOutputs)
            QFile::remove(stale);
        return writeExchangeFile(path, text);
    }));
    return {};
}

void RunCycle::stop()
{
    if (m_phase == Phase::Saving)
        m_stopBeforeStart = true;
    else if (m_phase == Phase::Running)
        m_runner->stop();
}

qint64 RunCycle::outputBytesSoFar() const
{
    // While saving, the file is the previous run's until the worker removes it.
    if (m_phase == Phase::Idle || m_phase == Phase::Saving)
        return 0;
    const QFileInfo output(m_folder.outputPath());
    return output.exists() ? output.size() : 0;
}

LoadedResult RunCycle::takeResult()
{
    return std::exchange(m_result, LoadedResult());
}

void RunCycle::enter(Phase phase)
{
    m_phase = phase;
    emit phaseChanged(phase);
}

void RunCycle::onSaved()
{
    const olvenar::Result<void> saved = m_saving.result();
    // The text is in the file now; the area may change it freely without a copy being kept.
    m_request.input = QString();
    if (!saved) {
        finish({RunCycleEnd::What::SaveFailed, saved.failure()});
        return;
    }
    if (m_stopBeforeStart) {
        finish({RunCycleEnd::What::StoppedWhileSaving, {}});
        return;
    }
    m_commandLine = olvenar::ComposeCommandLine(
        m_request.command.toStdString(), m_request.parameters[0].toStdString(),
        m_request.parameters[1].toStdString(), m_request.parameters[2].toStdString());
    enter(Phase::Running);
    m_runner->start(m_commandLine, m_folder.inputPath(), m_folder.outputPath(),
                    m_folder.errorOutputPath());
}

void RunCycle::onCommandFinished(const RunOutcome &outcome)
{
    m_outcome = outcome;
    emit commandFinished(outcome);
    if (outcome.end == RunOutcome::End::FailedToStart) {
        finish({RunCycleEnd::What::StartFailed,
                {olvenar::FailureKind::System, std::string(), outcome.startError.toStdString()}});
        return;
    }
    if (outcome.end == RunOutcome::End::Stopped) {
        finish({RunCycleEnd::What::StoppedWhileRunning, {}});
        return;
    }
    enter(Phase::Loading);
    m_loading.setFuture(QtConcurrent::run(
        [path = m_folder.outputPath(), largest = m_largestResult, prepare = m_prepare] {
            Loading loading;
            loading.read = readExchangeFile(path, largest);
            if (loading.read && prepare)
                loading.prepared = prepare(*loading.read);
            return loading;
        }));
}

void RunCycle::onLoaded()
{
    Loading loading = m_loading.future().takeResult();
    if (!loading.read) {
        finish({RunCycleEnd::What::LoadFailed, loading.read.failure()});
        return;
    }
    m_result.text = std::move(loading.read).value();
    m_result.prepared = std::move(loading.prepared);
    finish({RunCycleEnd::What::Loaded, {}});
}

void RunCycle::finish(RunCycleEnd end)
{
    enter(Phase::Idle);
    emit ended(end);
}
