/*
 * Builds the OutOfMemory failure naming the file, with -1 size where unknown.
 */
#include "platform/files/out_of_memory.h"

olvenar::Failure outOfMemoryFailure(const QString &path, qint64 size)
{
    return olvenar::Failure{.kind = olvenar::FailureKind::OutOfMemory,
                            .subject = path.toStdString(),
                            .size = size};
}
