/*
 * Reads a plain file's whole content into one QByteArray after checking its size against a limit,
 * and can decode it as text. readWholeFile does the reading; readFileBytes wraps it so that a
 * refused allocation becomes a failure naming the path; loadTextFile reads through readFileBytes,
 * then decodes and puts the path on the decoder's failure.
 */
#include "platform/files/text_file.h"

#include <QFile>

#include "formats/text/memory_pages.h"
#include "platform/files/out_of_memory.h"
#include "platform/files/plain_file.h"

namespace {

olvenar::Failure refusedBySystem(const QString &path, const QFile &file,
                                 olvenar::Operation operation)
{
    return olvenar::Failure{.kind = olvenar::FailureKind::System,
                            .subject = path.toStdString(),
                            .systemMessage = file.errorString().toStdString(),
                            .operation = operation};
}

olvenar::Result<QByteArray> readWholeFile(const QString &path, qint64 largest)
{
    olvenar::Result<std::unique_ptr<QFile>> opened = openPlainFile(path);
    if (!opened)
        return opened.failure();
    QFile &file = **opened;
    // A negative limit, the header's default of -1, stands for what the memory available now
    // allows.
    if (largest < 0)
        largest = largestLoadableText();
    const qint64 size = file.size();
    if (size > largest)
        return olvenar::Failure{.kind = olvenar::FailureKind::TooLarge,
                                .subject = path.toStdString(),
                                .size = size,
                                .limit = largest};

    // One read of the size seen at opening: a file that grows meanwhile is read as it was.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    adviseLargePages(bytes.data(), bytes.size());
    qint64 got = 0;
    // A short read only goes round again, while a read of zero means the file ended early: a
    // 100-byte file cut to 60 while read fails as Shrank with size 60 and limit 100.
    while (got < size) {
        const qint64 read = file.read(bytes.data() + got, size - got);
        if (read < 0)
            return refusedBySystem(path, file, olvenar::Operation::Read);
        if (read == 0)
            return olvenar::Failure{.kind = olvenar::FailureKind::Shrank,
                                    .subject = path.toStdString(),
                                    .size = got,
                                    .limit = size};
        got += read;
    }
    return bytes;
}

} // namespace

olvenar::Result<QByteArray> readFileBytes(const QString &path, qint64 largest)
{
    return failingOutOfMemory<QByteArray>(path, [&] { return readWholeFile(path, largest); });
}

olvenar::Result<DecodedText> loadTextFile(const QString &path, qint64 largest)
{
    return failingOutOfMemory<DecodedText>(path, [&]() -> olvenar::Result<DecodedText> {
        const olvenar::Result<QByteArray> file = readFileBytes(path, largest);
        if (!file)
            return file.failure();
        olvenar::Result<DecodedText> decoded = decodeTextFile(*file);
        if (!decoded) {
            // The decoder has no path to name, so its failure is copied and given `path` before it
            // is returned.
            olvenar::Failure notText = decoded.failure();
            notText.subject = path.toStdString();
            return notText;
        }
        return decoded;
    });
}
