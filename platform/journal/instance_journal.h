#pragma once

#include <QString>
#include <memory>
#include <mutex>

#include "core/journal/journal_record.h"
#include "core/result/result.h"
#include "platform/files/durable_file.h"

class QLockFile;

// The journal of this instance of the tool: "<id>.journal" in the journal folder, with the
// generation before it as "<id>.journal.previous", and "<id>.lock" held for as long as the
// instance lives, so that no other instance takes the journal of a running one for the
// leftover of a crash. Each instance has an id of its own: two instances keep two journals.
class InstanceJournal
{
public:
    explicit InstanceJournal(const QString &folder);
    ~InstanceJournal();
    InstanceJournal(const InstanceJournal &) = delete;
    InstanceJournal &operator=(const InstanceJournal &) = delete;

    // Writes `record` durably (replaceFileDurably), the generation before kept beside it. The
    // first write makes the folder and takes the lock. Any thread, one write at a time.
    olvenar::Result<void> write(const olvenar::JournalRecord &record,
                                FileSteps &steps = systemFileSteps());
    // The journal and its earlier generation removed and the lock given back: the instance
    // ends normally, and the next start has nothing to offer.
    void remove();

    QString path() const;
    QString previousPath() const;

private:
    olvenar::Result<void> claim();

    QString m_folder;
    QString m_id;
    std::mutex m_mutex;
    std::unique_ptr<QLockFile> m_lock;
};

// The names of a journal's files, from the journal's own path.
QString previousGenerationPath(const QString &journalPath);
QString lockPathOf(const QString &journalPath);
