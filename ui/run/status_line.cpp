#include "ui/run/status_line.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/messages/run_messages.h"
#include "ui/widgets/elided_label.h"

namespace {

// Background and text of a marked outcome; dark text on a light ground reads in any theme.
struct ToneColours
{
    QColor background;
    QColor text;
};

ToneColours coloursOf(OutcomeTone tone)
{
    switch (tone) {
    case OutcomeTone::Failure:
        return {QColor(0xff, 0xd6, 0xd6), QColor(0x80, 0x00, 0x00)};
    case OutcomeTone::Stopped:
        return {QColor(0xff, 0xed, 0xb8), QColor(0x5c, 0x43, 0x00)};
    case OutcomeTone::Plain:
        break;
    }
    return {};
}

} // namespace

StatusLine::StatusLine(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatusLine"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    m_message = new ElidedLabel(Qt::ElideRight, this);
    m_message->setObjectName(QStringLiteral("StatusMessage"));
    // Named by what it says, so that a screen reader reads the news; the role goes here.
    m_message->setAccessibleDescription(QStringLiteral("状態"));
    m_stop = new QPushButton(QStringLiteral("停止 (Esc)"), this);
    m_stop->setObjectName(QStringLiteral("StopButton"));
    m_stop->setToolTip(QStringLiteral("実行中のコマンドを止めます (Esc)"));
    m_details = new QPushButton(QStringLiteral("エラー出力…"), this);
    m_details->setObjectName(QStringLiteral("ErrorOutputButton"));
    // Outside the window's focus order, which runs through the layout's controls only; Esc
    // stops a run from anywhere in the window.
    m_stop->setFocusPolicy(Qt::NoFocus);
    m_details->setFocusPolicy(Qt::NoFocus);
    m_stop->hide();
    m_details->hide();
    layout->addWidget(m_message, 1);
    layout->addWidget(m_details);
    layout->addWidget(m_stop);
    // As high as its buttons from the start: a line that grew when they appear would take the
    // room from the layout above it.
    setMinimumHeight(std::max(m_stop->sizeHint().height(), m_details->sizeHint().height()));
    connect(m_stop, &QPushButton::clicked, this, &StatusLine::stopRequested);
    connect(m_details, &QPushButton::clicked, this, &StatusLine::showErrorOutput);
}

void StatusLine::showRunning()
{
    showMessage(progressText(0, 0));
    // What the line is while its words tick on: a screen reader reads the words on request.
    m_message->setAccessibleName(QStringLiteral("コマンドを実行中"));
    m_message->setToolTip(QString());
    m_stop->setEnabled(true);
    m_stop->show();
}

void StatusLine::showProgress(qint64 elapsedMs, qint64 outputBytes)
{
    // Twice a second while a command runs: only the words change, so that waiting costs the
    // tool nothing it could measure. The line's name still says that a command runs.
    m_message->setTickingText(progressText(elapsedMs, outputBytes));
}

void StatusLine::showStopping()
{
    showMessage(stoppingText());
    setTone(OutcomeTone::Stopped);
    // Shown but spent: the request is on its way.
    m_stop->setEnabled(false);
    m_stop->show();
}

void StatusLine::showMessage(const QString &message)
{
    m_message->setFullText(message);
    m_message->setToolTip(message);
    setTone(OutcomeTone::Plain);
    m_errorOutput.clear();
    m_details->hide();
    m_stop->hide();
}

void StatusLine::showOutcome(const RunOutcome &outcome, const OutcomeText &text)
{
    showMessage(text.text);
    setTone(text.tone);
    m_errorOutput =
        errorOutputText(outcome.errorOutput, outcome.errorOutputDropped, outcome.errorOutputTail);
    if (!m_errorOutput.trimmed().isEmpty()) {
        m_message->setToolTip(text.text + QStringLiteral("\n\n") + m_errorOutput.left(4000));
        m_details->show();
    }
}

void StatusLine::appendNote(const QString &note)
{
    const QString text = m_message->fullText() + QStringLiteral("　") + note;
    m_message->setFullText(text);
    QString tip = m_message->toolTip();
    m_message->setToolTip(tip.isEmpty() ? text : note + QStringLiteral("\n") + tip);
}

QString StatusLine::message() const
{
    return m_message->fullText();
}

void StatusLine::setTone(OutcomeTone tone)
{
    m_tone = tone;
    const ToneColours colours = coloursOf(tone);
    // Only the roles set here are the label's own; the rest follows the window.
    QPalette palette;
    if (colours.background.isValid()) {
        palette.setColor(QPalette::Window, colours.background);
        palette.setColor(QPalette::WindowText, colours.text);
    }
    m_message->setPalette(palette);
    m_message->setAutoFillBackground(colours.background.isValid());
}

void StatusLine::showErrorOutput()
{
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("ErrorOutputDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("エラー出力"));
    auto *layout = new QVBoxLayout(dialog);
    auto *text = new QPlainTextEdit(m_errorOutput, dialog);
    text->setReadOnly(true);
    text->setAccessibleName(QStringLiteral("エラー出力"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(text);
    layout->addWidget(buttons);
    dialog->resize(560, 320);
    dialog->show();
}
