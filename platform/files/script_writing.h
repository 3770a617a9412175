#pragma once

#include <QByteArray>
#include <QString>

#include "core/result/result.h"

// Writing a script that the tool made (a chain saved as a script). Input files and the
// scripts the user brings are never written; this writes only where the user chose to save.

// Writes `bytes` as the file at `path` atomically: the file is whole, or it is not there and
// an earlier one is left as it was. An existing file is replaced only when `replaceExisting`
// says so (AlreadyExists otherwise). The script may be run directly: whoever may read it may
// run it. A failure names `path` with the system's words.
olvenar::Result<void> writeScriptFile(const QString &path, const QByteArray &bytes,
                                      bool replaceExisting);
