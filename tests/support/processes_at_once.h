#pragma once

#include <functional>
#include <vector>

namespace olvenar_test {

// Runs each writer in a process of its own, all released at the same moment so that their
// work overlaps, and waits for them. Returns each writer's exit status in order (what the
// function returned, at most 100), or -1 for a process that did not exit normally.
std::vector<int> runInProcessesAtOnce(const std::vector<std::function<int()>> &writers);

} // namespace olvenar_test
