#include "platform/run/exchange_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/command/command_line.h"

ExchangeFolder::ExchangeFolder(QString parent) : m_parent(std::move(parent)) {}

ExchangeFolder::~ExchangeFolder() = default;

bool ExchangeFolder::ensure(QString *error)
{
    // A folder that was taken away or made read-only is left behind for a new one: runs
    // would fail in it from now on.
    if (m_dir && m_dir->isValid()) {
        const QFileInfo folder(m_dir->path());
        if (folder.isDir() && folder.isWritable())
            return true;
    }
    const QString parent = m_parent.isEmpty() ? QDir::tempPath() : m_parent;
    // mkdtemp underneath: a new folder of our own, mode 0700, never an existing one.
    auto dir = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/olvenar-XXXXXX"));
    if (!dir->isValid()) {
        if (error)
            *error = QStringLiteral("%1\n%2").arg(dir->errorString(), QDir::toNativeSeparators(parent));
        return false;
    }
    m_dir = std::move(dir);
    return true;
}

QString ExchangeFolder::path() const
{
    return m_dir ? m_dir->path() : QString();
}

QString ExchangeFolder::inputPath() const
{
    return m_dir ? m_dir->filePath(QString::fromUtf8(olvenar::kInputExchangeName)) : QString();
}

QString ExchangeFolder::outputPath() const
{
    return m_dir ? m_dir->filePath(QString::fromUtf8(olvenar::kOutputExchangeName)) : QString();
}

QString ExchangeFolder::errorOutputPath() const
{
    return m_dir ? m_dir->filePath(QStringLiteral("stderr.txt")) : QString();
}
