/*
 * Runs a composed line on Windows through the interpreter that ComSpec names, as native arguments
 * that carry the redirections, with no console window.
 */
#include "platform/interpreter.h"

#include <QDir>
#include <QProcess>

#include <windows.h>

#include "logic/interpreter_line.h"

void prepareInterpreter(QProcess &process, const std::string &composedLine,
                        const QString &inputPath, const QString &outputPath)
{
    const std::string arguments = olvenar::WindowsInterpreterArguments(
        composedLine, QDir::toNativeSeparators(inputPath).toStdString(),
        QDir::toNativeSeparators(outputPath).toStdString());
    // cmd.exe is used when ComSpec is not set.
    process.setProgram(qEnvironmentVariable("ComSpec", QStringLiteral("cmd.exe")));
    process.setNativeArguments(QString::fromStdString(arguments));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        args->flags |= CREATE_NO_WINDOW;
    });
}

// Both kinds of request end the interpreter outright with QProcess::kill; `force` changes nothing
// here.
void endProcessTree(QProcess &process, bool /*force*/)
{
    process.kill();
}

QString signalName(int)
{
    return QString();
}
