#pragma once

#include <QString>
#include <string>

class QProcess;

// Prepares `process` to run a composed command line with the platform's own command
// interpreter, its standard input read from `inputPath` and its standard output written to
// `outputPath`, with no window of its own. The command starts in the process's current
// directory. On POSIX the interpreter is /bin/sh and the command gets a process group of its
// own, so that stopping it reaches everything it started.
void prepareInterpreter(QProcess &process, const std::string &composedLine,
                        const QString &inputPath, const QString &outputPath);

// Asks the command and everything it started to end; with `force`, ends them outright.
void endProcessTree(QProcess &process, bool force);

// The system's name for a signal that ended a process ("Killed"); empty where there is none.
QString signalName(int signal);
