#include "platform/interpreter.h"

#include <QFile>
#include <QProcess>

#include <csignal>
#include <cstring>
#include <unistd.h>

#include "logic/interpreter_line.h"

void prepareInterpreter(QProcess &process, const std::string &composedLine,
                        const QString &inputPath, const QString &outputPath)
{
    const std::string script = olvenar::PosixShellScript(
        composedLine, QFile::encodeName(inputPath).toStdString(),
        QFile::encodeName(outputPath).toStdString());
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({QStringLiteral("-c"), QString::fromUtf8(script)});
    // The shell itself reads and writes nothing outside the redirections of its line.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void endProcessTree(QProcess &process, bool force)
{
    const qint64 pid = process.processId();
    if (pid <= 0)
        return;
    // The shell leads a process group of its own (see prepareInterpreter): the negative id
    // reaches the shell and every command it started.
    ::kill(-static_cast<pid_t>(pid), force ? SIGKILL : SIGTERM);
}

QString signalName(int signal)
{
    const char *name = ::strsignal(signal);
    return name ? QString::fromLocal8Bit(name) : QString();
}
