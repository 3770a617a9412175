#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <array>

#include "platform/run/run_cycle.h"
#include "ui/run/run_record.h"

class CommandScript;
class ExchangeController;
class QAction;
class QShortcut;
class WindowHost;

// The run of a command and the two buttons beside it: "実行" (and Ctrl+Enter, F5) takes the
// request from the fields at the click and hands it to the run cycle; Esc stops the run;
// "↑上に移動" moves the result into the input area; "Clear" empties the result area. The
// result area shows each result as one step that Ctrl+Z there takes back, so a failed run
// never throws the last good result away.
class RunController : public QObject
{
    Q_OBJECT
public:
    // `exchangeParent` is where the private working folder is made; empty for the system's
    // temporary folder. `script` names the script of the command field; `exchange` chooses the
    // encoding of each run.
    RunController(WindowHost &host, const CommandScript &script, ExchangeController &exchange,
                  const QString &exchangeParent, QObject *parent = nullptr);
    ~RunController() override;

    RunCycle &cycle() { return *m_cycle; }
    const RunCycle &cycle() const { return *m_cycle; }
    bool isBusy() const { return m_cycle->isBusy(); }

    // The parameters as the next run passes them: quoted one word each when the user chose so.
    std::array<QString, 3> parametersForRun() const;

    // What the fields hold now, as a run takes it at the click (a preview takes the same).
    struct Fields
    {
        RunStart start;
        RunRequest request;
        bool formatFollowsScript = false;
    };
    Fields takeFields() const;
    // "引数を1つの語として渡す".
    QAction *quoteParametersAction() const { return m_quoteParameters; }

    // Ends the run early (Esc, the status line's stop button): a run that has not started its
    // command yet never starts it, a command that runs is ended with all it started.
    void stop();
    // Ends a command that still runs: the window is closing.
    void finish();

signals:
    // The command has started; the request is what the fields held at the click.
    void started(const RunStart &start);
    // The cycle has ended, whatever its outcome; the window is idle again.
    void ended(const RunRecord &record);
    // The next run's line changed: the quoting of its parameters was turned on or off.
    void parametersQuotingChanged();
    // The result area was emptied by "Clear".
    void cleared();
    // The user asked the run under way to stop; its end follows.
    void stopping();

private:
    void run();
    void runAgain(RunRequest request);
    void moveUp();
    void moveUpNow();
    void clear();
    void onPhaseChanged(RunCycle::Phase phase);
    void onCommandFinished(const RunOutcome &outcome);
    void onEnded(const RunCycleEnd &end);
    void showResult(RunRecord &record);
    void showFailure(const RunCycleEnd &end);
    void offerToRunReplacing(const olvenar::Failure &failure);
    void createKeys();

    WindowHost &m_host;
    const CommandScript &m_script;
    ExchangeController &m_exchange;
    RunCycle *m_cycle = nullptr;
    QShortcut *m_stopKey = nullptr;
    QAction *m_quoteParameters = nullptr;
    QElapsedTimer m_clock; // from the click

    // The run under way, taken at the click: the request holds the parameters quoted when
    // they go as one word each, the history keeps what the user typed.
    RunStart m_start;
    bool m_formatFollowsScript = false;
    std::int64_t m_replacedCharacters = 0; // by the run under way, which the user let replace
    // Kept until the cycle's end, to run it again with what the encoding lacks replaced.
    RunRequest m_request;
    // What a run that did not end well wrote, while the result area may show it: Move up of
    // it, as of an empty result, asks first.
    olvenar::TextDocument m_questionable;
    bool m_questionableIsCutShort = false;
};
