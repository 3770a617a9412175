/*
 * Keeps the whole text in m_fullText and shows only a one-line, elided copy of it, which elide()
 * rebuilds after every text change, resize and font change. The height hints come from a cached
 * oneLineHeight, refreshed on font change, so an empty label keeps one line's height, and the
 * minimum width is zero.
 */
#include "ui/widgets/elided_label.h"

#include <QResizeEvent>

namespace {

// More than any status line can show: measuring a pasted command of megabytes on every key
// would cost more than it tells.
constexpr qsizetype kLongestMeasured = 2000;

} // namespace

int oneLineHeight(const QWidget *widget)
{
    // A probe holding both scripts measures the height with any fallback font the Japanese
    // characters need.
    QLabel probe(QStringLiteral("実行 Ag"));
    probe.setFont(widget->font());
    return probe.sizeHint().height();
}

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget *parent)
    : QLabel(parent)
    , m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_lineHeight = oneLineHeight(this);
}

void ElidedLabel::setFullText(const QString &text)
{
    // The same text again does nothing: no new accessible name, no new layout.
    if (text == m_fullText)
        return;
    m_fullText = text;
    setAccessibleName(text);
    elide();
    updateGeometry();
}

void ElidedLabel::setTickingText(const QString &text)
{
    if (text == m_fullText)
        return;
    m_fullText = text;
    elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, m_lineHeight};
}

QSize ElidedLabel::sizeHint() const
{
    const QString shown = m_fullText.left(kLongestMeasured);
    // Measured on the same cut head that elide shows, plus margins and four pixels of slack.
    return {fontMetrics().horizontalAdvance(shown) + 2 * margin() + 4, m_lineHeight};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_lineHeight = oneLineHeight(this);
        updateGeometry();
        elide();
    }
}

void ElidedLabel::elide()
{
    QString shown = m_fullText.left(kLongestMeasured);
    // One line: line ends and other control characters show as their pictures.
    for (QChar &c : shown) {
        // Each C0 control maps onto its Unicode Control Picture, and DEL onto its own picture.
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7F)
            c = QChar(0x2421);
    }
    // On a very narrow label the room can be negative, so it is clamped to zero.
    const int room = contentsRect().width() - 2 * margin();
    QLabel::setText(fontMetrics().elidedText(shown, m_mode, std::max(room, 0)));
}
