/*
 * Words the notes about a settings file that can be read but not written, or a link found in its
 * place that was renamed and kept.
 */
#include "ui/messages/settings_messages.h"

#include <QDir>

QString settingsReadOnlyText()
{
    return QStringLiteral("設定ファイルに書き込めないため、設定を読み込みましたが、変更は保存されません。");
}

QString settingsLinkSetAsideText()
{
    return QStringLiteral("設定ファイルの場所にリンクがあったため、リンクを別の名前に変えて残し、"
                          "新しい設定ファイルを作りました。リンク先のファイルには触れていません。");
}

QString settingsLinkSetAsideDetails(const QString &movedAside)
{
    // Shows the renamed link's path with the platform's separators.
    return QStringLiteral("別の名前に変えたリンク: ") + QDir::toNativeSeparators(movedAside);
}
