/*
 * Filters Up and Down key presses on the command field and walks an index through the entries that
 * the Entries callback returns, where 0 is the first entry and -1 is the line being written. The
 * first Up saves the four fields as a draft, and Down back to -1 puts that draft back. A user edit
 * in any of the four fields resets the index through restart; setText from a step does not,
 * because textEdited fires only on the user's own edits.
 */
#include "ui/command_history/command_recall.h"

#include <QKeyEvent>
#include <QLineEdit>

CommandRecall::CommandRecall(QLineEdit *command, const std::array<QLineEdit *, 3> &parameters,
                             Entries entries, QObject *parent)
    : QObject(parent)
    , m_command(command)
    , m_parameters(parameters)
    , m_entries(std::move(entries))
{
    m_command->installEventFilter(this);
    // Only the user's own edits make a new line being written; setText by a step does not
    // count.
    connect(m_command, &QLineEdit::textEdited, this, [this] { restart(); });
    for (QLineEdit *parameter : m_parameters)
        connect(parameter, &QLineEdit::textEdited, this, [this] { restart(); });
}

bool CommandRecall::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_command && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked off, so the arrow keys of the numeric keypad step through the
        // history too.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier && key->key() == Qt::Key_Up) {
            older();
            return true;
        }
        if (modifiers == Qt::NoModifier && key->key() == Qt::Key_Down) {
            newer();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CommandRecall::older()
{
    const std::vector<olvenar::HistoryEntry> &entries = m_entries();
    // With three entries, position 2 is the last one, and Up there changes nothing. With no
    // entries, -1 + 1 >= 0 returns at once.
    if (m_position + 1 >= int(entries.size()))
        return; // the oldest stays
    if (m_position < 0)
        m_draft = fields();
    ++m_position;
    show(entries[std::size_t(m_position)]);
}

void CommandRecall::newer()
{
    if (m_position < 0)
        return;
    const std::vector<olvenar::HistoryEntry> &entries = m_entries();
    // The entries may have shrunk since the last step, so the index is clamped to them. A history
    // emptied meanwhile lands on -1 and puts the draft back.
    --m_position;
    if (m_position >= int(entries.size()))
        m_position = int(entries.size()) - 1; // entries went meanwhile
    if (m_position < 0)
        put(m_draft);
    else
        show(entries[std::size_t(m_position)]);
}

void CommandRecall::show(const olvenar::HistoryEntry &entry)
{
    put(entry);
    emit recalled(entry);
}

void CommandRecall::put(const olvenar::HistoryEntry &entry)
{
    m_command->setText(QString::fromStdString(entry.command));
    for (int k = 0; k < 3; ++k)
        m_parameters[k]->setText(QString::fromStdString(entry.parameters[k]));
    m_command->end(false);
}

olvenar::HistoryEntry CommandRecall::fields() const
{
    olvenar::HistoryEntry entry;
    entry.command = m_command->text().toStdString();
    for (int k = 0; k < 3; ++k)
        entry.parameters[k] = m_parameters[k]->text().toStdString();
    return entry;
}
