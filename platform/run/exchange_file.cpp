/*
 * Moves a run's text between the text areas and the exchange files on disk. Input goes out as the
 * document's own bytes, span by span, where the platform holds exchange text as UTF-8 with LF;
 * otherwise it is encoded by the platform convention or by a chosen encoding's converter. Output
 * comes back through readTextBuffer, which follows a file that is still growing. It is then kept
 * as its bytes or decoded, with a report of how it was read. readExchangeOutput runs the reading
 * through failingOutOfMemory with the path as its subject.
 */
#include "platform/run/exchange_file.h"

#include <QFile>

#include <memory>
#include <string>

#include "platform/files/document_text.h"
#include "platform/files/encoded_writing.h"
#include "platform/files/out_of_memory.h"
#include "platform/files/text_bytes.h"
#include "platform/run/exchange_text.h"

namespace {

// Every file failure made here is of kind System, carrying the path and the message as plain
// strings.
olvenar::Failure systemFailure(const QString &path, const QString &message)
{
    return {olvenar::FailureKind::System, path.toStdString(), message.toStdString()};
}

} // namespace

olvenar::Result<void> writeExchangeFile(const QString &path, const olvenar::TextDocument &text)
{
    QFile file(path);
    // Unbuffered: a large text goes to the file directly instead of through a copy.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return systemFailure(path, file.errorString());
    // Once a span fails, the flag stays false and the && skips writing the remaining spans,
    // although forEachSpan still visits them.
    bool written = true;
    if (exchangeTextIsHeldBytes()) {
        text.forEachSpan(0, text.size(), [&](std::string_view span) {
            written = written && writeAllBytes(file, span.data(), qint64(span.size()));
        });
    } else {
        // Encoding makes a whole second copy of the text in the convention before it is written.
        const QByteArray bytes = encodeExchangeText(textOf(text));
        written = writeAllBytes(file, bytes.constData(), bytes.size());
    }
    // A short write or a failed flush (a full disk shows at either) is a failed save.
    if (!written || !file.flush()) {
        // Taken before close, so that the message is the one from the failed write or flush.
        const QString message = file.errorString();
        file.close();
        return systemFailure(path, message);
    }
    file.close();
    // A failure that only shows when the file is closed still fails the save.
    if (file.error() != QFileDevice::NoError)
        return systemFailure(path, file.errorString());
    return {};
}

olvenar::Result<void> writeExchangeFile(const QString &path, const QString &text)
{
    // Wraps the string in a document and takes the same path as a document.
    return writeExchangeFile(path, documentOf(text));
}

olvenar::Result<olvenar::TextDocument> readExchangeDocument(const QString &path, qint64 largest)
{
    // A child that outlives the command may still be writing: what it adds is read, up to one
    // byte past the limit, so the text held never grows beyond it.
    const olvenar::Result<olvenar::TextBufferPtr> read =
        readTextBuffer(path, TextReading{.largest = largest < 0 ? largestLoadableText() : largest,
                                         .followGrowth = true});
    if (!read)
        return read.failure();
    // On POSIX the bytes are kept as they are; on Windows they are decoded into a new document.
    return documentOfExchangeBytes(*read);
}

olvenar::Result<QString> readExchangeFile(const QString &path, qint64 largest)
{
    olvenar::Result<olvenar::TextDocument> read = readExchangeDocument(path, largest);
    if (!read)
        return read.failure();
    // Converting to a QString holds the whole text once more.
    return textOf(*read);
}

olvenar::Result<void> writeExchangeFile(const QString &path, const olvenar::TextDocument &text,
                                        const olvenar::ExchangeFormat &format,
                                        bool replaceUnencodable)
{
    // The platform's own format, such as UTF-8 with LF on POSIX, takes the unbuffered path with no
    // converter.
    if (isPlatformExchangeFormat(format))
        return writeExchangeFile(path, text);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return systemFailure(path, file.errorString());
    // writeEncodedText's own failures, such as Unencodable, are returned unchanged; QFile closes
    // the file when it goes.
    const olvenar::Result<void> written =
        writeEncodedText(file, text, textEncodingOf(format, replaceUnencodable), path);
    if (!written)
        return written;
    if (!file.flush())
        return systemFailure(path, file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return systemFailure(path, file.errorString());
    return {};
}

namespace {

olvenar::Result<ExchangeReading> readOutput(const QString &path, qint64 largest,
                                            const olvenar::ExchangeFormat &format, bool settled,
                                            qint64 largestMapped)
{
    if (largest < 0)
        largest = largestLoadableText();
    const olvenar::Result<olvenar::TextBufferPtr> read =
        readTextBuffer(path, TextReading{.largest = largest,
                                         .followGrowth = true,
                                         .mapWhenKept = settled,
                                         .largestMapped = largestMapped});
    if (!read)
        return read.failure();
    const olvenar::TextBufferPtr &buffer = *read;
    const QByteArrayView bytes(buffer->data(), qsizetype(buffer->size()));
    // Only output in the platform format that is held as its very bytes may be larger than
    // `largest`. On POSIX that means output that is valid UTF-8, up to whatever readTextBuffer let
    // through, such as a mapping up to largestMapped.
    const bool heldAsItIs = isPlatformExchangeFormat(format) &&
                            (!exchangeTextIsHeldBytes() || buffer->isWellFormed());
    // Output that must be decoded is refused past `largest`. For example, with a 100 MB limit, a
    // settled 300 MB mapped UTF-8 output passes, but the same size in EUC-JP fails as TooLarge
    // with size 300 MB and limit 100 MB.
    if (!heldAsItIs && qint64(buffer->size()) > largest)
        return olvenar::Failure{.kind = olvenar::FailureKind::TooLarge,
                                .subject = path.toStdString(),
                                .size = qint64(buffer->size()),
                                .limit = largest};
    ExchangeReading reading;
    if (isPlatformExchangeFormat(format)) {
        reading.document = documentOfExchangeBytes(buffer);
        if (!exchangeTextIsHeldBytes() || buffer->isWellFormed())
            return reading;
        // Not UTF-8: perhaps a legacy encoding that reads cleanly. Otherwise the bytes stay
        // as they are, shown as U+FFFD and written back unchanged by the next run.
        OutputReading output = readOutputBytes("UTF-8", false, bytes);
        reading.report = {output.readAs, output.replacedBytes, output.binary};
        // An empty readAs means no encoding read the bytes cleanly, so the raw-byte document set
        // above stays.
        if (!output.readAs.isEmpty())
            reading.document = documentOfUtf8(std::move(output.utf8));
        return reading;
    }
    // replaceUnencodable is false because it only concerns writing. The converter's name and the
    // line-end choice go to readOutputBytes.
    const TextEncoding encoding = textEncodingOf(format, false);
    OutputReading output = readOutputBytes(encoding.icuName, encoding.crLf, bytes);
    reading.report = {output.readAs, output.replacedBytes, output.binary};
    reading.document = documentOfUtf8(std::move(output.utf8));
    return reading;
}

} // namespace

olvenar::Result<ExchangeReading> readExchangeOutput(const QString &path, qint64 largest,
                                                    const olvenar::ExchangeFormat &format,
                                                    bool settled, qint64 largestMapped)
{
    return failingOutOfMemory<ExchangeReading>(
        path, [&] { return readOutput(path, largest, format, settled, largestMapped); });
}
