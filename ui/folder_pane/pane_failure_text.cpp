/*
 * Turns a folder pane's failure into a Japanese message for the user. The failure's kind picks the
 * wording, and its subject, converted from std::string, fills the %1 slot.
 */
#include "ui/folder_pane/pane_failure_text.h"

QString paneFailureText(const olvenar::Failure &failure)
{
    using olvenar::FailureKind;
    const QString subject = QString::fromStdString(failure.subject);
    switch (failure.kind) {
    case FailureKind::NotFound:
        // An empty subject means nothing was named, so the message says that no folder was given
        // instead of quoting empty brackets.
        if (subject.isEmpty())
            return QStringLiteral("フォルダーが指定されていません。");
        return QStringLiteral("フォルダー「%1」が見つかりません。"
                              "削除されたか、取り外された可能性があります。")
            .arg(subject);
    case FailureKind::NotAFolder:
        return QStringLiteral("「%1」はフォルダーではありません。").arg(subject);
    case FailureKind::AccessDenied:
        return QStringLiteral("フォルダー「%1」を開く権限がありません。").arg(subject);
    case FailureKind::NoDrive:
        if (subject.isEmpty())
            return QStringLiteral("ドライブが見つかりません。");
        return QStringLiteral("「%1」を含むドライブが見つかりません。").arg(subject);
    // These kinds leave the switch and share the general "cannot read" text built below.
    case FailureKind::System:
    case FailureKind::TooLarge:
    case FailureKind::NotText:
    case FailureKind::NotRtf:
    case FailureKind::NothingSelected:
    case FailureKind::NoProgram:
        break;
    }
    // Kinds that a pane does not give today: the folder could not be read, and the system's
    // reason when it gave one.
    QString text = subject.isEmpty()
                       ? QStringLiteral("フォルダーを読めません。")
                       : QStringLiteral("フォルダー「%1」を読めません。").arg(subject);
    // The system's own reason, when there is one, goes on a second line under the general text.
    if (!failure.systemMessage.empty())
        text += QLatin1Char('\n') + QString::fromStdString(failure.systemMessage);
    return text;
}
