/*
 * Keeps the command history as one JSON document on disk behind the history store's four
 * operations. Load reads and checks the whole file. Each change goes through rewrite, which takes
 * a lock file beside the history, loads again, lets a lambda rework the entries and passes them to
 * write. write serializes every entry and replaces the file through QSaveFile, readable by the
 * owner alone. Every failure is a System failure that names the file's path.
 */
#include "platform/settings/command_history_file.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

using olvenar::HistoryEntry;

namespace {

// Load refuses a file whose "format" is not this text or whose "version" is not this number; write
// stamps both into every file.
const QString kFormat = QStringLiteral("olvenar-command-history");
constexpr int kVersion = 1;

// Entries hold UTF-8 bytes, while JSON values need QString, so each text is decoded here before it
// is stored.
QString text(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QJsonObject toJson(const HistoryEntry &entry)
{
    QJsonArray parameters;
    for (const std::string &parameter : entry.parameters)
        parameters.append(text(parameter));
    return {{QStringLiteral("command"), text(entry.command)},
            {QStringLiteral("parameters"), parameters},
            {QStringLiteral("script"), text(entry.scriptPath)},
            {QStringLiteral("time"), qint64(entry.time)}};
}

// Accepts an object only with a string "command" and exactly three parameters; anything else gives
// nullopt. A missing or mistyped "script", "time" or parameter becomes an empty text or 0.
std::optional<HistoryEntry> fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonArray parameters = object.value(QStringLiteral("parameters")).toArray();
    if (!object.value(QStringLiteral("command")).isString() || parameters.size() != 3)
        return std::nullopt;
    HistoryEntry entry;
    entry.command = object.value(QStringLiteral("command")).toString().toStdString();
    for (int k = 0; k < 3; ++k)
        entry.parameters[k] = parameters[k].toString().toStdString();
    entry.scriptPath = object.value(QStringLiteral("script")).toString().toStdString();
    entry.time = object.value(QStringLiteral("time")).toInteger();
    return entry;
}

} // namespace

CommandHistoryFile::CommandHistoryFile(const QString &path, int lockWaitMs)
    : m_path(path)
    , m_lockWaitMs(lockWaitMs)
{
}

QString CommandHistoryFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/olvenar/command-history.json");
}

olvenar::Failure CommandHistoryFile::failure(const QString &message) const
{
    return {olvenar::FailureKind::System, m_path.toStdString(), message.toStdString()};
}

// A missing file is an empty history rather than a failure, so the first Remember starts from
// nothing.
olvenar::Result<std::vector<HistoryEntry>> CommandHistoryFile::Load()
{
    QFile file(m_path);
    if (!file.exists())
        return std::vector<HistoryEntry>();
    if (!file.open(QIODevice::ReadOnly))
        return failure(file.errorString());
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parsed);
    const QJsonObject root = document.object();
    if (parsed.error != QJsonParseError::NoError ||
        root.value(QStringLiteral("format")).toString() != kFormat)
        return failure(QStringLiteral("not a command history"));
    // A history of a later version of the tool is left alone for that version.
    if (root.value(QStringLiteral("version")).toInt() != kVersion)
        return failure(QStringLiteral("a command history of another version"));
    std::vector<HistoryEntry> entries;
    // One bad entry fails the whole load, so rewrite never writes over a file it could not read.
    // Entries past kHistoryLimit are still checked but dropped, which keeps the first (newest)
    // ones.
    for (const QJsonValue &value : root.value(QStringLiteral("entries")).toArray()) {
        std::optional<HistoryEntry> entry = fromJson(value);
        if (!entry)
            return failure(QStringLiteral("not a command history"));
        if (entries.size() < olvenar::kHistoryLimit)
            entries.push_back(std::move(*entry));
    }
    return entries;
}

template <typename Change> olvenar::Result<void> CommandHistoryFile::rewrite(Change &&change)
{
    // The folder must exist first, because the lock file lives beside the history.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return failure(QStringLiteral("the folder cannot be made"));
    QLockFile lock(m_path + QStringLiteral(".lock"));
    // A lock left by a copy that died is taken over after a while; one change takes
    // milliseconds.
    lock.setStaleLockTime(30000);
    // Asked for often rather than with the lock's own growing pauses, which let a busy copy
    // keep it from a waiting one for seconds.
    QDeadlineTimer deadline(m_lockWaitMs);
    // Polls every 5 ms; with the default 5000 ms wait that is about 1000 tries. Any error other
    // than a lock held elsewhere fails at once rather than waiting out the deadline.
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return failure(QStringLiteral("another copy of the tool keeps the history locked"));
        QThread::msleep(5);
    }
    // Loaded only once the lock is held, so entries another copy wrote since this copy last read
    // are kept. A file that cannot be read fails here and is left untouched.
    olvenar::Result<std::vector<HistoryEntry>> entries = Load();
    if (!entries)
        return entries.failure();
    change(*entries);
    return write(*entries);
}

olvenar::Result<void> CommandHistoryFile::write(const std::vector<HistoryEntry> &entries)
{
    QJsonArray list;
    for (const HistoryEntry &entry : entries)
        list.append(toJson(entry));
    const QJsonObject root{{QStringLiteral("format"), kFormat},
                           {QStringLiteral("version"), kVersion},
                           {QStringLiteral("entries"), list}};
    // QSaveFile writes to a temporary file, and commit() puts it in the old file's place, so a
    // failed write leaves the previous history whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(file.errorString());
    // Commands can carry secrets: the user's alone, as a shell's history is, from the moment
    // the new file takes the old one's place.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!file.commit())
        return failure(file.errorString());
    return {};
}

olvenar::Result<void> CommandHistoryFile::Remember(const HistoryEntry &entry)
{
    // Each change is a lambda over the entries just loaded under the lock; RememberCommand and
    // ForgetCommand decide how the list changes.
    return rewrite([&](std::vector<HistoryEntry> &entries) { RememberCommand(entries, entry); });
}

olvenar::Result<void> CommandHistoryFile::Forget(const HistoryEntry &entry)
{
    return rewrite([&](std::vector<HistoryEntry> &entries) { ForgetCommand(entries, entry); });
}

olvenar::Result<void> CommandHistoryFile::Clear()
{
    // Clear still loads the file first, so a history that cannot be read cannot be cleared either.
    // It ends with a file whose "entries" list is empty.
    return rewrite([](std::vector<HistoryEntry> &entries) { entries.clear(); });
}
