#include "platform/exchange_text.h"

QByteArray encodeExchangeText(const QString &text)
{
    // The text areas hold lines separated by LF already, which is what scripts here expect.
    return text.toUtf8();
}

QString decodeExchangeText(QByteArrayView bytes)
{
    return QString::fromUtf8(bytes);
}
