/*
 * Binds the run's signals to two status widgets: the preview of the command line, which it creates
 * and places in the status area, and the shared status line of progress and outcome. The command
 * and parameter fields and the parameter quoting redraw the preview, except while the controller
 * is busy. The Saving phase starts the clock and the half-second progress timer, shows the run's
 * own command and sets the status line running. The stop request, the command's outcome and the
 * run's end each stop the timer, and the end also adds notes or failure messages before redrawing
 * the preview from the fields.
 */
#include "ui/run/run_status.h"

#include <QLineEdit>
#include <QTimer>

#include "core/command/command_line.h"
#include "core/command/exit_status.h"
#include "platform/desktop/script_files.h"
#include "ui/exchange/exchange_controller.h"
#include "ui/messages/encoding_messages.h"
#include "ui/messages/run_messages.h"
#include "ui/run/outcome_text.h"
#include "ui/run/run_controller.h"
#include "ui/run/run_preview.h"
#include "ui/run/status_line.h"
#include "ui/window/window_host.h"

namespace {

// Twice a second: often enough to watch a long command, seldom enough to cost nothing.
constexpr int kProgressIntervalMs = 500;

} // namespace

RunStatus::RunStatus(WindowHost &host, RunController &run, StatusLine *line, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_run(run)
    , m_line(line)
{
    setObjectName(QStringLiteral("RunStatus"));
    m_preview = new RunPreview;
    m_host.placeInStatusArea(StatusPlace::CommandLine, m_preview);
    m_progress = new QTimer(this);
    m_progress->setInterval(kProgressIntervalMs);
    // The timer is started only by the Saving phase, so nothing ticks before a run.
    connect(m_progress, &QTimer::timeout, this, &RunStatus::showProgress);

    RunCycle &cycle = m_run.cycle();
    connect(&cycle, &RunCycle::phaseChanged, this, &RunStatus::onPhaseChanged);
    connect(&cycle, &RunCycle::commandFinished, this, &RunStatus::showOutcome);
    connect(&m_run, &RunController::stopping, this, &RunStatus::showStopping);
    connect(&m_run, &RunController::ended, this, &RunStatus::showEnd);
    // The status line's stop button goes straight to the controller; this class hears of it again
    // through RunController::stopping.
    connect(m_line, &StatusLine::stopRequested, &m_run, &RunController::stop);

    const MainWindowControls &ui = m_host.controls();
    // The command field, each parameter field and the quoting choice all redraw the preview.
    connect(ui.command, &QLineEdit::textChanged, this, &RunStatus::showNextRun);
    for (QLineEdit *parameter : ui.parameters)
        connect(parameter, &QLineEdit::textChanged, this, &RunStatus::showNextRun);
    connect(&m_run, &RunController::parametersQuotingChanged, this, &RunStatus::showNextRun);
    // Fills the preview once, so it matches the fields before anything is typed.
    showNextRun();
}

void RunStatus::showNextRun()
{
    // While a run is under way the line shows that run; its end brings the fields back.
    if (m_run.isBusy())
        return;
    m_preview->showNextRun(m_host.controls().command->text(), m_run.parametersForRun(),
                           platformCommandInterpreter());
}

void RunStatus::showLeftoverParameters(const QStringList &values)
{
    // An empty list clears the note; otherwise the values follow the heading one space apart, so
    // {"a", "b"} ends the note with "a b".
    m_preview->setLeftoverNote(values.isEmpty()
                                   ? QString()
                                   : QStringLiteral("前のスクリプトの引数が付きます: ") +
                                         values.join(QLatin1Char(' ')));
    // The preview shows a new note only with its next showNextRun(), so the line is redrawn at
    // once.
    showNextRun();
}

void RunStatus::onPhaseChanged(RunCycle::Phase phase)
{
    // Saving is the first phase of a run, so the clock and the ticks count from here and elapsed
    // times include the input's save.
    if (phase != RunCycle::Phase::Saving)
        return;
    m_clock.start();
    m_progress->start();
    const RunRequest &request = m_run.cycle().request();
    // The preview shows the request that was taken, not the fields, which the user may edit while
    // the run goes on.
    m_preview->showRunning(request.command, request.parameters);
    m_line->showRunning();
}

void RunStatus::showProgress()
{
    m_line->showProgress(m_clock.elapsed(), m_run.cycle().outputBytesSoFar());
}

void RunStatus::showStopping()
{
    m_progress->stop();
    m_line->showStopping();
}

void RunStatus::showOutcome(const RunOutcome &outcome)
{
    m_progress->stop();
    const olvenar::CommandInterpreter interpreter = platformCommandInterpreter();
    // Any end but Exited reads as a failure; an exit status is judged by the command of the line
    // that gave it, under the platform's interpreter.
    olvenar::StatusMeaning meaning = olvenar::StatusMeaning::Failure;
    if (outcome.end == RunOutcome::End::Exited) {
        // Which command of the line gave the status, read from the line the interpreter got.
        const std::string body(olvenar::CommandBody(m_run.cycle().commandLine()));
        meaning = olvenar::MeaningOfExitStatus(
            outcome.exitCode, olvenar::StatusCommandName(body, interpreter), interpreter);
    }
    m_line->showOutcome(outcome, explainOutcome(outcome, meaning, m_clock.elapsed()));
}

void RunStatus::showEnd(const RunRecord &record)
{
    // Stopped again here, since some ends, such as a failed save, never pass through
    // showOutcome().
    m_progress->stop();
    const QString encoding = exchangeEncodingName(record.format);
    switch (record.end.what) {
    case RunCycleEnd::What::Loaded: {
        QStringList notes;
        if (record.formatFollowsScript)
            notes << scriptEncodingNote(encoding);
        if (record.replacedCharacters > 0)
            notes << replacedCharactersNote(record.replacedCharacters, encoding);
        // At most one of the three output notes: binary first, then the encoding it was read as,
        // then the count of replaced bytes.
        if (record.report.binary)
            notes << outputBinaryNote();
        else if (!record.report.readAs.isEmpty())
            notes << outputReadAsNote(record.report.readAs, encoding);
        else if (record.report.replacedBytes > 0)
            notes << outputReplacedNote(record.report.replacedBytes, encoding);
        if (!notes.isEmpty())
            m_line->appendNote(notes.join(QStringLiteral("　")));
        break;
    }
    case RunCycleEnd::What::StoppedWhileSaving: {
        // No command ran, so no outcome came from the cycle; a stopped outcome is made here so the
        // line still says the run was stopped.
        RunOutcome stopped;
        stopped.end = RunOutcome::End::Stopped;
        showOutcome(stopped);
        break;
    }
    case RunCycleEnd::What::StoppedWhileRunning:
    case RunCycleEnd::What::StartFailed:
        break; // the command's end said so
    case RunCycleEnd::What::SaveFailed:
        // Input the encoding cannot hold gets a message naming the encoding; any other failure
        // gets the plain not-saved message.
        m_line->showMessage(record.end.failure.kind == olvenar::FailureKind::Unencodable
                                ? unencodableStatus(record.end.failure, encoding)
                                : inputNotSavedStatus(record.end.failure));
        break;
    case RunCycleEnd::What::LoadFailed:
        m_line->showMessage(resultNotLoadedStatus(record.end.failure));
        break;
    }
    // Brings the preview back from the run's command to the fields.
    showNextRun();
}
