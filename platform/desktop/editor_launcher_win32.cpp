#include "platform/desktop/editor_launcher.h"

#include <QDir>

std::optional<EditorCommand> textEditorCommand(const QString &filePath)
{
    // Notepad takes the rest of its command line as the file, so a path with spaces arrives
    // whole whether or not it is quoted.
    return EditorCommand{QStringLiteral("notepad.exe"), {QDir::toNativeSeparators(filePath)}};
}
