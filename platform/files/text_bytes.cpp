#include "platform/files/text_bytes.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include "formats/text/memory_pages.h"
#include "platform/files/kept_file_map.h"
#include "platform/files/out_of_memory.h"
#include "platform/files/plain_file.h"
#include "platform/files/text_limit.h"

namespace {

// Below this one thread reads: a second one costs more than it saves.
constexpr qint64 kParallelReadingFrom = qint64(8) << 20;

// Room for what a writer adds while the size seen at opening is read, before a larger buffer
// has to be made.
constexpr qint64 kGrowthRoom = qint64(1) << 20;

olvenar::Failure systemFailure(const QString &path, const QString &message,
                               olvenar::Operation operation)
{
    return olvenar::Failure{.kind = olvenar::FailureKind::System,
                            .subject = path.toStdString(),
                            .systemMessage = message.toStdString(),
                            .operation = operation};
}

olvenar::Failure tooLargeFailure(const QString &path, qint64 size, qint64 largest)
{
    return olvenar::Failure{.kind = olvenar::FailureKind::TooLarge,
                            .subject = path.toStdString(),
                            .size = size,
                            .limit = largest};
}

// Bytes that the buffer will own, not yet written: a fresh allocation of a text's size is
// paged in as it is filled, in large pages where the system has them. Empty (no data) when
// the system refuses the memory: a file of gigabytes under a limit on the process's memory
// (`ulimit -v`) is refused with a message rather than end the program.
struct Bytes
{
    std::shared_ptr<char[]> data;
    qint64 capacity = 0;
    qint64 size = 0;

    explicit Bytes(qint64 capacity_)
        : data(new (std::nothrow) char[std::size_t(std::max<qint64>(capacity_, 1))])
        , capacity(data ? capacity_ : 0)
    {
        if (data)
            adviseLargePages(data.get(), capacity);
    }
    // False, with the bytes as they were, when the memory was refused.
    bool grow(qint64 atLeast)
    {
        Bytes bigger(std::max(atLeast, capacity * 2));
        if (!bigger.data)
            return false;
        std::memcpy(bigger.data.get(), data.get(), std::size_t(size));
        bigger.size = size;
        *this = std::move(bigger);
        return true;
    }
};

// What one read asks for at most, so that a progress moves as a large file is read.
constexpr qint64 kReadStep = qint64(16) << 20;

void advance(ReadingProgress *progress, qint64 bytes)
{
    if (progress)
        progress->done.fetch_add(bytes, std::memory_order_relaxed);
}

// Reads [from, to) of the file at `path` on a handle of its own; false with `error` set when
// the system refuses, and `got` short of `to - from` when the file ended sooner.
bool readRange(const QString &path, char *out, qint64 from, qint64 to, qint64 &got, QString &error,
               ReadingProgress *progress)
{
    olvenar::Result<std::unique_ptr<QFile>> opened = openPlainFile(path);
    if (!opened) {
        error = QString::fromStdString(opened.failure().systemMessage);
        return false;
    }
    QFile &file = **opened;
    if (!file.seek(from)) {
        error = file.errorString();
        return false;
    }
    got = 0;
    while (from + got < to) {
        const qint64 read = file.read(out + got, std::min(to - from - got, kReadStep));
        if (read < 0) {
            error = file.errorString();
            return false;
        }
        if (read == 0)
            break;
        got += read;
        advance(progress, read);
    }
    return true;
}

// What the index of a text may take: most of the memory available now. A text of very short
// lines is given up when its index passes it, rather than take the last of the memory and
// have the process killed.
std::size_t indexBudget()
{
    const qint64 available = memoryFreeNowBytes();
    return available < 0 ? SIZE_MAX : std::size_t(available) / 4 * 3;
}

unsigned indexingThreads()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

olvenar::TextBufferPtr bufferOfMap(std::shared_ptr<KeptFileMap> map, ReadingProgress *progress)
{
    const KeptFileMap &kept = *map;
    if (progress)
        progress->total = qint64(kept.size());
    const olvenar::TextBufferPtr buffer = olvenar::TextBuffer::make(
        kept.data(), kept.size(), map, indexingThreads(),
        [&kept, progress](const char *data, std::size_t bytes) {
            kept.forgetPages(data, bytes);
            advance(progress, qint64(bytes));
        },
        indexBudget());
    // What indexing touched after it had passed a stretch (a line's last byte, a second
    // reading of bytes that are not UTF-8) goes back too.
    kept.forgetPages(kept.data(), kept.size());
    return buffer;
}

} // namespace

namespace {

olvenar::Result<olvenar::TextBufferPtr> readWholeFile(const QString &path,
                                                      const TextReading &reading)
{
    if (reading.mapWhenKept) {
        if (std::shared_ptr<KeptFileMap> map = KeptFileMap::map(path, kParallelReadingFrom)) {
            const qint64 largest = std::max(reading.largest, reading.largestMapped);
            if (qint64(map->size()) > largest)
                return tooLargeFailure(path, qint64(map->size()), largest);
            return bufferOfMap(std::move(map), reading.progress);
        }
    }
    olvenar::Result<std::unique_ptr<QFile>> opened = openPlainFile(path);
    if (!opened)
        return opened.failure();
    QFile &file = **opened;
    const qint64 largest = reading.largest;
    const auto tooLarge = [&](qint64 size) { return tooLargeFailure(path, size, largest); };
    const qint64 size = file.size();
    if (size > largest)
        return tooLarge(size);
    ReadingProgress *const progress = reading.progress;
    if (progress)
        progress->total = 2 * size; // read, then indexed

    Bytes bytes(size + (reading.followGrowth || size == 0 ? kGrowthRoom : 0));
    if (!bytes.data)
        return outOfMemoryFailure(path, size);
    if (size >= kParallelReadingFrom) {
        // Two halves side by side: reading from the page cache is a copy, and one core copies
        // half as fast as two.
        const qint64 middle = size / 2;
        qint64 gotFirst = 0, gotSecond = 0;
        QString errorFirst, errorSecond;
        bool okSecond = false;
        std::thread second([&] {
            okSecond = readRange(path, bytes.data.get() + middle, middle, size, gotSecond,
                                 errorSecond, progress);
        });
        const bool okFirst =
            readRange(path, bytes.data.get(), 0, middle, gotFirst, errorFirst, progress);
        second.join();
        if (!okFirst || !okSecond)
            return systemFailure(path, okFirst ? errorSecond : errorFirst,
                                 olvenar::Operation::Read);
        if (gotFirst < middle || gotSecond < size - middle)
            return olvenar::Failure{.kind = olvenar::FailureKind::Shrank,
                                    .subject = path.toStdString(),
                                    .size = gotFirst < middle ? gotFirst : middle + gotSecond,
                                    .limit = size};
        bytes.size = size;
        if (!file.seek(size))
            return systemFailure(path, file.errorString(), olvenar::Operation::Read);
    }
    // The rest on this handle: the whole of a small file, or what a writer added meanwhile,
    // never more than one byte past the limit, which is enough to know it was passed.
    const bool toTheEnd = reading.followGrowth || bytes.size < size;
    while (toTheEnd) {
        const qint64 wanted = (bytes.size < size ? size : largest + 1) - bytes.size;
        if (wanted <= 0)
            break;
        if (bytes.size == bytes.capacity &&
            !bytes.grow(std::min(largest + 1, bytes.capacity + kGrowthRoom)))
            return outOfMemoryFailure(path, bytes.size);
        const qint64 read =
            file.read(bytes.data.get() + bytes.size, std::min(wanted, bytes.capacity - bytes.size));
        if (read < 0)
            return systemFailure(path, file.errorString(), olvenar::Operation::Read);
        if (read == 0)
            break;
        bytes.size += read;
        advance(progress, read);
        if (bytes.size >= size && !reading.followGrowth)
            break;
    }
    if (bytes.size > largest)
        return tooLarge(bytes.size);
    if (bytes.size < size)
        return olvenar::Failure{.kind = olvenar::FailureKind::Shrank,
                                .subject = path.toStdString(),
                                .size = bytes.size,
                                .limit = size};
    const qint64 length = bytes.size;
    char *data = bytes.data.get();
    olvenar::TextBuffer::ReadPast indexed;
    if (progress)
        indexed = [progress](const char *, std::size_t passed) { advance(progress, qint64(passed)); };
    return olvenar::TextBuffer::make(data, std::size_t(length),
                                     releasedInSteps(std::move(bytes.data), data, bytes.capacity),
                                     indexingThreads(), indexed, indexBudget());
}

} // namespace

int ReadingProgress::percent() const
{
    const qint64 all = total.load(std::memory_order_relaxed);
    if (all <= 0)
        return 0;
    return int(std::clamp<qint64>(done.load(std::memory_order_relaxed) * 100 / all, 0, 100));
}

olvenar::Result<olvenar::TextBufferPtr> readTextBuffer(const QString &path,
                                                       const TextReading &reading)
{
    // What the index of a large text needs may be refused as well.
    return failingOutOfMemory<olvenar::TextBufferPtr>(path,
                                                      [&] { return readWholeFile(path, reading); });
}
