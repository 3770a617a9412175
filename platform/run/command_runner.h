#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <string>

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
    QString errorOutput; // what the command wrote to standard error (its head, if very long)
    bool errorOutputTruncated = false;
    // Something that the command started still ran when it ended (and may still write).
    bool leftRunning = false;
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

    // Starts the line. `finished` follows later, also when the start fails.
    void start(const std::string &composedLine, const QString &inputPath,
               const QString &outputPath, const QString &errorOutputPath);
    bool isRunning() const;

    // Ends the command and everything it started; `finished` reports End::Stopped.
    void stop();

    // For tests and for shutting down: blocks until the command has ended.
    bool waitForFinished(int msecs);

    // The most of standard error that the outcome carries.
    static constexpr qint64 kErrorOutputKept = 1 << 20;

signals:
    void finished(const RunOutcome &outcome);

private:
    void onEnded(int exitCode, int signal);
    void onFailedToStart(const QString &message);
    void report(RunOutcome outcome);

    InterpreterRun *m_run = nullptr; // a child of this object, replaced for every run
    QTimer *m_forceTimer = nullptr;
    QString m_errorOutputPath;
    bool m_stopRequested = false;
};
