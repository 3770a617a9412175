// The journal of an instance on the disk: written through a temporary file with the previous
// generation kept, whatever step fails; private to its owner; one per instance, never taken
// from a running one; damaged journals set aside under a name that says why.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "platform/journal/instance_journal.h"
#include "platform/journal/journal_folder.h"
#include "platform/journal/leftover_journals.h"
#include "support/small_disk.h"
#include "support/test_folders.h"

using olvenar::JournalRecord;

namespace {

// Builds a record from the given input and command, with three parameters: a non-ASCII one, an
// empty one in the middle and a plain one. Every journal written here therefore carries both
// multi-byte and empty strings through its encoding.
JournalRecord recordOf(const std::string &input, const std::string &command = "sort -r")
{
    JournalRecord record;
    record.input = olvenar::TextDocument::fromUtf8(input);
    record.command = command;
    record.parameters = {"一", "", "three"};
    return record;
}

// A step of replacing a file, made to fail as the system would.
enum class Step { Create, Write, Sync, Close, MoveAside, MoveInPlace, SyncFolder };

// Passes every step of a file replacement to the real system steps, except the one chosen at
// construction, which reports failure. lastError then gives strerror of the chosen error, which
// the tests compare with the failure's systemMessage.
class FailingSteps : public FileSteps
{
public:
    FailingSteps(Step failing, int error) : m_failing(failing), m_error(error) {}

    int create(const QString &path) override
    {
        return fails(Step::Create) ? -1 : system().create(path);
    }
    bool write(int handle, std::string_view bytes) override
    {
        // A full disk takes the first bytes and refuses the rest.
        if (m_failing == Step::Write)
            system().write(handle, bytes.substr(0, bytes.size() / 2));
        // Once a write is meant to fail, the full write is never tried. The half written above
        // stays in the file, so the journal must clean up a partly filled temporary.
        return !fails(Step::Write) && system().write(handle, bytes);
    }
    bool sync(int handle) override { return !fails(Step::Sync) && system().sync(handle); }
    bool close(int handle) override
    {
        // The handle is closed even when the system says it failed to (EIO).
        const bool closed = system().close(handle);
        // The real close always runs first, so the handle is released even when the step reports
        // failure.
        return !fails(Step::Close) && closed;
    }
    bool rename(const QString &from, const QString &to) override
    {
        // Renames are told apart by their source alone. A source ending in ".new" is the temporary
        // being moved into place; any other rename counts as moving the current journal aside as
        // the previous generation.
        const Step step = from.endsWith(QStringLiteral(".new")) ? Step::MoveInPlace : Step::MoveAside;
        return !fails(step) && system().rename(from, to);
    }
    bool syncFolder(const QString &folder) override
    {
        return !fails(Step::SyncFolder) && system().syncFolder(folder);
    }
    void remove(const QString &path) override { system().remove(path); }
    QString lastError() const override
    {
        return m_failed ? QString::fromLocal8Bit(std::strerror(m_error)) : system().lastError();
    }

private:
    static FileSteps &system() { return systemFileSteps(); }
    bool fails(Step step)
    {
        // The flag stays set after the failing step, so later calls made during cleanup cannot
        // replace the injected message with a system one.
        m_failed = m_failed || step == m_failing;
        return step == m_failing;
    }
    Step m_failing;
    int m_error;
    bool m_failed = false;
};

mode_t modeOf(const QString &path)
{
    // Zero-initialised, so a failed lstat reads as mode 0 and fails the comparison. lstat reports
    // the link itself, not what it points to.
    struct stat status = {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    // The mask keeps the permission bits together with setuid, setgid and sticky. A mode such as
    // 02700 would therefore not pass as 0700.
    return status.st_mode & 07777;
}

QStringList filesIn(const QString &folder)
{
    // Hidden and system entries are included so that dot files, lock files and special files all
    // count as left behind. Sorting by name keeps the comparison stable.
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

class InstanceJournalTest : public ::testing::Test
{
protected:
    // Two levels below the temporary directory that do not exist yet, so the journal itself has to
    // create the path.
    QString folder() const { return m_dir.path() + QStringLiteral("/state/olvenar"); }

    // The input of the journal that a fresh start would offer; empty when none.
    std::optional<JournalRecord> offered()
    {
        LeftoverSearch search = findLeftoverJournal(folder());
        if (!search.found)
            return std::nullopt;
        // The record is copied out before the found journal is released.
        JournalRecord record = search.found->record;
        search.found->release();
        return record;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(InstanceJournalTest, APreviousGenerationSurvivesAFailureAtEachStepOfAWrite)
{
    const JournalRecord older = recordOf("the text typed first\n");
    // 3 << 20 is 3 MiB, so the new generation is far larger than the old one.
    const JournalRecord newer = recordOf(std::string(3 << 20, 'n'), "tr a-z A-Z");
    struct Case
    {
        Step step;
        int error;
        const JournalRecord *offeredAfter;
    };
    // The cases follow the order of a replacement: create the temporary, write, sync, close, move
    // the current journal aside, move the temporary in place, sync the folder.
    const Case cases[] = {
        {Step::Create, EACCES, &older},   {Step::Write, ENOSPC, &older},
        {Step::Sync, EIO, &older},        {Step::Close, EIO, &older},
        {Step::MoveAside, EACCES, &older}, {Step::MoveInPlace, EACCES, &older},
        // Both renames are done: the new journal is in place, only not known to be on the
        // disk; the one before is still whole beside it.
        {Step::SyncFolder, EIO, &newer},
    };
    for (const Case &c : cases) {
        // The step shows as its enumerator's position, from 0 for Create to 6 for SyncFolder.
        SCOPED_TRACE(int(c.step));
        // Each case starts from an empty folder, so nothing from the case before can be offered.
        QDir(folder()).removeRecursively();
        {
            InstanceJournal journal(folder());
            // The first generation is written with the real steps and must succeed; only the
            // second write meets the failing step.
            ASSERT_TRUE(journal.write(older));
            FailingSteps steps(c.step, c.error);
            const olvenar::Result<void> written = journal.write(newer, steps);
            ASSERT_FALSE(written);
            EXPECT_EQ(written.failure().systemMessage, std::strerror(c.error));
            // Whichever step failed, no temporary is left beside the journal.
            EXPECT_FALSE(QFileInfo::exists(journal.path() + QStringLiteral(".new")));
            if (c.step == Step::SyncFolder) {
                const QByteArray previous = olvenar_test::fileBytes(journal.previousPath());
                EXPECT_EQ(olvenar::readJournalRecord(std::string_view(previous.constData(),
                                                                      previous.size())),
                          (std::variant<JournalRecord, olvenar::JournalDamage>(older)));
            }
            // The instance ends without removing its journal, as a crash would.
        }
        const std::optional<JournalRecord> back = offered();
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, *c.offeredAfter);
    }
}

TEST_F(InstanceJournalTest, AFullDiskLeavesThePreviousGenerationWhole)
{
    // 1 << 20 is a 1 MiB file system, so the 2 << 20 (2 MiB) record below runs into a real ENOSPC
    // rather than an injected one.
    olvenar_test::SmallDisk disk(1 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    const QString onDisk = disk.path() + QStringLiteral("/olvenar");
    const JournalRecord older = recordOf("a short text\n");
    {
        InstanceJournal journal(onDisk);
        ASSERT_TRUE(journal.write(older));
        const olvenar::Result<void> written = journal.write(recordOf(std::string(2 << 20, 'x')));
        ASSERT_FALSE(written);
        EXPECT_EQ(written.failure().systemMessage, std::strerror(ENOSPC));
        // What the failed write took is given back.
        EXPECT_GT(disk.freeBytes(), (1 << 20) / 2);
    }
    LeftoverSearch search = findLeftoverJournal(onDisk);
    ASSERT_TRUE(search.found);
    EXPECT_EQ(search.found->record, older);
    // The failed write must leave nothing that the search would judge damaged.
    EXPECT_TRUE(search.setAside.empty());
}

TEST_F(InstanceJournalTest, IsPrivateToItsOwner)
{
    QDir().mkpath(folder());
    // These Qt flags give the owner read, write and execute, and give others read and execute
    // (mode 0755). The journal must narrow this folder even though it already existed.
    QFile::setPermissions(folder(), QFileDevice::Permissions(0x7755)); // made earlier, wider
    InstanceJournal journal(folder());
    ASSERT_TRUE(journal.write(recordOf("one")));
    ASSERT_TRUE(journal.write(recordOf("two")));
    // Checked after the second write, so the previous generation and the lock file both exist and
    // are checked too.
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(journal.path()), 0600u);
    EXPECT_EQ(modeOf(journal.previousPath()), 0600u);
    EXPECT_EQ(modeOf(lockPathOf(journal.path())), 0600u);
}

TEST_F(InstanceJournalTest, TwoInstancesKeepTwoJournalsAndARunningOneIsNeverOffered)
{
    auto first = std::make_unique<InstanceJournal>(folder());
    InstanceJournal second(folder());
    ASSERT_TRUE(first->write(recordOf("first's text")));
    ASSERT_TRUE(second.write(recordOf("second's text")));
    // Each instance has its own journal path in the same folder. While both locks are held,
    // neither journal may be offered.
    EXPECT_NE(first->path(), second.path());
    EXPECT_FALSE(offered());

    first.reset(); // ends as a crash would: its journal stays, its lock goes
    const std::optional<JournalRecord> back = offered();
    ASSERT_TRUE(back);
    // Only the journal whose lock went is offered; the second instance, still running, stays
    // hidden.
    EXPECT_EQ(back->input->utf8(), "first's text");
    // The second's journal is still its own.
    EXPECT_TRUE(second.write(recordOf("second's text, later")));
}

TEST_F(InstanceJournalTest, ANormalEndLeavesNothingToOffer)
{
    InstanceJournal journal(folder());
    ASSERT_TRUE(journal.write(recordOf("one")));
    ASSERT_TRUE(journal.write(recordOf("two")));
    // After removal, nothing is left in the folder: not the journal, its previous generation or
    // its lock.
    journal.remove();
    EXPECT_EQ(filesIn(folder()), QStringList());
    EXPECT_FALSE(offered());
}

TEST_F(InstanceJournalTest, ADiscardedLeftoverIsGoneForGood)
{
    {
        InstanceJournal journal(folder());
        ASSERT_TRUE(journal.write(recordOf("one")));
        ASSERT_TRUE(journal.write(recordOf("two")));
    }
    LeftoverSearch search = findLeftoverJournal(folder());
    ASSERT_TRUE(search.found);
    // Of the two generations, the newest is the one offered.
    EXPECT_EQ(search.found->record.input->utf8(), "two");
    search.found->discard();
    // Discarding deletes the previous generation as well, leaving the folder empty.
    EXPECT_EQ(filesIn(folder()), QStringList());
}

TEST_F(InstanceJournalTest, DamagedJournalsAreSetAsideUnderANameThatSaysWhy)
{
    QByteArray whole;
    // The writer passes the encoding in parts; each is appended, and returning true lets writing
    // go on. The result is a well-formed journal to damage.
    olvenar::writeJournalRecord(recordOf("typed"), [&](std::string_view part) {
        whole.append(part.data(), qsizetype(part.size()));
        return true;
    });
    QByteArray newer = whole;
    newer[8] = 9;
    struct Case
    {
        QByteArray bytes;
        bool pipe;
        QString word;
    };
    // In order: 5000 copies of one byte, a good journal missing its last 3 bytes, a good journal
    // with one byte changed, and a fifo that has no bytes to read.
    const Case cases[] = {
        {QByteArray(5000, '\x5a'), false, QStringLiteral("damaged")},
        {whole.left(whole.size() - 3), false, QStringLiteral("truncated")},
        {newer, false, QStringLiteral("newer-version")},
        {{}, true, QStringLiteral("unreadable")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        // The journal is placed directly, with no instance holding its lock, so the search takes
        // it as a leftover.
        const QString path = folder() + QStringLiteral("/4242-0badf00d.journal");
        if (c.pipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        LeftoverSearch search = findLeftoverJournal(folder());
        EXPECT_FALSE(search.found);
        ASSERT_EQ(search.setAside.size(), 1u);
        const SetAsideJournal &aside = search.setAside.front();
        EXPECT_EQ(aside.from, path);
        // Only the prefix is checked: the original name, a dot, the reason word and a dash.
        // Whatever follows the dash is left open.
        EXPECT_TRUE(QFileInfo(aside.to).fileName().startsWith(
            QStringLiteral("4242-0badf00d.journal.") + c.word + QLatin1Char('-')))
            << aside.to.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
        // A fifo has no bytes to compare, so only moved files are checked for unchanged contents.
        if (!c.pipe) {
            EXPECT_EQ(olvenar_test::fileBytes(aside.to), c.bytes);
        }
        // Set aside once, never offered or moved again.
        EXPECT_TRUE(findLeftoverJournal(folder()).setAside.empty());
    }
}

TEST_F(InstanceJournalTest, TheGenerationBeforeStandsInForADamagedOne)
{
    QString path;
    {
        InstanceJournal journal(folder());
        ASSERT_TRUE(journal.write(recordOf("older")));
        ASSERT_TRUE(journal.write(recordOf("newer")));
        path = journal.path();
    }
    // Only the newest generation is spoiled. The search must fall back to the one before and set
    // the spoiled one aside, with the reason Garbage.
    ASSERT_FALSE(olvenar_test::overwriteWithGarbage(path).isEmpty());
    LeftoverSearch search = findLeftoverJournal(folder());
    ASSERT_TRUE(search.found);
    EXPECT_EQ(search.found->record.input->utf8(), "older");
    ASSERT_EQ(search.setAside.size(), 1u);
    EXPECT_EQ(search.setAside.front().why, JournalTrouble::Garbage);
}

TEST(JournalFolder, IsTheUsersStateFolder)
{
    const QByteArray old = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/somewhere/state");
    // An absolute XDG_STATE_HOME is used as given, with the program's folder appended.
    EXPECT_EQ(journalFolder(), QStringLiteral("/somewhere/state/olvenar"));
    qputenv("XDG_STATE_HOME", "relative/state"); // not absolute: ignored, as the standard says
    EXPECT_EQ(journalFolder(), QDir::homePath() + QStringLiteral("/.local/state/olvenar"));
    // The earlier value is put back so later tests see the environment they started with.
    qputenv("XDG_STATE_HOME", old);
}
