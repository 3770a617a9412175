#include "platform/preview/preview_runner.h"

#include <QDir>

PreviewRunner::PreviewRunner(const QString &exchangeParent, QObject *parent)
    : QObject(parent)
{
    m_cycle = new RunCycle(exchangeParent, this);
    // The output limit is the sandbox's file-size limit: a result that reaches it is cut off
    // there, never loaded as if it were whole.
    m_cycle->setLargestLoadableResult(kOutputLimit);
    m_timeLimit.setSingleShot(true);
    // A coarse timer may fire 5% early: the limit is what the user is told.
    m_timeLimit.setTimerType(Qt::PreciseTimer);
    m_timeLimit.setInterval(kTimeLimitMs);
    connect(&m_timeLimit, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        m_cycle->stop();
    });
    connect(m_cycle, &RunCycle::phaseChanged, this, [this](RunCycle::Phase phase) {
        if (phase == RunCycle::Phase::Running)
            m_timeLimit.start();
    });
    connect(m_cycle, &RunCycle::commandFinished, this, &PreviewRunner::onCommandFinished);
    connect(m_cycle, &RunCycle::ended, this, &PreviewRunner::onEnded);
}

PreviewRunner::~PreviewRunner()
{
    // The cycle ends its command, and waits for its workers, before the rest goes.
    delete m_cycle;
    m_cycle = nullptr;
}

olvenar::Result<void> PreviewRunner::start(RunRequest request)
{
    if (m_cycle->isBusy())
        return olvenar::Failure{.kind = olvenar::FailureKind::Busy};
    // Where the sandbox cannot be made the preview does not run: never without it.
    const Confinement confinement =
        previewConfinement(QDir::currentPath(), kOutputLimit, kMemoryLimit);
    if (confinement.wrapper.empty())
        return olvenar::Failure{.kind = olvenar::FailureKind::NoProgram};
    m_cycle->setConfinement(confinement);
    m_cancelled = false;
    m_timedOut = false;
    m_outputLimited = false;
    m_clock.start();
    return m_cycle->start(std::move(request));
}

void PreviewRunner::cancel()
{
    if (!m_cycle->isBusy())
        return;
    m_cancelled = true;
    m_cycle->stop();
}

void PreviewRunner::onCommandFinished(const RunOutcome &)
{
    m_timeLimit.stop();
    // The kernel stopped every write at the limit: a file that reached it was cut there.
    m_outputLimited = m_cycle->outputBytesSoFar() >= kOutputLimit;
}

void PreviewRunner::onEnded(const RunCycleEnd &cycleEnd)
{
    m_timeLimit.stop();
    PreviewEnd end;
    end.cycle = cycleEnd;
    end.outcome = m_cycle->outcome();
    end.elapsedMs = m_clock.elapsed();
    const bool wentWell = cycleEnd.what == RunCycleEnd::What::Loaded &&
                          end.outcome.end == RunOutcome::End::Exited && end.outcome.exitCode == 0;
    if (m_cancelled)
        end.what = PreviewEnd::What::Cancelled;
    else if (m_timedOut)
        end.what = PreviewEnd::What::TimedOut;
    else if (m_outputLimited)
        end.what = PreviewEnd::What::OutputLimit;
    else
        end.what = wentWell ? PreviewEnd::What::Shown : PreviewEnd::What::Failed;
    if (end.what != PreviewEnd::What::Shown)
        (void)m_cycle->takeResult(); // lets go of an output that is not shown
    emit ended(end);
}
