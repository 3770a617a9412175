#include "platform/run/exchange_text.h"

#include <QIODevice>
#include <cstring>

namespace {

// How many bytes at the end of `bytes` begin a UTF-8 sequence that the bytes do not complete;
// those wait for the next chunk so that no character is split between two decodings.
qsizetype incompleteTail(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead byte
        const qsizetype needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? back : 0;
    }
    return 0;
}

} // namespace

QByteArray encodeExchangeText(const QString &text)
{
    // The text areas hold lines separated by LF already, which is what scripts here expect.
    return text.toUtf8();
}

QString decodeExchangeText(QByteArrayView bytes)
{
    return QString::fromUtf8(bytes);
}

bool readExchangeText(QIODevice &device, QString &text, QString &error, qint64 chunkBytes)
{
    text.clear();
    // A UTF-8 text never has more characters than bytes; pages of the reserve that the text
    // does not fill are never touched and cost no memory.
    const qint64 size = device.size() - device.pos();
    if (size > 0 && !device.isSequential())
        text.reserve(qsizetype(size));
    QByteArray chunk(qsizetype(chunkBytes) + 3, Qt::Uninitialized);
    qsizetype carried = 0;
    for (;;) {
        const qint64 read = device.read(chunk.data() + carried, chunkBytes);
        if (read < 0) {
            error = device.errorString();
            return false;
        }
        const qsizetype filled = carried + qsizetype(read);
        if (read == 0) {
            // What is left can never be completed: it decodes to replacement characters.
            text += QString::fromUtf8(QByteArrayView(chunk.constData(), filled));
            return true;
        }
        const qsizetype tail = incompleteTail(QByteArrayView(chunk.constData(), filled));
        text += QString::fromUtf8(QByteArrayView(chunk.constData(), filled - tail));
        std::memmove(chunk.data(), chunk.constData() + filled - tail, size_t(tail));
        carried = tail;
    }
}

bool exchangeTextIsHeldBytes()
{
    return true;
}

olvenar::TextDocument documentOfExchangeBytes(olvenar::TextBufferPtr bytes)
{
    // Bytes that are not UTF-8 stay as they are: the area shows them as U+FFFD and a run
    // writes them back unchanged.
    return olvenar::TextDocument(std::move(bytes));
}

const char *platformExchangeEncodingName()
{
    return "UTF-8";
}

bool isPlatformExchangeFormat(const olvenar::ExchangeFormat &format)
{
    return format.lineEnds == olvenar::LineEnds::Lf
           && (format.encoding == olvenar::ExchangeEncoding::PlatformDefault
               || format.encoding == olvenar::ExchangeEncoding::Utf8);
}
