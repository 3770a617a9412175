#pragma once

#include <QtGlobal>

// Asks the system to back a large buffer with large memory pages where it can. Filling a
// fresh buffer costs a page fault per page, and for a text of a hundred megabytes in 4 KB
// pages those faults cost more than decoding the text. Only a hint: small buffers and
// systems without large pages are left as they are.
void adviseLargePages(void *data, qsizetype bytes);
