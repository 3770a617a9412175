#include "platform/desktop/script_files.h"

bool platformRunsShellScripts()
{
    return false;
}

olvenar::CommandInterpreter platformCommandInterpreter()
{
    return olvenar::CommandInterpreter::WindowsCmd;
}

std::string_view platformPathSeparator()
{
    return olvenar::kWindowsSeparator;
}
