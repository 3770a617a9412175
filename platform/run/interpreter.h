#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "platform/run/confinement.h"

// How the error output file holds what the command wrote to standard error.
struct ErrorOutputKept
{
    // The file holds this many bytes of its start, then its end; -1: all of it, as written.
    qint64 headBytes = -1;
    qint64 dropped = 0;       // left out between the start and the end
    bool writeFailed = false; // a write to the file failed (a full disk): it holds less
};

// One composed command line, run by the platform's own command interpreter with no window of
// its own: standard input read from the input exchange file, standard output written to the
// output exchange file, standard error to a file of its own, starting in the process's
// current directory. On POSIX the interpreter is /bin/sh, leading a process group of its own
// below a leader that stays until every process of the run has ended (run_leader_posix.h);
// on Windows it is the interpreter that %ComSpec% names, in a job object. Either way stopping
// the command reaches everything it started, what the command leaves running when it ends is
// ended too, and so is all of it when the tool ends, whichever way. Its end comes through the
// event loop, as one signal, once nothing of the run is left. One run per object.
class InterpreterRun : public QObject
{
    Q_OBJECT
public:
    explicit InterpreterRun(QObject *parent = nullptr);
    ~InterpreterRun() override; // ends the command and what it started if they still run

    // Starts the line; `ended` or `failedToStart` follows. A run with a `confinement` starts
    // only where the platform can hold it in (POSIX); elsewhere it fails to start.
    void start(const std::string &composedLine, const QString &inputPath,
               const QString &outputPath, const QString &errorOutputPath,
               const Confinement &confinement = {});
    bool isRunning() const;

    // Asks the command and everything it started to end; with `force`, ends them outright.
    // Windows has no polite request for a program without a window: there both end outright.
    void endTree(bool force);

    // After the end: whether anything that the command started may still be running (and
    // writing to the output file). On POSIX, whether its process group still has a member;
    // on Windows always true, as nothing there relies on the answer.
    bool leftRunning() const;

    // After the end: how many processes that the command started were still running when the
    // interpreter ended (they were ended then).
    int leftoverProcesses() const;

    // How many bytes the command has written to standard error so far.
    qint64 errorOutputBytes() const;

    // After the end: how the error output file holds standard error.
    ErrorOutputKept errorOutputKept() const;

    // Blocks until the command has ended; true when it has, and `ended` has then been sent.
    bool waitForFinished(int msecs);

signals:
    // `signal` is the number of the signal that ended the interpreter (POSIX), or 0 when it
    // ended by itself with the status `exitCode`.
    void ended(int exitCode, int signal);
    void failedToStart(const QString &message);

private:
    void reportEnd();

    struct State;
    std::unique_ptr<State> m_state;
};

// The system's name for a signal that ended a process ("Killed"); empty where there is none.
QString signalName(int signal);

// The signal's short name without its "SIG" ("TERM", "KILL") for the signals that end
// commands in everyday use; empty for others, and on Windows.
QString signalAbbreviation(int signal);

// The signal that a command's exit status stands for: the POSIX shell reports a command that a
// signal ended as 128 plus the signal's number. 0 for a status that stands for none, and on
// Windows, where a status is only a status.
int signalOfExitStatus(int exitCode);
