#include "ui/main_window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QtConcurrent>

#include "core/command/command_line.h"
#include "core/settings/regstry.h"
#include "platform/settings/settings_store.h"
#include "ui/folder_pane/folder_memory.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/main_window/hint_window.h"
#include "ui/text_view/input_area.h"
#include "ui/main_window/layout.h"
#include "ui/main_window/status_line.h"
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
    , m_exchange(exchangeParent)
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
    QAction *open = menu->addAction(QStringLiteral("開く"));
    open->setObjectName(QStringLiteral("Open"));
    connect(open, &QAction::triggered, this, &MainWindow::onOpenTriggered);

    m_status = new StatusLine(this);
    statusBar()->addWidget(m_status, 1);
    statusBar()->setSizeGripEnabled(true);

    m_runner = new CommandRunner(this);
    connect(m_runner, &CommandRunner::finished, this, &MainWindow::onCommandFinished);
    connect(&m_saving, &QFutureWatcher<ExchangeWrite>::finished, this, &MainWindow::onSaved);
    connect(&m_loading, &QFutureWatcher<LoadedResult>::finished, this, &MainWindow::onLoaded);

    connect(m_ui.run, &QPushButton::clicked, this, &MainWindow::onRunClicked);
    connect(m_ui.moveUp, &QPushButton::clicked, this, &MainWindow::onMoveUpClicked);
    connect(m_ui.clear, &QPushButton::clicked, this, &MainWindow::onClearClicked);

    m_stopShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_stopShortcut->setEnabled(false);
    connect(m_stopShortcut, &QShortcut::activated, this, &MainWindow::stopRun);
    connect(m_status, &StatusLine::stopRequested, this, &MainWindow::stopRun);

    // adjustSize() would cap the window at two thirds of the screen.
    resize(sizeHint());

    createPanes();

    // Made now so that it exists for the whole life of the instance; a failure here is said
    // when the user runs a command, which tries again.
    m_exchange.ensure(nullptr);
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
    // The command, and the workers that write and read the exchange files, end before the
    // private folder goes away with its files.
    delete m_runner;
    m_runner = nullptr;
    if (m_phase == Phase::Saving)
        m_saving.waitForFinished();
    if (m_phase == Phase::Loading)
        m_loading.waitForFinished();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A last chance for folders that the settings store did not take before.
    if (!m_folderMemory->allStored())
        m_folderMemory->storeUnstored();
    if (m_phase == Phase::Running)
        stopRun();
    QMainWindow::closeEvent(event);
}

void MainWindow::onRunClicked()
{
    if (m_phase != Phase::Idle)
        return;
    if (olvenar::TrimCommandText(m_ui.command->text().toStdString()).empty())
        return;

    QString error;
    if (!m_exchange.ensure(&error)) {
        reportFailure(QStringLiteral("作業フォルダーを作成できませんでした。"), error, QString());
        m_status->showMessage(QStringLiteral("作業フォルダーを作成できませんでした。"));
        return;
    }
    m_ui.run->setEnabled(false);
    m_phase = Phase::Saving;
    m_stopBeforeLaunch = false;
    m_stopShortcut->setEnabled(true);
    m_status->showRunning();
    const QString path = m_exchange.inputPath();
    const QString text = m_ui.input->text(); // shared, not copied: the worker only reads it
    const QString staleOutputs[] = {m_exchange.outputPath(), m_exchange.errorOutputPath()};
    m_saving.setFuture(QtConcurrent::run([path, text, staleOutputs] {
        // A result left from an earlier run must never pass for this run's. Removing one of
        // hundreds of megabytes takes the file system a while, so not on the window's thread.
        for (const QString &stale : staleOutputs)
            QFile::remove(stale);
        return writeExchangeFile(path, text);
    }));
}

void MainWindow::onSaved()
{
    const ExchangeWrite saved = m_saving.result();
    if (!saved.ok) {
        reportFailure(QStringLiteral("入力テキストを保存できませんでした。"), saved.error,
                      m_exchange.inputPath());
        m_status->showMessage(QStringLiteral("入力テキストを保存できませんでした: ") + saved.error);
        endCycle();
        return;
    }
    if (m_stopBeforeLaunch) {
        RunOutcome stopped;
        stopped.end = RunOutcome::End::Stopped;
        m_status->showOutcome(stopped);
        endCycle();
        return;
    }
    const std::string line = olvenar::ComposeCommandLine(
        m_ui.command->text().toStdString(), m_ui.parameters[0]->text().toStdString(),
        m_ui.parameters[1]->text().toStdString(), m_ui.parameters[2]->text().toStdString());
    m_phase = Phase::Running;
    m_runner->start(line, m_exchange.inputPath(), m_exchange.outputPath(),
                    m_exchange.errorOutputPath());
}

void MainWindow::onCommandFinished(const RunOutcome &outcome)
{
    m_outcome = outcome;
    m_status->showOutcome(outcome);
    if (outcome.end == RunOutcome::End::FailedToStart) {
        reportFailure(QStringLiteral("コマンドを開始できませんでした。"), outcome.startError,
                      QString());
        endCycle();
        return;
    }
    setButtonColour(m_ui.run, kRunButtonRunColour);
    if (outcome.end == RunOutcome::End::Stopped) {
        endCycle();
        return;
    }
    m_phase = Phase::Loading;
    m_stopShortcut->setEnabled(false);
    const QString path = m_exchange.outputPath();
    m_loading.setFuture(QtConcurrent::run([path, largest = m_largestResult] {
        LoadedResult loaded;
        loaded.read = readExchangeFile(path, largest);
        if (loaded.read.ok)
            loaded.index = buildRowIndex(loaded.read.text);
        return loaded;
    }));
}

void MainWindow::onLoaded()
{
    LoadedResult loaded = m_loading.future().takeResult();
    if (loaded.read.ok) {
        m_ui.result->setText(loaded.read.text, std::move(loaded.index));
    } else {
        // What the command said about an end that was not clean often tells why its output
        // is missing.
        const bool clean = m_outcome.end == RunOutcome::End::Exited && m_outcome.exitCode == 0
                           && m_outcome.errorOutput.trimmed().isEmpty();
        reportFailure(QStringLiteral("結果を読み込めませんでした。"), loaded.read.error,
                      m_exchange.outputPath(), clean ? QString() : describeOutcome(m_outcome));
        m_status->showMessage(QStringLiteral("結果を読み込めませんでした: ") + loaded.read.error);
    }
    endCycle();
}

void MainWindow::endCycle()
{
    m_phase = Phase::Idle;
    m_stopShortcut->setEnabled(false);
    m_ui.run->setEnabled(true);
    emit runCycleEnded();
}

void MainWindow::stopRun()
{
    if (m_phase == Phase::Saving)
        m_stopBeforeLaunch = true;
    else if (m_phase == Phase::Running)
        m_runner->stop();
}

void MainWindow::onMoveUpClicked()
{
    m_ui.input->replaceText(m_ui.result->text());
}

void MainWindow::onClearClicked()
{
    m_ui.result->clear();
}

void MainWindow::reportFailure(const QString &what, const QString &error, const QString &path,
                               const QString &detail)
{
    QString text = what + QStringLiteral("\n\n") + error;
    if (!path.isEmpty())
        text += QLatin1Char('\n') + QDir::toNativeSeparators(path);
    if (!detail.isEmpty())
        text += QStringLiteral("\n\n") + detail;
    showMessage(text);
}

void MainWindow::showMessage(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                                text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("FailureMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
