/*
 * Windows side of the exchange text convention. Text passes through the ANSI code page helpers as
 * wide strings, so every exchange file is encoded or decoded as a whole and never held as its
 * bytes.
 */
#include "platform/run/exchange_text.h"

#include <QIODevice>
#include <windows.h>

#include <string>

#include "platform/files/document_text.h"
#include "platform/run/ansi_exchange_text_win32.h"

QByteArray encodeExchangeText(const QString &text)
{
    return QByteArray::fromStdString(encodeAnsiExchangeText(text.toStdWString()));
}

QString decodeExchangeText(QByteArrayView bytes)
{
    return QString::fromStdWString(
        decodeAnsiExchangeText(std::string_view(bytes.data(), std::size_t(bytes.size()))));
}

bool readExchangeText(QIODevice &device, QString &text, QString &error, qint64)
{
    // A multibyte code page is decoded whole: its sequences cannot be split safely without
    // knowing the code page's lead bytes.
    const QByteArray bytes = device.readAll();
    // A read counts as failed only when it produced no bytes, the device is not at its end, and a
    // message is present. An empty file therefore reads as empty text.
    if (!device.errorString().isEmpty() && bytes.isEmpty() && !device.atEnd()) {
        error = device.errorString();
        return false;
    }
    text = decodeExchangeText(bytes);
    return true;
}

bool exchangeTextIsHeldBytes()
{
    return false;
}

olvenar::TextDocument documentOfExchangeBytes(olvenar::TextBufferPtr bytes)
{
    return documentOf(decodeExchangeText(QByteArrayView(bytes->data(), qsizetype(bytes->size()))));
}

const char *platformExchangeEncodingName()
{
    // Computed once, on the first call; the static string keeps the returned pointer valid. For
    // example, code page 1252 gives "windows-1252".
    static const std::string name = "windows-" + std::to_string(GetACP());
    return name.c_str();
}

bool isPlatformExchangeFormat(const olvenar::ExchangeFormat &format)
{
    // Only the default encoding with CR LF counts. A chosen UTF-8, even with CR LF, goes through a
    // converter.
    return format.encoding == olvenar::ExchangeEncoding::PlatformDefault
           && format.lineEnds == olvenar::LineEnds::CrLf;
}
