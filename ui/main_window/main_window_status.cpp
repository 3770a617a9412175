// The status area under the layout, in three lines: the command line that Run will start (or
// that runs), how the current or last run goes, and where things are: the file the input came
// from and the folder in which commands start. Also the File menu's choice to pass each
// parameter to the interpreter as one word, which changes the line that runs.
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QHBoxLayout>

#include "core/command/command_line.h"
#include "core/command/exit_status.h"
#include "core/settings/run_options.h"
#include "platform/desktop/script_files.h"
#include "ui/main_window/find_bar.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/run_preview.h"
#include "ui/main_window/status_line.h"
#include "ui/main_window/status_location.h"
#include "ui/text_view/input_area.h"

namespace {

// Twice a second: often enough to watch a long command, seldom enough to cost nothing.
constexpr int kProgressIntervalMs = 500;

} // namespace

void MainWindow::createStatusArea()
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("StatusArea"));
    auto *lines = new QVBoxLayout(area);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    m_preview = new RunPreview(area);
    m_status = new StatusLine(area);
    m_find = new FindBar(area);
    m_location = new StatusLocation(area);
    lines->addWidget(m_preview);
    // The find bar, while open, shares the status line's row: below the layout, over none of
    // its controls.
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_find, 2);
    lines->addLayout(statusRow);
    lines->addWidget(m_location);
    statusBar()->addWidget(area, 1);

    m_quoteParameters = new QAction(QStringLiteral("引数を1つの語として渡す"), this);
    m_quoteParameters->setObjectName(QStringLiteral("QuoteParameters"));
    m_quoteParameters->setCheckable(true);
    m_quoteParameters->setChecked(olvenar::ReadQuoteParameters(*m_registry));
    connect(m_quoteParameters, &QAction::toggled, this, &MainWindow::onQuoteParametersToggled);

    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kProgressIntervalMs);
    connect(m_progressTimer, &QTimer::timeout, this, &MainWindow::showRunProgress);

    connect(m_ui.command, &QLineEdit::textChanged, this, &MainWindow::showNextRun);
    for (QLineEdit *parameter : m_ui.parameters)
        connect(parameter, &QLineEdit::textChanged, this, &MainWindow::showNextRun);
    connect(m_ui.input, &TextView::textChanged, m_location, &StatusLocation::forgetInput);
    showNextRun();
    showStartFolder();
}

std::array<QString, 3> MainWindow::parametersForRun() const
{
    std::array<QString, 3> parameters;
    const bool quote = m_quoteParameters->isChecked();
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        const QString typed = m_ui.parameters[k]->text();
        parameters[k] = quote ? QString::fromStdString(olvenar::QuoteParameter(
                                    typed.toStdString(), platformCommandInterpreter()))
                              : typed;
    }
    return parameters;
}

void MainWindow::showNextRun()
{
    // While a run is under way the line shows that run; its end brings the fields back.
    if (m_cycle && m_cycle->isRunning())
        return;
    m_preview->showNextRun(m_ui.command->text(), parametersForRun(), platformCommandInterpreter());
}

void MainWindow::showRunStarted()
{
    m_runClock.start();
    m_progressTimer->start();
    m_preview->showRunning(m_cycle->request().command, m_cycle->request().parameters);
    m_status->showRunning();
    showStartFolder();
}

void MainWindow::showRunProgress()
{
    m_status->showProgress(m_runClock.elapsed(), m_cycle->outputBytesSoFar());
}

void MainWindow::showStopping()
{
    m_progressTimer->stop();
    m_status->showStopping();
}

void MainWindow::showRunOutcome(const RunOutcome &outcome)
{
    m_progressTimer->stop();
    const olvenar::CommandInterpreter interpreter = platformCommandInterpreter();
    olvenar::StatusMeaning meaning = olvenar::StatusMeaning::Failure;
    if (outcome.end == RunOutcome::End::Exited) {
        const RunRequest &request = m_cycle->request();
        const std::string body(olvenar::CommandBody(olvenar::ComposeCommandLine(
            request.command.toStdString(), request.parameters[0].toStdString(),
            request.parameters[1].toStdString(), request.parameters[2].toStdString())));
        meaning = olvenar::MeaningOfExitStatus(
            outcome.exitCode, olvenar::StatusCommandName(body, interpreter), interpreter);
    }
    m_status->showOutcome(outcome, explainOutcome(outcome, meaning, m_runClock.elapsed()));
}

void MainWindow::showRunEnded()
{
    m_progressTimer->stop();
    showNextRun();
}

void MainWindow::showStartFolder()
{
    m_location->showStartFolder(QDir::currentPath());
}

void MainWindow::onQuoteParametersToggled(bool on)
{
    olvenar::StoreQuoteParameters(*m_registry, on);
    showNextRun();
}
