#include "platform/run/exchange_file.h"

#include <QFile>

#include "platform/files/document_text.h"
#include "platform/files/text_bytes.h"
#include "platform/run/exchange_text.h"

namespace {

olvenar::Failure systemFailure(const QString &path, const QString &message)
{
    return {olvenar::FailureKind::System, path.toStdString(), message.toStdString()};
}

// Writes all of `data`; a write cut short reports no error of its own, so writing the rest
// brings out why (a full disk, a file-size limit).
bool writeAll(QFile &file, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = file.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

olvenar::Result<void> writeExchangeFile(const QString &path, const olvenar::TextDocument &text)
{
    QFile file(path);
    // Unbuffered: a large text goes to the file directly instead of through a copy.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return systemFailure(path, file.errorString());
    bool written = true;
    if (exchangeTextIsHeldBytes()) {
        text.forEachSpan(0, text.size(), [&](std::string_view span) {
            written = written && writeAll(file, span.data(), qint64(span.size()));
        });
    } else {
        const QByteArray bytes = encodeExchangeText(textOf(text));
        written = writeAll(file, bytes.constData(), bytes.size());
    }
    // A short write or a failed flush (a full disk shows at either) is a failed save.
    if (!written || !file.flush()) {
        const QString message = file.errorString();
        file.close();
        return systemFailure(path, message);
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
        return systemFailure(path, file.errorString());
    return {};
}

olvenar::Result<void> writeExchangeFile(const QString &path, const QString &text)
{
    return writeExchangeFile(path, documentOf(text));
}

olvenar::Result<olvenar::TextDocument> readExchangeDocument(const QString &path, qint64 largest)
{
    // A child that outlives the command may still be writing: what it adds is read, up to one
    // byte past the limit, so the text held never grows beyond it.
    const olvenar::Result<olvenar::TextBufferPtr> read = readTextBuffer(
        path, TextReading{.largest = largest < 0 ? largestLoadableText() : largest,
                          .followGrowth = true});
    if (!read)
        return read.failure();
    return documentOfExchangeBytes(*read);
}

olvenar::Result<QString> readExchangeFile(const QString &path, qint64 largest)
{
    olvenar::Result<olvenar::TextDocument> read = readExchangeDocument(path, largest);
    if (!read)
        return read.failure();
    return textOf(*read);
}
