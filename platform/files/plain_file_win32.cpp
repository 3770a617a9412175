/*
 * Opens a file to read it whole on Windows: an existing path that is neither a file nor a folder
 * is refused as NotAPlainFile before opening, and any failure to open gives System with Qt's own
 * message.
 */
#include "platform/files/plain_file.h"

#include <QFileInfo>

olvenar::Result<std::unique_ptr<QFile>> openPlainFile(const QString &path)
{
    // A pipe or a device ("\\.\pipe\…", "COM1") is neither a file nor a folder here.
    const QFileInfo info(path);
    // A path that does not exist passes here, so the open below reports it as a System failure.
    if (info.exists() && !info.isFile() && !info.isDir())
        return olvenar::Failure{.kind = olvenar::FailureKind::NotAPlainFile,
                                .subject = path.toStdString()};
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return olvenar::Failure{.kind = olvenar::FailureKind::System,
                                .subject = path.toStdString(),
                                .systemMessage = file->errorString().toStdString(),
                                .operation = olvenar::Operation::Open};
    return file;
}
