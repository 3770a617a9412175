// The "ヘルプ" (help) menu of the real window: where it stands, what its items show, and that
// the example script in its tag-line reference works as the reference says.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "support/window_parts.h"
#include "support/message_boxes.h"
#include "support/run_window.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/main_window/main_window.h"
#include "ui/program/program_version.h"
#include "ui/text_view/input_area.h"
#include "ui/text_view/text_view.h"

namespace {

// Chooses the help item `name` and gives the text of the message box it opens.
QString showHelp(MainWindow &window, const char *name)
{
    // The item is found by its object name, and a missing one comes back as marker text, so a
    // caller's contains() checks fail with a readable message instead of working on null.
    auto *item = window.findChild<QAction *>(QString::fromLatin1(name));
    if (!item)
        return QStringLiteral("(no item %1)").arg(QString::fromLatin1(name));
    item->trigger();
    // Events are processed after the trigger so that the box it opens is shown before it is looked
    // up.
    QApplication::processEvents();
    // The box is named after the item with "Box" appended, so "TagLinesHelp" gives
    // "TagLinesHelpBox"; a box that exists but is hidden counts as not opened.
    auto *box = window.findChild<QMessageBox *>(QString::fromLatin1(name) + QStringLiteral("Box"));
    if (!box || !box->isVisible())
        return QStringLiteral("(no message box)");
    const QString text = box->text();
    // The box is closed and events processed again before returning, so no help box stays open for
    // the steps that follow, such as picking a script.
    box->close();
    QApplication::processEvents();
    return text;
}

// The text that a <pre> block of rich text shows.
QString preformatted(const QString &html)
{
    // Only the first <pre> block is taken; if either tag is missing or the end comes before the
    // start, the result is empty.
    const qsizetype start = html.indexOf(QStringLiteral("<pre>"));
    const qsizetype end = html.indexOf(QStringLiteral("</pre>"));
    if (start < 0 || end < start)
        return QString();
    // start + 5 skips the five characters of "<pre>": for "a<pre>x&lt;y</pre>" start is 1 and end
    // is 12, so mid(6, 6) gives "x&lt;y", which the replacements turn into "x<y".
    QString text = html.mid(start + 5, end - start - 5);
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // &amp; is undone last so that a written "&amp;lt;" ends as the text "&lt;" and not as "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

TEST(HelpMenu, StandsLastAfterTheFileMenu)
{
    olvenar_test::RunWindow run;
    QStringList titles;
    for (QAction *menu : run.window->menuBar()->actions())
        titles << menu->text();
    // Both menus are found by their shown titles, and the joined titles are printed on any
    // failure.
    const qsizetype file = titles.indexOf(QStringLiteral("ファイル"));
    const qsizetype help = titles.indexOf(QStringLiteral("ヘルプ"));
    ASSERT_GE(file, 0) << titles.join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(help, file) << titles.join(QLatin1Char(' ')).toStdString();
    // Help must be the bar's last action, not merely somewhere after the file menu.
    EXPECT_EQ(help, titles.size() - 1) << titles.join(QLatin1Char(' ')).toStdString();
    QStringList items;
    for (QAction *item : run.window->findChild<QMenu *>(QStringLiteral("HelpMenu"))->actions())
        items << item->text();
    EXPECT_EQ(items,
              (QStringList{QStringLiteral("タグ行の書き方"), QStringLiteral("キーボード操作"),
                           QStringLiteral("バージョン情報")}));
}

TEST(HelpMenu, TellsTheTagRulesThatScriptWritersTripOver)
{
    olvenar_test::RunWindow run;
    const QString text = showHelp(*run.window, "TagLinesHelp");
    for (const char *piece :
         {"#FUNC", "#PARM", "#PDEF=", "#HINT", "すべての見出しを 1 行に", "1 行に値を 1 つ",
          // which scripts the pane lists, what they may be written in, and awk's parameters
          ".pl", ".awk", ".bat", ".sh", "Shift-JIS", "EUC-JP", "awk -v"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece;
}

TEST(HelpMenu, ShowsTheKeysAndTheVersion)
{
    olvenar_test::RunWindow run;
    const QString keys = showHelp(*run.window, "KeysHelp");
    for (const char *key : {"Esc", "Ctrl+S", "Ctrl+F", "F3", "Ctrl+R", "↑", "Alt+↑", "F10"})
        EXPECT_TRUE(keys.contains(QString::fromUtf8(key))) << key << ": " << keys.toStdString();
    // Undo is checked through the platform's native text for the standard key, since its binding
    // differs between platforms.
    EXPECT_TRUE(keys.contains(QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText)));
    const QString version = showHelp(*run.window, "VersionHelp");
    EXPECT_TRUE(version.contains(QStringLiteral("Olvenar バージョン ") +
                                 QString::fromLatin1(kProgramVersion)))
        << version.toStdString();
    // qVersion() is the Qt version loaded at run time, which the version box must show too.
    EXPECT_TRUE(version.contains(QString::fromLatin1(qVersion())));
}

// The example is what a first script is copied from: picked and run, it must do what its
// tag lines announce.
TEST(HelpMenu, TheExampleScriptWorksAsDescribed)
{
    // The example begins with a /usr/bin/perl shebang, so without that interpreter it cannot run.
    if (!QFile::exists(QStringLiteral("/usr/bin/perl")))
        GTEST_SKIP() << "perl is not installed";
    QTemporaryDir scripts;
    olvenar_test::RunWindow run(scripts.path());
    const QString example = preformatted(showHelp(*run.window, "TagLinesHelp"));
    ASSERT_TRUE(example.startsWith(QStringLiteral("#!/usr/bin/perl\n"))) << example.toStdString();
    {
        QFile file(scripts.filePath(QStringLiteral("cut.pl")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A newline is written after the example so that its last line ends with one.
        file.write(example.toUtf8() + "\n");
    }

    ASSERT_TRUE(olvenar_test::paneOf(*run.window, 1)->setFolder(scripts.path()).ok());
    // The refresh after setting the folder makes the newly written cut.pl appear in the list;
    // exactly one exact match is required before clicking it.
    ASSERT_TRUE(olvenar_test::paneOf(*run.window, 1)->refresh().ok());
    auto *list = run.window->findChild<QListWidget *>(QStringLiteral("File1(1)"));
    const QList<QListWidgetItem *> items =
        list->findItems(QStringLiteral("cut.pl"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    // Clicking the item picks the script; the labels and fields checked next are filled from the
    // example's tag lines.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(items[0]).center());

    EXPECT_EQ(run.window->findChild<QLabel *>(QStringLiteral("PARM(0)"))->text(),
              QStringLiteral("開始列"));
    EXPECT_EQ(run.window->findChild<QLabel *>(QStringLiteral("PARM(1)"))->text(),
              QStringLiteral("終了列"));
    EXPECT_EQ(run.window->findChild<QLineEdit *>(QStringLiteral("p1(0)"))->text(),
              QStringLiteral("1"));
    EXPECT_EQ(run.window->findChild<QLineEdit *>(QStringLiteral("p1(1)"))->text(),
              QStringLiteral("8"));

    // With columns 1 to 8, each line keeps its first eight characters: "abcdefghijkl" gives
    // "abcdefgh" and "0123456789" gives "01234567".
    run.input->resetText(QStringLiteral("abcdefghijkl\n0123456789\n"));
    // The command field's text as it stands after the pick is run to its end.
    ASSERT_TRUE(run.runToEnd(run.command->text().toUtf8().constData()));
    EXPECT_EQ(run.result->text(), QStringLiteral("abcdefgh\n01234567\n"));
    // No message box may have been raised along the way.
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
}

} // namespace
