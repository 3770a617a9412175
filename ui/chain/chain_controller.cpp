/*
 * Keeps a RunChain in step with finished runs and input-area edits, and offers a menu action that
 * saves the chain as a script. The owner calls followRun after each run, followInput after each
 * input change and followResultCleared when the result is cleared; the first two end by enabling
 * the save action only while the chain is non-empty. Saving opens a SaveChainDialog aimed at the
 * script pane's folder. On success it refreshes that pane and reports the saved path.
 */
#include "ui/chain/chain_controller.h"

#include <QAction>
#include <QDir>

#include "core/command/command_line.h"
#include "core/settings/remembered_folders.h"
#include "platform/desktop/script_files.h"
#include "ui/chain/save_chain_dialog.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/panes/panes_controller.h"
#include "ui/run/run_record.h"
#include "ui/text_view/text_change.h"
#include "ui/window/window_host.h"

ChainController::ChainController(WindowHost &host, PanesController &panes, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_panes(panes)
{
    setObjectName(QStringLiteral("ChainController"));
    m_save = new QAction(QStringLiteral("手順をスクリプトとして保存…"), this);
    m_save->setObjectName(QStringLiteral("SaveChain"));
    connect(m_save, &QAction::triggered, this, &ChainController::save);
    m_host.addAction(MenuSection::FileChain, m_save);
    // Sets the starting state at once, so an empty chain leaves the action disabled from the
    // start.
    updateAction();
}

void ChainController::followRun(const RunRecord &record)
{
    if (record.succeeded())
        m_chain.RunSucceeded(std::string(olvenar::CommandBody(record.commandLine)));
    else
        m_chain.RunFailed();
    updateAction();
}

void ChainController::followInput(const TextChange &change)
{
    // put marks an edit that replaced the whole text; only such a replacement coming from Move up
    // extends the chain.
    const bool put = change.kind == TextChange::Kind::Edit && change.wholeText;
    // Order matters: a partial change counts as plain input even when it is an undo or redo,
    // because the wholeText test comes before the kind tests.
    if (put && change.origin == TextOrigin::MovedUp)
        m_chain.MovedUp();
    else if (!change.wholeText)
        m_chain.InputChanged();
    else if (change.kind == TextChange::Kind::Undo)
        m_chain.WholeInputUndone();
    else if (change.kind == TextChange::Kind::Redo)
        m_chain.WholeInputRedone();
    else
        m_chain.InputChanged(); // a file loaded, or a text set anew
    updateAction();
}

void ChainController::followResultCleared()
{
    m_chain.ResultCleared();
}

void ChainController::updateAction()
{
    m_save->setEnabled(!m_chain.IsEmpty());
}

void ChainController::save()
{
    // Returns without opening a dialog when the chain holds no steps.
    if (m_chain.IsEmpty())
        return;
    auto *dialog =
        new SaveChainDialog(m_chain.Steps(), m_panes.pane(olvenar::kScriptPane)->folder(),
                            platformCommandInterpreter(), m_host.windowWidget());
    // open() returns at once and the dialog deletes itself when closed, so the controller keeps no
    // pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &SaveChainDialog::saved, this, [this](const QString &path) {
        // Listed at once when it went where the pane looks.
        static_cast<void>(m_panes.pane(olvenar::kScriptPane)->refresh());
        m_host.say(QStringLiteral("手順をスクリプトとして保存しました: %1")
                       .arg(QDir::toNativeSeparators(path)));
    });
    dialog->open();
}
