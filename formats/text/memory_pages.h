#pragma once

#include <QtGlobal>

#include <memory>

// Asks the system to back a large buffer with large memory pages where it can. Filling a
// fresh buffer costs a page fault per page, and for a text of a hundred megabytes in 4 KB
// pages those faults cost more than decoding the text. Only a hint: small buffers and
// systems without large pages are left as they are.
void adviseLargePages(void *data, qsizetype bytes);

// Hands the pages of a large buffer back to the system a few megabytes at a time, ahead of
// freeing it: freeing a gigabyte in one call holds the process's map of its memory for a
// tenth of a second, and the window's thread, asking for memory meanwhile, would wait as
// long. The buffer's bytes read as zeros afterwards; small buffers are left as they are.
void releasePagesInSteps(void *data, qsizetype bytes);

// An owner of `bytes` bytes at `data` that, when the last reference to it goes, releases
// their pages in steps before `owner` frees them, unless `owner` is shared elsewhere.
inline std::shared_ptr<const void> releasedInSteps(std::shared_ptr<const void> owner,
                                                   const void *data, qsizetype bytes)
{
    return std::shared_ptr<const void>(
        data, [owner = std::move(owner), bytes](const void *at) mutable {
            if (owner.use_count() == 1)
                releasePagesInSteps(const_cast<void *>(at), bytes);
            owner.reset();
        });
}
