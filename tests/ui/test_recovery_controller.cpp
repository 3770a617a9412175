// The journal of the work in progress, with a host of the test's own: what is written and
// when, a text loaded from a file left where it lives, the question about a leftover journal
// and its three answers, a close that leaves nothing, damaged journals said, a failed write.
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <variant>

#include "platform/files/input_file.h"
#include "platform/journal/instance_journal.h"
#include "platform/journal/leftover_journals.h"
#include "support/fake_host.h"
#include "support/test_folders.h"
#include "ui/exchange/exchange_controller.h"
#include "ui/recovery/journal_differences.h"
#include "ui/recovery/recovery_controller.h"
#include "ui/text_view/input_area.h"
#include "ui/window/command_script.h"

namespace {

using olvenar::JournalRecord;
using olvenar_test::FakeHost;

// The record in the journal file at `path`; none when there is none, or it is not whole.
std::optional<JournalRecord> journalAt(const QString &path)
{
    const QByteArray bytes = olvenar_test::fileBytes(path);
    if (bytes.isEmpty())
        return std::nullopt;
    auto read = olvenar::readJournalRecord(std::string_view(bytes.constData(), bytes.size()));
    if (!std::holds_alternative<JournalRecord>(read))
        return std::nullopt;
    return std::get<JournalRecord>(read);
}

// Starts the search for a leftover journal and waits until it has asked, or found nothing.
void offerAndWait(RecoveryController &recovery)
{
    QSignalSpy lookedFor(&recovery, &RecoveryController::leftoverLookedFor);
    recovery.offerLeftover();
    ASSERT_TRUE(lookedFor.wait(60000));
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::System, QDir::Name);
}

class RecoveryControllerTest : public ::testing::Test
{
protected:
    RecoveryControllerTest()
    {
        QObject::connect(ui().input, &TextView::textChanged, &recovery,
                         &RecoveryController::followInput);
    }
    const MainWindowControls &ui() const { return host.controls(); }
    QString folder() const { return m_dir.path() + QStringLiteral("/olvenar"); }

    // A journal left by an instance that crashed, holding `record`.
    void leaveJournal(const JournalRecord &record)
    {
        InstanceJournal crashed(folder());
        ASSERT_TRUE(crashed.write(record));
    }

    QTemporaryDir m_dir;
    FakeHost host;
    CommandScript script;
    ExchangeController exchange{host, script};
    RecoveryController recovery{host, exchange, folder()};
};

JournalRecord leftoverRecord()
{
    JournalRecord record;
    record.input = olvenar::TextDocument::fromUtf8("typed before the crash\r\n日本語\n\xff");
    record.command = "sed -e 's/a/b/'";
    record.parameters = {"一つ目", "", "three"};
    record.encoding = std::int32_t(olvenar::ExchangeEncoding::ShiftJis);
    record.lineEnds = std::int32_t(olvenar::LineEnds::CrLf);
    return record;
}

} // namespace

TEST_F(RecoveryControllerTest, TypingIsWrittenAfterAQuietSpellAndSoonerAfterManyCharacters)
{
    QSignalSpy written(&recovery, &RecoveryController::written);
    QTest::keyClicks(ui().input, QStringLiteral("abc"));
    QTest::keyClicks(ui().command, QStringLiteral("sort"));
    QTest::keyClicks(ui().parameters[1], QStringLiteral("-r"));
    // Nothing yet: the quiet spell after the last change has not passed.
    EXPECT_FALSE(QFile::exists(recovery.journalPath()));
    QElapsedTimer quiet;
    quiet.start();
    ASSERT_TRUE(written.wait(RecoveryController::kQuietMs + 3000));
    EXPECT_GE(quiet.elapsed(), RecoveryController::kQuietMs - 100);
    std::optional<JournalRecord> journal = journalAt(recovery.journalPath());
    ASSERT_TRUE(journal);
    ASSERT_TRUE(journal->input);
    EXPECT_EQ(journal->input->utf8(), "abc");
    EXPECT_EQ(journal->command, "sort");
    EXPECT_EQ(journal->parameters[1], "-r");

    // 200 characters typed are written without waiting for a quiet spell.
    written.clear();
    QElapsedTimer typing;
    typing.start();
    QTest::keyClicks(ui().input, QString(int(RecoveryController::kTypedBeforeWrite), QLatin1Char('x')));
    ASSERT_TRUE(written.count() > 0 || written.wait(RecoveryController::kQuietMs));
    EXPECT_LT(typing.elapsed(), RecoveryController::kQuietMs);
    journal = journalAt(recovery.journalPath());
    ASSERT_TRUE(journal && journal->input);
    EXPECT_GE(journal->input->size(), 3u + RecoveryController::kTypedBeforeWrite / 2);
}

TEST_F(RecoveryControllerTest, ATextFromAFileIsNotCopiedUntilItIsEdited)
{
    QSignalSpy written(&recovery, &RecoveryController::written);
    ui().input->replaceWholeText(olvenar::TextDocument::fromUtf8("from a file\n"), TextOrigin::File);
    QTest::keyClicks(ui().command, QStringLiteral("wc"));
    ASSERT_TRUE(written.wait(RecoveryController::kQuietMs + 3000));
    std::optional<JournalRecord> journal = journalAt(recovery.journalPath());
    ASSERT_TRUE(journal);
    EXPECT_FALSE(journal->input);

    QTest::keyClick(ui().input, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(ui().input, QStringLiteral("edited"));
    ASSERT_TRUE(written.wait(RecoveryController::kQuietMs + 3000));
    journal = journalAt(recovery.journalPath());
    ASSERT_TRUE(journal && journal->input);
    EXPECT_EQ(journal->input->utf8(), "from a file\nedited");
}

TEST_F(RecoveryControllerTest, RestoreBringsBackTheTextFieldsAndEncodingByteForByte)
{
    leaveJournal(leftoverRecord());
    const QString leftover = folder() + QLatin1Char('/') + filesIn(folder()).filter(QStringLiteral(".journal")).value(0);
    host.choices = {0};
    QSignalSpy written(&recovery, &RecoveryController::written);
    offerAndWait(recovery);
    ASSERT_EQ(host.choiceQuestions.size(), 1u);
    const ChoiceQuestion &question = host.choiceQuestions.front();
    EXPECT_EQ(question.text, QStringLiteral("前回の作業が残っています。復元しますか？"));
    ASSERT_EQ(question.answers.size(), 3u);
    EXPECT_EQ(question.answers[0].text, QStringLiteral("復元"));
    EXPECT_EQ(question.answers[1].text, QStringLiteral("破棄"));
    EXPECT_EQ(question.answers[2].text, QStringLiteral("差分を見る"));

    EXPECT_EQ(ui().input->document().utf8(), leftoverRecord().input->utf8());
    EXPECT_EQ(ui().command->text(), QStringLiteral("sed -e 's/a/b/'"));
    EXPECT_EQ(ui().parameters[0]->text(), QStringLiteral("一つ目"));
    EXPECT_EQ(ui().parameters[2]->text(), QStringLiteral("three"));
    EXPECT_EQ(exchange.chosen().encoding, olvenar::ExchangeEncoding::ShiftJis);
    EXPECT_EQ(exchange.chosen().lineEnds, olvenar::LineEnds::CrLf);

    // The work is this instance's journal's now; the leftover goes once that is written.
    ASSERT_TRUE(written.count() > 0 || written.wait(5000));
    EXPECT_EQ(journalAt(recovery.journalPath()), leftoverRecord());
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_FALSE(findLeftoverJournal(folder()).found);
}

TEST_F(RecoveryControllerTest, DiscardRemovesTheJournalForGood)
{
    leaveJournal(leftoverRecord());
    host.choices = {1};
    offerAndWait(recovery);
    EXPECT_EQ(ui().input->document().size(), 0u);
    EXPECT_EQ(ui().command->text(), QString());
    EXPECT_EQ(filesIn(folder()), QStringList());
}

TEST_F(RecoveryControllerTest, TheDifferencesAreShownAndTheQuestionComesBack)
{
    leaveJournal(leftoverRecord());
    ui().input->resetText(QStringLiteral("typed before the crash\r\n"));
    host.choices = {2, -1};
    offerAndWait(recovery);
    auto *dialog = host.windowWidget()->findChild<QDialog *>(QStringLiteral("JournalDifferences"));
    ASSERT_TRUE(dialog);
    const QString text =
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("JournalDifferencesText"))->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("+日本語"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("コマンド: いま「」→ 前回「sed -e 's/a/b/'」")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("文字コード")));
    // Nothing changes in the window while the user reads.
    EXPECT_EQ(ui().input->document().utf8(), "typed before the crash\r\n");

    dialog->reject();
    ASSERT_TRUE(olvenar_test::waitUntil([&] { return host.choiceQuestions.size() == 2; }, 5000));
    // Closed without an answer: the journal stays for a later start.
    EXPECT_TRUE(findLeftoverJournal(folder()).found);
}

TEST_F(RecoveryControllerTest, ANormalEndRemovesTheJournal)
{
    QSignalSpy written(&recovery, &RecoveryController::written);
    QTest::keyClicks(ui().input, QString(300, QLatin1Char('y')));
    ASSERT_TRUE(written.count() > 0 || written.wait(5000));
    ASSERT_TRUE(QFile::exists(recovery.journalPath()));
    recovery.finish();
    EXPECT_EQ(filesIn(folder()), QStringList());
}

TEST_F(RecoveryControllerTest, DamagedJournalsAreSaidWithWhereTheyWent)
{
    QDir().mkpath(folder());
    const QString damaged = folder() + QStringLiteral("/77-00c0ffee.journal");
    ASSERT_FALSE(olvenar_test::overwriteWithGarbage(damaged).isEmpty());
    offerAndWait(recovery);
    EXPECT_TRUE(host.choiceQuestions.empty());
    ASSERT_EQ(host.messages.size(), 1);
    const QStringList files = filesIn(folder());
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.front().startsWith(QStringLiteral("77-00c0ffee.journal.damaged-")));
    EXPECT_TRUE(host.messages.front().contains(folder() + QLatin1Char('/') + files.front()))
        << host.messages.front().toStdString();
}

TEST(RecoveryControllerFaults, AJournalThatCannotBeWrittenIsSaidOnTheStatusLine)
{
    QTemporaryDir dir;
    // A file stands where the folder should be made.
    const QString notAFolder = dir.path() + QStringLiteral("/olvenar");
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    FakeHost host;
    CommandScript script;
    ExchangeController exchange(host, script);
    RecoveryController recovery(host, exchange, notAFolder);
    QSignalSpy written(&recovery, &RecoveryController::written);
    QTest::keyClicks(host.controls().command, QStringLiteral("sort"));
    ASSERT_TRUE(written.wait(RecoveryController::kQuietMs + 3000));
    ASSERT_FALSE(host.said.isEmpty());
    EXPECT_TRUE(host.said.back().startsWith(QStringLiteral("作業の記録を書けませんでした")))
        << host.said.back().toStdString();
}

namespace {

// The controller of a window, built as the main window builds it. A window that goes without
// finish() ends as a crash ends it: its journal stays.
struct Window
{
    explicit Window(const QString &folder)
        : recovery(std::make_unique<RecoveryController>(host, exchange, folder))
    {
        QObject::connect(host.controls().input, &TextView::textChanged, recovery.get(),
                         &RecoveryController::followInput);
    }
    FakeHost host;
    CommandScript script;
    ExchangeController exchange{host, script};
    std::unique_ptr<RecoveryController> recovery;
};

class ReferencedInputTest : public ::testing::Test
{
protected:
    ReferencedInputTest()
    {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray block;
        for (int line = 0; block.size() < (1 << 20); ++line)
            block += "行 " + QByteArray::number(line) + " of a large input file\n";
        while (file.size() < (100 << 20))
            file.write(block);
    }
    QString path() const { return m_dir.filePath(QStringLiteral("large.txt")); }
    QString folder() const { return m_dir.filePath(QStringLiteral("journal")); }

    // Loads the file as the input loader does, types at its start and in its middle, and
    // leaves the journal as a crash would. Returns the text the input area held.
    std::string editAndCrash()
    {
        Window w(folder());
        olvenar::Result<olvenar::TextDocument> loaded = readInputDocument(path());
        EXPECT_TRUE(loaded);
        w.host.controls().input->replaceWholeText(*loaded, TextOrigin::File);
        w.recovery->followFileShown(path());
        QSignalSpy written(w.recovery.get(), &RecoveryController::written);
        QTest::keyClicks(w.host.controls().input, QStringLiteral("typed first "));
        w.host.controls().input->setSelection(50'000'000, 50'000'000);
        QTest::keyClicks(w.host.controls().input, QString(250, QLatin1Char('m')));
        EXPECT_TRUE(written.wait(10000));
        while (written.wait(RecoveryController::kQuietMs + 1000)) {
        }
        // Written as a reference to the file and what was typed, not as 100 MB.
        EXPECT_LT(QFileInfo(w.recovery->journalPath()).size(), 64 * 1024);
        return w.host.controls().input->document().utf8();
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ReferencedInputTest, AnEditedLargeFileComesBackByteForByteFromItsReference)
{
    const std::string edited = editAndCrash();
    Window next(folder());
    next.host.choices = {0};
    offerAndWait(*next.recovery);
    EXPECT_TRUE(next.host.messages.isEmpty())
        << next.host.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(next.host.controls().input->document().utf8() == edited);
}

TEST_F(ReferencedInputTest, AChangedFileIsSaidAndWhatWasTypedComesBack)
{
    editAndCrash();
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("changed by another program\n");
    file.close();
    Window next(folder());
    next.host.choices = {0};
    offerAndWait(*next.recovery);
    ASSERT_EQ(next.host.messages.size(), 1);
    EXPECT_TRUE(next.host.messages.front().contains(path()))
        << next.host.messages.front().toStdString();
    EXPECT_EQ(next.host.controls().input->document().utf8(), "typed first " + std::string(250, 'm'));
}

TEST(JournalDifferences, ALargeInputShowsTheStartOfItsDiffAndSaysHowLargeItIs)
{
    // 6 MB typed before the crash, an empty input area now: the whole text would be the diff.
    std::string typed;
    for (int line = 0; typed.size() < (std::size_t(6) << 20); ++line)
        typed += "行 " + std::to_string(line) + " of the text typed before the crash\n";
    JournalRecord journal;
    journal.input = olvenar::TextDocument::fromUtf8(typed);
    const QString text = journalDifferencesText(journal, JournalRecord{});
    EXPECT_LT(text.toUtf8().size(), 1100 * 1024);
    EXPECT_TRUE(text.contains(QStringLiteral("+行 0 of the text"))) << text.left(300).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("+行 100000 ")));
    EXPECT_TRUE(text.contains(QStringLiteral("先頭の"))) << text.right(300).toStdString();
    // Cut at a line's end: no half character before the note.
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
}
