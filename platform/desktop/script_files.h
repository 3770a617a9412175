#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string_view>

#include "core/script/script_command.h"

// Whether the platform's command interpreter runs shell scripts (".sh"), so that the script
// pane lists them beside the scripts every platform lists.
bool platformRunsShellScripts();

// The interpreter that runs the commands of this platform, for quoting a picked script's path.
olvenar::CommandInterpreter platformCommandInterpreter();

// The separator between a folder and a file name in the paths of this platform.
std::string_view platformPathSeparator();

// A script that the tool writes, as the bytes that this platform's interpreter and the tag
// readers read: UTF-8 on POSIX; the ANSI code page on Windows. Nothing when the text has a
// character that the encoding cannot hold.
std::optional<QByteArray> encodeScriptText(const QString &text);
