#pragma once

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "core/command/run_chain.h"
#include "core/history/command_history.h"
#include "platform/run/run_cycle.h"
#include "platform/settings/settings_store.h"
#include "ui/main_window/hint_window.h"
#include "ui/main_window/layout.h"
#include "ui/text_view/text_view.h"

class CommandRecall;
class FindBar;
class ExchangeMenu;
class FolderMemory;
class FolderPane;
class HistoryList;

class InputArea;
struct LoadedInputFile;
namespace olvenar {
class KeptHistory;
class RegistryApi;
class Regstry;
} // namespace olvenar
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QShortcut;
class QTimer;
class RunPreview;
class StatusLine;
class StatusLocation;

// Form1, the main window: its layout, and the handlers of the Run, Move-up and Clear buttons.
// A click on Run takes the request from the fields and hands it to the run cycle, which goes
// save → start → wait → load without ever blocking the event loop; the window shows what the
// cycle reports.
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
    bool isRunning() const { return m_cycle->isRunning(); }
    const ExchangeFolder &exchangeFolder() const { return m_cycle->exchangeFolder(); }
    FolderPane *pane(int index) const { return m_panes[index]; }
    const QString &scriptPath() const { return m_scriptPath; }
    HintWindow *hintWindow() const { return m_hint; }

    // How the Open item asks for a file: given the name confirmed last, returns the name to
    // use (the same one when the user cancels). Tests give a chooser of their own.
    using FileChooser = std::function<QString(QWidget *parent, const QString &previous)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // The most bytes of a command's output that a run loads (half of the memory available,
    // unless set); more is refused with a message. Tests set a small one.
    void setLargestLoadableResult(qint64 bytes) { m_cycle->setLargestLoadableResult(bytes); }

    // Opens the files named on the command line, once the window has started up: the input
    // pane moves to the first file's folder as Open moves it, and the file is loaded as a
    // click on it there loads it. What is not opened is named in a message.
    void openFiles(const QStringList &paths);

    // Input files larger than this many bytes are read on a worker while the window goes on
    // answering; smaller ones at once, as the click. Tests set a small one.
    void setLargestInstantInput(qint64 bytes) { m_largestInstantInput = bytes; }

signals:
    // A run cycle has ended, whatever its outcome; the window is idle again.
    void runCycleEnded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onRunClicked();
    void onMoveUpClicked();
    void onClearClicked();
    void stopRun();
    void onRunPhaseChanged(RunCycle::Phase phase);
    void onCommandFinished(const RunOutcome &outcome);
    void onRunCycleEnded(const RunCycleEnd &end);
    void showResult();
    void endCycle();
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
    void showInputFile(const QString &path, const olvenar::TextDocument &document,
                       RowIndex *measured);
    void onInputFileLoaded();
    void selectScript(const QString &path);
    void setCaption(int field, const QString &caption);
    QString hintTextOfSelectedScript() const;
    void onHintClicked();

    // The status area: what Run will start, how a run goes and went, where things are; the
    // choice to pass parameters as one word each (main_window_status.cpp).
    void createStatusArea();
    std::array<QString, 3> parametersForRun() const;
    void showNextRun();
    void showRunStarted();
    void showRunProgress();
    void showStopping();
    void showRunOutcome(const RunOutcome &outcome);
    void showRunEnded();
    void showStartFolder();
    void onQuoteParametersToggled(bool on);

    // The keys that run from anywhere, and what the controls say about them
    // (main_window_keys.cpp).
    void createRunKeys();

    // Files from outside: the command line and drops (main_window_outside.cpp).
    void acceptFilesFromOutside();
    void onInputAreaFilesDropped(const QList<QUrl> &urls);
    void onScriptPaneFilesDropped(const QList<QUrl> &urls);
    void showInputPaneAt(const QString &fileName);

    // The command history: remembering each run's command, Up and Down, the list, clearing
    // (main_window_history.cpp).
    void createHistory();
    void rememberRunCommand();
    QString scriptPathOfCommand() const;
    void showHistoryList();
    void takeHistoryEntry(const olvenar::HistoryEntry &entry);
    void forgetHistoryEntry(const olvenar::HistoryEntry &entry);
    void askToClearHistory();
    void historyChanged();
    void showHistoryState();

    // Finding text in the text areas: Ctrl+F opens the bar beside the status line
    // (main_window_find.cpp).
    void createFindKeys();
    void openFindBar(TextView *area);

    // The chain of runs that Move up linked, and saving it as a script
    // (main_window_chain.cpp).
    void createChain();
    void followRunInChain(const RunCycleEnd &end);
    void followInputInChain();
    void onSaveChainTriggered();
    void updateChainAction();

    // The exchange files' encoding (main_window_encoding.cpp).
    void createExchangeMenu();
    void onExchangeFormatChosen(const olvenar::ExchangeFormat &format);
    void noteScriptEncoding(const QString &path, const QString &decodedAs);
    std::optional<olvenar::ExchangeEncoding> scriptEncodingOf(const QString &path);
    olvenar::ExchangeFormat exchangeFormatForRun(const QString &scriptPath, bool &followsScript);
    static QString encodingNameOf(const olvenar::ExchangeFormat &format);
    // Asks whether to `action` with the characters the encoding cannot hold replaced; `then`
    // learns the answer.
    void askToReplaceUnencodable(const olvenar::Failure &failure, const QString &encoding,
                                 const QString &action, const QString &buttonName,
                                 std::function<void(bool replace)> then);
    void offerToRunAnyway(const olvenar::Failure &failure);
    void showOutputNotes(const OutputReport &report);

    // Saving the result (main_window_save.cpp).
    void createResultSaving();
    void updateSaveResultAction();
    void onSaveResultTriggered();
    void confirmAndSaveResult(const QString &path, const olvenar::ExchangeFormat &format);
    void saveResult(const QString &path, const olvenar::ExchangeFormat &format,
                    bool replaceUnencodable);
    void onResultSaved();
    void offerToSaveAnyway(const olvenar::Failure &failure);

    MainWindowControls m_ui;
    StatusLine *m_status = nullptr;
    FindBar *m_find = nullptr;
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

    RunCycle *m_cycle = nullptr;

    RunPreview *m_preview = nullptr;
    StatusLocation *m_location = nullptr;
    QAction *m_quoteParameters = nullptr;
    QTimer *m_progressTimer = nullptr; // runs only while a run is under way
    QElapsedTimer m_runClock;          // from the click on Run
    QMenu *m_fileMenu = nullptr;
    std::unique_ptr<olvenar::KeptHistory> m_history;
    CommandRecall *m_recall = nullptr;
    QPointer<HistoryList> m_historyList;
    QAction *m_historyButton = nullptr; // the drop-down at the command field's right end
    QTimer *m_historyRetry = nullptr;   // offers a history that was not kept to the store again
    // The command texts that filled the field with a script's path: by a pick in the script
    // pane, and with an entry taken from the history.
    QString m_pickedCommand;
    QString m_pickedScript;
    QString m_recalledCommand;
    QString m_recalledScript;
    QString m_runScriptPath; // of the run under way, taken at the click
    // The parameters of the run under way as typed, taken at the click: the request holds them
    // quoted when they go as one word each, and the history keeps what the user typed.
    std::array<QString, 3> m_runTypedParameters;

    olvenar::RunChain m_chain;
    bool m_movingUp = false;
    QAction *m_saveChain = nullptr;

    ExchangeMenu *m_exchangeMenu = nullptr;
    olvenar::ExchangeFormat m_exchangeFormat; // the menu's choice
    // The scripts read so far, with the encoding that their runs follow (none for UTF-8 and
    // ASCII), and those for which the user has picked in the menu since, which the menu's
    // choice then governs.
    QHash<QString, std::optional<olvenar::ExchangeEncoding>> m_scriptEncodings;
    QSet<QString> m_scriptsFollowingMenu;
    olvenar::ExchangeFormat m_runFormat; // of the run under way or last run
    bool m_runFollowsScript = false;
    RunRequest m_lastRequest;               // kept until the cycle's end, to run again replacing
    olvenar::ExchangeFormat m_resultFormat; // of the run that made the result

    QAction *m_saveResult = nullptr;
    QFutureWatcher<olvenar::Result<void>> m_resultSaving;
    bool m_saveUnderWay = false; // from the confirmed choice to the write's end
    QString m_lastSaveFolder;
    QString m_savingPath;
    olvenar::ExchangeFormat m_savingFormat;
    bool m_savingOverFile = false;

    // The input file being read on a worker. Each load counts on, so that a load that ends
    // after a newer one began is dropped: the newest click, drop or command line wins.
    QFutureWatcher<std::shared_ptr<LoadedInputFile>> m_inputLoading;
    quint64 m_inputLoadSerial = 0;
    qint64 m_largestInstantInput = 8 * 1024 * 1024;
};
