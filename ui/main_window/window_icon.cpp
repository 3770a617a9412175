#include "ui/main_window/window_icon.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A sheet of text with a funnel over it: text in, filtered text out.
QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const qreal unit = size / 16.0;
    painter.scale(unit, unit);
    painter.setPen(QPen(Qt::black, 1.0 / unit * (size >= 32 ? 1.0 : 0.8)));
    painter.setBrush(QColor(0xFF, 0xFF, 0xC0));
    painter.drawRect(QRectF(1.5, 1.5, 9, 13));
    painter.setPen(QPen(QColor(0x00, 0x00, 0x80), 0.8));
    for (qreal y = 4; y < 13; y += 2.5)
        painter.drawLine(QPointF(3, y), QPointF(9, y));
    painter.setPen(QPen(Qt::black, 0.6));
    painter.setBrush(QColor(0xFF, 0xC0, 0xC0));
    const QPointF funnel[] = {{7, 6}, {15, 6}, {12, 10}, {12, 14.5}, {10, 14.5}, {10, 10}};
    painter.drawPolygon(funnel, 6);
    return pixmap;
}

} // namespace

QIcon makeWindowIcon()
{
    QIcon icon;
    icon.addPixmap(drawIcon(32));
    icon.addPixmap(drawIcon(16));
    return icon;
}
