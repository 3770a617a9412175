#include "platform/files/plain_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

olvenar::Failure refusal(const QString &path, mode_t mode)
{
    olvenar::SpecialFile special = olvenar::SpecialFile::Other;
    if (S_ISFIFO(mode))
        special = olvenar::SpecialFile::Pipe;
    else if (S_ISSOCK(mode))
        special = olvenar::SpecialFile::Socket;
    else if (S_ISCHR(mode))
        special = olvenar::SpecialFile::CharacterDevice;
    else if (S_ISBLK(mode))
        special = olvenar::SpecialFile::BlockDevice;
    return olvenar::Failure{.kind = olvenar::FailureKind::NotAPlainFile,
                            .subject = path.toStdString(),
                            .special = special};
}

olvenar::Failure systemFailure(const QString &path, int error)
{
    return olvenar::Failure{.kind = olvenar::FailureKind::System,
                            .subject = path.toStdString(),
                            .systemMessage = std::strerror(error),
                            .operation = olvenar::Operation::Open};
}

// Plain files and folders go on to be opened; a folder then fails as the system says.
bool mayBeOpened(mode_t mode)
{
    return S_ISREG(mode) || S_ISDIR(mode);
}

} // namespace

olvenar::Result<std::unique_ptr<QFile>> openPlainFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a device can do something of its own (a tape
    // rewinds, a line is taken), and opening a pipe waits for a writer.
    struct stat seen = {};
    if (::stat(name.constData(), &seen) == 0 && !mayBeOpened(seen.st_mode))
        return refusal(path, seen.st_mode);
    // Without waiting even if a pipe took the file's place meanwhile; looked at again once
    // open, so that what is read is what was looked at.
    const int handle = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
        return systemFailure(path, errno);
    struct stat opened = {};
    if (::fstat(handle, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        const int error = errno;
        ::close(handle);
        if (S_ISDIR(opened.st_mode))
            return systemFailure(path, EISDIR);
        return opened.st_mode != 0 ? refusal(path, opened.st_mode) : systemFailure(path, error);
    }
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(handle, QIODevice::ReadOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return systemFailure(path, EBADF);
    }
    return file;
}
