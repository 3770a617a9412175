#pragma once

#include <QStyledItemDelegate>

// Rows that ask for no width of their own. A list of top-to-bottom rows makes every row as
// wide as the widest one asks, or as the list when that is wider; so each row is as wide as the
// list, there is nothing to scroll sideways, and a name that does not fit is drawn cut short
// with the list's ellipsis (its text elide mode).
class ListWidthRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
