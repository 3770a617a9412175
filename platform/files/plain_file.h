#pragma once

#include <QFile>
#include <QString>
#include <memory>

#include "core/result/result.h"

// Opens a file to read it whole, only where it is a plain file: a file of bytes that ends. A
// pipe, a socket or a device (a link to one as well, and standard input when it is a pipe) is
// refused as NotAPlainFile, saying which it is, before anything could wait on it: opening a
// pipe waits for a writer, reading one or a terminal waits for input, and /dev/zero never ends.
// On POSIX nothing else is opened meanwhile, so the caller's thread never waits either; a
// device is looked at without being opened. A file that cannot be opened gives the system's
// message (System, Operation::Open). Every failure names `path`.
olvenar::Result<std::unique_ptr<QFile>> openPlainFile(const QString &path);
