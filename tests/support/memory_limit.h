#pragma once

#include "support/rerun_in_child.h"

namespace olvenar_test {

// A child of the test (rerunInChild) whose limit on its memory a test sets itself, once it has
// started: a limit set before, in the child's setup, would leave no room for the sanitizers.
ChildSetup forAMemoryLimit();

// Limits the address space of this process (`ulimit -v`) so that it may map `room` bytes more
// from now on; false where the system refuses. Only in a child: it lasts as long as the process.
bool leaveRoomForMemory(long long room);

// Takes the limit away again.
void liftMemoryLimit();

} // namespace olvenar_test
