#pragma once

#include <QFrame>
#include <vector>

#include "core/history/command_history.h"

class QLabel;
class QLineEdit;
class QListWidget;

// The searchable list of history entries that Ctrl+R or the command field's drop-down button
// opens, as a pop-up below the field. Typing filters the list (historyEntryMatches); Up and
// Down choose; Enter or a double click takes the chosen entry and closes the list; Delete
// removes it from the history (at the end of the search text, where Delete has nothing else
// to do); Esc closes the list.
class HistoryList : public QFrame
{
    Q_OBJECT
public:
    explicit HistoryList(QWidget *parent = nullptr);

    // Shows `entries` (newest first), keeping the search text and, as far as it can, the
    // chosen row.
    void setEntries(std::vector<olvenar::HistoryEntry> entries);
    // Opens the list below `field`, as wide as the field or wider, with the search empty.
    void popUpBelow(QWidget *field);

    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }

signals:
    void taken(const olvenar::HistoryEntry &entry);
    void forgetRequested(const olvenar::HistoryEntry &entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refill();
    void take();
    void forgetChosen();
    const olvenar::HistoryEntry *chosen() const;

    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_keys = nullptr;
    std::vector<olvenar::HistoryEntry> m_entries;
};
