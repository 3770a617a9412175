/*
 * The POSIX answers: shell scripts are listed, the POSIX shell quotes paths, and script text is
 * written as UTF-8.
 */
#include "platform/desktop/script_files.h"

bool platformRunsShellScripts()
{
    return true;
}

olvenar::CommandInterpreter platformCommandInterpreter()
{
    return olvenar::CommandInterpreter::PosixShell;
}

std::string_view platformPathSeparator()
{
    return olvenar::kPosixSeparator;
}

std::optional<QByteArray> encodeScriptText(const QString &text)
{
    // This always returns a value.
    return text.toUtf8();
}
