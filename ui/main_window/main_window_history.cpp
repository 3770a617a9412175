// The command history of the main window: every run that starts a command remembers what the
// four fields held; Up and Down in the command field step through it; Ctrl+R or the field's
// drop-down button opens the searchable list; "ファイル" → "コマンド履歴を消去" clears it, after
// asking. A store that does not keep the history leaves it working in memory, and the
// settings line says so.
#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include "core/history/kept_history.h"
#include "ui/command_history/command_recall.h"
#include "ui/command_history/history_list.h"
#include "ui/main_window/main_window.h"

namespace {

// A command or parameter comes back from the history whole: the fields' usual limit of 32767
// characters would cut a long one short.
constexpr int kLongestFieldText = 1 << 20;

// How often a history that the store did not keep is offered to it again, as the folders are:
// a lock that another program held goes, and the history lands without the user's doing.
constexpr int kHistoryRetryMs = 3000;

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

void MainWindow::createHistory()
{
    m_history = std::make_unique<olvenar::KeptHistory>(m_store.history.get());
    m_ui.command->setMaxLength(kLongestFieldText);
    for (QLineEdit *parameter : m_ui.parameters)
        parameter->setMaxLength(kLongestFieldText);

    m_recall = new CommandRecall(
        m_ui.command, m_ui.parameters,
        [this]() -> const std::vector<olvenar::HistoryEntry> & { return m_history->Entries(); },
        this);
    connect(m_recall, &CommandRecall::recalled, this, [this](const olvenar::HistoryEntry &entry) {
        m_recalledCommand = fromUtf8(entry.command);
        m_recalledScript = fromUtf8(entry.scriptPath);
    });

    // Inside the field's own rectangle, at its right end: the layout keeps its places.
    m_historyButton = m_ui.command->addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                              QLineEdit::TrailingPosition);
    m_historyButton->setObjectName(QStringLiteral("CommandHistoryButton"));
    m_historyButton->setText(QStringLiteral("コマンド履歴"));
    m_historyButton->setToolTip(QStringLiteral("コマンド履歴 (Ctrl+R)"));
    connect(m_historyButton, &QAction::triggered, this, &MainWindow::showHistoryList);
    auto *search = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), m_ui.command, nullptr, nullptr,
                                 Qt::WidgetShortcut);
    connect(search, &QShortcut::activated, this, &MainWindow::showHistoryList);

    m_historyRetry = new QTimer(this);
    m_historyRetry->setInterval(kHistoryRetryMs);
    connect(m_historyRetry, &QTimer::timeout, this, [this] {
        m_history->StoreWaiting();
        showHistoryState();
    });
    showHistoryState();

    QAction *clear = m_fileMenu->addAction(QStringLiteral("コマンド履歴を消去"));
    clear->setObjectName(QStringLiteral("ClearCommandHistory"));
    connect(clear, &QAction::triggered, this, &MainWindow::askToClearHistory);
}

QString MainWindow::scriptPathOfCommand() const
{
    // The script goes with the command only while the field holds what filled it.
    const QString command = m_ui.command->text();
    if (!m_pickedScript.isEmpty() && command == m_pickedCommand)
        return m_pickedScript;
    if (!m_recalledScript.isEmpty() && command == m_recalledCommand)
        return m_recalledScript;
    return QString();
}

void MainWindow::rememberRunCommand()
{
    // What the run took at the click, as typed; never its input or result.
    olvenar::HistoryEntry entry;
    entry.command = m_cycle->request().command.toStdString();
    for (std::size_t k = 0; k < m_runTypedParameters.size(); ++k)
        entry.parameters[k] = m_runTypedParameters[k].toStdString();
    entry.scriptPath = m_runScriptPath.toStdString();
    entry.time = QDateTime::currentSecsSinceEpoch();
    m_history->Remember(std::move(entry));
    historyChanged();
}

void MainWindow::historyChanged()
{
    m_recall->restart();
    if (m_historyList && m_historyList->isVisible())
        m_historyList->setEntries(m_history->Entries());
    showHistoryState();
}

void MainWindow::showHistoryState()
{
    if (m_history->IsKept())
        m_historyRetry->stop();
    else if (!m_historyRetry->isActive())
        m_historyRetry->start();
    showSettingsState();
}

void MainWindow::showHistoryList()
{
    if (!m_historyList) {
        m_historyList = new HistoryList(this);
        connect(m_historyList, &HistoryList::taken, this, &MainWindow::takeHistoryEntry);
        connect(m_historyList, &HistoryList::forgetRequested, this,
                &MainWindow::forgetHistoryEntry);
    }
    m_historyList->setEntries(m_history->Entries());
    m_historyList->popUpBelow(m_ui.command);
}

void MainWindow::takeHistoryEntry(const olvenar::HistoryEntry &entry)
{
    m_recall->show(entry);
    m_recall->restart();
    m_ui.command->setFocus(Qt::PopupFocusReason);
}

void MainWindow::forgetHistoryEntry(const olvenar::HistoryEntry &entry)
{
    m_history->Forget(entry);
    historyChanged();
}

void MainWindow::askToClearHistory()
{
    auto *question = new QMessageBox(
        QMessageBox::Question, QStringLiteral("コマンド履歴を消去"),
        QStringLiteral("コマンド履歴をすべて消去しますか？ 消去した履歴は元に戻せません。"),
        QMessageBox::Yes | QMessageBox::No, this);
    question->setObjectName(QStringLiteral("ClearHistoryQuestion"));
    question->setDefaultButton(QMessageBox::No);
    question->button(QMessageBox::Yes)->setText(QStringLiteral("消去"));
    question->button(QMessageBox::No)->setText(QStringLiteral("キャンセル"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    connect(question, &QMessageBox::buttonClicked, this, [this, question](QAbstractButton *answer) {
        if (question->standardButton(answer) != QMessageBox::Yes)
            return;
        m_history->Clear();
        historyChanged();
    });
    question->open();
}
