/*
 * Paints a translucent tint over the whole parent area and, near its top right corner, a rounded
 * badge with the word プレビュー. It passes mouse events through and never takes focus. An event filter
 * on the parent resizes it to the parent's rect whenever the parent is resized. It starts hidden,
 * and its owner shows or hides it.
 */
#include "ui/live/preview_mark.h"

#include <QEvent>
#include <QPainter>

namespace {

// Light enough to read any text under it, in any theme.
const QColor kTint(255, 196, 0, 40);
const QColor kBadge(200, 120, 0);

} // namespace

PreviewMark::PreviewMark(QWidget *area)
    : QWidget(area)
{
    setObjectName(QStringLiteral("PreviewMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("プレビュー"));
    setGeometry(area->rect());
    area->installEventFilter(this);
    hide();
}

bool PreviewMark::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void PreviewMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kTint);
    const QString word = QStringLiteral("プレビュー");
    const QFontMetrics metrics(font());
    // Margin scales with the font: a 16-pixel line height gives 4, so the badge is the word's
    // width plus 16 pixels and 20 pixels high.
    const int margin = metrics.height() / 4;
    QRect badge(0, 0, metrics.horizontalAdvance(word) + 4 * margin, metrics.height() + margin);
    // Left of where a vertical scroll bar would be.
    badge.moveTopRight(rect().topRight() + QPoint(-metrics.height() - margin, margin));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBadge);
    painter.drawRoundedRect(badge, margin, margin);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, word);
}
