#include "ui/script/hint_window.h"

#include <QPlainTextEdit>
#include <QShortcut>

#include "ui/window/layout.h"

HintWindow::HintWindow() : QWidget(nullptr)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("ヒント"));
    setAttribute(Qt::WA_DeleteOnClose); // closing unloads it: the next show reads afresh
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setAccessibleName(QStringLiteral("ヒント"));
    // Both scroll bars: long lines scroll sideways instead of wrapping.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setGeometry(twipsToPixels(90), twipsToPixels(210), twipsToPixels(8265), twipsToPixels(2685));
    resize(twipsToPixels(8445), twipsToPixels(3180));
    // Esc closes it, as it closes other small windows; closing unloads it as its close box does.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

void HintWindow::setHintText(const QString &text)
{
    m_text->setPlainText(text);
}

QString HintWindow::hintText() const
{
    return m_text->toPlainText();
}
