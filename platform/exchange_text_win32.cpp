#include "platform/exchange_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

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
