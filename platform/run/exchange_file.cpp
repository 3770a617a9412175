#include "platform/run/exchange_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include "platform/run/exchange_text.h"

namespace {

// The first `limit` bytes of a device, read through as a device of their own.
class BoundedReader : public QIODevice
{
public:
    BoundedReader(QIODevice &source, qint64 limit) : m_source(source), m_limit(limit) {}

    bool isSequential() const override { return m_source.isSequential(); }
    qint64 size() const override { return qMin(m_source.size(), m_limit); }
    qint64 delivered() const { return m_delivered; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 read = m_source.read(data, qMin(maxSize, m_limit - m_delivered));
        if (read < 0)
            setErrorString(m_source.errorString());
        else
            m_delivered += read;
        return read;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &m_source;
    const qint64 m_limit;
    qint64 m_delivered = 0;
};

} // namespace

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
    // A short write or a failed flush (a full disk shows at either) is a failed save. A write
    // cut short reports no error of its own: writing the rest brings out why (a full disk, a
    // file-size limit).
    const qint64 written = file.write(bytes);
    if (written != bytes.size() || !file.flush()) {
        if (written >= 0 && written < bytes.size())
            file.write(bytes.constData() + written, bytes.size() - written);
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
    // `seen` is the size so far of an output that is still growing or comes through a pipe.
    const auto tooLarge = [&](qint64 seen) {
        result.ok = false;
        result.text.clear();
        result.error = QCoreApplication::translate(
                           "ExchangeFile", "結果が大きすぎて表示できません (%1 バイト、上限 %2 バイト)")
                           .arg(QLocale::c().toString(qMax(file.size(), seen)),
                                QLocale::c().toString(largest));
        return result;
    };
    if (file.size() > largest)
        return tooLarge(0);
    // A child that outlives the command may still be writing: the read stops one byte past
    // the limit, so the text held never grows beyond it.
    BoundedReader bounded(file, largest + 1);
    if (!bounded.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.error = bounded.errorString();
        return result;
    }
    result.ok = readExchangeText(bounded, result.text, result.error);
    if (!result.ok)
        result.text.clear();
    else if (bounded.delivered() > largest)
        return tooLarge(bounded.delivered());
    return result;
}
