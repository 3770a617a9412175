#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <vector>

#include "core/history/command_history.h"

class QLineEdit;

// Up and Down in the command field step through the history, as in a shell: Up brings the
// next older command with its three parameters, Down the next newer one, and Down past the
// newest puts back what the fields held before the first Up. Typing in any of the four
// fields makes what they hold the line being written again: the next Up starts from the
// newest entry.
class CommandRecall : public QObject
{
    Q_OBJECT
public:
    using Entries = std::function<const std::vector<olvenar::HistoryEntry> &()>;

    CommandRecall(QLineEdit *command, const std::array<QLineEdit *, 3> &parameters, Entries entries,
                  QObject *parent = nullptr);

    // Puts the fields to the entry, as a step of Up or Down does.
    void show(const olvenar::HistoryEntry &entry);
    // Forgets where the steps were: the history changed, or a run started.
    void restart() { m_position = -1; }
    // The entry shown last, -1 while the fields hold the line being written.
    int position() const { return m_position; }

signals:
    // The fields now hold this entry.
    void recalled(const olvenar::HistoryEntry &entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void older();
    void newer();
    void put(const olvenar::HistoryEntry &entry);
    olvenar::HistoryEntry fields() const;

    QLineEdit *m_command;
    std::array<QLineEdit *, 3> m_parameters;
    Entries m_entries;
    int m_position = -1;
    olvenar::HistoryEntry m_draft; // the line being written when the first Up came
};
