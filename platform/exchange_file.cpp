#include "platform/exchange_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include "platform/exchange_text.h"

ExchangeWrite writeExchangeFile(const QString &path, const QString &text)
{
    ExchangeWrite result;
    const QByteArray bytes = encodeExchangeText(text);
    QFile file(path);
    // Unbuffered: a large text goes to the file directly instead of through a copy.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        result.error = file.errorString();
        return result;
    }
    // A short write or a failed flush (a full disk shows at either) is a failed save.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        result.error = file.errorString();
        file.close();
        return result;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

ExchangeRead readExchangeFile(const QString &path, qint64 largest)
{
    ExchangeRead result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    if (file.size() > largest) {
        result.error = QCoreApplication::translate(
                           "ExchangeFile", "結果が大きすぎて表示できません (%1 バイト、上限 %2 バイト)")
                           .arg(QLocale::c().toString(file.size()), QLocale::c().toString(largest));
        return result;
    }
    result.ok = readExchangeText(file, result.text, result.error);
    if (!result.ok)
        result.text.clear();
    return result;
}
