#include "platform/files/script_writing.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

olvenar::Failure writeFailure(const QString &path, const QString &message)
{
    return {olvenar::FailureKind::System, path.toStdString(), message.toStdString()};
}

// The right to run for each who may read. The "user" bits only say what this process may do
// and are left out.
QFile::Permissions runnable(QFile::Permissions permissions)
{
    permissions &= ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    if (permissions & QFile::ReadOwner)
        permissions |= QFile::ExeOwner;
    if (permissions & QFile::ReadGroup)
        permissions |= QFile::ExeGroup;
    if (permissions & QFile::ReadOther)
        permissions |= QFile::ExeOther;
    return permissions;
}

} // namespace

olvenar::Result<void> writeScriptFile(const QString &path, const QByteArray &bytes,
                                      bool replaceExisting)
{
    const auto exists = [&] {
        return olvenar::Failure{.kind = olvenar::FailureKind::AlreadyExists,
                                .subject = path.toStdString()};
    };
    if (!replaceExisting && QFileInfo::exists(path))
        return exists();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return writeFailure(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString message = file.errorString();
        file.cancelWriting();
        return writeFailure(path, message);
    }
    file.setPermissions(runnable(file.permissions()));
    // Asked as late as possible, so that a file made meanwhile by someone else is not lost.
    if (!replaceExisting && QFileInfo::exists(path)) {
        file.cancelWriting();
        return exists();
    }
    if (!file.commit())
        return writeFailure(path, file.errorString());
    return {};
}
