/*
 * Keeps the style's row height but asks for zero width, so the list decides each row's width.
 */
#include "ui/folder_pane/list_width_rows.h"

QSize ListWidthRowDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(0);
    return size;
}
