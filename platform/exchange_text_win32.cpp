#include "platform/exchange_text.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QIODevice>

QByteArray encodeExchangeText(const QString &text)
{
    QString withCrLf = text;
    withCrLf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    withCrLf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QStringEncoder toAnsi(QStringConverter::System);
    return toAnsi.encode(withCrLf);
}

QString decodeExchangeText(QByteArrayView bytes)
{
    QStringDecoder fromAnsi(QStringConverter::System);
    QString text = fromAnsi.decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

bool readExchangeText(QIODevice &device, QString &text, QString &error, qint64)
{
    // A multibyte code page is decoded whole: its sequences cannot be split safely without
    // knowing the code page's lead bytes.
    const QByteArray bytes = device.readAll();
    if (!device.errorString().isEmpty() && bytes.isEmpty() && !device.atEnd()) {
        error = device.errorString();
        return false;
    }
    text = decodeExchangeText(bytes);
    return true;
}
