#include "formats/text/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>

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
