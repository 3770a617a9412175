#include "formats/text/memory_pages.h"

// Windows gives large pages only to processes holding a privilege that users do not have.
void adviseLargePages(void *, qsizetype)
{
}

void releasePagesInSteps(void *, qsizetype)
{
}
