/*
 * Keeps a running instance's journal in the journal folder under an id made of the process id and
 * a random number. Each record goes through replaceFileDurably, with the generation before it kept
 * beside it. The first write, under the same mutex as every write, makes the folder and takes the
 * lock file; remove deletes the journal's files and gives the lock back.
 */
#include "platform/journal/instance_journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>

#include "platform/journal/journal_folder.h"

namespace {

constexpr auto kJournalSuffix = QLatin1String(".journal");

} // namespace

QString previousGenerationPath(const QString &journalPath)
{
    return journalPath + QStringLiteral(".previous");
}

QString lockPathOf(const QString &journalPath)
{
    QString lock = journalPath;
    // Expects a path ending in ".journal": that many characters are cut before ".lock" is added,
    // so "a1-ff.journal" gives "a1-ff.lock".
    lock.chop(kJournalSuffix.size());
    return lock + QStringLiteral(".lock");
}

InstanceJournal::InstanceJournal(const QString &folder)
    : m_folder(folder)
    // The process id alone could come back after a restart; the random part keeps it apart.
    , m_id(QStringLiteral("%1-%2")
               .arg(QCoreApplication::applicationPid())
               .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0')))
{
}

InstanceJournal::~InstanceJournal() = default;

QString InstanceJournal::path() const
{
    return m_folder + QLatin1Char('/') + m_id + kJournalSuffix;
}

QString InstanceJournal::previousPath() const
{
    return previousGenerationPath(path());
}

olvenar::Result<void> InstanceJournal::claim()
{
    // Once the lock is held, later writes skip the folder and the lock.
    if (m_lock)
        return {};
    if (olvenar::Result<void> made = makePrivateFolder(m_folder); !made)
        return made;
    auto lock = std::make_unique<QLockFile>(lockPathOf(path()));
    // tryLock(0) does not wait: when another holder has this lock the write fails at once as Busy,
    // and the next write tries again.
    if (!lock->tryLock(0))
        return olvenar::Failure{.kind = olvenar::FailureKind::Busy,
                                .subject = lockPathOf(path()).toStdString()};
    // Only the owner may read or write the lock file.
    QFile::setPermissions(lockPathOf(path()), QFile::ReadOwner | QFile::WriteOwner);
    m_lock = std::move(lock);
    return {};
}

olvenar::Result<void> InstanceJournal::write(const olvenar::JournalRecord &record,
                                             FileSteps &steps)
{
    const std::lock_guard guard(m_mutex);
    if (olvenar::Result<void> claimed = claim(); !claimed)
        return claimed;
    return replaceFileDurably(
        path(),
        [&](const std::function<bool(std::string_view)> &sink) {
            return olvenar::writeJournalRecord(record, sink);
        },
        previousPath(), steps);
}

void InstanceJournal::remove()
{
    const std::lock_guard guard(m_mutex);
    QFile::remove(path());
    QFile::remove(previousPath());
    QFile::remove(path() + QStringLiteral(".new"));
    m_lock.reset();
}
