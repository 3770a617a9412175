#pragma once

#include <QString>
#include <QStringList>

// What the program is asked on its command line: to start (with files to open), to print its
// help or its version, or something it does not understand.
struct ProgramArguments
{
    enum class Action { Start, ShowHelp, ShowVersion, Refuse };
    Action action = Action::Start;
    QStringList files; // the arguments that are not options, in order; "--" ends the options
    QString error;     // for Refuse: what is wrong, in the parser's words
};

// Reads the arguments, the program's own name first. Needs no application object, so that the
// answers that need no window are given before one could fail for want of a display.
ProgramArguments readProgramArguments(const QStringList &arguments);

// The arguments of main() as text, as the application object would take them.
QStringList programArgumentList(int argc, char **argv);

// Answers the requests that need no window: the help on standard output, the version, or the
// error and the help on standard error. Returns the exit status: 0, or 2 for refused
// arguments. Needs an application object (QCoreApplication is enough) for the program's name.
int answerWithoutWindow(const ProgramArguments &arguments);
