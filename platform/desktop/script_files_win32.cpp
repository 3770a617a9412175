/*
 * The Windows answers: shell scripts are not listed, cmd quotes paths, the Windows separator joins
 * them, and script text is written in the system code page.
 */
#include "platform/desktop/script_files.h"

#include <QStringEncoder>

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

std::optional<QByteArray> encodeScriptText(const QString &text)
{
    // The system encoding of Windows is its ANSI code page.
    QStringEncoder encoder(QStringConverter::System);
    QByteArray bytes = encoder(text);
    // An error means some character has no form in the code page, so the whole text is refused
    // rather than written with replacement characters.
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}
