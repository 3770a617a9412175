#pragma once

#include <QString>
#include <QStringList>

// Whether files that a command wrote may have been cut short for want of room. A command
// writes its output to its file itself, and a write that fails for a full disk ends it
// without a word the tool could read: what the system says after the end is all there is.
enum class WriteRoom {
    Enough,
    DiskFull,      // the disk that holds them has (nearly) no room left for this user
    FileSizeLimit, // a file reached the file-size limit of the process (`ulimit -f`)
};

// For `files`, written just now: whether the room ran out for them (platform specific).
WriteRoom roomLeftFor(const QStringList &files);
