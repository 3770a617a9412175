/*
 * Ties a journaled input to the file it was loaded from by its size, its modification time in
 * nanoseconds and SHA-256 hashes of its first and last megabyte. identifyReferencedFile checks
 * that the disk still holds the loaded bytes and fills in the reference. ReferencedFile caches
 * that reference under a mutex and reuses it while the size and time match. restoreReferencedInput
 * reads the file again and rebuilds the input over its bytes only when all four values still
 * agree.
 */
#include "platform/journal/referenced_input.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "platform/files/text_bytes.h"
#include "platform/files/text_limit.h"

namespace {

// How much of each end of a file is hashed: enough to tell an edited or replaced file, little
// enough to cost a few milliseconds whatever the file's size.
constexpr qint64 kHashedEnd = qint64(1) << 20;

// Gives the raw 32-byte digest, held as bytes in a std::string rather than as hex text.
std::string hashOf(QByteArrayView bytes)
{
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return std::string(hash.constData(), std::size_t(hash.size()));
}

struct Ends
{
    std::string head;
    std::string tail;
};

// A file shorter than kHashedEnd has both ends hashed over all of it, so for 500 KiB head and tail
// are the same hash; for 3 MiB, head covers bytes 0 to 1 MiB and tail 2 MiB to 3 MiB.
Ends endsOf(const char *data, qint64 size)
{
    const qint64 end = std::min(size, kHashedEnd);
    return {hashOf(QByteArrayView(data, end)), hashOf(QByteArrayView(data + size - end, end))};
}

// The hashes of the file's two ends as they are on the disk now; none when it cannot be read.
std::optional<Ends> endsOnDisk(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 end = std::min(size, kHashedEnd);
    const QByteArray head = file.read(end);
    if (!file.seek(size - end))
        return std::nullopt;
    const QByteArray tail = file.read(end);
    // A short read, as when the file shrank after it was stamped, gives no hashes rather than
    // hashes of fewer bytes.
    if (head.size() != end || tail.size() != end)
        return std::nullopt;
    return Ends{hashOf(head), hashOf(tail)};
}

struct Stamp
{
    qint64 size = -1;
    std::int64_t modified = 0;
};

// Size -1 marks a path that is not a regular file; the time is milliseconds scaled to nanoseconds,
// so 1500 ms becomes 1,500,000,000.
Stamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return {info.size(),
            std::int64_t(info.lastModified().toMSecsSinceEpoch()) * 1'000'000};
}

} // namespace

bool identifyReferencedFile(olvenar::FileReference &file, const olvenar::TextBuffer &bytes)
{
    const QString path = QString::fromStdString(file.path);
    const Stamp stamp = stampOf(path);
    // The size is compared first, so a file of another length is refused without being read.
    if (stamp.size < 0 || std::uint64_t(stamp.size) != bytes.size())
        return false;
    const Ends loaded = endsOf(bytes.data(), qint64(bytes.size()));
    const std::optional<Ends> onDisk = endsOnDisk(path, stamp.size);
    if (!onDisk || onDisk->head != loaded.head || onDisk->tail != loaded.tail)
        return false;
    file.size = std::uint64_t(stamp.size);
    file.modified = stamp.modified;
    file.headHash = loaded.head;
    file.tailHash = loaded.tail;
    return true;
}

ReferencedFile::ReferencedFile(const QString &path, olvenar::TextBufferPtr bytes)
    : m_path(path)
    , m_bytes(std::move(bytes))
{
}

std::optional<olvenar::FileReference> ReferencedFile::identify()
{
    const std::lock_guard guard(m_mutex);
    const Stamp stamp = stampOf(m_path);
    // An unchanged size and time reuse the earlier reference without reading or hashing the file
    // again.
    if (m_known && std::uint64_t(stamp.size) == m_known->size && stamp.modified == m_known->modified)
        return m_known;
    olvenar::FileReference file{.path = m_path.toStdString()};
    if (!identifyReferencedFile(file, *m_bytes)) {
        // A file that no longer matches drops the cached reference, so the next call hashes
        // afresh.
        m_known.reset();
        return std::nullopt;
    }
    m_known = file;
    return file;
}

RestoredInput restoreReferencedInput(const olvenar::FileReference &file,
                                     const std::vector<olvenar::InputSpan> &spans)
{
    const QString path = QString::fromStdString(file.path);
    const Stamp stamp = stampOf(path);
    olvenar::TextBufferPtr fileBytes;
    // The cheap stamp comparison comes first, and only then is the whole file read and its hashes
    // checked; when fileBytes stays null, rebuildInput gets no file bytes.
    if (std::uint64_t(stamp.size) == file.size && stamp.modified == file.modified) {
        olvenar::Result<olvenar::TextBufferPtr> read = readTextBuffer(path, TextReading{.largest = largestLoadableText()});
        if (read) {
            const Ends ends = endsOf((*read)->data(), qint64((*read)->size()));
            if ((*read)->size() == file.size && ends.head == file.headHash &&
                ends.tail == file.tailHash)
                fileBytes = *read;
        }
    }
    return {olvenar::rebuildInput(spans, fileBytes), fileBytes};
}
