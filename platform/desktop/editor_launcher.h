#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/result/result.h"

// Opening a file in the platform's graphical text editor: the file is only ever handed to an
// editor as one argument, never run itself, and the editor is left to run on its own.

struct EditorCommand
{
    QString program;       // an absolute path, or a name that the system finds itself
    QStringList arguments; // the file's path among them as one whole argument
};

// How this desktop opens `filePath` in a text editor, or nothing when no editor is to be
// found. Looks only; starts nothing.
std::optional<EditorCommand> textEditorCommand(const QString &filePath);

// Starts the text editor on `filePath` and returns at once; the editor is not waited for and
// outlives the tool. An empty path, or one that names a folder, means that no file was
// selected (NothingSelected); no editor to be found is NoProgram; an editor that the system
// cannot start is System, naming the editor's program.
olvenar::Result<void> openInTextEditor(const QString &filePath);
