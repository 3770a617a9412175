/*
 * Words what a command line or a drop handed over but was not opened, and why a dropped file is
 * not a script. Each reason is a sentence followed by its names, one per line.
 */
#include "ui/messages/opening_messages.h"

namespace {

// Used with a sentence ending in a colon, with the names starting on the next line.
QString listed(const QString &sentence, const QStringList &names)
{
    return sentence + QStringLiteral("\n") + names.join(QLatin1Char('\n'));
}

} // namespace

QString notOpenedText(const QStringList &moreFiles, const QStringList &folders,
                      const QStringList &notLocal)
{
    QStringList said;
    if (!moreFiles.isEmpty())
        said << listed(QStringLiteral("一度に開けるファイルは一つです。最初のファイルだけを開き、"
                                      "次のファイルは開きませんでした:"),
                       moreFiles);
    if (!folders.isEmpty())
        said << listed(QStringLiteral("フォルダーは開けません。次のフォルダーは開きませんでした:"),
                       folders);
    if (!notLocal.isEmpty())
        said << listed(QStringLiteral("このコンピューター上のファイルではないため、"
                                      "次のものは開きませんでした:"),
                       notLocal);
    // The order stays fixed (extra files, then folders, then non-local items), and any empty list
    // drops out along with its sentence.
    return said.join(QStringLiteral("\n\n"));
}

QString notAScriptText(const QString &path, const QString &scriptPatterns)
{
    // The patterns text is put in as given, naming the files the script list accepts.
    return QStringLiteral("%1: スクリプトではないため選べません。バッチプログラムの一覧に"
                          "置けるのは %2 のファイルです。")
        .arg(path, scriptPatterns);
}
