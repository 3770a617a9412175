/*
 * Writes a text document to a device, either as its own UTF-8 spans or through a TextEncoder a
 * megabyte of source bytes at a time, so the encoded copy is never held whole. writeAllBytes
 * repeats short writes until the device either takes everything or fails with its own error.
 * saveTextAtomically and saveBytesAtomically write through a QSaveFile: they cancel it on any
 * failure and commit it only after a whole write, and each failure is a System failure naming the
 * path.
 */
#include "platform/files/encoded_writing.h"

#include <QIODevice>
#include <QSaveFile>

#include <algorithm>

namespace {

// Bytes of the text encoded at a time.
constexpr std::size_t kBytesPerStep = std::size_t(1) << 20;

olvenar::Failure systemFailure(const QString &subject, const QString &message)
{
    return {olvenar::FailureKind::System, subject.toStdString(), message.toStdString()};
}

} // namespace

bool writeAllBytes(QIODevice &device, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = device.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

olvenar::Result<void> writeEncodedText(QIODevice &device, const olvenar::TextDocument &text,
                                       const TextEncoding &encoding, const QString &subject)
{
    bool written = true;
    // With no ICU name the document's bytes go out span by span; after the first failed write the
    // && skips writing every later span.
    if (!encoding.icuName) {
        text.forEachSpan(0, text.size(), [&](std::string_view span) {
            written = written && writeAllBytes(device, span.data(), qint64(span.size()));
        });
        if (!written)
            return systemFailure(subject, device.errorString());
        return {};
    }
    TextEncoder encoder(encoding.icuName, encoding.byteOrderMark, encoding.crLf);
    if (!encoder.isOpen())
        return systemFailure(subject, QStringLiteral("ICU: %1").arg(encoding.icuName));
    QByteArray bytes;
    std::size_t from = 0;
    // Each pass encodes up to kBytesPerStep source bytes into a reused buffer: a 2.5 MiB text
    // takes passes of 1, 1 and 0.5 MiB. For an empty text the do-while still runs once, so the
    // final call that ends the input is made.
    do {
        const std::size_t length = std::min(kBytesPerStep, text.size() - from);
        bytes.clear();
        text.forEachSpan(from, length,
                         [&](std::string_view span) { encoder.encode(span, false, bytes); });
        from += length;
        // Only the last pass tells the encoder that the input has ended, so that it puts out
        // whatever it still holds.
        if (from == text.size())
            encoder.encode({}, true, bytes);
        // Once a character is found that may not be replaced, nothing more is written; the
        // rest is still read through, to count them all.
        if (encoder.unencodable().count > 0 && !encoding.replaceUnencodable)
            continue;
        // Reached only when nothing unencodable blocks the write; a continue skips it with written
        // unchanged, so the loop reads on to the end.
        written = writeAllBytes(device, bytes.constData(), bytes.size());
    } while (written && from < text.size());
    if (!written)
        return systemFailure(subject, device.errorString());
    // The count and the first character's place cover the whole text, because the loop read all of
    // it even after writing stopped.
    if (const UnencodableCharacters &lacking = encoder.unencodable();
        lacking.count > 0 && !encoding.replaceUnencodable) {
        return olvenar::Failure{.kind = olvenar::FailureKind::Unencodable,
                                .subject = subject.toStdString(),
                                .size = lacking.count,
                                .character = lacking.first,
                                .line = lacking.line,
                                .column = lacking.column};
    }
    return {};
}

olvenar::Result<void> saveTextAtomically(const QString &path, const olvenar::TextDocument &text,
                                         const TextEncoding &encoding)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return systemFailure(path, file.errorString());
    const olvenar::Result<void> written = writeEncodedText(file, text, encoding, path);
    if (!written) {
        // Discards the temporary file, so the file already at the path stays as it was.
        file.cancelWriting();
        return written;
    }
    // commit() flushes, syncs to the disk and renames; any failure there leaves the old file.
    if (!file.commit())
        return systemFailure(path, file.errorString());
    return {};
}

olvenar::Result<void> saveBytesAtomically(const QString &path,
                                          const std::function<bool(const BytePartSink &)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return systemFailure(path, file.errorString());
    bool failed = false;
    const bool whole = write([&](std::string_view part) {
        failed = !writeAllBytes(file, part.data(), qint64(part.size()));
        return !failed;
    });
    if (!whole) {
        const QString why = file.errorString();
        file.cancelWriting();
        // When write stopped on its own, without a failed part, the failure carries an empty
        // message instead of a device error.
        return systemFailure(path, failed ? why : QString());
    }
    if (!file.commit())
        return systemFailure(path, file.errorString());
    return {};
}
