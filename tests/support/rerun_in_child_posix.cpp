#include "support/rerun_in_child.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <vector>

extern char **environ;

namespace olvenar_test {

namespace {

constexpr const char *kChildMark = "OLVENAR_TEST_CHILD";

std::string ownProgram()
{
    char path[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, std::size_t(length)) : std::string();
}

// The parent's environment with `changes` applied.
std::vector<std::string> childEnvironment(std::map<std::string, std::string> changes)
{
    changes[kChildMark] = "1";
    std::vector<std::string> result;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (changes.count(name) == 0)
            result.push_back(text);
    }
    for (const auto &[name, value] : changes)
        result.push_back(name + "=" + value);
    return result;
}

std::vector<char *> pointers(std::vector<std::string> &texts)
{
    std::vector<char *> result;
    for (std::string &text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Sends the failed step and errno to the parent, then ends the child. Async-signal-safe.
[[noreturn]] void failInChild(int report, const char *step)
{
    const int error = errno;
    [[maybe_unused]] ssize_t written = ::write(report, &error, sizeof error);
    written = ::write(report, step, std::strlen(step));
    ::_exit(127);
}

// Starts the current test again in a child made by `setup`; gives the child and the read end of
// the pipe through which a child that could not be made says why.
std::pair<pid_t, int> startChild(const ChildSetup &setup)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::vector<std::string> arguments = {
        ownProgram(),
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()};
    std::vector<std::string> environment = childEnvironment(setup.environment);
    std::vector<char *> argv = pointers(arguments);
    std::vector<char *> envp = pointers(environment);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return {-1, -1};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        if (setup.adjust) {
            if (const char *failed = setup.adjust())
                failInChild(report[1], failed);
        }
        ::execve(argv[0], argv.data(), envp.data());
        failInChild(report[1], "starting the test program");
    }
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        return {-1, -1};
    }
    return {child, report[0]};
}

} // namespace

bool inChild()
{
    return !qEnvironmentVariableIsEmpty(kChildMark);
}

pid_t startInChild(const ChildSetup &setup)
{
    const auto [child, report] = startChild(setup);
    if (report >= 0)
        ::close(report);
    return child;
}

void rerunInChild(const ChildSetup &setup)
{
    const auto [child, report] = startChild(setup);
    ASSERT_GE(child, 0);
    int error = 0;
    char step[200] = {};
    const bool failed = ::read(report, &error, sizeof error) == sizeof error;
    if (failed)
        [[maybe_unused]] const ssize_t ignored = ::read(report, step, sizeof step - 1);
    ::close(report);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!setup.scratch.empty())
        QDir(QString::fromStdString(setup.scratch)).removeRecursively();
    if (failed) {
        GTEST_SKIP() << "needs a child process as " << setup.what << ", which cannot be made here: "
                     << step << ": " << std::strerror(error);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the test failed in its child process (" << setup.what << "); its output is above";
}

bool needsUnprivilegedChild()
{
    return ::geteuid() == 0 && !inChild();
}

ChildSetup asUnprivilegedUser()
{
    const passwd *nobody = ::getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    ChildSetup setup;
    setup.what = "root without its power over permissions, or the user nobody";
    char scratch[] = "/tmp/olvenar-unprivileged-XXXXXX";
    if (::mkdtemp(scratch) && ::chown(scratch, uid, gid) == 0) {
        setup.scratch = scratch;
        setup.environment = {{"HOME", scratch}, {"TMPDIR", scratch}};
    }
    std::array<char, sizeof scratch> folder{};
    std::memcpy(folder.data(), scratch, sizeof scratch);
    setup.adjust = [uid, gid, folder, ready = !setup.scratch.empty()]() -> const char * {
        // Root stays root but loses the capabilities that let it pass over permissions, for
        // good: dropped from the bounding set, they do not come back when the test program is
        // executed. This works wherever root may drop capabilities (containers included),
        // unlike a change to nobody, which needs every folder above the test's to let nobody
        // through.
        if (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0) {
            // The temporary folder made for nobody becomes root's own again.
            if (ready && ::chown(folder.data(), ::getuid(), ::getgid()) != 0)
                return "giving the temporary folder back to root";
            return nullptr;
        }
        if (!ready)
            return "making a temporary folder for nobody";
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0)
            return "changing to the group of nobody";
        if (::setuid(uid) != 0)
            return "changing to the user nobody";
        return nullptr;
    };
    return setup;
}

ChildSetup withFileSizeLimit(long bytes)
{
    ChildSetup setup;
    setup.what = "a process limited to files of " + std::to_string(bytes) + " bytes";
    setup.adjust = [bytes]() -> const char * {
        const rlimit limit = {rlim_t(bytes), rlim_t(bytes)};
        if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return "limiting the size of files";
        return nullptr;
    };
    return setup;
}

} // namespace olvenar_test
