#pragma once

#include <QString>
#include <string>
#include <vector>

#include "platform/run/confinement.h"

// Whether this system can hold a preview in a sandbox, and why not. A preview never runs
// without one.
struct SandboxCheck
{
    enum class Lack {
        Nothing,         // the sandbox works here
        Program,         // bwrap is not installed
        Namespaces,      // bwrap is there but cannot make its namespaces (a container, a CI
                         // machine, user namespaces turned off)
        NotOnThisSystem, // no sandbox of this kind exists here (Windows)
    };
    Lack lack = Lack::NotOnThisSystem;
    QString systemWords; // what the sandbox's program said when it failed

    bool available() const { return lack == Lack::Nothing; }
};

// The most that the sandbox's scratch folder holds.
inline constexpr std::int64_t kScratchBytes = std::int64_t(64) << 20;
// Where a preview finds its scratch folder (and TMPDIR).
inline constexpr char kScratchFolder[] = "/tmp";

// Tries a sandbox once (an empty one, which takes a few milliseconds) and remembers the answer
// for the life of the process.
const SandboxCheck &checkSandbox();

// How a preview's interpreter runs held in, starting in `workingFolder`: the whole file system
// read-only, a private scratch folder that goes with the sandbox, no network, processes of its
// own that end with it, no file written past `fileSizeLimit` and no process holding more data
// than `memoryLimit`. Empty where checkSandbox() finds no sandbox.
Confinement previewConfinement(const QString &workingFolder, std::int64_t fileSizeLimit,
                               std::int64_t memoryLimit);
