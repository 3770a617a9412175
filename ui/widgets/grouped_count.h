#pragma once

#include <QString>
#include <cstddef>

// A count as the status lines show it, with thousands separated: 1204 as "1,204".
QString groupedCount(std::size_t count);
