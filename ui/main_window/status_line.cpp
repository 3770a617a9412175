/*
 * A status line widget: one selectable message, a Stop button while a run is under way, and an
 * error-output button once an outcome carries standard error. showMessage resets everything,
 * including the tooltip, the stored error output and both buttons. showRunning and showOutcome
 * therefore call it first and then add their own parts; showOutcome must store the error output
 * after that reset. Stop only emits stopRequested, and the details button opens a separate dialog
 * with the whole text. describeOutcome builds the outcome wording.
 */
#include "ui/main_window/status_line.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/run/interpreter.h"

namespace {

// Trims the whole text first, so leading blank lines are skipped. For example, "\n error: x\nmore"
// becomes "error: x\nmore", the LF is found at index 8, and left(8) gives "error: x". The final
// trim drops a CR before the LF.
QString firstLine(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype end = trimmed.indexOf(QLatin1Char('\n'));
    return (end < 0 ? trimmed : trimmed.left(end)).trimmed();
}

} // namespace

QString describeOutcome(const RunOutcome &outcome)
{
    QString text;
    // Stopped and FailedToStart return at once, so only Exited and Signalled get the first line of
    // standard error appended.
    switch (outcome.end) {
    case RunOutcome::End::Exited:
        text = QStringLiteral("終了コード %1").arg(outcome.exitCode);
        // When signalOfExitStatus gives a nonzero number, the signal and its name follow the code.
        if (const int signal = signalOfExitStatus(outcome.exitCode))
            text += QStringLiteral(" (シグナル %1: %2)").arg(signal).arg(signalName(signal));
        break;
    case RunOutcome::End::Signalled:
        text = QStringLiteral("シグナル %1 (%2) で終了しました").arg(outcome.signal).arg(signalName(outcome.signal));
        break;
    case RunOutcome::End::Stopped:
        return QStringLiteral("停止しました。結果エリアはそのままです。");
    case RunOutcome::End::FailedToStart:
        return QStringLiteral("コマンドを開始できませんでした: %1").arg(outcome.startError);
    }
    const QString error = firstLine(outcome.errorOutput);
    if (!error.isEmpty())
        text += QStringLiteral(" — ") + error;
    return text;
}

StatusLine::StatusLine(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatusLine"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("StatusMessage"));
    // Named by what it says, so that a screen reader reads the news; the role goes here.
    m_message->setAccessibleDescription(QStringLiteral("状態"));
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_stop = new QPushButton(QStringLiteral("停止 (Esc)"), this);
    m_stop->setObjectName(QStringLiteral("StopButton"));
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
    connect(m_stop, &QPushButton::clicked, this, &StatusLine::stopRequested);
    connect(m_details, &QPushButton::clicked, this, &StatusLine::showErrorOutput);
}

void StatusLine::showRunning()
{
    showMessage(QStringLiteral("実行中…"));
    m_stop->show();
}

void StatusLine::showMessage(const QString &message)
{
    m_message->setText(message);
    m_message->setToolTip(QString());
    // Clearing here keeps errorOutput() and the details dialog from showing an earlier run's
    // standard error after a plain message.
    m_errorOutput.clear();
    m_details->hide();
    m_stop->hide();
}

void StatusLine::showOutcome(const RunOutcome &outcome)
{
    showMessage(describeOutcome(outcome));
    m_errorOutput = outcome.errorOutput;
    // The marker joins the stored text, so it shows in the tooltip and the dialog. It also makes a
    // truncated output count as non-blank for the check below.
    if (outcome.errorOutputTruncated)
        m_errorOutput += QStringLiteral("\n…(以下省略)");
    if (!m_errorOutput.trimmed().isEmpty()) {
        // The tooltip holds at most the first 4000 characters; the dialog gets the whole text.
        m_message->setToolTip(m_errorOutput.left(4000));
        m_details->show();
    }
}

QString StatusLine::message() const
{
    return m_message->text();
}

void StatusLine::showErrorOutput()
{
    // Each press opens a new dialog, parented to the window and deleted on close. It copies
    // m_errorOutput as it is now, so later runs do not change an open dialog.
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
