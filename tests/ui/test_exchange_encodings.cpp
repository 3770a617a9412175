// The exchange files' encoding in the real window, with real commands: what "tmp1.txt" holds
// byte for byte, what the result area shows, what the status line says, and the runs of
// scripts written in Shift-JIS and EUC-JP by perl and awk.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include "support/window_parts.h"
#include "support/message_boxes.h"
#include "support/run_window.h"
#include "support/test_folders.h"
#include "ui/run/run_controller.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/main_window/main_window.h"
#include "ui/run/status_line.h"
#include "ui/text_view/input_area.h"
#include "ui/text_view/text_view.h"

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The bytes of a UTF-8 text in another encoding, as the system's iconv writes them.
QByteArray iconvTo(const char *encoding, const QByteArray &utf8)
{
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                          QStringLiteral("-t"), QString::fromLatin1(encoding)});
    iconv.write(utf8);
    iconv.closeWriteChannel();
    EXPECT_TRUE(iconv.waitForFinished(10000));
    EXPECT_EQ(iconv.exitCode(), 0) << encoding;
    return iconv.readAllStandardOutput();
}

class ExchangeEncodingTest : public ::testing::Test
{
protected:
    void SetUp() override { w = makeWindow(); }
    void TearDown() override
    {
        w.reset();
        olvenar_test::takeMessageBoxes();
    }

    // Each test with a settings store of its own, where the choices start as they first do.
    std::unique_ptr<olvenar_test::RunWindow> makeWindow() const
    {
        return std::make_unique<olvenar_test::RunWindow>(
            QString(), QDir(files.path()).filePath(QStringLiteral("settings.sqlite3")));
    }

    void choose(const char *item)
    {
        auto *action = w->window->findChild<QAction *>(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
        EXPECT_TRUE(action->isChecked()) << item;
    }
    bool checked(const char *item) const
    {
        return w->window->findChild<QAction *>(QString::fromLatin1(item))->isChecked();
    }
    // A command that keeps what it was given in `sent` and passes it on.
    std::string keeping() const
    {
        return "tee " + QDir(files.path()).filePath(QStringLiteral("sent.bin")).toStdString();
    }
    QByteArray sent() const
    {
        return olvenar_test::fileBytes(QDir(files.path()).filePath(QStringLiteral("sent.bin")));
    }
    // Clicks a script in the script pane, as the user does; in the folder of the test's files,
    // or in the one the pane shows.
    void pickScript(const QString &name, bool inFilesFolder = true)
    {
        FolderPane *pane = olvenar_test::paneOf(*w->window, 1);
        if (inFilesFolder) {
            ASSERT_TRUE(pane->setFolder(files.path()).ok());
        }
        ASSERT_TRUE(pane->refresh().ok());
        auto *list = w->window->findChild<QListWidget *>(QStringLiteral("File1(1)"));
        const QList<QListWidgetItem *> items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(items[0]).center());
    }
    void runPicked() { ASSERT_TRUE(w->runToEnd(w->command->text().toUtf8().constData())); }

    QTemporaryDir files;
    std::unique_ptr<olvenar_test::RunWindow> w;
};

TEST_F(ExchangeEncodingTest, EachEncodingGoesToTheCommandByteForByteAndComesBack)
{
    struct Case
    {
        const char *encoding;
        const char *lineEnds;
        const char *text;
        QByteArray bytes; // "tmp1.txt" as the command gets it
    };
    const Case cases[] = {
        {"EncodingPlatformDefault", "LineEndsLf", "日本～①\nb\n",
         QByteArray("\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBD\x9E\xE2\x91\xA0\nb\n")},
        {"EncodingUtf8", "LineEndsCrLf", "日本\nb\n",
         QByteArray("\xE6\x97\xA5\xE6\x9C\xAC\r\nb\r\n")},
        {"EncodingShiftJis", "LineEndsCrLf", "日本～①\nb\n",
         QByteArray("\x93\xFA\x96\x7B\x81\x60\x87\x40\r\nb\r\n")},
        {"EncodingEucJp", "LineEndsLf", "日本語\nb\n", QByteArray("\xC6\xFC\xCB\xDC\xB8\xEC\nb\n")},
        {"EncodingUtf16LeBom", "LineEndsLf", "日本～①\n",
         QByteArray("\xFF\xFE\xE5\x65\x2C\x67\x5E\xFF\x60\x24\x0A\x00", 12)},
    };
    for (const Case &c : cases) {
        choose(c.encoding);
        choose(c.lineEnds);
        w->input->resetText(QString::fromUtf8(c.text));
        ASSERT_TRUE(w->runToEnd(keeping().c_str()));
        EXPECT_EQ(sent().toHex(' ').toStdString(), c.bytes.toHex(' ').toStdString()) << c.encoding;
        EXPECT_EQ(w->result->text(), QString::fromUtf8(c.text)) << c.encoding;
        EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty()) << c.encoding;
    }
}

TEST_F(ExchangeEncodingTest, TheChoiceIsRemembered)
{
    EXPECT_TRUE(checked("EncodingPlatformDefault"));
    EXPECT_TRUE(checked("LineEndsLf"));
    choose("EncodingEucJp");
    choose("LineEndsCrLf");
    w = makeWindow();
    EXPECT_TRUE(checked("EncodingEucJp"));
    EXPECT_TRUE(checked("LineEndsCrLf"));
    EXPECT_FALSE(checked("EncodingPlatformDefault"));
}

TEST_F(ExchangeEncodingTest, ACharacterTheEncodingCannotHoldStopsTheRunUntilTheUserSaysSo)
{
    choose("EncodingShiftJis");
    // U+00A2 has only a look-alike in code page 932; the emoji has nothing.
    w->input->resetText(QStringLiteral("ok\nb¢c 😀\n"));
    const QString marker = QDir(files.path()).filePath(QStringLiteral("ran"));
    const std::string command = "touch " + marker.toStdString() + "; cat";
    ASSERT_TRUE(w->runToEnd(command.c_str()));
    EXPECT_FALSE(QFile::exists(marker)) << "the command must not start";
    EXPECT_TRUE(w->result->text().isEmpty());

    auto *box = w->window->findChild<QMessageBox *>(QStringLiteral("UnencodableMessage"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QStringLiteral("Shift-JIS"))) << box->text().toStdString();
    EXPECT_TRUE(box->text().contains(QStringLiteral("「¢」(U+00A2)")));
    EXPECT_TRUE(box->text().contains(QStringLiteral("2 行目 2 文字目")));
    EXPECT_TRUE(box->text().contains(QStringLiteral("2 個")));

    // Running anyway shows the visible mark where the characters were.
    QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("RunReplacing")),
                      Qt::LeftButton);
    ASSERT_TRUE(w->waitForCycleEnd());
    ASSERT_TRUE(olvenar_test::waitUntil([&] { return !w->result->text().isEmpty(); }));
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(w->result->text(), QStringLiteral("ok\nb〓c 〓\n"));
}

TEST_F(ExchangeEncodingTest, CancellingAnUnencodableRunLeavesEverythingAsItWas)
{
    choose("EncodingEucJp");
    w->input->resetText(QStringLiteral("x😀\n"));
    ASSERT_TRUE(w->runToEnd("cat"));
    auto *box = w->window->findChild<QMessageBox *>(QStringLiteral("UnencodableMessage"));
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Cancel)->click();
    QTest::qWait(100);
    EXPECT_FALSE(olvenar_test::runOf(*w->window).isBusy());
    EXPECT_TRUE(w->result->text().isEmpty());
    EXPECT_EQ(w->input->text(), QStringLiteral("x😀\n"));
    EXPECT_TRUE(w->status->message().contains(QStringLiteral("1 個")));
    // Another encoding that holds it runs at once.
    choose("EncodingUtf16LeBom");
    ASSERT_TRUE(w->runToEnd("cat"));
    EXPECT_EQ(w->result->text(), QStringLiteral("x😀\n"));
}

// A Shift-JIS Perl script whose pattern is Shift-JIS bytes matches only when the text goes
// to it in Shift-JIS: the run follows the script's encoding, and the status line says so.
TEST_F(ExchangeEncodingTest, AShiftJisPerlScriptRunsInShiftJis)
{
    writeFile(QDir(files.path()).filePath(QStringLiteral("nihon.pl")),
              iconvTo("CP932",
                      "# 「日本」を「にっぽん」に置き換えます。～と①もそのまま通します。\n"
                      "while (<STDIN>) { s/日本/にっぽん/g; print length($_), \" $_\"; }\n"));
    w->input->resetText(QStringLiteral("日本の～①\n"));
    pickScript(QStringLiteral("nihon.pl"));
    runPicked();
    // Bytes per line as the script counts them: 2 per character in Shift-JIS, and LF.
    EXPECT_EQ(w->result->text(), QStringLiteral("15 にっぽんの～①\n"));
    EXPECT_TRUE(w->status->message().contains(
        QStringLiteral("文字コード: Shift-JIS（スクリプトに合わせました）")))
        << w->status->message().toStdString();

    // A pick in the menu for that script wins: in UTF-8 the pattern no longer matches.
    choose("EncodingUtf8");
    runPicked();
    EXPECT_EQ(w->result->text(), QStringLiteral("16 日本の～①\n"));
    EXPECT_FALSE(w->status->message().contains(QStringLiteral("スクリプトに合わせました")));
}

// Fault: the parameter "：" of a Shift-JIS script reached it as the UTF-8 bytes EF BC 9A, which
// it printed into its Shift-JIS output: "1�啾lpha" where "1：alpha" belongs.
TEST_F(ExchangeEncodingTest, ParametersReachALegacyScriptInItsEncodingAndItsPathStaysAsItIs)
{
    struct Case
    {
        const char *encoding; // as iconv names it
        const char *name;     // a folder of the file system's own UTF-8 names
    };
    for (const Case &c : {Case{"CP932", "記号/sjis.pl"}, Case{"EUC-JP", "記号/euc.pl"}}) {
        SCOPED_TRACE(c.encoding);
        ASSERT_TRUE(QDir(files.path()).mkpath(QStringLiteral("記号")));
        writeFile(QDir(files.path()).filePath(QString::fromUtf8(c.name)),
                  iconvTo(c.encoding, "#PDEF=：\n# 行番号と引数を前に付けます。\n"
                                      "while (<STDIN>) { print \"$.$ARGV[0]$_\"; }\n"));
        w->input->resetText(QStringLiteral("alpha\n"));
        FolderPane *pane = olvenar_test::paneOf(*w->window, 1);
        ASSERT_TRUE(pane->setFolder(QDir(files.path()).filePath(QStringLiteral("記号"))).ok());
        pickScript(QFileInfo(QString::fromUtf8(c.name)).fileName(), false);
        EXPECT_EQ(w->window->findChild<QLineEdit *>(QStringLiteral("p1(0)"))->text(),
                  QStringLiteral("："));
        runPicked();
        EXPECT_EQ(w->result->text(), QStringLiteral("1：alpha\n"));
    }

    // A parameter that the encoding cannot hold is asked about as a character of the text is.
    pickScript(QStringLiteral("sjis.pl"), false);
    w->window->findChild<QLineEdit *>(QStringLiteral("p1(0)"))->setText(QStringLiteral("😀"));
    w->startRun(w->command->text().toUtf8().constData());
    ASSERT_TRUE(olvenar_test::waitUntil(
        [&] { return w->window->findChild<QMessageBox *>(QStringLiteral("UnencodableMessage")); }));
    auto *question = w->window->findChild<QMessageBox *>(QStringLiteral("UnencodableMessage"));
    EXPECT_TRUE(question->text().contains(QStringLiteral("引数1 の 1 文字目"))) << question->text().toStdString();
    QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("RunReplacing")),
                      Qt::LeftButton);
    ASSERT_TRUE(olvenar_test::waitUntil([&] { return w->result->text() == QStringLiteral("1〓alpha\n"); }))
        << w->result->text().toStdString();
}

TEST_F(ExchangeEncodingTest, AnEucJpAwkScriptRunsInEucJp)
{
    writeFile(QDir(files.path()).filePath(QStringLiteral("city.awk")),
              iconvTo("EUC-JP", "# 東京を大阪に置き換える。日本語の文字コードはEUC-JPです。\n"
                                "{ gsub(/東京/, \"大阪\"); print }\n"));
    // A script in UTF-8 beside it follows the general choice.
    writeFile(QDir(files.path()).filePath(QStringLiteral("plain.awk")),
              "# 何もしない\n{ print }\n");
    w->input->resetText(QStringLiteral("東京都\n"));
    pickScript(QStringLiteral("city.awk"));
    runPicked();
    EXPECT_EQ(w->result->text(), QStringLiteral("大阪都\n"));
    EXPECT_TRUE(w->status->message().contains(
        QStringLiteral("文字コード: EUC-JP（スクリプトに合わせました）")));

    pickScript(QStringLiteral("plain.awk"));
    runPicked();
    EXPECT_EQ(w->result->text(), QStringLiteral("東京都\n"));
    EXPECT_FALSE(w->status->message().contains(QStringLiteral("スクリプトに合わせました")));
}

TEST_F(ExchangeEncodingTest, OutputNotInTheChosenEncodingIsReadAndSaidSo)
{
    struct Case
    {
        const char *command;
        const char *encoding;
        QString shown;
        QString says;
    };
    const Case cases[] = {
        // Shift-JIS where UTF-8 is expected: detected, shown decoded.
        {"iconv -f UTF-8 -t SHIFT_JIS", "EncodingPlatformDefault",
         QStringLiteral("日付、時刻を表示します。\n"),
         QStringLiteral("Shift_JIS として表示しました")},
        // UTF-8 where Shift-JIS is expected.
        {"iconv -f SHIFT_JIS -t UTF-8", "EncodingShiftJis",
         QStringLiteral("日付、時刻を表示します。\n"), QStringLiteral("UTF-8 として表示しました")},
        // Stray bytes in UTF-8 that no reading fits.
        {"printf '日本語のテキストです\\377\\376日本語\\n'", "EncodingPlatformDefault",
         QStringLiteral("日本語のテキストです\uFFFD\uFFFD日本語\n"), QStringLiteral("2 バイト")},
        // Not text at all.
        {"printf 'a\\000b\\377'", "EncodingUtf8", QString(),
         QStringLiteral("テキストではありません")},
    };
    for (const Case &c : cases) {
        choose(c.encoding);
        w->input->resetText(QStringLiteral("日付、時刻を表示します。\n"));
        ASSERT_TRUE(w->runToEnd(c.command)) << c.command;
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(w->result->text(), c.shown) << c.command;
        }
        EXPECT_TRUE(w->status->message().contains(c.says)) << w->status->message().toStdString();
        EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty()) << c.command;
    }
}

} // namespace
