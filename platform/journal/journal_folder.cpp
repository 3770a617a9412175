/*
 * Makes the journal folder and narrows its permissions to its owner.
 */
#include "platform/journal/journal_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

olvenar::Result<void> makePrivateFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return olvenar::Failure{.kind = olvenar::FailureKind::System,
                                .subject = folder.toStdString(),
                                .systemMessage = "the folder could not be made"};
    // The path must be a real folder: a symbolic link, even one that leads to a folder, is refused
    // as NotAFolder.
    if (!QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink())
        return olvenar::Failure{.kind = olvenar::FailureKind::NotAFolder,
                                .subject = folder.toStdString()};
    // A folder made earlier by hand, or by an older tool, is narrowed too.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return {};
}
