// The main window's two folder panes: start-up (placement, file patterns, the settings keys
// and the remembered folders), the saving rule on every folder change, the Open item of the
// File menu and the Edit buttons.
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

#include "core/history/kept_history.h"
#include "core/settings/regstry.h"
#include "core/settings/remembered_folders.h"
#include "platform/desktop/editor_launcher.h"
#include "platform/desktop/script_files.h"
#include "platform/settings/settings_store.h"
#include "ui/folder_pane/folder_memory.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/messages/failure_text.h"
#include "ui/main_window/main_window.h"

namespace {

QString defaultFileChooser(QWidget *parent, const QString &previous)
{
    // No filter, no title or folder of our own; a cancel keeps the name confirmed before.
    const QString chosen = QFileDialog::getOpenFileName(parent, QString(), previous);
    return chosen.isEmpty() ? previous : chosen;
}

} // namespace

void MainWindow::createPanes()
{
    m_chooseFile = defaultFileChooser;
    m_folderMemory = new FolderMemory(*m_registry, this);
    connect(m_folderMemory, &FolderMemory::unstoredChanged, this, &MainWindow::showSettingsState);
    m_settingsState = new QLabel(this);
    m_settingsState->setObjectName(QStringLiteral("SettingsState"));
    m_settingsState->setAccessibleDescription(QStringLiteral("設定の状態"));
    m_settingsState->hide();
    statusBar()->addPermanentWidget(m_settingsState);
    connect(m_ui.hint, &QPushButton::clicked, this, &MainWindow::onHintClicked);
    for (int i = 0; i < olvenar::kPaneCount; ++i) {
        auto *pane = new FolderPane(i, m_ui.driveLists[i], m_ui.folderLists[i], m_ui.fileLists[i],
                                    this);
        m_panes[i] = pane;
        // The saving rule: every change of a pane's folder is remembered at once.
        connect(pane, &FolderPane::folderChanged, m_folderMemory, &FolderMemory::remember);
        connect(pane, &FolderPane::failed, this, [this](int, const olvenar::Failure &failure) {
            showMessage(failureText(failure));
        });
        connect(m_ui.editButtons[i], &QPushButton::clicked, this, [this, i] { onEditClicked(i); });
        connect(pane, &FolderPane::fileClicked, this, &MainWindow::onFileClicked);
    }
}

void MainWindow::showEvent(QShowEvent *event)
{
    // Start-up runs once, when the window is about to appear for the first time.
    if (!m_startedUp) {
        m_startedUp = true;
        startUp();
    }
    QMainWindow::showEvent(event);
}

void MainWindow::startUp()
{
    placeAtBottomRight();
    for (int i = 0; i < olvenar::kPaneCount; ++i)
        static_cast<void>(m_panes[i]->setPattern(
            QString::fromStdString(olvenar::PaneFilePattern(i, platformRunsShellScripts()))));
    // From here on a step that fails is skipped, silently: the registry layer reports nothing,
    // and the panes' results are values that start-up does not show.
    olvenar::CreateRememberedFolderKeys(*m_registry);
    for (int i = 0; i < olvenar::kPaneCount; ++i) {
        const QString remembered = fromSettingsText(olvenar::ReadRememberedFolder(*m_registry, i));
        if (!remembered.isEmpty()) {
            // Only where the pane ends up is stored, not the drive's folder it passes first.
            m_folderMemory->hold();
            static_cast<void>(m_panes[i]->setDrive(remembered));
            static_cast<void>(m_panes[i]->setFolder(remembered));
            m_folderMemory->release();
        }
        static_cast<void>(m_panes[i]->refresh());
    }
    showSettingsState();
}

void MainWindow::showSettingsState()
{
    // Start-up itself shows no message; this line only says what could not be kept.
    QStringList said;
    QString details = QStringLiteral("設定ファイル: ") + QDir::toNativeSeparators(m_store.location);
    if (!m_store.opened)
        said << QStringLiteral("設定ファイルを開けません。記憶したフォルダーは使えません。");
    if (!m_store.movedAside.isEmpty()) {
        said << QStringLiteral("設定ファイルが壊れていたため、新しく作りました。");
        details += QStringLiteral("\n壊れていたファイル: ") + QDir::toNativeSeparators(m_store.movedAside);
    }
    if (!m_folderMemory->allStored()) {
        said << QStringLiteral("フォルダーを記憶できません。設定ファイルが使えるようになりしだい記憶します。");
        for (const QString &folder : m_folderMemory->unstored()) {
            if (!folder.isEmpty())
                details += QStringLiteral("\n記憶を待つフォルダー: ") + folder;
        }
    }
    if (m_history && !m_history->IsKept())
        said << QStringLiteral(
            "コマンド履歴を保存できません。履歴はこのウィンドウを閉じるまで使えます。");
    m_settingsState->setText(said.join(QLatin1Char(' ')));
    m_settingsState->setToolTip(details);
    m_settingsState->setVisible(!said.isEmpty());
}

void MainWindow::placeAtBottomRight()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    // The whole screen counts, task bars included, and the window's outer size: its
    // bottom-right corner lands on the screen's.
    const QRect whole = screen->geometry();
    const QSize outer = frameGeometry().size();
    move(whole.right() + 1 - outer.width(), whole.bottom() + 1 - outer.height());
}

void MainWindow::onOpenTriggered()
{
    const QString chosen = m_chooseFile(this, m_openFileName);
    const bool confirmed = !chosen.isEmpty() && chosen != m_openFileName;
    if (confirmed) {
        // As a dialog that does not keep the current directory: later runs start their
        // commands in the chosen file's folder.
        QDir::setCurrent(QFileInfo(chosen).absolutePath());
    }
    showInputPaneAt(chosen);
}

void MainWindow::showInputPaneAt(const QString &fileName)
{
    m_openFileName = fileName;
    FolderPane *input = m_panes[olvenar::kInputPane];
    static_cast<void>(input->setFileName(m_openFileName));
    static_cast<void>(input->setPattern(QStringLiteral("*.*")));
    const olvenar::Result<void> moved = input->setFolder(input->folder());
    if (!moved.ok())
        showMessage(failureText(moved.failure()));
    static_cast<void>(input->refresh());
    showStartFolder();
}

void MainWindow::onEditClicked(int pane)
{
    const FolderPane *source = m_panes[pane];
    const QString name = source->selectedFileName();
    const olvenar::Result<void> launch =
        openInTextEditor(name.isEmpty() ? QString() : QDir(source->folder()).filePath(name));
    if (!launch)
        showMessage(failureText(launch.failure()));
}
