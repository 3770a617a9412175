#include "platform/files/text_limit.h"

#include <windows.h>

qint64 availableMemoryBytes()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return -1;
    return qint64(status.ullAvailPhys);
}

qint64 addressSpaceLeftBytes()
{
    // A 64-bit process has terabytes of address space, and Windows sets it no limit.
    return -1;
}

qint64 memoryFreeNowBytes()
{
    return availableMemoryBytes();
}
