/*
 * Builds the message boxes and status notes for failed run steps and for how a command ended. The
 * message helper stacks three things: what failed, the reason, and the file on its own line. The
 * reason comes from the failure's kind, or from failureText with the subject removed so the file
 * is not named twice.
 */
#include "ui/messages/run_messages.h"

#include <QDir>
#include <QLocale>

#include "ui/messages/failure_text.h"

namespace {

// A function-local static builds the text once. The box and the status line then share the same
// words.
const QString &folderNotMade()
{
    static const QString text = QStringLiteral("作業フォルダーを作成できませんでした。");
    return text;
}

const QString &inputNotSaved()
{
    static const QString text = QStringLiteral("入力テキストを保存できませんでした。");
    return text;
}

const QString &resultNotLoaded()
{
    static const QString text = QStringLiteral("結果を読み込めませんでした。");
    return text;
}

// Why it failed: the system's own words, or why the tool refused.
QString reason(const olvenar::Failure &failure)
{
    // The size is the result's length and the limit is half of the memory free now.
    if (failure.kind == olvenar::FailureKind::TooLarge)
        return QStringLiteral("結果が大きすぎて表示できません (%1 バイト、上限 %2 バイト)。"
                              "上限は、いま使えるメモリの半分です。")
            .arg(QLocale::c().toString(qint64(failure.size)),
                 QLocale::c().toString(qint64(failure.limit)));
    // The limit is the length that was expected and the size is what was read, so they appear in
    // that order.
    if (failure.kind == olvenar::FailureKind::Shrank)
        return QStringLiteral("読み込みの途中で結果のファイルが短くなりました (%1 バイトのはずが "
                              "%2 バイト)")
            .arg(QLocale::c().toString(qint64(failure.limit)),
                 QLocale::c().toString(qint64(failure.size)));
    // A system failure shows the system's words alone, because the file follows on its own line.
    if (failure.kind == olvenar::FailureKind::System)
        return QString::fromStdString(failure.systemMessage);
    // The file stands on a line of its own below.
    olvenar::Failure unnamed = failure;
    // Clearing the subject on a copy stops failureText from putting the path in front, since
    // message() adds it below.
    unnamed.subject.clear();
    return failureText(unnamed);
}

// What could not be done, why, the file or folder concerned, and what else is known.
QString message(const QString &what, const olvenar::Failure &failure,
                const QString &detail = QString())
{
    // The layout is what failed, a blank line, the reason, then the path on the next line, and any
    // detail after another blank line.
    QString text = what + QStringLiteral("\n\n") + reason(failure);
    if (!failure.subject.empty())
        text +=
            QLatin1Char('\n') + QDir::toNativeSeparators(QString::fromStdString(failure.subject));
    if (!detail.isEmpty())
        text += QStringLiteral("\n\n") + detail;
    return text;
}

} // namespace

QString folderNotMadeMessage(const olvenar::Failure &failure)
{
    return message(folderNotMade(), failure);
}

QString folderNotMadeStatus()
{
    return folderNotMade();
}

QString inputNotSavedMessage(const olvenar::Failure &failure)
{
    return message(inputNotSaved(), failure);
}

QString inputNotSavedStatus(const olvenar::Failure &failure)
{
    return QStringLiteral("入力テキストを保存できませんでした: ") + reason(failure);
}

QString commandNotStartedMessage(const olvenar::Failure &failure)
{
    return message(QStringLiteral("コマンドを開始できませんでした。"), failure);
}

QString resultNotLoadedMessage(const olvenar::Failure &failure, const QString &outcome)
{
    return message(resultNotLoaded(), failure, outcome);
}

QString resultNotLoadedStatus(const olvenar::Failure &failure)
{
    return QStringLiteral("結果を読み込めませんでした: ") + reason(failure);
}

QString errorOutputText(const QString &head, qint64 dropped, const QString &tail)
{
    // With nothing dropped, the head and tail join directly. A zero or negative count means the
    // whole error output was kept.
    if (dropped <= 0)
        return head + tail;
    return head + QStringLiteral("\n…（%1 バイト省略）…\n").arg(QLocale::c().toString(dropped)) +
           tail;
}

QString errorOutputOverflowNote(qint64 limit)
{
    // Shifting down by 20 truncates, so a limit of 1.5 MB shows as 1 MB.
    return QStringLiteral("エラー出力が上限 (%1 MB) を超えたため、コマンドを停止しました。")
        .arg(limit >> 20);
}

QString leftoverProcessesNote(int count)
{
    return QStringLiteral("コマンドの終了後も動いていたプロセス %1 個を停止しました。").arg(count);
}

QString cutShortByFullDiskNote()
{
    return QStringLiteral("ディスクに空きがないため、結果が途中で切れている可能性があります。");
}

QString cutShortByFileSizeLimitNote()
{
    return QStringLiteral("ファイルサイズの上限 (ulimit -f) に達したため、結果が途中で"
                          "切れている可能性があります。");
}

QString moveUpIncompleteQuestion()
{
    return QStringLiteral("この結果は途中で切れている可能性があります。"
                          "それでも入力エリアに移動しますか？");
}

QString saveIncompleteQuestion()
{
    return QStringLiteral("この結果は途中で切れている可能性があります。それでも保存しますか？");
}
