/*
 * Words the start-up question about work left over from the last session, with its answers, and
 * the notes on journals that were set aside, not written, or whose source file changed. Write
 * failures reuse the general failure text.
 */
#include "ui/messages/journal_messages.h"

#include "ui/messages/failure_text.h"

QString leftoverWorkQuestion()
{
    return QStringLiteral("前回の作業が残っています。復元しますか？");
}

QString restoreAnswer()
{
    return QStringLiteral("復元");
}

QString discardAnswer()
{
    return QStringLiteral("破棄");
}

QString showDifferencesAnswer()
{
    return QStringLiteral("差分を見る");
}

// Each list that is not empty adds a sentence, then one path per line. The parts are separated by
// a blank line, and two empty lists give an empty string.
QString journalsSetAsideMessage(const QStringList &movedTo, const QStringList &leftInPlace)
{
    QStringList parts;
    if (!movedTo.isEmpty())
        parts << QStringLiteral("前回の作業の記録が壊れていたため読み込まず、次の名前で残しました。\n%1")
                     .arg(movedTo.join(QLatin1Char('\n')));
    if (!leftInPlace.isEmpty())
        parts << QStringLiteral("前回の作業の記録を読めませんでした。名前を変えられなかったため、"
                                "そのまま残してあります。\n%1")
                     .arg(leftInPlace.join(QLatin1Char('\n')));
    return parts.join(QStringLiteral("\n\n"));
}

// Gives the status line's short form, embedding the failure's own sentence.
QString journalNotWrittenStatus(const olvenar::Failure &failure)
{
    return QStringLiteral("作業の記録を書けませんでした: %1").arg(failureText(failure));
}

// The path goes on a line of its own after the explanation.
QString referencedFileChangedMessage(const QString &path)
{
    return QStringLiteral("前回の入力のもとのファイルが変わったか、なくなっています。入力欄には"
                          "前回入力した部分だけを復元しました。\n%1")
        .arg(path);
}
