#include "platform/run/exchange_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include "core/command/command_line.h"
#include "platform/run/stale_exchange_folders.h"

ExchangeFolder::ExchangeFolder(QString parent) : m_parent(std::move(parent)) {}

ExchangeFolder::~ExchangeFolder()
{
    // The lock file goes before the folder, which then goes with everything in it.
    m_lock.reset();
}

olvenar::Result<void> ExchangeFolder::ensure()
{
    // A folder that was taken away or made read-only is left behind for a new one: runs
    // would fail in it from now on.
    if (m_dir && m_dir->isValid()) {
        const QFileInfo folder(m_dir->path());
        if (folder.isDir() && folder.isWritable())
            return {};
    }
    const QString parent = parentPath();
    // Before the first folder of this instance exists, so that the instance never looks at
    // its own.
    if (!m_leftoversRemoved) {
        m_leftoversRemoved = true;
        removeStaleExchangeFolders(parent);
    }
    // mkdtemp underneath: a new folder of our own, mode 0700, never an existing one.
    auto dir = std::make_unique<QTemporaryDir>(parent + QLatin1Char('/') + folderNamePrefix()
                                               + QStringLiteral("XXXXXX"));
    if (!dir->isValid())
        return olvenar::Failure{olvenar::FailureKind::System,
                                QDir::toNativeSeparators(parent).toStdString(),
                                dir->errorString().toStdString()};
    m_lock.reset();
    // Held as long as the instance runs. A folder whose lock could not be taken still serves
    // the runs; it is only never recognised as ours by a later instance.
    auto lock = std::make_unique<QLockFile>(dir->filePath(lockFileName()));
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        m_lock = std::move(lock);
    m_dir = std::move(dir);
    return {};
}

QString ExchangeFolder::parentPath() const
{
    return m_parent.isEmpty() ? QDir::tempPath() : m_parent;
}

QString ExchangeFolder::lockFileName()
{
    return QStringLiteral("instance.lock");
}

QString ExchangeFolder::folderNamePrefix()
{
    return QStringLiteral("olvenar-");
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
