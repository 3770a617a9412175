#include "ui/panes/panes_controller.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include "core/script/script_command.h"
#include "core/settings/regstry.h"
#include "core/settings/remembered_folders.h"
#include "platform/desktop/editor_launcher.h"
#include "platform/desktop/script_files.h"
#include "ui/folder_pane/folder_memory.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/messages/failure_text.h"
#include "ui/messages/settings_messages.h"
#include "ui/window/window_host.h"

PanesController::PanesController(WindowHost &host, const OpenedSettings &store, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_store(store)
{
    setObjectName(QStringLiteral("PanesController"));
    m_folderMemory = new FolderMemory(m_host.settings(), this);
    connect(m_folderMemory, &FolderMemory::unstoredChanged, this,
            &PanesController::showSettingsState);
    m_settingsState = new QLabel;
    m_settingsState->setObjectName(QStringLiteral("SettingsState"));
    m_settingsState->setAccessibleDescription(QStringLiteral("設定の状態"));
    m_settingsState->hide();
    m_host.placeInStatusArea(StatusPlace::Corner, m_settingsState);

    const MainWindowControls &ui = m_host.controls();
    for (int i = 0; i < olvenar::kPaneCount; ++i) {
        auto *pane = new FolderPane(i, ui.driveLists[i], ui.folderLists[i], ui.fileLists[i], this);
        m_panes[std::size_t(i)] = pane;
        // The saving rule: every change of a pane's folder is remembered at once.
        connect(pane, &FolderPane::folderChanged, m_folderMemory, &FolderMemory::remember);
        connect(pane, &FolderPane::failed, this, [this](int, const olvenar::Failure &failure) {
            m_host.showMessage(failureText(failure));
        });
        connect(ui.editButtons[i], &QPushButton::clicked, this, [this, i] { onEditClicked(i); });
        connect(pane, &FolderPane::fileClicked, this, &PanesController::onFileClicked);
    }
}

PanesController::~PanesController()
{
    // The panes watch the window's lists: they go before the lists do.
    for (FolderPane *&pane : m_panes) {
        delete pane;
        pane = nullptr;
    }
}

void PanesController::startUp()
{
    if (m_startedUp)
        return;
    m_startedUp = true;
    placeAtBottomRight();
    for (int i = 0; i < olvenar::kPaneCount; ++i)
        static_cast<void>(m_panes[std::size_t(i)]->setPattern(
            QString::fromStdString(olvenar::PaneFilePattern(i, platformRunsShellScripts()))));
    // From here on a step that fails is skipped, silently: the registry layer reports nothing,
    // and the panes' results are values that start-up does not show.
    olvenar::CreateRememberedFolderKeys(m_host.settings());
    for (int i = 0; i < olvenar::kPaneCount; ++i) {
        FolderPane *pane = m_panes[std::size_t(i)];
        const QString remembered =
            fromSettingsText(olvenar::ReadRememberedFolder(m_host.settings(), i));
        if (!remembered.isEmpty()) {
            // Only where the pane ends up is stored, not the drive's folder it passes first.
            m_folderMemory->hold();
            static_cast<void>(pane->setDrive(remembered));
            static_cast<void>(pane->setFolder(remembered));
            m_folderMemory->release();
        }
        static_cast<void>(pane->refresh());
    }
    showSettingsState();
}

void PanesController::placeAtBottomRight()
{
    QWidget *window = m_host.windowWidget();
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    // The whole screen counts, task bars included, and the window's outer size: its
    // bottom-right corner lands on the screen's.
    const QRect whole = screen->geometry();
    const QSize outer = window->frameGeometry().size();
    window->move(whole.right() + 1 - outer.width(), whole.bottom() + 1 - outer.height());
}

void PanesController::setHistoryKept(bool kept)
{
    m_historyKept = kept;
    showSettingsState();
}

void PanesController::showSettingsState()
{
    // Start-up itself shows no message; this line only says what could not be kept.
    QStringList said;
    QString details = QStringLiteral("設定ファイル: ") + QDir::toNativeSeparators(m_store.location);
    if (!m_store.opened)
        said << QStringLiteral("設定ファイルを開けません。記憶したフォルダーは使えません。");
    if (m_store.readOnly)
        said << settingsReadOnlyText();
    if (!m_store.movedAside.isEmpty() && m_store.movedAsideLink) {
        said << settingsLinkSetAsideText();
        details += QLatin1Char('\n') + settingsLinkSetAsideDetails(m_store.movedAside);
    } else if (!m_store.movedAside.isEmpty()) {
        said << QStringLiteral("設定ファイルが壊れていたため、新しく作りました。");
        details +=
            QStringLiteral("\n壊れていたファイル: ") + QDir::toNativeSeparators(m_store.movedAside);
    }
    if (!m_folderMemory->allStored()) {
        said << QStringLiteral(
            "フォルダーを記憶できません。設定ファイルが使えるようになりしだい記憶します。");
        for (const QString &folder : m_folderMemory->unstored()) {
            if (!folder.isEmpty())
                details += QStringLiteral("\n記憶を待つフォルダー: ") + folder;
        }
    }
    if (!m_historyKept)
        said << QStringLiteral(
            "コマンド履歴を保存できません。履歴はこのウィンドウを閉じるまで使えます。");
    m_settingsState->setText(said.join(QLatin1Char(' ')));
    m_settingsState->setToolTip(details);
    m_settingsState->setVisible(!said.isEmpty());
}

void PanesController::onFileClicked(int index)
{
    const FolderPane *pane = m_panes[std::size_t(index)];
    QWidget *list = m_host.controls().fileLists[std::size_t(index)];
    const QString name = pane->selectedFileName();
    if (name.isEmpty())
        return;
    // Disabling a list passes the focus on to the next control. Keyboard browsing goes on in
    // the list, so the focus comes back to it, unless something else has taken it meanwhile.
    QWidget *const window = list->window();
    const bool listHadFocus = window->focusWidget() == list;
    list->setEnabled(false);
    QWidget *const focusPassedTo = window->focusWidget();
    const QString fullPath = QString::fromStdString(
        olvenar::ComposeFullPath(QDir::toNativeSeparators(pane->folder()).toStdString(),
                                 name.toStdString(), platformPathSeparator()));
    emit fileChosen(index, fullPath);
    list->setEnabled(true);
    if (listHadFocus && window->focusWidget() == focusPassedTo)
        list->setFocus(Qt::OtherFocusReason);
}

void PanesController::showInputPaneAt(const QString &fileName)
{
    FolderPane *input = m_panes[olvenar::kInputPane];
    static_cast<void>(input->setFileName(fileName));
    static_cast<void>(input->setPattern(QStringLiteral("*.*")));
    const olvenar::Result<void> moved = input->setFolder(input->folder());
    if (!moved.ok())
        m_host.showMessage(failureText(moved.failure()));
    static_cast<void>(input->refresh());
}

void PanesController::onEditClicked(int index)
{
    const FolderPane *source = m_panes[std::size_t(index)];
    const QString name = source->selectedFileName();
    const olvenar::Result<void> launch =
        openInTextEditor(name.isEmpty() ? QString() : QDir(source->folder()).filePath(name));
    if (!launch)
        m_host.showMessage(failureText(launch.failure()));
}

void PanesController::finish()
{
    if (!m_folderMemory->allStored())
        m_folderMemory->storeUnstored();
}
