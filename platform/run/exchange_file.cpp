#include "platform/run/exchange_file.h"

#include <QFile>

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

olvenar::Failure systemFailure(const QString &path, const QString &message)
{
    return {olvenar::FailureKind::System, path.toStdString(), message.toStdString()};
}

} // namespace

olvenar::Result<void> writeExchangeFile(const QString &path, const QString &text)
{
    const QByteArray bytes = encodeExchangeText(text);
    QFile file(path);
    // Unbuffered: a large text goes to the file directly instead of through a copy.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return systemFailure(path, file.errorString());
    // A short write or a failed flush (a full disk shows at either) is a failed save. A write
    // cut short reports no error of its own: writing the rest brings out why (a full disk, a
    // file-size limit).
    const qint64 written = file.write(bytes);
    if (written != bytes.size() || !file.flush()) {
        if (written >= 0 && written < bytes.size())
            file.write(bytes.constData() + written, bytes.size() - written);
        const QString message = file.errorString();
        file.close();
        return systemFailure(path, message);
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
        return systemFailure(path, file.errorString());
    return {};
}

olvenar::Result<QString> readExchangeFile(const QString &path, qint64 largest)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return systemFailure(path, file.errorString());
    // `seen` is the size so far of an output that is still growing or comes through a pipe.
    const auto tooLarge = [&](qint64 seen) {
        return olvenar::Failure{olvenar::FailureKind::TooLarge, path.toStdString(), std::string(),
                                qMax(file.size(), seen), largest};
    };
    if (file.size() > largest)
        return tooLarge(0);
    // A child that outlives the command may still be writing: the read stops one byte past
    // the limit, so the text held never grows beyond it.
    BoundedReader bounded(file, largest + 1);
    if (!bounded.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return systemFailure(path, bounded.errorString());
    QString text;
    QString error;
    if (!readExchangeText(bounded, text, error))
        return systemFailure(path, error);
    if (bounded.delivered() > largest)
        return tooLarge(bounded.delivered());
    return text;
}
