#include "platform/desktop/editor_launcher.h"

#include <QFileInfo>
#include <QProcess>

EditorLaunch openInTextEditor(const QString &filePath)
{
    if (filePath.isEmpty() || QFileInfo(filePath).isDir())
        return {false, QStringLiteral("ファイルが選択されていません。"
                                      "編集するファイルを一覧から選んでください。")};
    const std::optional<EditorCommand> command = textEditorCommand(filePath);
    if (!command)
        return {false, QStringLiteral("テキストエディターが見つかりません。"
                                      "テキストファイルを開く既定のアプリケーションを設定するか、"
                                      "テキストエディター（gedit、kate、mousepad など）を"
                                      "インストールしてください。")};
    QProcess process;
    process.setProgram(command->program);
    process.setArguments(command->arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    // Detached: the editor belongs to the user, not to this run, and is never waited for.
    if (!process.startDetached())
        return {false, QStringLiteral("テキストエディター「%1」を起動できませんでした: %2")
                           .arg(command->program, process.errorString())};
    return {true, {}};
}
