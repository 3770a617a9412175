#include "platform/run/run_cycle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QtConcurrent>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/command/command_line.h"
#include "platform/files/out_of_memory.h"
#include "platform/run/command_parameters.h"
#include "platform/run/exchange_text.h"

namespace {

// How often the output's size is looked at while a command runs: often enough that output
// without end stops soon after the limit, rarely enough to cost nothing while waiting.
constexpr int kOutputWatchMs = 250;

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
}

// Moves a file out of the way under a name of its own. Removing or emptying a file of hundreds
// of megabytes takes the file system a while; a rename does not, so the removal can wait until
// the command no longer waits for it. An output goes whatever it is, unless a folder: a pipe
// that a script left as "tmp2.txt" would make opening it wait for a reader for ever. The input
// goes only as a plain file, since it is written in its place anyway; anything else there is
// written through, as it always was. A folder stays, and the step that needs the place fails
// there as it would have.
enum class Aside { PlainFileOnly, AnythingButAFolder };

void moveAside(const QString &path, const QString &aside, Aside what)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(fsPath(path), error);
    if (error || !std::filesystem::exists(status) || std::filesystem::is_directory(status))
        return;
    if (what == Aside::PlainFileOnly && !std::filesystem::is_regular_file(status))
        return;
    std::filesystem::rename(fsPath(path), fsPath(aside), error);
}

constexpr const char *kLeftoverPattern = "old-*";

// Removes what runs moved out of the way (see moveAside) from `folder`.
void removeMovedAside(const QString &folder, const QString &pattern = QString::fromLatin1(kLeftoverPattern))
{
    const QStringList leftovers =
        QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : leftovers)
        QFile::remove(folder + QLatin1Char('/') + name);
}

// Removes a plain file that a failed save left; anything else there was written through.
void removePartialFile(const QString &path)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(fsPath(path), error)))
        std::filesystem::remove(fsPath(path), error);
}

} // namespace

RunCycle::RunCycle(const QString &exchangeParent, QObject *parent)
    : QObject(parent)
    , m_folder(exchangeParent)
    , m_runner(std::make_unique<CommandRunner>())
{
    connect(m_runner.get(), &CommandRunner::finished, this, &RunCycle::onCommandFinished);
    connect(&m_saving, &QFutureWatcher<olvenar::Result<void>>::finished, this, &RunCycle::onSaved);
    connect(&m_loading, &QFutureWatcher<Loading>::finished, this, &RunCycle::onLoaded);
    m_outputWatch.setInterval(kOutputWatchMs);
    connect(&m_outputWatch, &QTimer::timeout, this, &RunCycle::watchOutputSize);
}

RunCycle::~RunCycle()
{
    // The command, and the workers that write and read the exchange files, end before the
    // private folder goes away with its files.
    m_runner.reset();
    // Only the worker of the current phase may still run; a future whose result was taken
    // would never report an end.
    if (m_phase == Phase::Saving)
        m_saving.waitForFinished();
    if (m_phase == Phase::Loading)
        m_loading.waitForFinished();
    m_cleaning.waitForFinished();
}

olvenar::Result<void> RunCycle::prepareFolder()
{
    return m_folder.ensure();
}

qint64 RunCycle::largestLoadableResult() const
{
    return m_largestResult >= 0 ? m_largestResult : largestLoadableText();
}

qint64 RunCycle::largestMappedResult() const
{
    if (m_largestResult >= 0)
        return m_largestResult;
    // A map holds a text much larger than memory, but an output without end (`yes`) must
    // still stop long before the disk is full: at half of the room left on it.
    const qint64 room = QStorageInfo(QFileInfo(m_folder.outputPath()).absolutePath()).bytesAvailable();
    const qint64 loadable = largestLoadableText();
    return room > 0 ? std::min(largestMappableText(), std::max(loadable, room / 2)) : loadable;
}

RunCycle::OutputFile RunCycle::outputFileAt(const QString &path)
{
    OutputFile file;
    std::error_code error;
    const auto size = std::filesystem::file_size(fsPath(path), error);
    if (error)
        return file;
    const auto modified = std::filesystem::last_write_time(fsPath(path), error);
    if (error)
        return file;
    file.size = qint64(size);
    file.modified = qint64(
        std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count());
    return file;
}

bool RunCycle::outputMatchesInput() const
{
    // The held bytes must be what "tmp1.txt" needs, the input must be the loaded result
    // untouched, nothing the last command started may still write to its output, and the
    // output must not have changed since it was read.
    if (!exchangeTextIsHeldBytes() || !m_loadedOutputSettled || !m_loadedInPlatformFormat
        || !isPlatformExchangeFormat(m_request.format))
        return false;
    const olvenar::TextBufferPtr loaded = m_loadedBuffer.lock();
    if (!loaded || m_request.input.soleBuffer() != loaded.get())
        return false;
    const OutputFile now = outputFileAt(m_folder.outputPath());
    return now == m_loadedFile && now.size == qint64(loaded->size());
}

olvenar::Result<void> RunCycle::start(RunRequest request)
{
    if (m_phase != Phase::Idle)
        return olvenar::Failure{.kind = olvenar::FailureKind::Busy};
    if (olvenar::Result<void> made = m_folder.ensure(); !made)
        return made;
    m_request = std::move(request);
    m_commandLine.clear();
    m_outcome = RunOutcome();
    m_result = LoadedResult();
    m_stopBeforeStart = false;
    m_outputOverflowed = false;
    m_errorOutputOverflowed = false;
    olvenar::Result<std::array<std::string, 3>> parameters = parametersForCommand(
        m_request.parameters, m_request.format, m_request.replaceUnencodable);
    enter(Phase::Saving);
    if (!parameters) {
        // A parameter that the run's encoding cannot hold is asked about before anything is
        // written, as a character of the text is; the end comes after this call returns.
        QMetaObject::invokeMethod(
            this,
            [this, failure = parameters.failure()] {
                if (m_phase == Phase::Saving)
                    finish({RunCycleEnd::What::SaveFailed, failure});
            },
            Qt::QueuedConnection);
        return {};
    }
    m_parameterBytes = std::move(parameters).value();
    const bool reuseOutput = outputMatchesInput();
    m_loadedBuffer.reset();
    m_loadedOutputSettled = false;
    const QString input = m_folder.inputPath();
    const QString output = m_folder.outputPath();
    const QString errorOutput = m_folder.errorOutputPath();
    const QString aside = m_folder.path() + QStringLiteral("/old-%1-").arg(++m_leftoverCount);
    const olvenar::TextDocument text = m_request.input; // shares the bytes: the worker only reads
    const olvenar::ExchangeFormat format = m_request.format;
    const bool replaceUnencodable = m_request.replaceUnencodable;
    const QString folder = m_folder.path();
    const QString asideNames = QFileInfo(aside).fileName() + QLatin1Char('*');
    m_saving.setFuture(QtConcurrent::run([=] {
        // What earlier runs moved aside and could not remove yet (a run whose save failed
        // never started its command) goes first: on a full disk it holds the room needed now.
        removeMovedAside(folder);
        // A result left from an earlier run must never pass for this run's; the files go
        // aside at once and are removed once the command runs.
        moveAside(errorOutput, aside + QStringLiteral("err"), Aside::AnythingButAFolder);
        moveAside(input, aside + QStringLiteral("in"), Aside::PlainFileOnly);
        if (reuseOutput) {
            // The moved-up result is already there, exactly as "tmp1.txt" must hold it.
            std::error_code error;
            std::filesystem::rename(fsPath(output), fsPath(input), error);
            if (!error)
                return olvenar::Result<void>();
        }
        moveAside(output, aside + QStringLiteral("out"), Aside::AnythingButAFolder);
        olvenar::Result<void> written = writeExchangeFile(input, text, format, replaceUnencodable);
        if (written || written.failure().kind == olvenar::FailureKind::Unencodable)
            return written;
        // A save that failed leaves nothing of the run's own: the files moved aside go now,
        // not once a command runs, and so does what was written. The room that frees (a full
        // disk) may be enough for one more try.
        removeMovedAside(folder, asideNames);
        removePartialFile(input);
        written = writeExchangeFile(input, text, format, replaceUnencodable);
        if (!written)
            removePartialFile(input);
        return written;
    }));
    return {};
}

void RunCycle::stop()
{
    if (m_phase == Phase::Saving)
        m_stopBeforeStart = true;
    else if (m_phase == Phase::Running)
        m_runner->stop();
}

qint64 RunCycle::outputBytesSoFar() const
{
    // While saving, the file is the previous run's until the worker removes it.
    if (m_phase == Phase::Idle || m_phase == Phase::Saving)
        return 0;
    const QFileInfo output(m_folder.outputPath());
    return output.exists() ? output.size() : 0;
}

LoadedResult RunCycle::takeResult()
{
    return std::exchange(m_result, LoadedResult());
}

void RunCycle::enter(Phase phase)
{
    m_phase = phase;
    emit phaseChanged(phase);
}

void RunCycle::removeLeftovers()
{
    if (m_cleaning.isRunning())
        return;
    const QString folder = m_folder.path();
    m_cleaning = QtConcurrent::run([folder] { removeMovedAside(folder); });
}

void RunCycle::onSaved()
{
    const olvenar::Result<void> saved = m_saving.result();
    // The text is in the file now; the area may change it freely without a copy being kept.
    m_request.input = olvenar::TextDocument();
    if (!saved) {
        finish({RunCycleEnd::What::SaveFailed, saved.failure()});
        return;
    }
    if (m_stopBeforeStart) {
        finish({RunCycleEnd::What::StoppedWhileSaving, {}});
        return;
    }
    // The command in the file system's encoding, the parameters in the run's (Shift-JIS for a
    // script written in it).
    m_commandLine = olvenar::ComposeCommandLine(m_request.command.toStdString(),
                                                m_parameterBytes[0], m_parameterBytes[1],
                                                m_parameterBytes[2]);
    enter(Phase::Running);
    m_runner->start(m_commandLine, m_folder.inputPath(), m_folder.outputPath(),
                    m_folder.errorOutputPath(), m_confinement);
    // Taken once: the room on the disk and in memory is looked up at the start, not at
    // every look at the output's size.
    m_outputLimit = largestMappedResult();
    if (m_phase == Phase::Running)
        m_outputWatch.start();
    removeLeftovers();
}

void RunCycle::watchOutputSize()
{
    if (m_phase != Phase::Running || m_outputOverflowed || m_errorOutputOverflowed)
        return;
    const qint64 size = QFileInfo(m_folder.outputPath()).size();
    if (size > m_outputLimit) {
        // Output without end (`yes`): the command stops here rather than fill the disk.
        m_outputOverflowed = true;
        m_overflowSize = size;
        m_runner->stop();
    } else if (m_runner->errorOutputBytes() > CommandRunner::kErrorOutputLimit) {
        // Errors without end: only their first and last part are kept, but a command that
        // writes nothing else any more is going nowhere.
        m_errorOutputOverflowed = true;
        m_runner->stop();
    }
}

void RunCycle::onCommandFinished(const RunOutcome &finished)
{
    m_outputWatch.stop();
    m_outcome = finished;
    m_outcome.errorOutputOverflowed = m_errorOutputOverflowed;
    const RunOutcome &outcome = m_outcome;
    emit commandFinished(outcome);
    if (outcome.end == RunOutcome::End::FailedToStart) {
        finish({RunCycleEnd::What::StartFailed,
                {olvenar::FailureKind::System, std::string(), outcome.startError.toStdString()}});
        return;
    }
    if (m_outputOverflowed) {
        finish({RunCycleEnd::What::LoadFailed,
                olvenar::Failure{.kind = olvenar::FailureKind::TooLarge,
                                 .subject = m_folder.outputPath().toStdString(),
                                 .size = m_overflowSize,
                                 .limit = m_outputLimit}});
        return;
    }
    if (outcome.end == RunOutcome::End::Stopped) {
        finish({RunCycleEnd::What::StoppedWhileRunning, {}});
        return;
    }
    enter(Phase::Loading);
    const bool settled = !outcome.leftRunning;
    m_loading.setFuture(QtConcurrent::run(
        [path = m_folder.outputPath(), largest = largestLoadableResult(),
         largestMapped = largestMappedResult(), settled, format = m_request.format] {
            Loading loading;
            olvenar::Result<ExchangeReading> read =
                readExchangeOutput(path, largest, format, settled, largestMapped);
            if (read) {
                loading.read = std::move(read->document);
                loading.report = std::move(read->report);
            } else {
                loading.read = read.failure();
            }
            // The view's rows are measured here, so that a result of a gigabyte never takes
            // the window's own time.
            try {
                if (loading.read)
                    loading.rows = olvenar::BuildRowIndex(*loading.read);
            } catch (const std::bad_alloc &) {
                // The rows of a result as large as memory allows: refused, as the load itself
                // would have been.
                loading.read = outOfMemoryFailure(path, qint64(loading.read->size()));
            }
            if (loading.read && settled)
                loading.file = outputFileAt(path);
            return loading;
        }));
    m_loadedOutputSettled = settled;
    m_loadedInPlatformFormat = isPlatformExchangeFormat(m_request.format);
}

void RunCycle::onLoaded()
{
    Loading loading = m_loading.future().takeResult();
    if (!loading.read) {
        m_loadedOutputSettled = false;
        finish({RunCycleEnd::What::LoadFailed, loading.read.failure()});
        return;
    }
    m_result.document = std::move(loading.read).value();
    m_result.rows = std::move(loading.rows);
    m_result.report = std::move(loading.report);
    m_result.cutShort = m_outcome.cutShort;
    // A weak reference tells whether a later input still is this very buffer, without
    // keeping it alive.
    m_loadedBuffer = m_result.document.soleBufferShared();
    m_loadedFile = loading.file;
    finish({RunCycleEnd::What::Loaded, {}});
}

void RunCycle::finish(RunCycleEnd end)
{
    enter(Phase::Idle);
    emit ended(end);
}
