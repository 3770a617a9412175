#include "ui/widgets/fitted_caption.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Below this a caption no longer reads on an ordinary screen; a longer text is cut there and
// whole in its tooltip.
constexpr qreal kSmallestPointSize = 6.0;

// The font the label's caption is written in when nothing has been taken from it.
const char *const kDesignFontProperty = "olvenarDesignFont";

} // namespace

void fitCaption(QLabel *label)
{
    // Each fit starts from the window's font, so that a shorter text gets its size back.
    QVariant design = label->property(kDesignFontProperty);
    if (!design.isValid()) {
        design = label->font();
        label->setProperty(kDesignFontProperty, design);
    }
    QFont font = design.value<QFont>();
    const QString text = label->text();
    const qreal room =
        label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
    const auto fits = [&] { return QFontMetricsF(font).horizontalAdvance(text) <= room; };
    if (font.pointSizeF() > 0) {
        for (qreal size = font.pointSizeF(); size > kSmallestPointSize && !fits();) {
            size = std::max(kSmallestPointSize, size - 0.5);
            font.setPointSizeF(size);
        }
    } else {
        // A font sized in pixels shrinks by pixels, to about as small.
        for (int size = font.pixelSize(); size > 8 && !fits();)
            font.setPixelSize(--size);
    }
    label->setFont(font);
    label->setToolTip(text);
    label->setAccessibleName(text);
}

namespace {

// Keeps a field's placeholder to the text that fits, as the field's size and buttons change.
class PlaceholderFitter : public QObject
{
public:
    PlaceholderFitter(QLineEdit *field, const QStringList &texts)
        : QObject(field)
        , m_field(field)
        , m_texts(texts)
    {
        field->installEventFilter(this);
        field->setToolTip(texts.value(0));
        fit();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
            event->type() == QEvent::ChildAdded || event->type() == QEvent::FontChange)
            fit();
        return false;
    }

private:
    void fit()
    {
        // Left of the first of the field's own buttons (a trailing action), inside its frame.
        int right = m_field->contentsRect().right() - 2;
        for (const QToolButton *button : m_field->findChildren<QToolButton *>())
            right = std::min(right, button->geometry().left() - 2);
        const int room = right - m_field->contentsRect().left() - 4 - m_field->textMargins().left();
        const QFontMetricsF metrics(m_field->font());
        QString chosen = m_texts.value(m_texts.size() - 1);
        for (const QString &text : m_texts) {
            if (metrics.horizontalAdvance(text) <= room) {
                chosen = text;
                break;
            }
        }
        if (m_field->placeholderText() != chosen)
            m_field->setPlaceholderText(chosen);
    }

    QLineEdit *m_field;
    QStringList m_texts;
};

} // namespace

void fitPlaceholder(QLineEdit *field, const QStringList &texts)
{
    new PlaceholderFitter(field, texts);
}
