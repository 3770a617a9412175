/*
 * Connects the window's command field to a KeptHistory. remember builds an entry from the four
 * fields, the script path and the time; changed then resets the recall position, refreshes the
 * pop-up list if it is open, and reports whether the store kept the history. CommandRecall reads
 * the entries through a callback, so each step sees the current vector. A timer runs only while
 * the history is not kept and offers it to the store again every three seconds; finish makes one
 * last offer. The list is created on first use, and its take and forget signals come back here.
 */
#include "ui/command_history/history_controller.h"

#include <QAction>
#include <QDateTime>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include "core/history/kept_history.h"
#include "ui/command_history/command_recall.h"
#include "ui/command_history/history_list.h"
#include "ui/window/command_script.h"
#include "ui/window/window_host.h"

namespace {

// A command or parameter comes back from the history whole: the fields' usual limit of 32767
// characters would cut a long one short.
constexpr int kLongestFieldText = 1 << 20;

// How often a history that the store did not keep is offered to it again, as the folders are:
// a lock that another program held goes, and the history lands without the user's doing.
constexpr int kHistoryRetryMs = 3000;

} // namespace

HistoryController::HistoryController(WindowHost &host, olvenar::CommandHistoryStore *store,
                                     CommandScript &commandScript, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_commandScript(commandScript)
    , m_history(std::make_unique<olvenar::KeptHistory>(store))
{
    setObjectName(QStringLiteral("HistoryController"));
    const MainWindowControls &ui = m_host.controls();
    // The larger limit must be set before any recall puts text, since QLineEdit::setText truncates
    // to maxLength.
    ui.command->setMaxLength(kLongestFieldText);
    for (QLineEdit *parameter : ui.parameters)
        parameter->setMaxLength(kLongestFieldText);

    m_recall = new CommandRecall(
        ui.command, ui.parameters,
        [this]() -> const std::vector<olvenar::HistoryEntry> & { return m_history->Entries(); },
        this);
    // Passes each recalled command, with the script path stored in its entry, on to the command
    // script.
    connect(m_recall, &CommandRecall::recalled, this, [this](const olvenar::HistoryEntry &entry) {
        m_commandScript.filledByRecall(QString::fromStdString(entry.command),
                                       QString::fromStdString(entry.scriptPath));
    });

    // Inside the field's own rectangle, at its right end: the layout keeps its places.
    m_listButton =
        ui.command->addAction(m_host.windowWidget()->style()->standardIcon(QStyle::SP_ArrowDown),
                              QLineEdit::TrailingPosition);
    m_listButton->setObjectName(QStringLiteral("CommandHistoryButton"));
    m_listButton->setText(QStringLiteral("コマンド履歴"));
    m_listButton->setToolTip(QStringLiteral("コマンド履歴 (Ctrl+R)"));
    connect(m_listButton, &QAction::triggered, this, &HistoryController::showList);
    // Qt::WidgetShortcut makes Ctrl+R act only while the command field has the focus.
    auto *search = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), ui.command, nullptr, nullptr,
                                 Qt::WidgetShortcut);
    connect(search, &QShortcut::activated, this, &HistoryController::showList);

    m_retry = new QTimer(this);
    m_retry->setInterval(kHistoryRetryMs);
    // Each tick offers the waiting history and then reports the state. showKeptState stops the
    // timer once the store has kept it.
    connect(m_retry, &QTimer::timeout, this, [this] {
        m_history->StoreWaiting();
        showKeptState();
    });

    auto *clear = new QAction(QStringLiteral("コマンド履歴を消去"), this);
    clear->setObjectName(QStringLiteral("ClearCommandHistory"));
    connect(clear, &QAction::triggered, this, &HistoryController::askToClear);
    m_host.addAction(MenuSection::FileHistory, clear);
}

HistoryController::~HistoryController() = default;

bool HistoryController::isKept() const
{
    return m_history->IsKept();
}

const std::vector<olvenar::HistoryEntry> &HistoryController::entries() const
{
    return m_history->Entries();
}

void HistoryController::remember(const QString &command,
                                 const std::array<QString, 3> &typedParameters,
                                 const QString &scriptPath)
{
    olvenar::HistoryEntry entry;
    entry.command = command.toStdString();
    for (std::size_t k = 0; k < typedParameters.size(); ++k)
        entry.parameters[k] = typedParameters[k].toStdString();
    entry.scriptPath = scriptPath.toStdString();
    // Whole seconds since the epoch; the list's tooltip shows the time only when it is above zero.
    entry.time = QDateTime::currentSecsSinceEpoch();
    m_history->Remember(std::move(entry));
    changed();
}

void HistoryController::changed()
{
    m_recall->restart();
    // m_list is a QPointer, so a destroyed list reads as null. A hidden list gets fresh entries
    // when showList opens it again.
    if (m_list && m_list->isVisible())
        m_list->setEntries(m_history->Entries());
    showKeptState();
}

void HistoryController::showKeptState()
{
    const bool kept = m_history->IsKept();
    // The timer is started only when it is idle, so repeated changes do not restart the interval
    // and put off the retry.
    if (kept)
        m_retry->stop();
    else if (!m_retry->isActive())
        m_retry->start();
    emit keptChanged(kept);
}

void HistoryController::showList()
{
    if (!m_list) {
        // Parented to the window widget, and connected once when created, so reopening the list
        // adds no duplicate connections.
        m_list = new HistoryList(m_host.windowWidget());
        connect(m_list, &HistoryList::taken, this, &HistoryController::take);
        connect(m_list, &HistoryList::forgetRequested, this, &HistoryController::forget);
    }
    m_list->setEntries(m_history->Entries());
    m_list->popUpBelow(m_host.controls().command);
}

void HistoryController::take(const olvenar::HistoryEntry &entry)
{
    m_recall->show(entry);
    // show does not move the position, so restart makes the next Up begin at the first entry
    // rather than where earlier steps left off.
    m_recall->restart();
    m_host.controls().command->setFocus(Qt::PopupFocusReason);
}

void HistoryController::forget(const olvenar::HistoryEntry &entry)
{
    m_history->Forget(entry);
    changed();
}

void HistoryController::askToClear()
{
    Question question;
    question.title = QStringLiteral("コマンド履歴を消去");
    question.text =
        QStringLiteral("コマンド履歴をすべて消去しますか？ 消去した履歴は元に戻せません。");
    question.objectName = QStringLiteral("ClearHistoryQuestion");
    question.acceptText = QStringLiteral("消去");
    question.acceptObjectName = QStringLiteral("ClearHistory");
    // The answer arrives through the callback; the history is cleared only if the user accepts.
    m_host.ask(question, [this](bool clear) {
        if (!clear)
            return;
        m_history->Clear();
        changed();
    });
}

void HistoryController::finish()
{
    if (!m_history->IsKept())
        m_history->StoreWaiting();
}
