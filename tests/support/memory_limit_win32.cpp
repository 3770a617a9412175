// Windows limits a process's memory only through a job object, which the test runner (Wine's
// or Windows') may already have put it in: the tests of a memory limit skip here.
#include "support/memory_limit.h"

namespace olvenar_test {

ChildSetup forAMemoryLimit()
{
    return {"a process with a limit on its address space", {}, {}, {}};
}

bool leaveRoomForMemory(long long)
{
    return false;
}

void liftMemoryLimit() {}

} // namespace olvenar_test
