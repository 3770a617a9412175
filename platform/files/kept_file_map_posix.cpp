#include "platform/files/kept_file_map.h"

#include <QFile>
#include <QFileInfo>

#include "formats/text/memory_pages.h"
#include "platform/files/text_limit.h"

#if defined(__linux__)
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#endif

#if defined(__linux__)

namespace {

// A file without a name in `folder`, readable and writable by this process alone and gone
// when it closes; -1 where none can be made there, or where the folder's file system keeps
// its files in memory, which would take what the copy is meant to spare.
int namelessFileIn(const char *folder)
{
    const int handle = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (handle < 0)
        return -1;
    struct statfs system = {};
    if (::fstatfs(handle, &system) != 0 || system.f_type == TMPFS_MAGIC ||
        system.f_type == RAMFS_MAGIC) {
        ::close(handle);
        return -1;
    }
    return handle;
}

// Copies [at, at + length) of `from` into `to`: through the system, which may share the
// blocks on the same file system rather than copy them, else a few megabytes at a time.
bool copyRange(int from, int to, std::size_t at, std::size_t length, std::vector<char> &step)
{
    loff_t in = loff_t(at), out = loff_t(at);
    const std::size_t end = at + length;
    while (std::size_t(in) < end) {
        const ssize_t copied = ::copy_file_range(from, &in, to, &out, end - std::size_t(in), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied <= 0)
            break;
    }
    constexpr std::size_t kStep = std::size_t(8) << 20;
    for (std::size_t done = std::size_t(in); done < end;) {
        if (step.empty())
            step.resize(kStep);
        const ssize_t got = ::pread(from, step.data(), std::min(kStep, end - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::pwrite(to, step.data() + written, std::size_t(got - written),
                                         off_t(done) + written);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false; // a full disk
            written += put;
        }
        done += std::size_t(got);
    }
    return true;
}

// Copies the first `size` bytes of `from` into `to`, a stretch at a time, each written to the
// disk while the next is copied: the copy of a text larger than memory must not sit in memory
// as pages not yet written, which a limit on memory (a container's) counts and cannot drop.
bool copyFileBytes(int from, int to, std::size_t size)
{
    constexpr std::size_t kStretch = std::size_t(64) << 20;
    std::vector<char> step;
    for (std::size_t at = 0; at < size; at += kStretch) {
        const std::size_t length = std::min(kStretch, size - at);
        if (!copyRange(from, to, at, length, step))
            return false;
        ::sync_file_range(to, off_t(at), off_t(length), SYNC_FILE_RANGE_WRITE);
        if (at >= kStretch)
            ::sync_file_range(to, off_t(at - kStretch), off_t(kStretch),
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                  SYNC_FILE_RANGE_WAIT_AFTER);
    }
    // The last stretch too; a failure to write shows here, as a full disk would.
    return ::fdatasync(to) == 0;
}

// Puts a copy of the file behind `handle` at [data, data + size) in one step, in place of the
// file's pages: a file without a name on a disk, tried in the file's own folder, then in the
// folder for temporary files. False where no disk took it.
bool copyToDisk(int handle, char *data, std::size_t size, const QByteArray &folder)
{
    const char *temporary = std::getenv("TMPDIR");
    for (const char *where : {folder.constData(), temporary, "/var/tmp"}) {
        if (where == nullptr || *where == '\0')
            continue;
        const int copy = namelessFileIn(where);
        if (copy < 0)
            continue;
        const bool placed =
            copyFileBytes(handle, copy, size) &&
            ::mmap(data, size, PROT_READ, MAP_SHARED | MAP_FIXED, copy, 0) != MAP_FAILED;
        ::close(copy); // the mapping keeps the file while it lasts
        if (placed)
            return true;
    }
    return false;
}

// Puts a copy of the file behind `handle` at [data, data + size) in one step, in the process's
// own memory. False where the memory is refused.
bool copyToMemory(int handle, char *data, std::size_t size)
{
    void *copy = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED)
        return false;
    bool copied = true;
    for (std::size_t done = 0; copied && done < size;) {
        const ssize_t got = ::pread(handle, static_cast<char *>(copy) + done, size - done, off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        copied = got > 0;
        done += copied ? std::size_t(got) : 0;
    }
    // One step: a reader on another thread sees the file's bytes or the copy's, alike.
    if (copied)
        copied = ::mremap(copy, size, size, MREMAP_MAYMOVE | MREMAP_FIXED, data) != MAP_FAILED;
    if (!copied)
        ::munmap(copy, size);
    return copied;
}

} // namespace

// The maps that hold a read lease on their file. Linux breaks the lease when anything opens
// the file for writing or truncates it: the opener waits, and this process gets a signal
// naming the handle. The signal's handler only passes the handle on through a pipe; a thread
// of its own copies the bytes into anonymous memory, moves that memory over the mapping's
// addresses, and gives the lease up, which lets the opener go on.
struct KeptFileMaps
{
    // Beyond this many, files are read: each map keeps a handle open.
    static constexpr std::size_t kMostMaps = 64;

    // Sent through the pipe instead of a handle: maps are waiting to be let go.
    static constexpr int kDispose = -1;

    // A map no longer used, with the handle that still holds its file.
    struct Disposal
    {
        char *data;
        std::size_t size;
        int handle; // -1 once its bytes were copied
    };

    std::mutex mutex;
    std::vector<KeptFileMap *> maps;
    std::vector<Disposal> disposals;
    int signalNumber = 0;
    int pipe[2] = {-1, -1};
    bool ready = false;

    static KeptFileMaps &instance()
    {
        // Never destroyed: its thread may still wait on it while the process ends.
        static KeptFileMaps *maps = new KeptFileMaps;
        return *maps;
    }

    // Where the signal's handler writes: a plain number that it can read at any moment.
    static inline volatile int handlerPipe = -1;

    static void onLeaseBroken(int, siginfo_t *info, void *)
    {
        const int saved = errno;
        const int handle = info->si_fd;
        [[maybe_unused]] const ssize_t written = ::write(handlerPipe, &handle, sizeof handle);
        errno = saved;
    }

    // The signal, its handler, the pipe and the thread, once; false where any is refused or
    // the signal is someone else's already.
    bool setUp()
    {
        static std::once_flag once;
        std::call_once(once, [this] {
            signalNumber = SIGRTMIN + 4;
            struct sigaction earlier = {};
            if (sigaction(signalNumber, nullptr, &earlier) != 0 ||
                (earlier.sa_flags & SA_SIGINFO) != 0 || earlier.sa_handler != SIG_DFL)
                return;
            if (::pipe2(pipe, O_CLOEXEC) != 0)
                return;
            // The handler must never wait. The pipe holds thousands of handles, far more than
            // there are maps, so none is lost.
            ::fcntl(pipe[1], F_SETFL, O_NONBLOCK);
            handlerPipe = pipe[1];
            struct sigaction action = {};
            action.sa_sigaction = &KeptFileMaps::onLeaseBroken;
            action.sa_flags = SA_SIGINFO | SA_RESTART;
            sigemptyset(&action.sa_mask);
            if (sigaction(signalNumber, &action, nullptr) != 0)
                return;
            std::thread([this] {
                for (;;) {
                    int handle = -1;
                    const ssize_t got = ::read(pipe[0], &handle, sizeof handle);
                    if (got == sizeof handle && handle == kDispose)
                        dispose();
                    else if (got == sizeof handle)
                        copyBeforeWriter(handle);
                    else if (got < 0 && errno != EINTR)
                        return;
                }
            }).detach();
            ready = true;
        });
        return ready;
    }

    // Letting a map go costs time that no other thread should wait for: when its file was
    // removed meanwhile, as the files of earlier runs are, closing the last handle frees the
    // file's pages and its blocks on the disk, a second or so for a gigabyte.
    void dispose()
    {
        std::vector<Disposal> taken;
        {
            const std::lock_guard lock(mutex);
            taken.swap(disposals);
        }
        for (const Disposal &disposal : taken) {
            // Pages that a search or a screen reader touched go back a few megabytes at a
            // time first, as a large buffer's do, so that unmapping holds nobody up.
            releasePagesInSteps(disposal.data, qsizetype(disposal.size));
            ::munmap(disposal.data, disposal.size);
            if (disposal.handle >= 0)
                ::close(disposal.handle); // gives the lease up
        }
    }

    void copyBeforeWriter(int handle)
    {
        char *data = nullptr;
        std::size_t size = 0;
        QByteArray folder;
        {
            const std::lock_guard lock(mutex);
            const auto found = std::find_if(maps.begin(), maps.end(), [handle](KeptFileMap *map) {
                return map->m_handle == handle;
            });
            // A signal for a handle closed since, or reused by a map whose lease stands, needs
            // nothing.
            if (found == maps.end() || ::fcntl(handle, F_GETLEASE) == F_RDLCK)
                return;
            data = const_cast<char *>((*found)->m_data);
            size = (*found)->m_size;
            folder = (*found)->m_folder;
            // From here on the pages are never handed back, and the handle is this thread's
            // to close. The map itself is let go on this thread too, so not while it copies;
            // and no other thread waits for the copy.
            (*found)->m_handle = -1;
        }
        // The writer waits until the lease is given up, so the file still holds the bytes.
        // Memory is quicker where there is room for the copy and to spare; a text larger than
        // that goes to a disk, and only a text that neither can hold is let go: its pages are
        // then read as zero bytes rather than as a file cut short, which would end the process.
        const qint64 room = memoryFreeNowBytes();
        const bool fitsInMemory = room < 0 || qint64(size) <= room / 2;
        if (!(fitsInMemory && copyToMemory(handle, data, size)) &&
            !copyToDisk(handle, data, size, folder) &&
            !(qint64(size) < room && copyToMemory(handle, data, size)))
            ::mmap(data, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        // What took the file's place is a mapping of its own, which a fork would copy again.
        ::madvise(data, size, MADV_DONTFORK);
        ::fcntl(handle, F_SETLEASE, F_UNLCK);
        ::close(handle);
    }
};

std::shared_ptr<KeptFileMap> KeptFileMap::map(const QString &path, qint64 smallest)
{
    KeptFileMaps &maps = KeptFileMaps::instance();
    if (!maps.setUp())
        return nullptr;
    // Made under the lock: a writer's signal that comes at once must find the map.
    const std::lock_guard lock(maps.mutex);
    if (maps.maps.size() >= KeptFileMaps::kMostMaps)
        return nullptr;
    // Without waiting, should a pipe stand at the path: only a plain file is mapped.
    const int handle =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
        return nullptr;
    const auto giveUp = [handle] {
        ::close(handle);
        return nullptr;
    };
    struct stat status = {};
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < smallest ||
        status.st_size <= 0)
        return giveUp();
    // The lease is refused while anything holds the file open for writing.
    if (::fcntl(handle, F_SETSIG, maps.signalNumber) != 0 ||
        ::fcntl(handle, F_SETLEASE, F_RDLCK) != 0)
        return giveUp();
    // Its size cannot change from here on.
    if (::fstat(handle, &status) != 0 || status.st_size < smallest || status.st_size <= 0)
        return giveUp();
    const auto size = std::size_t(status.st_size);
    void *data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, handle, 0);
    if (data == MAP_FAILED)
        return giveUp();
    // A run's leader is forked from this process and only starts a shell: copying the page
    // tables of gigabytes of text for it would hold the window's thread at every run.
    ::madvise(data, size, MADV_DONTFORK);
    std::shared_ptr<KeptFileMap> map(new KeptFileMap);
    map->m_data = static_cast<const char *>(data);
    map->m_size = size;
    map->m_handle = handle;
    map->m_folder = QFile::encodeName(QFileInfo(path).absolutePath());
    maps.maps.push_back(map.get());
    return map;
}

KeptFileMap::~KeptFileMap()
{
    KeptFileMaps &maps = KeptFileMaps::instance();
    {
        const std::lock_guard lock(maps.mutex);
        std::erase(maps.maps, this);
        maps.disposals.push_back({const_cast<char *>(m_data), m_size, m_handle});
    }
    // Should the pipe be full, the thread has plenty to wake for and takes every disposal.
    const int dispose = KeptFileMaps::kDispose;
    [[maybe_unused]] const ssize_t written = ::write(maps.pipe[1], &dispose, sizeof dispose);
}

void KeptFileMap::forgetPages(const char *data, std::size_t bytes) const
{
    KeptFileMaps &maps = KeptFileMaps::instance();
    const std::lock_guard lock(maps.mutex);
    // Copied bytes live nowhere else: handing their pages back would lose them.
    if (m_handle < 0)
        return;
    const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (start + bytes) & ~(pageSize - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void *>(first), end - first, MADV_DONTNEED);
}

#else

// Other systems have no lease to tell of a writer; files are read instead.
struct KeptFileMaps
{
};

std::shared_ptr<KeptFileMap> KeptFileMap::map(const QString &, qint64)
{
    return nullptr;
}

KeptFileMap::~KeptFileMap() = default;

void KeptFileMap::forgetPages(const char *, std::size_t) const
{
}

#endif
