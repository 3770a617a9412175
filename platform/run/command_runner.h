#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <string>

#include "platform/run/confinement.h"
#include "platform/run/write_room.h"

class InterpreterRun;
class QTimer;

// How a run's command ended.
struct RunOutcome
{
    enum class End {
        Exited,        // ended by itself; `exitCode` holds its status
        Signalled,     // ended by a signal that the tool did not send; `signal` names it
        Stopped,       // ended because the user stopped it
        FailedToStart, // never ran; `startError` says why
    };
    End end = End::Exited;
    int exitCode = 0;
    int signal = 0;
    QString startError;
    // What the command wrote to standard error: all of it, or, when `errorOutputDropped` bytes
    // between them were left out, its first part here and its last part in the tail.
    QString errorOutput;
    QString errorOutputTail;
    qint64 errorOutputDropped = 0;
    // The command was stopped because its standard error passed kErrorOutputLimit.
    bool errorOutputOverflowed = false;
    // Something that the command started still ran when it ended (and may still write).
    bool leftRunning = false;
    // Processes that the command started and left running when it ended; the tool ended them.
    int leftoverProcesses = 0;
    // The output or the error output may have been cut short for want of room: a write to
    // the error output failed, the disk that holds them has no room left, or the output
    // reached the file-size limit of the process (`ulimit -f`). The result is then incomplete.
    WriteRoom cutShort = WriteRoom::Enough;
};

// Runs one composed command line at a time with the platform's command interpreter, its
// standard input and output connected to the exchange files, and reports its end with one
// signal. Waiting never blocks the event loop: the end comes from the process's own end
// notification. Knows nothing of windows.
class CommandRunner : public QObject
{
    Q_OBJECT
public:
    explicit CommandRunner(QObject *parent = nullptr);
    ~CommandRunner() override; // ends a command that still runs

    // Starts the line, held in by `confinement` when it is not empty. `finished` follows
    // later, also when the start fails.
    void start(const std::string &composedLine, const QString &inputPath,
               const QString &outputPath, const QString &errorOutputPath,
               const Confinement &confinement = {});
    bool isRunning() const;

    // Ends the command and everything it started; `finished` reports End::Stopped.
    void stop();

    // For tests and for shutting down: blocks until the command has ended.
    bool waitForFinished(int msecs);

    // The most of standard error that the outcome carries: its first and its last half.
    static constexpr qint64 kErrorOutputKept = 1 << 20;
    // Standard error past this stops the command: it writes errors without end.
    static constexpr qint64 kErrorOutputLimit = qint64(256) << 20;

    // How many bytes the running command has written to standard error so far.
    qint64 errorOutputBytes() const;

signals:
    void finished(const RunOutcome &outcome);

private:
    void onEnded(int exitCode, int signal);
    void onFailedToStart(const QString &message);
    void report(RunOutcome outcome);

    InterpreterRun *m_run = nullptr; // a child of this object, replaced for every run
    QTimer *m_forceTimer = nullptr;
    QString m_outputPath;
    QString m_errorOutputPath;
    bool m_stopRequested = false;
};
