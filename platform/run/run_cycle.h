#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/document/row_index.h"
#include "core/document/text_document.h"
#include "core/result/result.h"
#include "platform/run/command_runner.h"
#include "platform/run/exchange_file.h"
#include "platform/run/exchange_folder.h"

// What a run works on, taken at the click on Run and never read from the window again: edits
// made while the run is under way belong to the next run.
struct RunRequest
{
    QString command; // the command field's text as typed; composing the line trims it
    std::array<QString, 3> parameters; // exactly as typed
    olvenar::TextDocument input;       // the input area's text, sharing its bytes, not copied
    // How "tmp1.txt" and "tmp2.txt" hold the text.
    olvenar::ExchangeFormat format;
    // Characters that the format's encoding cannot hold go as a visible mark; otherwise the
    // cycle ends SaveFailed (Unencodable) before the command starts.
    bool replaceUnencodable = false;
};

// The result of a cycle that loaded it: "tmp2.txt" as the areas hold text, its bytes read
// and indexed on both cores, and its rows as a view shows them, measured on the same worker.
struct LoadedResult
{
    olvenar::TextDocument document;
    olvenar::RowIndex rows;
    OutputReport report; // how the output's bytes read in the request's format
    // Not Enough: the output may have been cut short for want of room (RunOutcome::cutShort),
    // and the result is incomplete. Passing it on (Move up, Save) should be asked about first.
    WriteRoom cutShort = WriteRoom::Enough;
};

// How a cycle ended.
struct RunCycleEnd
{
    enum class What {
        Loaded,              // the command ended and its output was loaded (takeResult)
        StoppedWhileSaving,  // the user stopped the cycle before the command started
        StoppedWhileRunning, // the user stopped the command; `commandFinished` said so
        SaveFailed,          // "tmp1.txt" could not be written (or its encoding cannot hold
                             // the text: Unencodable); no command ran
        StartFailed,         // the command interpreter could not be started
        LoadFailed,          // "tmp2.txt" could not be read, or was refused as TooLarge
    };
    What what = What::Loaded;
    olvenar::Failure failure; // why, for the three failures
};

// One run cycle at a time, without a window: saves the request's input to "tmp1.txt" on a
// worker, composes the command line from the request, starts the command interpreter, waits
// for its end notification, and loads "tmp2.txt" on a worker. The event loop is never
// blocked. Owns the private working folder, the command and the workers; destroying it ends a
// command that still runs and waits for the workers, so that the folder goes last.
//
// A result moved up into the input area unedited is already in the folder, byte for byte, as
// "tmp2.txt": where the exchange files hold the areas' bytes, the next run makes that file its
// "tmp1.txt" instead of writing the text again, unless anything could have changed the file
// since it was read. Output that grows past the limit while the command runs stops the command,
// and so does standard error past CommandRunner::kErrorOutputLimit (errorOutputOverflowed).
//
// The files of the run before are moved out of the way as a save starts and removed once the
// command runs. A save that fails removes them at once, and what it wrote, and tries once more
// in the room that frees: after a full disk the next run works again, and a run that could
// not save leaves nothing of its own on the disk.
class RunCycle : public QObject
{
    Q_OBJECT
public:
    enum class Phase { Idle, Saving, Running, Loading };
    Q_ENUM(Phase)

    // `exchangeParent` is where the private working folder is made; empty for the system's
    // temporary folder.
    explicit RunCycle(const QString &exchangeParent = QString(), QObject *parent = nullptr);
    ~RunCycle() override;

    // Makes the private working folder ahead of the first run, so that it exists for the whole
    // life of the instance. Starting a cycle makes it too, if it is missing.
    olvenar::Result<void> prepareFolder();

    // Starts a cycle; only while idle: a cycle under way refuses the start (Busy), as does a
    // folder that cannot be made; then nothing happens and no signal follows. Otherwise `phaseChanged` (Saving) comes before this
    // returns, and `ended` later, whatever happens.
    olvenar::Result<void> start(RunRequest request);

    // Ends the cycle early: while saving, the command is never started; while it runs, the
    // command and everything it started are ended. A cycle that is loading goes to its end.
    void stop();

    Phase phase() const { return m_phase; }
    // Saving, running or loading: anything but idle.
    bool isBusy() const { return m_phase != Phase::Idle; }
    const RunRequest &request() const { return m_request; }
    // The line that the cycle's command was started with, exactly as the interpreter got it;
    // empty until the command starts.
    const std::string &commandLine() const { return m_commandLine; }
    // How the command of the current or last cycle ended.
    const RunOutcome &outcome() const { return m_outcome; }
    const ExchangeFolder &exchangeFolder() const { return m_folder; }
    // How many bytes the running command has written to "tmp2.txt" so far; 0 before it starts.
    // One look at the file's size, cheap enough to ask twice a second.
    qint64 outputBytesSoFar() const;

    // The result of the last cycle that ended Loaded, handed over once.
    LoadedResult takeResult();

    // The most bytes of output that a cycle loads (largestLoadableText() at each load unless
    // set), and, where it is mapped as its very bytes, largestMappableText() unless set,
    // within half of the room left on the disk: a command is stopped when its output passes
    // the larger.
    void setLargestLoadableResult(qint64 bytes) { m_largestResult = bytes; }
    qint64 largestLoadableResult() const;
    qint64 largestMappedResult() const;

    // Every command of this cycle runs held in so (a preview's sandbox); none by default.
    void setConfinement(Confinement confinement) { m_confinement = std::move(confinement); }

signals:
    void phaseChanged(RunCycle::Phase phase);
    // The command has ended, or could not be started; the load, if any, follows.
    void commandFinished(const RunOutcome &outcome);
    // The cycle is over and the object idle again.
    void ended(const RunCycleEnd &end);

private:
    // The output file as a cycle loaded it, to tell whether it is still just that.
    struct OutputFile
    {
        qint64 size = -1;
        qint64 modified = 0; // nanoseconds, as the file system keeps them
        bool operator==(const OutputFile &) const = default;
    };
    static OutputFile outputFileAt(const QString &path);

    // What the load worker hands back.
    struct Loading
    {
        olvenar::Result<olvenar::TextDocument> read = olvenar::TextDocument();
        OutputReport report;
        olvenar::RowIndex rows;
        OutputFile file;
    };

    void enter(Phase phase);
    void onSaved();
    void onCommandFinished(const RunOutcome &outcome);
    void onLoaded();
    void finish(RunCycleEnd end);
    bool outputMatchesInput() const;
    void watchOutputSize();
    void removeLeftovers();

    ExchangeFolder m_folder;
    std::unique_ptr<CommandRunner> m_runner;
    QFutureWatcher<olvenar::Result<void>> m_saving;
    QFutureWatcher<Loading> m_loading;
    QFuture<void> m_cleaning;
    QTimer m_outputWatch;
    bool m_outputOverflowed = false;
    bool m_errorOutputOverflowed = false;
    qint64 m_overflowSize = 0;
    int m_leftoverCount = 0;
    // The result last loaded, while "tmp2.txt" may still be exactly its bytes.
    std::weak_ptr<const olvenar::TextBuffer> m_loadedBuffer;
    OutputFile m_loadedFile;
    bool m_loadedOutputSettled = false;
    bool m_loadedInPlatformFormat = false; // "tmp2.txt" holds the areas' bytes
    Phase m_phase = Phase::Idle;
    bool m_stopBeforeStart = false;
    RunRequest m_request;
    std::string m_commandLine;
    std::array<std::string, 3> m_parameterBytes; // as the command is given them
    RunOutcome m_outcome;
    LoadedResult m_result;
    qint64 m_largestResult = -1;
    qint64 m_outputLimit = 0; // the output's size at which the running command is stopped
    Confinement m_confinement;
};
