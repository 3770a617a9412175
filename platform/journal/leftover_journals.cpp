/*
 * Looks for a journal left by an instance that no longer runs, and sets aside journal files that
 * cannot be read. findLeftoverJournal collects journal names from both generations, skips each
 * journal whose lock another instance holds, and reads the newest whole generation of the rest. Of
 * these it keeps the one modified last, holding its lock until the caller discards or releases it.
 * Damaged or unreadable files are renamed with their trouble and a time stamp, and reported in the
 * search.
 */
#include "platform/journal/leftover_journals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <variant>

#include "platform/files/text_file.h"
#include "platform/journal/instance_journal.h"

namespace {

// The word goes into the new name of a set-aside file; a value outside the enumeration gets
// "damaged".
QString troubleWord(JournalTrouble why)
{
    switch (why) {
    case JournalTrouble::Garbage:
        return QStringLiteral("damaged");
    case JournalTrouble::Truncated:
        return QStringLiteral("truncated");
    case JournalTrouble::NewerVersion:
        return QStringLiteral("newer-version");
    case JournalTrouble::Unreadable:
        return QStringLiteral("unreadable");
    }
    return QStringLiteral("damaged");
}

// JournalDamage has no Unreadable: that trouble comes only from a failed read in readGeneration.
JournalTrouble troubleOf(olvenar::JournalDamage damage)
{
    switch (damage) {
    case olvenar::JournalDamage::Garbage:
        return JournalTrouble::Garbage;
    case olvenar::JournalDamage::Truncated:
        return JournalTrouble::Truncated;
    case olvenar::JournalDamage::NewerVersion:
        return JournalTrouble::NewerVersion;
    }
    return JournalTrouble::Garbage;
}

SetAsideJournal setAside(const QString &path, JournalTrouble why)
{
    const QString stem = path + QLatin1Char('.') + troubleWord(why) + QLatin1Char('-') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    // Counts up from 2 until a name is free, so two set-asides in one second end in "-<time>" and
    // "-<time>-2"; a link that leads nowhere also counts as taken.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    // An empty target tells the caller that the rename failed and the file stayed where it was.
    return {path, QFile::rename(path, target) ? target : QString(), why};
}

// The record in the file at `path`; none when there is no such file, and the file set aside
// when it holds no whole record.
std::optional<olvenar::JournalRecord> readGeneration(const QString &path,
                                                     std::vector<SetAsideJournal> &setAsideFiles)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const olvenar::Result<QByteArray> bytes = readFileBytes(path);
    if (!bytes) {
        setAsideFiles.push_back(setAside(path, JournalTrouble::Unreadable));
        return std::nullopt;
    }
    auto read = olvenar::readJournalRecord(std::string_view(bytes->constData(), bytes->size()));
    if (auto *damage = std::get_if<olvenar::JournalDamage>(&read)) {
        setAsideFiles.push_back(setAside(path, troubleOf(*damage)));
        return std::nullopt;
    }
    return std::get<olvenar::JournalRecord>(std::move(read));
}

} // namespace

void LeftoverJournal::discard()
{
    QFile::remove(path);
    QFile::remove(previousGenerationPath(path));
    QFile::remove(path + QStringLiteral(".new"));
    lock.reset();
}

void LeftoverJournal::release()
{
    lock.reset();
}

LeftoverSearch findLeftoverJournal(const QString &folder)
{
    LeftoverSearch search;
    // A set, so that a journal present in both generations is looked at once.
    QSet<QString> journals;
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList({QStringLiteral("*.journal"), QStringLiteral("*.journal.previous")},
                       QDir::Files | QDir::Hidden | QDir::System)) {
        QString journal = dir.filePath(name);
        if (journal.endsWith(QStringLiteral(".previous")))
            journal.chop(QStringLiteral(".previous").size());
        journals.insert(journal);
    }
    for (const QString &journal : std::as_const(journals)) {
        auto lock = std::make_shared<QLockFile>(lockPathOf(journal));
        // Only a running instance keeps its lock; however old the lock of one is, it is not
        // taken from it.
        lock->setStaleLockTime(0);
        // A lock taken here stays held only while the found journal shares it; for any journal not
        // kept, QLockFile gives it back when the pointer goes out of scope.
        if (!lock->tryLock(0))
            continue;
        // The newest generation first; the one before stands in when it is damaged or a
        // crash came between the two renames of a write.
        for (const QString &generation : {journal, previousGenerationPath(journal)}) {
            std::optional<olvenar::JournalRecord> record = readGeneration(generation, search.setAside);
            if (!record)
                continue;
            const QDateTime written = QFileInfo(generation).lastModified();
            // With two leftovers the later one wins, and the earlier one's lock is given back so
            // that another instance may take it.
            if (!search.found || written > search.found->written) {
                if (search.found)
                    search.found->release();
                search.found = LeftoverJournal{journal, std::move(*record), written, lock};
            }
            // Only the first generation that reads whole counts; the previous one is not read once
            // the newest has succeeded.
            break;
        }
    }
    return search;
}
