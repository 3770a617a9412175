/*
 * Carries out the same steps with the C runtime's descriptor calls and Win32 file calls, one
 * object per thread as on POSIX. Runtime calls record strerror(errno) through rememberErrno, while
 * rename records GetLastError's number, because MoveFileExW reports its failure there and not in
 * errno. syncFolder does nothing and succeeds, since the rename is already written through.
 */
#include "platform/files/durable_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace {

class Win32FileSteps : public FileSteps
{
public:
    int create(const QString &path) override
    {
        // _O_BINARY writes the bytes as given, without turning LF into CR LF; _O_NOINHERIT keeps
        // child processes from inheriting the handle; the permission flags apply only when the
        // file is created.
        const int handle = ::_wopen(reinterpret_cast<const wchar_t *>(path.utf16()),
                                    _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                                    _S_IREAD | _S_IWRITE);
        return rememberErrno(handle >= 0) ? handle : -1;
    }
    bool write(int handle, std::string_view bytes) override
    {
        while (!bytes.empty()) {
            // _write takes an unsigned count and returns an int, so each call is capped at 2^30
            // bytes: a 3 GiB span takes three calls.
            const unsigned part = unsigned(std::min<std::size_t>(bytes.size(), 1u << 30));
            const int written = ::_write(handle, bytes.data(), part);
            if (written <= 0) {
                if (written == 0)
                    errno = ENOSPC;
                return rememberErrno(false);
            }
            bytes.remove_prefix(std::size_t(written));
        }
        return true;
    }
    // _commit flushes the file's data from the system's cache to the disk.
    bool sync(int handle) override { return rememberErrno(::_commit(handle) == 0); }
    bool close(int handle) override { return rememberErrno(::_close(handle) == 0); }
    bool rename(const QString &from, const QString &to) override
    {
        // Written through: the rename is on the disk when the call returns.
        const bool done = ::MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()),
                                        reinterpret_cast<const wchar_t *>(to.utf16()),
                                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!done)
            m_error = QStringLiteral("Windows error %1").arg(::GetLastError());
        return done;
    }
    bool syncFolder(const QString &) override { return true; }
    // A failed delete is ignored, as on POSIX, since remove reports nothing.
    void remove(const QString &path) override
    {
        ::DeleteFileW(reinterpret_cast<const wchar_t *>(path.utf16()));
    }
    QString lastError() const override { return m_error; }

private:
    bool rememberErrno(bool done)
    {
        if (!done)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
        return done;
    }
    QString m_error;
};

} // namespace

FileSteps &systemFileSteps()
{
    thread_local Win32FileSteps steps;
    return steps;
}
