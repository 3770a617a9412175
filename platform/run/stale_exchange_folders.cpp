#include "platform/run/stale_exchange_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include "platform/run/exchange_folder.h"
#include "platform/run/own_folder.h"

namespace {

// An instance's folder is named by QTemporaryDir: the prefix and six letters or digits.
bool hasTheNameOfAnInstancesFolder(const QString &name)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(ExchangeFolder::folderNamePrefix()) +
        QStringLiteral("[A-Za-z0-9]{6}")));
    return pattern.match(name).hasMatch();
}

// The lock file of an instance whose owner no longer runs, taken; or nothing.
std::unique_ptr<QLockFile> takeAbandonedLock(const QString &folder)
{
    const QString lockPath = QDir(folder).filePath(ExchangeFolder::lockFileName());
    const QFileInfo lockFile(lockPath);
    if (lockFile.isSymLink() || !lockFile.isFile())
        return nullptr;
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Only a gone owner makes a lock stale, never its age: an instance runs for days.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

} // namespace

void removeStaleExchangeFolders(const QString &parent)
{
    const QDir folder(parent);
    const QStringList names =
        folder.entryList({ExchangeFolder::folderNamePrefix() + QLatin1Char('*')},
                         QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!hasTheNameOfAnInstancesFolder(name))
            continue;
        const QString path = folder.filePath(name);
        if (!isOwnPlainFolder(path))
            continue;
        std::unique_ptr<QLockFile> lock = takeAbandonedLock(path);
        if (!lock)
            continue;
        // Let go of the lock first: removing the folder takes its file away.
        lock->unlock();
        removeOwnFolderTree(path);
    }
}
