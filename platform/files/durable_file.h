#pragma once

#include <QString>
#include <functional>
#include <string_view>

#include "core/result/result.h"

// The system calls that replacing a file durably is made of, one object so that tests can make
// each of them fail as a disk or the system would. Handles are the system's file numbers.
class FileSteps
{
public:
    virtual ~FileSteps() = default;
    // Creates `path` afresh for writing, readable and writable by its owner alone; -1 when
    // refused.
    virtual int create(const QString &path) = 0;
    // Writes all of `bytes`; false when the system wrote less (a full disk) or refused.
    virtual bool write(int handle, std::string_view bytes) = 0;
    // Waits until what was written is on the disk, not only in the system's cache.
    virtual bool sync(int handle) = 0;
    virtual bool close(int handle) = 0;
    // Puts `from` in the place of `to` in one step, replacing what `to` was.
    virtual bool rename(const QString &from, const QString &to) = 0;
    // Waits until the folder's names (a rename) are on the disk.
    virtual bool syncFolder(const QString &folder) = 0;
    virtual void remove(const QString &path) = 0;
    // The system's words for the last step that failed.
    virtual QString lastError() const = 0;
};

// The steps as the system does them.
FileSteps &systemFileSteps();

// Replaces the file at `path` with what `write` hands its sink a part at a time (the sink
// answers false once a write failed, and `write` then stops), so that a crash or a power loss
// at any moment leaves a whole file, old or new: the new bytes go to a temporary file beside
// it, which is synced to the disk, then renamed over `path`, and the folder is synced. When
// `previousPath` is given, the file that `path` was is moved there first, so that the previous
// generation stays whole beside the new one. A failure at any step leaves the earlier file
// (at `path`, or at `previousPath` when only the last rename failed) and removes the
// temporary file; it names `path` with the system's words.
olvenar::Result<void> replaceFileDurably(
    const QString &path, const std::function<bool(const std::function<bool(std::string_view)> &)> &write,
    const QString &previousPath = QString(), FileSteps &steps = systemFileSteps());
