// Windows has no fork, no per-process file size limit and no user whom a test could become
// without a password: a test that needs such a child skips here, saying which child it needed.
#include "support/rerun_in_child.h"

#include <gtest/gtest.h>

namespace olvenar_test {

bool inChild()
{
    return false;
}

pid_t startInChild(const ChildSetup &)
{
    return -1;
}

void rerunInChild(const ChildSetup &setup)
{
    GTEST_SKIP() << "needs a child process as " << setup.what
                 << ", which only a POSIX system makes (fork and setrlimit)";
}

bool needsUnprivilegedChild()
{
    // Folder permissions bind nobody the tests can be under Wine, which keeps no ACLs.
    return true;
}

ChildSetup asUnprivilegedUser()
{
    return {"a user whom folder permissions bind", {}, {}, {}};
}

ChildSetup withFileSizeLimit(long)
{
    return {"a process with a limit on the size of its files", {}, {}, {}};
}

} // namespace olvenar_test
