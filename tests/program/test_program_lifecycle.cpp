// The real program, started as a user would start it: it makes its private working folder,
// and whichever way it is asked to end, it leaves nothing behind.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

#include "support/test_folders.h"

namespace {

class ProgramLifecycle : public ::testing::TestWithParam<int>
{
};

TEST_P(ProgramLifecycle, EndsCleanlyAndRemovesItsPrivateFolder)
{
    QTemporaryDir temporary;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(OLVENAR_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());

    const QDir dir(temporary.path());
    const QStringList pattern = {QStringLiteral("olvenar-*")};
    ASSERT_TRUE(olvenar_test::waitUntil([&] { return dir.entryList(pattern, QDir::Dirs).size() == 1; }, 30000))
        << "the program made no private working folder";

    ::kill(pid_t(program.processId()), GetParam());
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(dir.entryList(pattern, QDir::Dirs).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(AskedToEnd, ProgramLifecycle, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

} // namespace
