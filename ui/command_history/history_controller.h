#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>

#include "core/history/command_history.h"

class CommandRecall;
class CommandScript;
class HistoryList;
class QAction;
class QTimer;
class WindowHost;
namespace olvenar {
class KeptHistory;
}

// The command field's history: every run that starts a command remembers what the four fields
// held; Up and Down in the command field step through it; Ctrl+R or the field's drop-down
// button opens the searchable list; "ファイル" → "コマンド履歴を消去" clears it, after asking. A
// store that does not keep the history leaves it working in memory until the window closes.
class HistoryController : public QObject
{
    Q_OBJECT
public:
    // `store` keeps the history between runs of the tool; none keeps it in memory only.
    HistoryController(WindowHost &host, olvenar::CommandHistoryStore *store,
                      CommandScript &commandScript, QObject *parent = nullptr);
    ~HistoryController() override;

    // A run started: its command as typed, its parameters as typed, the script that filled the
    // command field (empty for none). Never its input or result.
    void remember(const QString &command, const std::array<QString, 3> &typedParameters,
                  const QString &scriptPath);
    bool isKept() const;
    const std::vector<olvenar::HistoryEntry> &entries() const;
    // A last chance for a history that the store did not take before.
    void finish();

signals:
    // Whether the store keeps the history changed, or was looked at again.
    void keptChanged(bool kept);

private:
    void showList();
    void take(const olvenar::HistoryEntry &entry);
    void forget(const olvenar::HistoryEntry &entry);
    void askToClear();
    void changed();
    void showKeptState();

    WindowHost &m_host;
    CommandScript &m_commandScript;
    std::unique_ptr<olvenar::KeptHistory> m_history;
    CommandRecall *m_recall = nullptr;
    QPointer<HistoryList> m_list;
    QAction *m_listButton = nullptr; // the drop-down at the command field's right end
    QTimer *m_retry = nullptr;       // offers a history that was not kept to the store again
};
