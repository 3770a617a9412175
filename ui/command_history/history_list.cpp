/*
 * A pop-up frame holding a search field above a list. setEntries and every change of the search
 * text lead to refill, which rebuilds the rows from the matching entries and stores each row's
 * index into the entries, so that chosen can map a row back to its entry. One event filter on both
 * the search field and the list turns Enter, Esc, Delete and the choosing keys into actions,
 * whichever of the two has the focus. take and forgetChosen only report the chosen entry through
 * signals; the entries themselves change only through setEntries.
 */
#include "ui/command_history/history_list.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/command_history/history_text.h"

#include <algorithm>

namespace {

// The item's index into the entries.
constexpr int kEntryRole = Qt::UserRole;

QString toolTipOf(const olvenar::HistoryEntry &entry)
{
    // The command is cut to 2000 characters and each parameter to 500, so a huge entry still gives
    // a tooltip of bounded length.
    QString tip = QString::fromStdString(entry.command).left(2000);
    for (int k = 0; k < 3; ++k) {
        if (!entry.parameters[k].empty())
            tip += QStringLiteral("\n引数%1: %2")
                       .arg(k + 1)
                       .arg(QString::fromStdString(entry.parameters[k]).left(500));
    }
    if (!entry.scriptPath.empty())
        tip += QStringLiteral("\nスクリプト: ") + QString::fromStdString(entry.scriptPath);
    // A time of zero or less is treated as unknown and left out.
    if (entry.time > 0)
        tip +=
            QStringLiteral("\n実行: ") +
            QDateTime::fromSecsSinceEpoch(entry.time).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return tip;
}

} // namespace

// Qt::Popup makes the frame a top-level pop-up of its own, which closes when the user clicks
// outside it.
HistoryList::HistoryList(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("CommandHistoryList"));
    setAccessibleName(QStringLiteral("コマンド履歴"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("CommandHistorySearch"));
    m_search->setPlaceholderText(QStringLiteral("履歴を検索"));
    m_search->setAccessibleName(QStringLiteral("履歴を検索"));
    m_search->setClearButtonEnabled(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("CommandHistoryEntries"));
    m_list->setAccessibleName(QStringLiteral("コマンド履歴"));
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideRight);
    m_keys = new QLabel(QStringLiteral("Enter: 使う　Delete: 履歴から削除　Esc: 閉じる"), this);
    m_keys->setEnabled(false);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_keys);
    m_search->installEventFilter(this);
    m_list->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, &HistoryList::refill);
    connect(m_list, &QListWidget::itemActivated, this, &HistoryList::take);
    resize(520, 320);
}

void HistoryList::setEntries(std::vector<olvenar::HistoryEntry> entries)
{
    m_entries = std::move(entries);
    refill();
}

void HistoryList::popUpBelow(QWidget *field)
{
    m_search->clear();
    refill();
    // Within the window that holds the field, as wide as it allows up to 520 pixels: the
    // field stands near the window's right edge, and the list must not reach past it.
    const QWidget *window = field->window();
    const QRect inWindow(window->mapToGlobal(QPoint(0, 0)), window->size());
    // A field 300 wide in an 800-wide window gives 520; in a 400-wide window it gives 400.
    const int width = std::min(std::max(field->width(), 520), inWindow.width());
    QPoint at = field->mapToGlobal(QPoint(0, field->height()));
    // right() + 1 - width is the leftmost x at which a list `width` pixels wide still ends at the
    // window's right edge.
    at.setX(std::clamp(at.x(), inWindow.left(), inWindow.right() + 1 - width));
    // Kept on the screen: the main window sits in its bottom-right corner.
    if (const QScreen *screen = field->screen()) {
        const QRect area = screen->availableGeometry();
        // If the list would run past the bottom of the available area, it opens above the field
        // instead, with its bottom at the field's top.
        if (at.y() + height() > area.bottom())
            at.setY(field->mapToGlobal(QPoint(0, 0)).y() - height());
        // Taking the max with area.left() keeps clamp's bounds in order when the screen area is
        // narrower than the list.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width)));
    }
    setGeometry(QRect(at, QSize(width, height())));
    show();
    m_search->setFocus(Qt::PopupFocusReason);
}

void HistoryList::refill()
{
    // currentRow is -1 when the list is empty, which becomes 0. The row number is kept rather than
    // the entry, so after filtering the same row may hold a different entry.
    const int chosenRow = std::max(0, m_list->currentRow());
    m_list->clear();
    const QString search = m_search->text();
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (!historyEntryMatches(m_entries[i], search))
            continue;
        auto *item = new QListWidgetItem(historyEntryLine(m_entries[i]), m_list);
        // Stores the index rather than the entry. It holds only while this vector stays in place,
        // which is why chosen checks the bound.
        item->setData(kEntryRole, qulonglong(i));
        item->setToolTip(toolTipOf(m_entries[i]));
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(std::min(chosenRow, m_list->count() - 1));
}

const olvenar::HistoryEntry *HistoryList::chosen() const
{
    const QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return nullptr;
    const std::size_t index = item->data(kEntryRole).toULongLong();
    return index < m_entries.size() ? &m_entries[index] : nullptr;
}

void HistoryList::take()
{
    if (const olvenar::HistoryEntry *entry = chosen()) {
        // Copied before hide and emit, because a slot may call setEntries and replace the vector
        // that the pointer points into.
        const olvenar::HistoryEntry taking = *entry;
        hide();
        emit taken(taking);
    }
}

void HistoryList::forgetChosen()
{
    if (const olvenar::HistoryEntry *entry = chosen())
        emit forgetRequested(olvenar::HistoryEntry(*entry));
}

bool HistoryList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        take();
        return true;
    case Qt::Key_Escape:
        hide();
        return true;
    case Qt::Key_Delete:
        // In the search field, Delete removes the entry only when the cursor is at the end of the
        // text; anywhere else it deletes a character as usual.
        if (watched == m_list || m_search->cursorPosition() == m_search->text().size()) {
            forgetChosen();
            return true;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (watched == m_search) {
            // The search keeps the keyboard; the keys that choose go to the list.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(m_list, &copy);
            return true;
        }
        break;
    default:
        // Typing while the list has the focus goes on searching.
        if (watched == m_list && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            m_search->setFocus(Qt::OtherFocusReason);
            m_search->insert(key->text());
            return true;
        }
        break;
    }
    return QFrame::eventFilter(watched, event);
}
