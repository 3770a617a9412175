#pragma once

#include <QString>
#include <QStringList>
#include <optional>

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

struct EditorLaunch
{
    bool started = false;
    QString message; // for the user when nothing was started
};

// Starts the text editor on `filePath` and returns at once; the editor is not waited for and
// outlives the tool. An empty path, or one that names a folder, means that no file was
// selected.
EditorLaunch openInTextEditor(const QString &filePath);
