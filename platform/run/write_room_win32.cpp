/*
 * Checks each file's folder for the bytes this user may still write there; under 1 MiB anywhere
 * counts as DiskFull, and a folder whose free space cannot be read is skipped.
 */
#include "platform/run/write_room.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace {

constexpr unsigned long long kFullBelow = 1ull << 20;

} // namespace

WriteRoom roomLeftFor(const QStringList &files)
{
    for (const QString &file : files) {
        const std::wstring folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath()).toStdWString();
        ULARGE_INTEGER available = {};
        if (GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr) &&
            available.QuadPart < kFullBelow)
            return WriteRoom::DiskFull;
    }
    return WriteRoom::Enough;
}
