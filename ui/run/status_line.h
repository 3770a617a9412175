#pragma once

#include <QWidget>

#include "platform/run/command_runner.h"
#include "ui/run/outcome_text.h"

class ElidedLabel;
class QPushButton;

// The line of the status area that tells how the current or last run goes: while a command
// runs, the time and the output so far, with a stop control; "停止しています…" from a request
// to stop until the command has ended; then the exit status with what it means, the run's
// duration and the first line of standard error, with the whole of standard error one click
// away. An end that is not clean is coloured.
class StatusLine : public QWidget
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);

    void showRunning();
    void showProgress(qint64 elapsedMs, qint64 outputBytes);
    void showStopping();
    void showMessage(const QString &message);
    void showOutcome(const RunOutcome &outcome, const OutcomeText &text);
    // Adds `note` after what the line says, keeping its colour and details.
    void appendNote(const QString &note);

    QString message() const;
    OutcomeTone tone() const { return m_tone; }
    QString errorOutput() const { return m_errorOutput; }

signals:
    void stopRequested();

private:
    void setTone(OutcomeTone tone);
    void showErrorOutput();

    ElidedLabel *m_message = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_details = nullptr;
    QString m_errorOutput;
    OutcomeTone m_tone = OutcomeTone::Plain;
};
