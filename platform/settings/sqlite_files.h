#pragma once

#include <QString>

// The SQLite settings file and its folder as files on the disk: the user's alone, never
// reached through a link, and with log files that the store can write.

// The journal files that SQLite keeps beside a store, by their suffix.
inline constexpr const char *kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

// Whether a link stands at `path` itself; links are not followed.
bool isLinkAt(const QString &path);

// Renames what stands at `from`, a link as the link itself.
bool renameWithoutFollowing(const QString &from, const QString &to);

// Takes away what the group and others may do with `path`; nothing is ever added, so a store
// that the user made read-only stays read-only. Nothing is done where a link stands at `path`:
// what a link leads to may be any file of the user's.
void keepToOwner(const QString &path);

// Whether this process may write `path` (a file or a folder).
bool mayWriteAt(const QString &path);

// The store's log files (-wal, -shm), made while the store could only be read, take its
// permissions and so could only be read once it can be written again: every change was kept
// out until they were removed by hand. While the store may be written, such a file of the
// user's gets back the owner's right to write; a -shm that cannot be mended so is removed
// (SQLite makes it again from the log). The log itself is never removed: it may hold changes.
void mendLogFiles(const QString &storePath);
