#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How a run's interpreter is held in, for a run that must not change anything (a preview):
// the program that runs it in a sandbox, with its arguments, and the largest file that any of
// its processes may write. Empty for a run of the user's, which runs as it is.
struct Confinement
{
    // The sandbox's program (an absolute path) and its arguments, before the interpreter's
    // own; passed as a list, never through a shell.
    std::vector<std::string> wrapper;
    // Bytes; a write past it fails and ends the writer (SIGXFSZ). -1 for no limit.
    std::int64_t fileSizeLimit = -1;
    // Bytes of data (the heap and private mappings) that each of its processes may hold; an
    // allocation past it fails. -1 for no limit.
    std::int64_t memoryLimit = -1;

    bool empty() const { return wrapper.empty() && fileSizeLimit < 0 && memoryLimit < 0; }
};
