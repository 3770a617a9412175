#pragma once

#include <QWidget>

#include "platform/run/command_runner.h"

class QLabel;
class QPushButton;

// What one line says about how a run's command ended.
QString describeOutcome(const RunOutcome &outcome);

// The line below the window's layout that tells how the last run went: the exit status and
// the first line of standard error, with the whole of standard error one click away, and a
// stop control while a run is under way.
class StatusLine : public QWidget
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);

    void showRunning();
    void showMessage(const QString &message);
    void showOutcome(const RunOutcome &outcome);

    QString message() const;
    QString errorOutput() const { return m_errorOutput; }

signals:
    void stopRequested();

private:
    void showErrorOutput();

    QLabel *m_message = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_details = nullptr;
    QString m_errorOutput;
};
