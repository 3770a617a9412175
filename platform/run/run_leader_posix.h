#pragma once

#include <atomic>
#include <cstdint>

// The leader of one run's processes: a child of the tool, forked without a new program, that
// starts the command interpreter below it and stays until every process of the run has
// ended. It lets nothing escape:
//  - it leads a session of its own, and the interpreter a process group of its own in it;
//  - on Linux it is a subreaper: a process that the run started and whose parent ended (a
//    double fork, `cmd &` after the interpreter ended) becomes its child, not init's;
//  - the interpreter ends with it (PR_SET_PDEATHSIG), and it ends everything when the tool
//    asks or when the tool is gone, however the tool ended;
//  - when the interpreter ends, what it left running is counted, asked to end, and ended
//    outright after the grace time.
// It also takes the interpreter's standard error through a pipe: the file keeps its first and
// its last part however much is written, so that error output without end never fills the
// disk, and a write to the file that fails is known.
//
// Between fork and exec only calls that are safe there may run (no allocation, no lock):
// everything it needs is prepared before the fork, and it reports through shared memory.

// What the leader tells the tool, in a page that both share. The tool reads it at any moment;
// what the leader writes before it ends is complete once the lifeline has closed.
struct RunLeaderFacts
{
    std::atomic<std::int32_t> startError{0};  // errno of a start that failed; 0 otherwise
    std::atomic<std::int32_t> shellPid{0};    // the interpreter, which leads its group
    std::atomic<std::int32_t> shellEnded{0};  // 1 once the interpreter has ended
    std::atomic<std::int32_t> exitCode{0};    // its status, when it ended by itself
    std::atomic<std::int32_t> signal{0};      // the signal that ended it, or 0
    std::atomic<std::int32_t> leftover{0};    // processes of the run still running then
    std::atomic<std::int64_t> errorBytes{0};  // written to standard error so far
    std::atomic<std::int64_t> errorHead{0};   // of them, at the start of the error file
    std::atomic<std::int64_t> errorDropped{0}; // left out between the head and the tail
    std::atomic<std::int32_t> errorWriteError{0}; // errno of a failed write to the error file
};

struct RunLeaderLaunch
{
    char *const *arguments;      // the interpreter's, its path first
    const char *inputPath;       // its standard input
    const char *outputPath;      // its standard output, made afresh
    const char *errorOutputPath; // where its standard error is kept, made afresh
    int control;   // read end: kEndPolitely, kEndOutright; its closing ends everything outright
    int lifeline;  // write end: closes when the leader has ended
    RunLeaderFacts *facts;
    int graceMs;   // between the request to end and the end outright
    std::int64_t fileSizeLimit; // of every file the run writes, its output too; -1 for none
    std::int64_t memoryLimit;   // of the data of each of its processes; -1 for none
};

inline constexpr char kEndPolitely = 'T';
inline constexpr char kEndOutright = 'K';

// Of standard error, the most kept at its start and at its end.
inline constexpr std::int64_t kErrorHeadKept = std::int64_t(512) << 10;
inline constexpr std::int64_t kErrorTailKept = std::int64_t(512) << 10;

// Leads the run in a child just forked; never returns.
[[noreturn]] void leadRun(const RunLeaderLaunch &launch);
