// A disk of its own would be a virtual disk mounted by an administrator's service, which neither
// Wine nor a test's rights give: the tests of a full disk skip here, saying so.
#include "support/small_disk.h"

namespace olvenar_test {

SmallDisk::SmallDisk(long long)
    : m_whyNot(QStringLiteral("needs a small disk of its own (a tmpfs), which Windows cannot "
                              "mount for a test"))
{
}

SmallDisk::~SmallDisk() = default;

long long SmallDisk::freeBytes() const
{
    return -1;
}

} // namespace olvenar_test
