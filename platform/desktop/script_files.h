#pragma once

#include <string_view>

#include "core/script/script_command.h"

// Whether the platform's command interpreter runs shell scripts (".sh"), so that the script
// pane lists them beside the scripts every platform lists.
bool platformRunsShellScripts();

// The interpreter that runs the commands of this platform, for quoting a picked script's path.
olvenar::CommandInterpreter platformCommandInterpreter();

// The separator between a folder and a file name in the paths of this platform.
std::string_view platformPathSeparator();
