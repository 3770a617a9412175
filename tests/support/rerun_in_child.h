#pragma once

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>

namespace olvenar_test {

// Some faults can only be made for a whole process: a limit on the size of the files that it
// writes, or a user for whom a folder's permissions actually bind (they do not bind root, and
// test machines often run as root). A test that needs one runs its own body again in a child
// process, which executes this test program again with a filter for just this test; the
// child's output goes where the parent's goes.
//
//   TEST_F(Suite, Name) {
//       if (!olvenar_test::inChild()) {
//           olvenar_test::rerunInChild(olvenar_test::withFileSizeLimit(1 << 20));
//           return;
//       }
//       ... the body, which now runs in the child ...
//   }

// How the child differs from the parent.
struct ChildSetup
{
    std::string what; // what the child is, for a skip's reason
    std::map<std::string, std::string> environment; // set on top of the parent's
    // Runs in the child between fork and exec, so async-signal-safe calls only. Gives 0, or
    // the name of the step that failed with `errno` set: the test is then skipped.
    std::function<const char *()> adjust;
    std::string scratch; // a folder made for the child; removed when the child has ended
};

// True in a child that rerunInChild started.
bool inChild();

// Runs the current test in a child made by `setup` and gives its outcome to the current
// test: passed, failed, or skipped, with the reason, when the child could not be made.
void rerunInChild(const ChildSetup &setup);

// Starts the current test in a child made by `setup` and goes on at once: the caller does
// something to the child while it runs (ends it, as the system would), and waits for it. -1
// when no child could be started.
pid_t startInChild(const ChildSetup &setup);

// True where folder permissions do not bind this process (root) and a test of what they
// refuse must run in a child made by asUnprivilegedUser().
bool needsUnprivilegedChild();

// A process that permissions bind: root without the capabilities that pass over them, or,
// where root cannot drop them, the user "nobody" with a temporary folder of its own as HOME
// and TMPDIR.
ChildSetup asUnprivilegedUser();

// Every file that the child writes stops at `bytes`: a write past it fails with EFBIG, as on a
// full disk, instead of ending the process (the signal that the limit raises is ignored, and
// the child's own children inherit both).
ChildSetup withFileSizeLimit(long bytes);

} // namespace olvenar_test
