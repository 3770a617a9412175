#pragma once

#include <QString>

#include <atomic>

#include "core/document/text_buffer.h"
#include "core/result/result.h"

// How far the reading of a large file has come, for a progress shown while it goes on: `done`
// of `total` steps, written by the reading threads and read by any other.
struct ReadingProgress
{
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    // From 0 to 100.
    int percent() const;
};

// Reading a whole file into the buffer that a text area shows without copying it again: its
// parts read and indexed side by side on both cores.
struct TextReading
{
    qint64 largest = 0;          // more bytes than this are refused as TooLarge
    bool followGrowth = false;   // go on reading what a writer adds meanwhile, up to `largest`
    // A large file that nothing writes to is mapped instead of read where the system keeps it
    // from changing (see KeptFileMap): its pages are handed back as it is indexed, so that the
    // text costs the process little memory of its own.
    bool mapWhenKept = false;
    // The limit for a file that is mapped, when it is larger than `largest`: a map costs only
    // its index (see largestMappableText()).
    qint64 largestMapped = 0;
    ReadingProgress *progress = nullptr; // told of bytes read and indexed, where given
};

// A file larger than `largest` is refused before any of it is read (TooLarge, with its size
// and the limit); one that grows past it while read is refused with how far it grew. A file
// that becomes shorter while read fails as Shrank. A file that cannot be opened or read gives
// the system's message (System). A pipe, a socket or a device is refused at once
// (NotAPlainFile, see openPlainFile), and memory that the system refuses fails as OutOfMemory.
// Every failure names `path`.
olvenar::Result<olvenar::TextBufferPtr> readTextBuffer(const QString &path,
                                                       const TextReading &reading);
