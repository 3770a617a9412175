/*
 * Carries out the steps of a durable replace with POSIX calls on file descriptors. Each step
 * passes its outcome through remember, which keeps the errno of the last failure for lastError to
 * read. systemFileSteps hands out one object per thread, so a failure on one thread never
 * overwrites another's message.
 */
#include "platform/files/durable_file.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

class PosixFileSteps : public FileSteps
{
public:
    int create(const QString &path) override
    {
        // O_NOFOLLOW refuses a symbolic link at the temporary name, and O_TRUNC empties any file
        // found there; mode 0600 applies only when the file is created.
        const int handle = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        return remember(handle >= 0) ? handle : -1;
    }
    bool write(int handle, std::string_view bytes) override
    {
        while (!bytes.empty()) {
            const ssize_t written = ::write(handle, bytes.data(), bytes.size());
            // An interrupted call is retried; any other negative result ends the write.
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                // A write cut short says nothing of why; the rest, written again, tells.
                if (written == 0)
                    errno = ENOSPC;
                return remember(false);
            }
            bytes.remove_prefix(std::size_t(written));
        }
        return true;
    }
    bool sync(int handle) override { return remember(::fsync(handle) == 0); }
    bool close(int handle) override { return remember(::close(handle) == 0); }
    bool rename(const QString &from, const QString &to) override
    {
        return remember(
            ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0);
    }
    bool syncFolder(const QString &folder) override
    {
        const int handle = ::open(QFile::encodeName(folder).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (!remember(handle >= 0))
            return false;
        // The folder's descriptor is closed even when fsync failed, and its close is not
        // remembered, so lastError still tells of the fsync.
        const bool synced = remember(::fsync(handle) == 0);
        ::close(handle);
        return synced;
    }
    void remove(const QString &path) override { ::unlink(QFile::encodeName(path).constData()); }
    QString lastError() const override { return QString::fromLocal8Bit(std::strerror(m_error)); }

private:
    // Reads errno at once after the failed call; success leaves the earlier error in place.
    bool remember(bool done)
    {
        if (!done)
            m_error = errno;
        return done;
    }
    int m_error = 0;
};

} // namespace

FileSteps &systemFileSteps()
{
    // Kept per thread: the last error belongs to the thread whose step failed.
    thread_local PosixFileSteps steps;
    return steps;
}
