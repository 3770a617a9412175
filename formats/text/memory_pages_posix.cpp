#include "formats/text/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

void adviseLargePages(void *data, qsizetype bytes)
{
#if defined(MADV_HUGEPAGE)
    // Below this the faults are cheap and a large page would mostly hold nothing.
    constexpr qsizetype kWorthIt = qsizetype(4) << 20;
    if (bytes < kWorthIt)
        return;
    // madvise takes whole pages: the first page boundary inside the buffer onwards.
    const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = start + std::uintptr_t(bytes);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void releasePagesInSteps(void *data, qsizetype bytes)
{
    // Below this the buffer is freed at once in no time.
    constexpr qsizetype kWorthIt = qsizetype(64) << 20;
    constexpr std::uintptr_t kStep = std::uintptr_t(16) << 20;
    if (bytes < kWorthIt)
        return;
    // Whole pages inside the buffer only: the allocator keeps its own notes just outside it.
    const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (start + std::uintptr_t(bytes)) & ~(pageSize - 1);
    for (std::uintptr_t at = first; at < end; at += kStep)
        madvise(reinterpret_cast<void *>(at), std::min(kStep, end - at), MADV_DONTNEED);
}
