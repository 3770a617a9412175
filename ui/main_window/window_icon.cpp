#include "ui/main_window/window_icon.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

QImage drawWindowIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The design is drawn on a grid of 16 units. Small sizes keep hard pixel edges in a few
    // flat colours; from 48 pixels on, slanted edges are smoothed and the outlines grow with
    // the icon, so that a large icon is the same drawing, not a thin-lined one.
    const qreal unit = size / 16.0;
    const bool large = size >= 48;
    painter.setRenderHint(QPainter::Antialiasing, large);
    const qreal pixel = 1.0 / unit;
    const qreal outline =
        large ? std::max(1.0, std::round(size / 40.0)) * pixel : pixel * (size >= 32 ? 1.0 : 0.8);
    painter.scale(unit, unit);
    painter.setPen(QPen(Qt::black, outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(QColor(0xFF, 0xFF, 0xC0));
    painter.drawRect(QRectF(1.5, 1.5, 9, 13));
    painter.setPen(QPen(QColor(0x00, 0x00, 0x80), large ? 0.7 : 0.8));
    for (qreal y = 4; y < 13; y += 2.5)
        painter.drawLine(QPointF(3, y), QPointF(9, y));
    painter.setPen(
        QPen(Qt::black, large ? outline : 0.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(QColor(0xFF, 0xC0, 0xC0));
    const QPointF funnel[] = {{7, 6}, {15, 6}, {12, 10}, {12, 14.5}, {10, 14.5}, {10, 10}};
    painter.drawPolygon(funnel, 6);
    return image;
}

QIcon makeWindowIcon()
{
    QIcon icon;
    for (const int size : kWindowIconSizes)
        icon.addPixmap(QPixmap::fromImage(drawWindowIcon(size)));
    return icon;
}
