#pragma once

#include <QFutureWatcher>
#include <QHash>
#include <QMainWindow>
#include <array>

#include "platform/command_runner.h"
#include "platform/exchange_file.h"
#include "platform/exchange_folder.h"
#include "ui/text_view.h"

class InputArea;
class QLineEdit;
class QPushButton;
class QShortcut;
class StatusLine;

// What a worker thread hands back after reading a run's result: the text and its row index.
struct LoadedResult
{
    ExchangeRead read;
    RowIndex index;
};

// Form1, the main window: its layout, and the handlers of the Run, Move-up and Clear buttons.
// A run goes save → start → wait → load without ever blocking the event loop: the save and
// the load run on a worker thread, and the wait is the command's own end notification.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // `exchangeParent` is where the private working folder is made; empty for the system's
    // temporary folder.
    explicit MainWindow(const QString &exchangeParent = QString(), QWidget *parent = nullptr);
    ~MainWindow() override;

    QWidget *control(const QString &name) const { return m_controls.value(name); }
    bool isRunning() const { return m_phase != Phase::Idle; }
    const ExchangeFolder &exchangeFolder() const { return m_exchange; }

signals:
    // A run cycle has ended, whatever its outcome; the window is idle again.
    void runCycleEnded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Phase { Idle, Saving, Running, Loading };

    void onRunClicked();
    void onMoveUpClicked();
    void onClearClicked();
    void stopRun();
    void onSaved();
    void onCommandFinished(const RunOutcome &outcome);
    void onLoaded();
    void endCycle();
    void reportFailure(const QString &what, const QString &error, const QString &path);

    QHash<QString, QWidget *> m_controls;
    InputArea *m_input = nullptr;
    TextView *m_result = nullptr;
    QLineEdit *m_command = nullptr;
    std::array<QLineEdit *, 3> m_parameters{};
    QPushButton *m_run = nullptr;
    StatusLine *m_status = nullptr;
    QShortcut *m_stopShortcut = nullptr;

    ExchangeFolder m_exchange;
    CommandRunner *m_runner = nullptr;
    QFutureWatcher<ExchangeWrite> m_saving;
    QFutureWatcher<LoadedResult> m_loading;
    Phase m_phase = Phase::Idle;
    bool m_stopBeforeLaunch = false;
};
