#pragma once

#include <QString>
#include <new>

#include "core/result/result.h"

// A load whose memory the system refused, naming `path`, with the bytes asked for where known.
olvenar::Failure outOfMemoryFailure(const QString &path, qint64 size = -1);

// Runs `load` and gives its result, or OutOfMemory naming `path` when an allocation in it
// failed. Loading runs on workers and hands its result to the window's thread, where an
// exception would end the program: under a limit on the process's memory (`ulimit -v`) a
// large file must be refused with a message instead.
template <typename T, typename Load>
olvenar::Result<T> failingOutOfMemory(const QString &path, Load load)
{
    try {
        return load();
    } catch (const std::bad_alloc &) {
        return outOfMemoryFailure(path);
    }
}
