#include "platform/files/text_bytes.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include "formats/text/memory_pages.h"
#include "platform/files/kept_file_map.h"

namespace {

// Below this one thread reads: a second one costs more than it saves.
constexpr qint64 kParallelFrom = qint64(8) << 20;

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
// paged in as it is filled, in large pages where the system has them.
struct Bytes
{
    std::shared_ptr<char[]> data;
    qint64 capacity = 0;
    qint64 size = 0;

    explicit Bytes(qint64 capacity_)
        : data(new char[std::size_t(std::max<qint64>(capacity_, 1))])
        , capacity(capacity_)
    {
        adviseLargePages(data.get(), capacity);
    }
    void grow(qint64 atLeast)
    {
        Bytes bigger(std::max(atLeast, capacity * 2));
        std::memcpy(bigger.data.get(), data.get(), std::size_t(size));
        bigger.size = size;
        *this = std::move(bigger);
    }
};

// Reads [from, to) of the file at `path` on a handle of its own; false with `error` set when
// the system refuses, and `got` short of `to - from` when the file ended sooner.
bool readRange(const QString &path, char *out, qint64 from, qint64 to, qint64 &got,
               QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !file.seek(from)) {
        error = file.errorString();
        return false;
    }
    got = 0;
    while (from + got < to) {
        const qint64 read = file.read(out + got, to - from - got);
        if (read < 0) {
            error = file.errorString();
            return false;
        }
        if (read == 0)
            break;
        got += read;
    }
    return true;
}

unsigned indexingThreads()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

olvenar::TextBufferPtr bufferOfMap(std::shared_ptr<KeptFileMap> map)
{
    const KeptFileMap &kept = *map;
    const olvenar::TextBufferPtr buffer = olvenar::TextBuffer::make(
        kept.data(), kept.size(), map, indexingThreads(),
        [&kept](const char *data, std::size_t bytes) { kept.forgetPages(data, bytes); });
    // What indexing touched after it had passed a stretch (a line's last byte, a second
    // reading of bytes that are not UTF-8) goes back too.
    kept.forgetPages(kept.data(), kept.size());
    return buffer;
}

} // namespace

olvenar::Result<olvenar::TextBufferPtr> readTextBuffer(const QString &path,
                                                       const TextReading &reading)
{
    if (reading.mapWhenKept) {
        if (std::shared_ptr<KeptFileMap> map = KeptFileMap::map(path, kParallelFrom)) {
            if (qint64(map->size()) > reading.largest)
                return tooLargeFailure(path, qint64(map->size()), reading.largest);
            return bufferOfMap(std::move(map));
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return systemFailure(path, file.errorString(), olvenar::Operation::Open);
    const qint64 largest = reading.largest;
    const auto tooLarge = [&](qint64 size) { return tooLargeFailure(path, size, largest); };
    const qint64 size = file.isSequential() ? 0 : file.size();
    if (size > largest)
        return tooLarge(size);

    Bytes bytes(size + (reading.followGrowth || size == 0 ? kGrowthRoom : 0));
    if (size >= kParallelFrom) {
        // Two halves side by side: reading from the page cache is a copy, and one core copies
        // half as fast as two.
        const qint64 middle = size / 2;
        qint64 gotFirst = 0, gotSecond = 0;
        QString errorFirst, errorSecond;
        bool okSecond = false;
        std::thread second([&] {
            okSecond = readRange(path, bytes.data.get() + middle, middle, size, gotSecond,
                                 errorSecond);
        });
        const bool okFirst = readRange(path, bytes.data.get(), 0, middle, gotFirst, errorFirst);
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
    // The rest on this handle: the whole of a small file, what a writer added meanwhile, or a
    // pipe to its end. One byte past the limit is enough to know it was passed.
    const bool toTheEnd = reading.followGrowth || file.isSequential() || bytes.size < size;
    while (toTheEnd) {
        const qint64 wanted = (bytes.size < size ? size : largest + 1) - bytes.size;
        if (wanted <= 0)
            break;
        if (bytes.size == bytes.capacity)
            bytes.grow(std::min(largest + 1, bytes.capacity + kGrowthRoom));
        const qint64 read =
            file.read(bytes.data.get() + bytes.size, std::min(wanted, bytes.capacity - bytes.size));
        if (read < 0)
            return systemFailure(path, file.errorString(), olvenar::Operation::Read);
        if (read == 0)
            break;
        bytes.size += read;
        if (bytes.size >= size && !reading.followGrowth && !file.isSequential())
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
    return olvenar::TextBuffer::make(data, std::size_t(length),
                                     releasedInSteps(std::move(bytes.data), data, bytes.capacity),
                                     indexingThreads());
}
