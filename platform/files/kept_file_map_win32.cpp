#include "platform/files/kept_file_map.h"

// Windows has no way here to let another process open the file for writing only after the
// bytes are copied; files are read instead.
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
