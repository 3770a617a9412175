#pragma once

#include <QFutureWatcher>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

#include "platform/run/command_runner.h"
#include "platform/run/exchange_file.h"
#include "platform/run/exchange_folder.h"
#include "platform/settings/settings_store.h"
#include "ui/main_window/hint_window.h"
#include "ui/main_window/layout.h"
#include "ui/text_view/text_view.h"

class FolderMemory;
class FolderPane;

class InputArea;
namespace olvenar {
class RegistryApi;
class Regstry;
}
class QLabel;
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
    // `settingsPath` is the settings store's file; empty for the user's own.
    explicit MainWindow(const QString &exchangeParent = QString(),
                        const QString &settingsPath = QString(), QWidget *parent = nullptr);
    ~MainWindow() override;

    const MainWindowControls &controls() const { return m_ui; }
    bool isRunning() const { return m_phase != Phase::Idle; }
    const ExchangeFolder &exchangeFolder() const { return m_exchange; }
    FolderPane *pane(int index) const { return m_panes[index]; }
    const QString &scriptPath() const { return m_scriptPath; }
    HintWindow *hintWindow() const { return m_hint; }

    // How the Open item asks for a file: given the name confirmed last, returns the name to
    // use (the same one when the user cancels). Tests give a chooser of their own.
    using FileChooser = std::function<QString(QWidget *parent, const QString &previous)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // The most bytes of a command's output that a run loads (kLargestLoadableResult unless
    // set); more is refused with a message. Tests set a small one.
    void setLargestLoadableResult(qint64 bytes) { m_largestResult = bytes; }

signals:
    // A run cycle has ended, whatever its outcome; the window is idle again.
    void runCycleEnded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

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
    void reportFailure(const QString &what, const QString &error, const QString &path,
                       const QString &detail = QString());
    void showMessage(const QString &text);

    // The panes, the remembered folders and start-up (main_window_panes.cpp).
    void createPanes();
    void startUp();
    void placeAtBottomRight();
    void onOpenTriggered();
    void onEditClicked(int pane);
    void showSettingsState();

    // Selecting files and the hint window (main_window_selection.cpp).
    void onFileClicked(int pane);
    void loadInputFile(const QString &path);
    void selectScript(const QString &path);
    void setCaption(int field, const QString &caption);
    QString hintTextOfSelectedScript() const;
    void onHintClicked();

    MainWindowControls m_ui;
    StatusLine *m_status = nullptr;
    QShortcut *m_stopShortcut = nullptr;

    SettingsStore m_store;
    std::unique_ptr<olvenar::Regstry> m_registry;
    FolderMemory *m_folderMemory = nullptr;
    QLabel *m_settingsState = nullptr; // says when the settings store could not be used
    std::array<FolderPane *, 2> m_panes{};
    FileChooser m_chooseFile;
    QString m_openFileName; // the file confirmed last in the Open dialog
    QString m_scriptPath;   // the script selected last; not kept between runs
    QPointer<HintWindow> m_hint;
    bool m_startedUp = false;

    ExchangeFolder m_exchange;
    CommandRunner *m_runner = nullptr;
    QFutureWatcher<ExchangeWrite> m_saving;
    QFutureWatcher<LoadedResult> m_loading;
    Phase m_phase = Phase::Idle;
    bool m_stopBeforeLaunch = false;
    qint64 m_largestResult = kLargestLoadableResult;
    RunOutcome m_outcome; // how the command of the current cycle ended
};
