// Picking files in the real window: an input file fills the input area, a script fills the
// command field, the function label, the parameter fields and their captions, and the hint
// window shows the script's hint lines. Then the whole road: pick, run, see the result.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include "support/window_parts.h"
#include "support/message_boxes.h"
#include "support/test_folders.h"
#include "ui/script/script_selection.h"
#include "ui/input/input_loader.h"
#include "ui/run/run_controller.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/script/hint_window.h"
#include "ui/text_view/input_area.h"
#include "ui/main_window/main_window.h"
#include "ui/text_view/text_view.h"

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class FileSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(QString(), home.filePath(QStringLiteral("settings.sqlite3")));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // Closed as the user closes it, which ends the journal of the work in progress: a
        // window only destroyed would leave it for the next test's window to offer.
        if (window)
            window->close();
        window.reset();
        olvenar_test::takeMessageBoxes();
    }

    // Clicks a file in a pane's list, as the user does.
    void pick(int pane, const QString &folder, const QString &name)
    {
        ASSERT_TRUE(olvenar_test::paneOf(*window, pane)->setFolder(folder).ok());
        ASSERT_TRUE(olvenar_test::paneOf(*window, pane)->refresh().ok()); // files written since the last listing
        auto *list = window->findChild<QListWidget *>(QStringLiteral("File1(%1)").arg(pane));
        const QList<QListWidgetItem *> items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        const QRect rect = list->visualItemRect(items[0]);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_TRUE(list->isEnabled());
    }

    QString labelText(const char *name) const
    {
        return window->findChild<QLabel *>(QString::fromUtf8(name))->text();
    }
    QString fieldText(const char *name) const
    {
        return window->findChild<QLineEdit *>(QString::fromUtf8(name))->text();
    }

    QTemporaryDir home;
    QTemporaryDir files;
    std::unique_ptr<MainWindow> window;
};

const QByteArray kSortScript = "#!/usr/bin/perl\n"
                               "#FUNC 行を並べ替えます\n"
                               "#PDEF=-r\n"
                               "#PARM 順序 列\n"
                               "#HINT 並べ替えの順序を指定します\n"
                               "#hint 小文字は表示されません\n"
                               "#HINT\n"
                               "print sort <STDIN>;\n";

TEST_F(FileSelectionTest, PickingAScriptFillsTheCommandTheFieldsAndTheCaptions)
{
    writeFile(files.filePath(QStringLiteral("sort.PL")), kSortScript);
    window->findChild<QLineEdit *>(QStringLiteral("p1(2)"))->setText(QStringLiteral("typed"));
    pick(1, files.path(), QStringLiteral("sort.PL"));

    const QString path = QDir(files.path()).filePath(QStringLiteral("sort.PL"));
    EXPECT_EQ(olvenar_test::scriptOf(*window).scriptPath(), path);
    EXPECT_EQ(fieldText("Text2"), QStringLiteral(" perl ") + path);
    EXPECT_EQ(labelText("Label4"), QStringLiteral(" 行を並べ替えます"));
    EXPECT_EQ(fieldText("p1(0)"), QStringLiteral("-r"));
    EXPECT_EQ(fieldText("p1(2)"), QStringLiteral("typed")); // no default for it: kept
    EXPECT_EQ(labelText("PARM(0)"), QStringLiteral("順序"));
    EXPECT_EQ(labelText("PARM(1)"), QStringLiteral("列"));
    EXPECT_EQ(labelText("PARM(2)"), QStringLiteral("なし"));
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
}

// Fault: the captions' accessible names stayed "引数1～"… after a script renamed them, so a
// screen reader read the wrong caption. (A label without a name of its own is named by its
// text, and Qt announces its changes; offscreen there is no screen reader to hear them.)
TEST_F(FileSelectionTest, CaptionsThatAScriptSetsAreWhatAScreenReaderReads)
{
    writeFile(files.filePath(QStringLiteral("sort.PL")), kSortScript);
    pick(1, files.path(), QStringLiteral("sort.PL"));

    const auto nameOf = [this](const char *name) {
        return QAccessible::queryAccessibleInterface(window->findChild<QWidget *>(QString::fromUtf8(name)))
            ->text(QAccessible::Name);
    };
    const std::pair<const char *, const char *> names[] = {
        {"PARM(0)", "順序"}, {"PARM(1)", "列"},      {"PARM(2)", "なし"},
        {"p1(0)", "順序"},   {"p1(1)", "列"},        {"p1(2)", "なし"},
        {"Label4", " 行を並べ替えます"},
    };
    for (const auto &[control, name] : names) {
        SCOPED_TRACE(control);
        EXPECT_EQ(nameOf(control), QString::fromUtf8(name));
    }
    // Names given for their role stay.
    EXPECT_EQ(nameOf("Command2(1)"), QStringLiteral("バッチプログラム：編集"));
    EXPECT_EQ(nameOf("Command2(0)"), QStringLiteral("入力ファイル：編集"));
}

TEST_F(FileSelectionTest, AScriptPathThatNeedsQuotesIsQuotedForTheShell)
{
    QDir(files.path()).mkdir(QStringLiteral("my filters"));
    const QString folder = QDir(files.path()).filePath(QStringLiteral("my filters"));
    writeFile(QDir(folder).filePath(QStringLiteral("up.awk")), "{ print toupper($0) }\n");
    pick(1, folder, QStringLiteral("up.awk"));
    EXPECT_EQ(fieldText("Text2"), QStringLiteral(" awk -f '") + QDir(folder).filePath(QStringLiteral("up.awk")) + QLatin1Char('\''));
}

TEST_F(FileSelectionTest, AScriptDeletedMeanwhileGivesAMessageAndKeepsTheEarlierHeader)
{
    writeFile(files.filePath(QStringLiteral("sort.pl")), kSortScript);
    writeFile(files.filePath(QStringLiteral("gone.awk")), "#FUNC never shown\n");
    pick(1, files.path(), QStringLiteral("sort.pl"));
    ASSERT_TRUE(olvenar_test::paneOf(*window, 1)->setFolder(files.path()).ok());
    QFile::remove(files.filePath(QStringLiteral("gone.awk")));
    auto *list = window->findChild<QListWidget *>(QStringLiteral("File1(1)"));
    const QRect rect = list->visualItemRect(list->findItems(QStringLiteral("gone.awk"), Qt::MatchExactly).value(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());

    const QString missing = QDir(files.path()).filePath(QStringLiteral("gone.awk"));
    QFile unopened(missing);
    unopened.open(QIODevice::ReadOnly);
    const QString why = missing + QStringLiteral(": ") + unopened.errorString();
    EXPECT_EQ(olvenar_test::takeMessageBoxes(), QStringList{why});
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(olvenar_test::scriptOf(*window).scriptPath(), missing);
    EXPECT_EQ(fieldText("Text2"), QStringLiteral(" awk -f ") + missing);
    EXPECT_EQ(labelText("Label4"), QStringLiteral(" 行を並べ替えます"));
    EXPECT_EQ(labelText("PARM(0)"), QStringLiteral("順序"));

    // The hint window says the same of it.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Command4")), Qt::LeftButton);
    ASSERT_NE(olvenar_test::scriptOf(*window).hintWindow(), nullptr);
    EXPECT_EQ(olvenar_test::scriptOf(*window).hintWindow()->hintText(), QStringLiteral("スクリプトを読めません。\n") + why);
}

TEST_F(FileSelectionTest, PickingAnInputFileLoadsItAndLeavesTheScriptAlone)
{
    writeFile(files.filePath(QStringLiteral("sort.pl")), kSortScript);
    pick(1, files.path(), QStringLiteral("sort.pl"));
    const QString commandBefore = fieldText("Text2");
    // Shift-JIS, as a Windows editor writes it: "日本語" and a line end.
    writeFile(files.filePath(QStringLiteral("data.txt")), QByteArray("\x93\xfa\x96\x7b\x8c\xea\r\nabc\r\n"));
    pick(0, files.path(), QStringLiteral("data.txt"));
    auto *input = window->findChild<InputArea *>(QStringLiteral("Text1(0)"));
    EXPECT_TRUE(input->text().startsWith(QStringLiteral("日本語")));
    EXPECT_EQ(fieldText("Text2"), commandBefore);
    EXPECT_EQ(labelText("Label4"), QStringLiteral(" 行を並べ替えます"));
    EXPECT_EQ(olvenar_test::scriptOf(*window).scriptPath(), QDir(files.path()).filePath(QStringLiteral("sort.pl")));

    // A file that is not text is refused, and the input area keeps what it held.
    writeFile(files.filePath(QStringLiteral("image.bin")), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0", 18));
    pick(0, files.path(), QStringLiteral("image.bin"));
    EXPECT_EQ(olvenar_test::takeMessageBoxes(),
              QStringList{QDir(files.path()).filePath(QStringLiteral("image.bin")) +
                          QStringLiteral(": テキストファイルではないため読み込めません "
                                         "(NUL 文字を含みます)")});
    EXPECT_TRUE(input->text().startsWith(QStringLiteral("日本語")));
}

// Fault: disabling the file list while the picked file loaded passed the focus on to the folder
// list for good, so the next arrow key moved the folder highlight instead of the file.
TEST_F(FileSelectionTest, ArrowKeysGoOnBrowsingTheFileListAfterEachPick)
{
    const struct
    {
        int pane;
        QStringList names;
    } cases[] = {
        {0, {"a.txt", "b.txt", "c.txt", "d.txt"}},
        {1, {"a.pl", "b.pl", "c.pl", "d.pl"}},
    };
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto *input = window->findChild<InputArea *>(QStringLiteral("Text1(0)"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pane);
        for (const QString &name : c.names)
            writeFile(files.filePath(name), "#FUNC " + name.toUtf8() + "\n");
        ASSERT_TRUE(olvenar_test::paneOf(*window, c.pane)->setFolder(files.path()).ok());
        ASSERT_TRUE(olvenar_test::paneOf(*window, c.pane)->refresh().ok());
        auto *list = window->findChild<QListWidget *>(QStringLiteral("File1(%1)").arg(c.pane));
        auto *folders = window->findChild<QListWidget *>(QStringLiteral("Dir1(%1)").arg(c.pane));
        const int folderRow = folders->currentRow();
        // What the pick of `row` shows: the input file's text, or the script's function text.
        const auto shownFor = [&](int row) {
            const QString name = list->item(row)->text();
            return c.pane == 0 ? input->text().trimmed() == "#FUNC " + name
                               : labelText("Label4") == " " + name;
        };

        list->setFocus();
        int row = -1;
        for (int press = 0; press < 3; ++press) {
            SCOPED_TRACE(press);
            ASSERT_EQ(QApplication::focusWidget(), list);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            ASSERT_GE(list->currentRow(), 0);
            if (row >= 0) {
                EXPECT_EQ(list->currentRow(), row + 1);
            }
            row = list->currentRow();
            EXPECT_TRUE(shownFor(row)) << list->item(row)->text().toStdString();
            EXPECT_TRUE(list->isEnabled());
        }
        EXPECT_EQ(QApplication::focusWidget(), list);
        EXPECT_EQ(folders->currentRow(), folderRow);
        EXPECT_EQ(olvenar_test::paneOf(*window, c.pane)->folder(), files.path());
    }
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());

    // A file that cannot be loaded: once its message is read, the list has the focus again.
    writeFile(files.filePath(QStringLiteral("z.bin")), QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11));
    ASSERT_TRUE(olvenar_test::paneOf(*window, 0)->refresh().ok());
    auto *inputFiles = window->findChild<QListWidget *>(QStringLiteral("File1(0)"));
    inputFiles->setFocus();
    QTest::keyClick(inputFiles, Qt::Key_End);
    EXPECT_EQ(olvenar_test::paneOf(*window, 0)->selectedFileName(), QStringLiteral("z.bin"));
    EXPECT_TRUE(olvenar_test::oneMessageSaying(QString()));
    EXPECT_EQ(window->focusWidget(), inputFiles);
}

TEST_F(FileSelectionTest, AnRtfInputFileShowsItsText)
{
    writeFile(files.filePath(QStringLiteral("memo.rtf")),
              "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}"
              "\\f0 \\'93\\'fa\\'96\\'7b\\par second\\tab cell}");
    pick(0, files.path(), QStringLiteral("memo.rtf"));
    auto *input = window->findChild<InputArea *>(QStringLiteral("Text1(0)"));
    EXPECT_EQ(input->text().trimmed(), QStringLiteral("日本\nsecond\tcell"));
}

TEST_F(FileSelectionTest, HintWindowShowsTheHintsOfTheScriptSelectedWhenItOpened)
{
    auto *hint = window->findChild<QPushButton *>(QStringLiteral("Command4"));
    QTest::mouseClick(hint, Qt::LeftButton);
    ASSERT_NE(olvenar_test::scriptOf(*window).hintWindow(), nullptr);
    EXPECT_FALSE(olvenar_test::scriptOf(*window).hintWindow()->hintText().isEmpty()); // says that no script is selected
    olvenar_test::scriptOf(*window).hintWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    writeFile(files.filePath(QStringLiteral("sort.pl")), kSortScript);
    writeFile(files.filePath(QStringLiteral("other.pl")), "#HINT other\n");
    pick(1, files.path(), QStringLiteral("sort.pl"));
    QTest::mouseClick(hint, Qt::LeftButton);
    ASSERT_NE(olvenar_test::scriptOf(*window).hintWindow(), nullptr);
    EXPECT_EQ(olvenar_test::scriptOf(*window).hintWindow()->hintText(), QStringLiteral(" 並べ替えの順序を指定します\n\n"));
    EXPECT_EQ(olvenar_test::scriptOf(*window).hintWindow()->windowTitle(), QStringLiteral("ヒント"));

    // Another script while it is open: the window keeps its text until it is opened again.
    pick(1, files.path(), QStringLiteral("other.pl"));
    QTest::mouseClick(hint, Qt::LeftButton);
    EXPECT_EQ(olvenar_test::scriptOf(*window).hintWindow()->hintText(), QStringLiteral(" 並べ替えの順序を指定します\n\n"));
    olvenar_test::scriptOf(*window).hintWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(hint, Qt::LeftButton);
    EXPECT_EQ(olvenar_test::scriptOf(*window).hintWindow()->hintText(), QStringLiteral(" other\n"));
}

TEST_F(FileSelectionTest, PickRunAndSeeTheResult)
{
    writeFile(files.filePath(QStringLiteral("up.awk")), "#FUNC upper case\n{ print toupper($0) }\n");
    writeFile(files.filePath(QStringLiteral("in.txt")), "abc\ndef\n");
    pick(1, files.path(), QStringLiteral("up.awk"));
    pick(0, files.path(), QStringLiteral("in.txt"));
    QSignalSpy ended(&olvenar_test::runOf(*window.get()), &RunController::ended);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    ASSERT_TRUE(olvenar_test::waitUntil([&] { return ended.count() > 0; }));
    EXPECT_EQ(window->findChild<TextView *>(QStringLiteral("Text1(1)"))->text(), QStringLiteral("ABC\nDEF\n"));
}

// Large input files are read on a worker; the window sets the bar low so that small files
// stand for them. The text is what a click on a small file gives, as one step that Undo takes
// back.
class LargeInputFileTest : public FileSelectionTest
{
protected:
    void SetUp() override
    {
        FileSelectionTest::SetUp();
        olvenar_test::inputOf(*window).setLargestInstantInput(1024);
        input = window->findChild<InputArea *>(QStringLiteral("Text1(0)"));
        input->replaceWholeText(QStringLiteral("typed before\n"));
    }

    // A text of `lines` lines, with multi-byte characters and one line longer than a row, so
    // that rows measured on the worker must match the text byte for byte.
    static QByteArray largeText(const QByteArray &tag, int lines)
    {
        QByteArray text;
        for (int i = 0; i < lines; ++i)
            text += tag + " 行 " + QByteArray::number(i) + "\n";
        text += QByteArray(kMaxRowBytes * 2 + 7, 'x') + "\n" + tag + " 終わり\n";
        return text;
    }

    // Lets every worker end and the window take what they handed back.
    static void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    InputArea *input = nullptr;
};

TEST_F(LargeInputFileTest, LoadsOnAWorkerAndShowsTheFileByteForByte)
{
    const QByteArray bytes = largeText("大きい", 200000);
    writeFile(files.filePath(QStringLiteral("big.txt")), bytes);
    pick(0, files.path(), QStringLiteral("big.txt"));
    ASSERT_TRUE(
        olvenar_test::waitUntil([&] { return input->text() != QStringLiteral("typed before\n"); }));
    EXPECT_EQ(input->text().toUtf8(), bytes);
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());

    // Scrolling to the end walks rows that were measured on the worker.
    QTest::keyClick(input, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(input->cursorPosition(), input->text().size());

    input->undo();
    EXPECT_EQ(input->text(), QStringLiteral("typed before\n"));
}

// Fault: a large file showed nothing until all of it had been read and measured, and a run
// started meanwhile took the text shown before without a word.
TEST_F(LargeInputFileTest, ItsFirstScreenShowsAtOnceAndARunWaitsForTheWholeFile)
{
    const QByteArray bytes = largeText("先頭", 1000000);
    writeFile(files.filePath(QStringLiteral("big.txt")), bytes);
    window->findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(QStringLiteral("cat"));
    // The worker's answer comes through the event loop, which nothing turns until the wait
    // below: what is seen before it is what shows while the file is read.
    pick(0, files.path(), QStringLiteral("big.txt"));

    const QPointer<TextView> first = window->findChild<TextView *>(QStringLiteral("FirstScreen"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->geometry(), input->geometry());
    EXPECT_TRUE(first->text().startsWith(QStringLiteral("先頭 行 0\n先頭 行 1\n")));
    EXPECT_TRUE(first->text().endsWith(u'\n')) << "whole lines only";
    EXPECT_LE(first->text().toUtf8().size(), 256 * 1024) << "no more than a first screen";
    EXPECT_EQ(input->text(), QStringLiteral("typed before\n")) << "the area keeps its text";
    RunController &run = olvenar_test::runOf(*window);
    QSignalSpy ended(&run, &RunController::ended);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_FALSE(run.isBusy()) << "a run would have taken the text before the file";

    ASSERT_TRUE(
        olvenar_test::waitUntil([&] { return input->text() != QStringLiteral("typed before\n"); }));
    EXPECT_EQ(input->text().toUtf8(), bytes);
    EXPECT_TRUE(first == nullptr || !first->isVisible());
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_TRUE(run.isBusy());
    ASSERT_TRUE(olvenar_test::waitUntil([&] { return ended.count() > 0; }));
    EXPECT_EQ(window->findChild<TextView *>(QStringLiteral("Text1(1)"))->text().toUtf8(), bytes);
}

TEST_F(LargeInputFileTest, TheNewestLoadWins)
{
    const QByteArray first = largeText("first", 300000);
    writeFile(files.filePath(QStringLiteral("first.txt")), first);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } seconds[] = {
        {"second-large.txt", largeText("second", 10)}, // read on a worker too
        {"second-small.txt", "small\n"},               // read at once, before the first ends
    };
    for (const auto &second : seconds) {
        SCOPED_TRACE(second.name);
        writeFile(files.filePath(QString::fromUtf8(second.name)), second.bytes);
        input->replaceWholeText(QStringLiteral("typed before\n"));
        pick(0, files.path(), QStringLiteral("first.txt"));
        pick(0, files.path(), QString::fromUtf8(second.name));
        settle();
        EXPECT_EQ(input->text().toUtf8(), second.bytes);
        input->undo();
        EXPECT_EQ(input->text(), QStringLiteral("typed before\n")); // the first never came
    }
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
}

TEST_F(LargeInputFileTest, AFileThatCannotBeReadLeavesTheTextAndSaysWhy)
{
    QByteArray binary = largeText("binary", 1000);
    binary[10] = '\0';
    writeFile(files.filePath(QStringLiteral("image.bin")), binary);
    pick(0, files.path(), QStringLiteral("image.bin"));
    settle();
    EXPECT_EQ(input->text(), QStringLiteral("typed before\n"));
    EXPECT_TRUE(olvenar_test::oneMessageSaying(QString()));
}

// The sanitizers are the judges here: a load that outlives its window may touch nothing of it.
TEST_F(LargeInputFileTest, ClosingTheWindowWhileAFileLoadsTouchesNothingUnderTheSanitizers)
{
    writeFile(files.filePath(QStringLiteral("big.txt")), largeText("closing", 300000));
    pick(0, files.path(), QStringLiteral("big.txt"));
    ASSERT_TRUE(olvenar_test::inputOf(*window).isLoading()) << "the load must still be under way";
    window->close();
    window.reset();
    settle(); // no window to hand the text to; nothing may touch what is gone
}

} // namespace
