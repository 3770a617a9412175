// The chain of runs that Move up linked (core/command/run_chain.h), followed through what
// happens to the input and result areas, and "ファイル" → "手順をスクリプトとして保存…", which
// saves it as a script that the script pane lists at once.
#include <QAction>
#include <QDir>
#include <QMenu>

#include "core/command/command_line.h"
#include "core/settings/remembered_folders.h"
#include "platform/desktop/script_files.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/save_chain_dialog.h"
#include "ui/main_window/status_line.h"
#include "ui/text_view/input_area.h"

void MainWindow::createChain()
{
    m_saveChain = m_fileMenu->addAction(QStringLiteral("手順をスクリプトとして保存…"));
    m_saveChain->setObjectName(QStringLiteral("SaveChain"));
    connect(m_saveChain, &QAction::triggered, this, &MainWindow::onSaveChainTriggered);
    connect(m_ui.input, &TextView::textChanged, this, &MainWindow::followInputInChain);
    updateChainAction();
}

void MainWindow::followRunInChain(const RunCycleEnd &end)
{
    const RunOutcome &outcome = m_cycle->outcome();
    const bool succeeded = end.what == RunCycleEnd::What::Loaded &&
                           outcome.end == RunOutcome::End::Exited && outcome.exitCode == 0;
    if (succeeded)
        m_chain.RunSucceeded(std::string(olvenar::CommandBody(m_cycle->commandLine())));
    else
        m_chain.RunFailed();
    updateChainAction();
}

void MainWindow::followInputInChain()
{
    if (m_movingUp)
        m_chain.MovedUp();
    else if (!m_ui.input->lastChangeSwappedWholeText())
        m_chain.InputChanged();
    else if (m_ui.input->lastChange() == TextView::Change::Undo)
        m_chain.WholeInputUndone();
    else if (m_ui.input->lastChange() == TextView::Change::Redo)
        m_chain.WholeInputRedone();
    else
        m_chain.InputChanged(); // a file loaded, or a text set anew
    updateChainAction();
}

void MainWindow::updateChainAction()
{
    m_saveChain->setEnabled(!m_chain.IsEmpty());
}

void MainWindow::onSaveChainTriggered()
{
    if (m_chain.IsEmpty())
        return;
    auto *dialog = new SaveChainDialog(m_chain.Steps(), m_panes[olvenar::kScriptPane]->folder(),
                                       platformCommandInterpreter(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &SaveChainDialog::saved, this, [this](const QString &path) {
        // Listed at once when it went where the pane looks.
        static_cast<void>(m_panes[olvenar::kScriptPane]->refresh());
        m_status->showMessage(QStringLiteral("手順をスクリプトとして保存しました: %1")
                                  .arg(QDir::toNativeSeparators(path)));
    });
    dialog->open();
}
