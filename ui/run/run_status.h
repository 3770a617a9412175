#pragma once

#include <QElapsedTimer>
#include <QObject>

#include "platform/run/run_cycle.h"

class RunController;
class RunPreview;
class StatusLine;
class QTimer;
class WindowHost;
struct RunRecord;

// The status lines of runs, bound to the run's signals: the line that Run will start (or
// that runs), and how the current or last run goes: its time and output twice a second, the
// stop under way, then the end with what it means, what failed, and how the output read.
class RunStatus : public QObject
{
    Q_OBJECT
public:
    // `line` is the status line, which the window shares with passing notes.
    RunStatus(WindowHost &host, RunController &run, StatusLine *line, QObject *parent = nullptr);

    RunPreview *preview() const { return m_preview; }

    // The next run's line: the fields or the quoting of parameters changed.
    void showNextRun();
    // Parameters that an earlier script left in their fields, which the next run passes to a
    // command that is not that script's; none for an empty list.
    void showLeftoverParameters(const QStringList &values);

private:
    void onPhaseChanged(RunCycle::Phase phase);
    void showProgress();
    void showStopping();
    void showOutcome(const RunOutcome &outcome);
    void showEnd(const RunRecord &record);

    WindowHost &m_host;
    RunController &m_run;
    StatusLine *m_line = nullptr;
    RunPreview *m_preview = nullptr;
    QTimer *m_progress = nullptr; // runs only while a run is under way
    QElapsedTimer m_clock;        // from the start of the run
};
