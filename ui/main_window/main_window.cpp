#include "ui/main_window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QThreadPool>

#include "core/command/command_line.h"
#include "core/history/kept_history.h"
#include "core/settings/regstry.h"
#include "platform/settings/settings_store.h"
#include "ui/folder_pane/folder_memory.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/main_window/find_bar.h"
#include "ui/main_window/help_menu.h"
#include "ui/main_window/hint_window.h"
#include "ui/text_view/input_area.h"
#include "ui/main_window/layout.h"
#include "ui/messages/run_messages.h"
#include "ui/main_window/status_line.h"
#include "ui/main_window/status_location.h"
#include "ui/main_window/window_icon.h"

namespace {

// The client area keeps the layout's size: nothing is laid out again when the window is
// resized, so a larger window shows more background and a smaller one hides controls.
class LayoutCanvas : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override
    {
        return {twipsToPixels(kClientWidthTwips), twipsToPixels(kClientHeightTwips)};
    }
    QSize minimumSizeHint() const override { return {0, 0}; }
};

// How long a call on the settings store may hold up the window while another program keeps
// the store locked. Two running copies hold it for milliseconds; a folder that could not be
// stored meanwhile is tried again later (FolderMemory), so a short wait loses nothing.
constexpr int kStoreWaitMs = 200;

} // namespace

MainWindow::MainWindow(const QString &exchangeParent, const QString &settingsPath,
                       QWidget *parent)
    : QMainWindow(parent)
    , m_store(openSettingsStore(settingsPath, kStoreWaitMs))
    , m_registry(std::make_unique<olvenar::Regstry>(*m_store.registry))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Olvenar Ver1.0 By K.Ostrade(Quendrell)"));
    setWindowIcon(makeWindowIcon());

    auto *canvas = new LayoutCanvas(this);
    canvas->setObjectName(QStringLiteral("Form1Client"));
    canvas->setAutoFillBackground(true);
    QPalette palette = canvas->palette();
    palette.setColor(QPalette::Window, QColor(colourName(kWindowBackground)));
    canvas->setPalette(palette);
    setCentralWidget(canvas);
    m_ui = buildControls(canvas);

    QMenu *menu = menuBar()->addMenu(QStringLiteral("ファイル"));
    menu->setObjectName(QStringLiteral("Menu"));
    m_fileMenu = menu;
    QAction *open = menu->addAction(QStringLiteral("開く"));
    open->setObjectName(QStringLiteral("Open"));
    connect(open, &QAction::triggered, this, &MainWindow::onOpenTriggered);
    addHelpMenu(this);

    createStatusArea();
    statusBar()->setSizeGripEnabled(true);

    m_cycle = new RunCycle(exchangeParent, this);
    // The result's rows are laid out on the worker that loads it, not on the window's thread.
    m_cycle->setResultPreparation(
        [](const olvenar::TextDocument &text) { return std::any(buildRowIndex(text)); });
    connect(m_cycle, &RunCycle::phaseChanged, this, &MainWindow::onRunPhaseChanged);
    connect(m_cycle, &RunCycle::commandFinished, this, &MainWindow::onCommandFinished);
    connect(m_cycle, &RunCycle::ended, this, &MainWindow::onRunCycleEnded);

    connect(m_ui.run, &QPushButton::clicked, this, &MainWindow::onRunClicked);
    connect(m_ui.moveUp, &QPushButton::clicked, this, &MainWindow::onMoveUpClicked);
    connect(m_ui.clear, &QPushButton::clicked, this, &MainWindow::onClearClicked);

    m_stopShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_stopShortcut->setEnabled(false);
    connect(m_stopShortcut, &QShortcut::activated, this, &MainWindow::stopRun);
    connect(m_status, &StatusLine::stopRequested, this, &MainWindow::stopRun);
    createRunKeys();
    createFindKeys();

    // adjustSize() would cap the window at two thirds of the screen.
    resize(sizeHint());

    createPanes();
    connect(&m_inputLoading, &QFutureWatcher<std::shared_ptr<LoadedInputFile>>::finished, this,
            &MainWindow::onInputFileLoaded);
    createResultSaving();
    createChain();
    m_fileMenu->addSeparator();
    createExchangeMenu();
    m_fileMenu->addAction(m_quoteParameters);
    m_fileMenu->addSeparator();
    createHistory();
    acceptFilesFromOutside();

    // Made now so that it exists for the whole life of the instance; a failure here is said
    // when the user runs a command, which tries again.
    (void)m_cycle->prepareFolder();
    m_ui.run->setFocus();
}

MainWindow::~MainWindow()
{
    // The hint window has no owner; it goes with the program.
    delete m_hint;
    // The panes watch the window's lists: they go before the lists do.
    for (FolderPane *&pane : m_panes) {
        delete pane;
        pane = nullptr;
    }
    // A command that still runs ends, and the workers finish, before the window they report to.
    m_resultSaving.waitForFinished();
    // A load under way reads only its own file and hands the text to no one once this is gone.
    m_inputLoading.waitForFinished();
    delete m_cycle;
    m_cycle = nullptr;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A last chance for folders that the settings store did not take before.
    if (!m_folderMemory->allStored())
        m_folderMemory->storeUnstored();
    if (!m_history->IsKept())
        m_history->StoreWaiting();
    if (m_cycle->phase() == RunCycle::Phase::Running)
        stopRun();
    QMainWindow::closeEvent(event);
}

void MainWindow::onRunClicked()
{
    if (m_cycle->isRunning())
        return;
    if (olvenar::TrimCommandText(m_ui.command->text().toStdString()).empty())
        return;

    // Everything the run works on is taken now: what is typed or picked while it runs belongs
    // to the next run.
    RunRequest request;
    request.command = m_ui.command->text();
    request.parameters = parametersForRun();
    for (std::size_t k = 0; k < m_runTypedParameters.size(); ++k)
        m_runTypedParameters[k] = m_ui.parameters[k]->text();
    request.input = m_ui.input->document(); // shares the bytes, copies none
    m_runScriptPath = scriptPathOfCommand();
    request.format = exchangeFormatForRun(m_runScriptPath, m_runFollowsScript);
    m_runFormat = request.format;
    m_lastRequest = request;
    if (const olvenar::Result<void> started = m_cycle->start(std::move(request)); !started) {
        showMessage(folderNotMadeMessage(started.failure()));
        m_status->showMessage(folderNotMadeStatus());
    }
}

void MainWindow::onRunPhaseChanged(RunCycle::Phase phase)
{
    if (phase == RunCycle::Phase::Saving) {
        m_ui.run->setEnabled(false);
        showRunStarted();
    }
    if (phase == RunCycle::Phase::Running)
        rememberRunCommand();
    if (phase == RunCycle::Phase::Loading)
        m_find->setAreaLoading(m_ui.result, true);
    // Only a run that has not yet loaded its result can be stopped.
    m_stopShortcut->setEnabled(phase == RunCycle::Phase::Saving
                               || phase == RunCycle::Phase::Running);
}

void MainWindow::onCommandFinished(const RunOutcome &outcome)
{
    showRunOutcome(outcome);
    if (outcome.end != RunOutcome::End::FailedToStart)
        setButtonColour(m_ui.run, kRunButtonRunColour);
}

void MainWindow::onRunCycleEnded(const RunCycleEnd &end)
{
    switch (end.what) {
    case RunCycleEnd::What::Loaded:
        showResult();
        break;
    case RunCycleEnd::What::StoppedWhileSaving: {
        RunOutcome stopped;
        stopped.end = RunOutcome::End::Stopped;
        showRunOutcome(stopped);
        break;
    }
    case RunCycleEnd::What::StoppedWhileRunning:
        break; // the command's end said so
    case RunCycleEnd::What::SaveFailed:
        if (end.failure.kind == olvenar::FailureKind::Unencodable) {
            offerToRunAnyway(end.failure);
            break;
        }
        showMessage(inputNotSavedMessage(end.failure));
        m_status->showMessage(inputNotSavedStatus(end.failure));
        break;
    case RunCycleEnd::What::StartFailed:
        showMessage(commandNotStartedMessage(end.failure));
        break;
    case RunCycleEnd::What::LoadFailed: {
        // What the command said about an end that was not clean often tells why its output
        // is missing.
        const RunOutcome &outcome = m_cycle->outcome();
        const bool clean = outcome.end == RunOutcome::End::Exited && outcome.exitCode == 0
                           && outcome.errorOutput.trimmed().isEmpty();
        showMessage(
            resultNotLoadedMessage(end.failure, clean ? QString() : describeOutcome(outcome)));
        m_status->showMessage(resultNotLoadedStatus(end.failure));
        break;
    }
    }
    followRunInChain(end);
    if (end.failure.kind != olvenar::FailureKind::Unencodable)
        m_lastRequest = RunRequest();
    endCycle();
}

void MainWindow::showResult()
{
    LoadedResult loaded = m_cycle->takeResult();
    m_resultFormat = m_runFormat;
    showOutputNotes(loaded.report);
    // Handing back the pages of a result of a gigabyte takes the system a tenth of a second:
    // the earlier result, unless the input area still shows it, goes on a worker.
    olvenar::TextDocument earlier = m_ui.result->document();
    if (RowIndex *index = std::any_cast<RowIndex>(&loaded.prepared))
        m_ui.result->setDocument(std::move(loaded.document), std::move(*index));
    else
        m_ui.result->setDocument(std::move(loaded.document));
    QThreadPool::globalInstance()->start([earlier = std::move(earlier)] {});
}

void MainWindow::endCycle()
{
    m_stopShortcut->setEnabled(false);
    m_ui.run->setEnabled(true);
    m_find->setAreaLoading(m_ui.result, false);
    showRunEnded();
    emit runCycleEnded();
}

void MainWindow::stopRun()
{
    // A cycle that is loading its result goes to its end; the others say at once that they
    // are stopping, since the command may take a moment to end.
    if (m_cycle->phase() == RunCycle::Phase::Saving || m_cycle->phase() == RunCycle::Phase::Running)
        showStopping();
    m_cycle->stop();
}

void MainWindow::onMoveUpClicked()
{
    m_movingUp = true; // the chain links what comes up (followInputInChain)
    // The result's bytes, shared: nothing is copied or decoded, whatever its size.
    m_ui.input->replaceText(m_ui.result->document());
    m_location->showMovedUp();
    m_movingUp = false;
}

void MainWindow::onClearClicked()
{
    m_ui.result->clear();
    m_chain.ResultCleared();
}

void MainWindow::showMessage(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                                text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("FailureMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
