#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/journal/journal_record.h"

class QLockFile;

// A journal that an instance left when it did not end normally (a crash, kill -9, a power
// loss), taken by this instance: its lock is held until it is discarded or released.
struct LeftoverJournal
{
    QString path;
    olvenar::JournalRecord record;
    QDateTime written;
    std::shared_ptr<QLockFile> lock;

    // Removes the journal's files and its lock for good.
    void discard();
    // Gives the lock back and leaves the journal for a later start.
    void release();
};

// Why a journal's file was set aside.
enum class JournalTrouble {
    Garbage,
    Truncated,
    NewerVersion,
    Unreadable,
};

// A file that looked like a journal and could not be taken, moved to a name that says why.
struct SetAsideJournal
{
    QString from;
    QString to; // empty when it could not be moved: it stays where it was
    JournalTrouble why = JournalTrouble::Garbage;
};

struct LeftoverSearch
{
    std::optional<LeftoverJournal> found; // the newest whole one
    std::vector<SetAsideJournal> setAside;
};

// Looks in `folder` for the journals of instances that are no longer running (a running
// instance holds its lock) and takes the newest whole one; a generation that is damaged
// (garbage, cut short, from a newer version, unreadable) is renamed to
// "<name>.<why>-<when>", never deleted. Other whole leftovers stay for a later start.
LeftoverSearch findLeftoverJournal(const QString &folder);
