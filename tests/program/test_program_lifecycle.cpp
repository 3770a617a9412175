// The real program, started as a user would start it: it makes its private working folder,
// and whichever way it is asked to end, it leaves nothing behind.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    ASSERT_TRUE(olvenar_test::waitUntil(
        [&] { return dir.entryList(pattern, QDir::Dirs).size() == 1; }, 30000))
        << "the program made no private working folder";

    ::kill(pid_t(program.processId()), GetParam());
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(dir.entryList(pattern, QDir::Dirs).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(AskedToEnd, ProgramLifecycle, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

// Fault: `olvenar some.fifo`, and `sleep 1e5 | olvenar /dev/stdin`, held the window's thread in
// the open of the pipe: the window never came, and SIGTERM was ignored. The pipe is refused at
// once now, and the program ends on request as ever.
TEST(ProgramStart, APipeNamedOnTheCommandLineHoldsNothingUp)
{
    QTemporaryDir temporary;
    const QString fifo = temporary.filePath(QStringLiteral("some.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &named : {fifo, QStringLiteral("/dev/stdin")}) {
        SCOPED_TRACE(named.toStdString());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        // Its standard input is a pipe that nothing writes to and nothing closes.
        program.start(QStringLiteral(OLVENAR_PROGRAM), {named});
        ASSERT_TRUE(program.waitForStarted());
        const QDir dir(temporary.path());
        ASSERT_TRUE(olvenar_test::waitUntil(
            [&] { return dir.entryList({QStringLiteral("olvenar-*")}, QDir::Dirs).size() == 1; },
            30000));
        QTest::qWait(500); // the file is opened after the window shows
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(30000));
        // Through its event loop, not by the signal after the event loop failed to end it.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        EXPECT_LT(clock.elapsed(), 4000);
    }
}

// Copies of the program started with one temporary folder, and what they leave in it.
class Instances
{
public:
    Instances()
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("TMPDIR"), m_temporary.path());
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    ~Instances()
    {
        for (const auto &program : m_programs) {
            program->terminate();
            program->waitForFinished(30000);
        }
    }

    QString temporaryFolder() const { return m_temporary.path(); }

    // Starts one more copy and gives its private folder, once the folder is made and holds
    // its lock (an instance removes what others left before it makes its own); empty when no
    // folder came.
    QString start()
    {
        const QSet<QString> before = folders();
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(m_environment);
        program->start(QStringLiteral(OLVENAR_PROGRAM), {});
        if (!program->waitForStarted())
            return QString();
        m_programs.push_back(std::move(program));
        QString made;
        olvenar_test::waitUntil(
            [&] {
                for (const QString &folder : folders() - before) {
                    // The lock says who holds it once it is written, right after it is made.
                    if (QFileInfo(folder + QStringLiteral("/instance.lock")).size() > 0)
                        made = folder;
                }
                return !made.isEmpty();
            },
            30000);
        return made;
    }

    // Kills the copy started last without warning, as a crash or the out-of-memory killer would.
    void killLast()
    {
        QProcess &program = *m_programs.back();
        ::kill(pid_t(program.processId()), SIGKILL);
        program.waitForFinished(30000);
        m_programs.pop_back();
    }

private:
    QSet<QString> folders() const
    {
        QSet<QString> found;
        const QDir dir(m_temporary.path());
        for (const QString &name :
             dir.entryList({QStringLiteral("olvenar-*")}, QDir::Dirs | QDir::NoDotAndDotDot))
            found.insert(dir.filePath(name));
        return found;
    }

    QTemporaryDir m_temporary;
    QProcessEnvironment m_environment;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// What a folder holds, as a user would check it: each entry's name, and a file's bytes or
// where a link points. Links are not followed.
QStringList contentsOf(const QString &folder)
{
    QStringList contents;
    const QDir dir(folder);
    for (const QFileInfo &entry : dir.entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (entry.isSymLink())
            contents << entry.fileName() + QStringLiteral(" -> ") + entry.symLinkTarget();
        else
            contents << entry.fileName() + QStringLiteral(": ") +
                            QString::fromUtf8(olvenar_test::fileBytes(entry.filePath()));
    }
    return contents;
}

// Fault: the private folder of an instance that was killed or crashed stayed in the temporary
// folder for ever.
TEST(ProgramLeftovers, AKilledInstancesFolderGoesAndNothingElseDoes)
{
    Instances instances;
    const QString killed = instances.start();
    ASSERT_FALSE(killed.isEmpty()) << "the program made no private working folder";
    instances.killLast();
    ASSERT_TRUE(QFileInfo::exists(killed)) << "a killed instance cannot remove its folder";
    const QByteArray abandonedLock =
        olvenar_test::fileBytes(killed + QStringLiteral("/instance.lock"));
    ASSERT_FALSE(abandonedLock.isEmpty());

    // Things in the temporary folder that are not an abandoned folder of an instance, though
    // they look like one. Each holds a file that must stay; most hold a copy of the killed
    // instance's lock too, which says that its owner is gone.
    const QString temporary = instances.temporaryFolder();
    QTemporaryDir elsewhere;
    struct Decoy
    {
        const char *what;
        QString path;
        QStringList contents; // as made, with the folder that a link leads to
    };
    std::vector<Decoy> decoys;
    const auto folderWith = [&](const QString &path, bool lock) {
        EXPECT_TRUE(QDir().mkpath(path));
        writeFile(path + QStringLiteral("/keep.txt"), "keep\n");
        if (lock)
            writeFile(path + QStringLiteral("/instance.lock"), abandonedLock);
    };
    {
        const QString path = temporary + QStringLiteral("/olvenar-abc");
        folderWith(path, true);
        decoys.push_back({"a folder whose name an instance never gives", path, contentsOf(path)});
    }
    {
        const QString path = temporary + QStringLiteral("/olvenar-NoLck1");
        folderWith(path, false);
        decoys.push_back({"a folder without a lock", path, contentsOf(path)});
    }
    {
        const QString path = temporary + QStringLiteral("/olvenar-LnkLck");
        folderWith(path, false);
        writeFile(elsewhere.filePath(QStringLiteral("lock")), abandonedLock);
        EXPECT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("lock")),
                                path + QStringLiteral("/instance.lock")));
        decoys.push_back({"a folder whose lock is a link", path, contentsOf(path)});
    }
    for (const char *name : {"olvenar-xyz", "olvenar-Link12"}) {
        const QString target = elsewhere.filePath(QString::fromUtf8(name));
        folderWith(target, true);
        const QString path = temporary + QLatin1Char('/') + QString::fromUtf8(name);
        EXPECT_TRUE(QFile::link(target, path));
        decoys.push_back({"a link to a folder", path, contentsOf(path)});
    }
    const passwd *nobody = ::getpwnam("nobody");
    if (::geteuid() == 0 && nobody) {
        const QString path = temporary + QStringLiteral("/olvenar-NoBody");
        folderWith(path, true);
        for (const QString &owned :
             {path, path + QStringLiteral("/keep.txt"), path + QStringLiteral("/instance.lock")}) {
            EXPECT_EQ(::chown(QFile::encodeName(owned).constData(), nobody->pw_uid, nobody->pw_gid),
                      0);
        }
        decoys.push_back({"another user's folder", path, contentsOf(path)});
    } else {
        std::cout << "[ SKIPPED  ] another user's folder: needs root and the user nobody\n";
    }

    const QString live = instances.start();
    ASSERT_FALSE(live.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(killed)) << "the killed instance's folder stayed";

    // A second instance leaves the first one's folder, which is in use, alone.
    const QString second = instances.start();
    ASSERT_FALSE(second.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(live + QStringLiteral("/instance.lock")));
    for (const Decoy &decoy : decoys) {
        EXPECT_TRUE(QFileInfo(decoy.path).isDir()) << decoy.what;
        EXPECT_EQ(contentsOf(decoy.path), decoy.contents) << decoy.what;
    }
    // The lock that a link inside a folder pointed at is untouched too.
    EXPECT_EQ(olvenar_test::fileBytes(elsewhere.filePath(QStringLiteral("lock"))), abandonedLock);
}

} // namespace
