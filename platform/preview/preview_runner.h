#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "platform/preview/sandbox.h"
#include "platform/run/run_cycle.h"

// How a preview ended.
struct PreviewEnd
{
    enum class What {
        Shown,       // the command ended well and its output is loaded (takeResult)
        Failed,      // it ended badly, or could not start or be loaded: see `cycle`, `outcome`
        TimedOut,    // it ran past PreviewRunner::kTimeLimitMs and was ended
        OutputLimit, // it wrote PreviewRunner::kOutputLimit and was ended
        Cancelled,   // a newer preview or a run took its place
    };
    What what = What::Failed;
    RunCycleEnd cycle;
    RunOutcome outcome;
    qint64 elapsedMs = 0; // from the start
};

// Runs one preview at a time: a run cycle of its own whose command runs in the sandbox
// (sandbox.h), stopped at the time limit or the output limit, its whole process tree ended
// when it is cancelled. Refuses to start where there is no sandbox. Knows nothing of windows.
class PreviewRunner : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeLimitMs = 3000;
    static constexpr qint64 kOutputLimit = qint64(16) << 20;
    // Of the data of each process a preview starts.
    static constexpr qint64 kMemoryLimit = qint64(1) << 30;

    // `exchangeParent` is where its private working folder is made; empty for the system's
    // temporary folder.
    explicit PreviewRunner(const QString &exchangeParent = QString(), QObject *parent = nullptr);
    ~PreviewRunner() override;

    const SandboxCheck &sandbox() const { return checkSandbox(); }

    // Starts a preview of `request` in the current directory. Refused while one is under way
    // (Busy: cancel it and wait for its end) and where no sandbox can be made (NoProgram).
    olvenar::Result<void> start(RunRequest request);
    // Ends the preview under way with everything it started; `ended` says Cancelled.
    void cancel();
    bool isBusy() const { return m_cycle->isBusy(); }

    // The output of the last preview that ended Shown, handed over once.
    LoadedResult takeResult() { return m_cycle->takeResult(); }
    const RunCycle &cycle() const { return *m_cycle; }

signals:
    void ended(const PreviewEnd &end);

private:
    void onCommandFinished(const RunOutcome &outcome);
    void onEnded(const RunCycleEnd &end);

    RunCycle *m_cycle = nullptr;
    QTimer m_timeLimit;
    QElapsedTimer m_clock;
    bool m_cancelled = false;
    bool m_timedOut = false;
    bool m_outputLimited = false;
};
