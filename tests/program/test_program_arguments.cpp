// The command line, case by case, against the real program: what it prints and with what exit
// status it ends, without a display where no window is needed; and, for the cases that start
// the window, what the input area shows and what the window says, through the same reading of
// the arguments and the same opening that the program's main() uses.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "support/window_parts.h"
#include "support/message_boxes.h"
#include "support/rerun_in_child.h"
#include "support/test_folders.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/main_window/main_window.h"
#include "ui/program/program_arguments.h"
#include "ui/text_view/input_area.h"

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The files that the cases name, in a folder of their own that is the program's current one.
class Fixture
{
public:
    Fixture()
    {
        writeFile(path("plain.txt"), "plain\n");
        writeFile(path("-file.txt"), "dash\n");
        writeFile(path("name with spaces.txt"), "spaces\n");
        writeFile(path("日本語の名前.txt"), "日本語です\n");
        writeFile(path("letter.rtf"), "{\\rtf1\\ansi\\deff0 Dear reader\\par}");
        writeFile(path("binary.bin"), QByteArray("ab\0cd", 5));
        QDir(m_dir.path()).mkdir(QStringLiteral("folder"));
    }
    QString folder() const { return m_dir.path(); }
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }

private:
    QTemporaryDir m_dir;
};

struct Case
{
    const char *name;
    std::vector<const char *> arguments;
    // No window: the exit status, and what standard output and standard error hold. A case
    // without a status starts the window.
    std::optional<int> status;
    std::vector<const char *> printed;    // each on standard output
    std::vector<const char *> complained; // each on standard error
    // With the window: the input area's text, and a piece of the message, if one is shown.
    const char *input = "";
    std::vector<const char *> message = {};
    bool paneMoves = false; // the input pane shows the fixture's folder
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

const Case kCases[] = {
    {"help", {"--help"}, 0, {"Usage: olvenar [options] [file]", "--version", "-h, --help"}, {}},
    {"help, short", {"-h"}, 0, {"Usage: olvenar [options] [file]"}, {}},
    {"version", {"--version"}, 0, {"olvenar (Olvenar) 1.0\n"}, {}},
    {"version, short", {"-v"}, 0, {"olvenar (Olvenar) 1.0\n"}, {}},
    {"unknown option", {"--bogus"}, 2, {}, {"olvenar: Unknown option 'bogus'.", "Usage: olvenar"}},
    {"file with a leading dash, without --", {"-file.txt"}, 2, {}, {"Unknown option 'file.txt'."}},
    {"no file", {}, std::nullopt, {}, {}, ""},
    {"file with a leading dash after --",
     {"--", "-file.txt"},
     std::nullopt,
     {},
     {},
     "dash\n",
     {},
     true},
    {"name with spaces", {"name with spaces.txt"}, std::nullopt, {}, {}, "spaces\n", {}, true},
    {"Japanese name", {"日本語の名前.txt"}, std::nullopt, {}, {}, "日本語です\n", {}, true},
    {"RTF document", {"letter.rtf"}, std::nullopt, {}, {}, "Dear reader\n", {}, true},
    {"binary file",
     {"binary.bin"},
     std::nullopt,
     {},
     {},
     "",
     {"binary.bin", "テキストファイルではないため読み込めません"},
     true},
    {"missing file", {"missing.txt"}, std::nullopt, {}, {}, "", {"missing.txt"}, false},
    {"folder",
     {"folder"},
     std::nullopt,
     {},
     {},
     "",
     {"フォルダーは開けません。次のフォルダーは開きませんでした:", "/folder"},
     false},
    {"two files",
     {"plain.txt", "letter.rtf"},
     std::nullopt,
     {},
     {},
     "plain\n",
     {"一度に開けるファイルは一つです", "letter.rtf"},
     true},
};

class ProgramArgumentsTest : public ::testing::TestWithParam<Case>
{
protected:
    QStringList arguments() const
    {
        QStringList list;
        for (const char *argument : GetParam().arguments)
            list << QString::fromUtf8(argument);
        return list;
    }

    Fixture files;
};

TEST_P(ProgramArgumentsTest, RealProgram)
{
    const Case &c = GetParam();
    QProcess program;
    program.setWorkingDirectory(files.folder());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), files.folder());
    if (c.status) {
        // Answers that need no window need no display either.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(OLVENAR_PROGRAM), arguments());
    ASSERT_TRUE(program.waitForStarted());

    if (c.status) {
        ASSERT_TRUE(program.waitForFinished(30000));
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), *c.status) << err.toStdString();
        for (const char *piece : c.printed)
            EXPECT_TRUE(out.contains(QString::fromUtf8(piece))) << piece << " not in:\n"
                                                                << out.toStdString();
        for (const char *piece : c.complained)
            EXPECT_TRUE(err.contains(QString::fromUtf8(piece))) << piece << " not in:\n"
                                                                << err.toStdString();
        EXPECT_EQ(c.printed.empty(), out.isEmpty()) << out.toStdString();
        EXPECT_EQ(c.complained.empty(), err.isEmpty()) << err.toStdString();
        return;
    }

    // The window starts and stays: its private folder appears, and it runs on until asked to end.
    const QDir dir(files.folder());
    const bool started = olvenar_test::waitUntil(
        [&] { return !dir.entryList({QStringLiteral("olvenar-*")}, QDir::Dirs).isEmpty(); }, 30000);
    EXPECT_TRUE(started) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QString::fromUtf8(program.readAllStandardError())
                     .contains(QStringLiteral("Unknown option")));
}

TEST_P(ProgramArgumentsTest, WhatTheWindowShows)
{
    const Case &c = GetParam();
    QStringList command = {QStringLiteral("olvenar")};
    command << arguments();
    const ProgramArguments read = readProgramArguments(command);
    if (c.status) {
        EXPECT_NE(read.action, ProgramArguments::Action::Start);
        return;
    }
    ASSERT_EQ(read.action, ProgramArguments::Action::Start);

    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(files.folder()));
    QTemporaryDir home;
    MainWindow window(home.path(), home.filePath(QStringLiteral("settings.sqlite3")));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString paneBefore = olvenar_test::paneOf(window, 0)->folder();
    window.openFiles(read.files);
    const QStringList messages = olvenar_test::takeMessageBoxes();
    const QString paneAfter = olvenar_test::paneOf(window, 0)->folder();
    QDir::setCurrent(startedIn);

    EXPECT_EQ(window.controls().input->text(), QString::fromUtf8(c.input));
    if (c.message.empty()) {
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    } else {
        ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
        for (const char *piece : c.message)
            EXPECT_TRUE(messages[0].contains(QString::fromUtf8(piece)))
                << piece << " not in: " << messages[0].toStdString();
    }
    if (c.paneMoves)
        EXPECT_EQ(paneAfter, files.folder());
    else
        EXPECT_EQ(paneAfter, paneBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramArgumentsTest, ::testing::ValuesIn(kCases));

// As Open does: the input pane's folder is remembered for the next start, and the commands of
// later runs start in the file's folder.
TEST(ProgramFileArgument, IsRememberedAndBecomesTheCommandsFolder)
{
    Fixture files;
    QTemporaryDir home;
    const QString settings = home.filePath(QStringLiteral("settings.sqlite3"));
    const QString startedIn = QDir::currentPath();
    {
        MainWindow window(home.path(), settings);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.openFiles({files.path("plain.txt")});
        EXPECT_EQ(QDir::currentPath(), files.folder());
        EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
    }
    QDir::setCurrent(startedIn);
    MainWindow next(home.path(), settings);
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    EXPECT_EQ(olvenar_test::paneOf(next, 0)->folder(), files.folder());
}

// A file that may not be read (permissions bind root not, so the case runs as a user whom
// they bind): the message names it, and the input area stays as it was.
TEST(ProgramFileArgument, AnUnreadableFileIsSaidAndNothingIsLoaded)
{
    if (olvenar_test::needsUnprivilegedChild()) {
        olvenar_test::rerunInChild(olvenar_test::asUnprivilegedUser());
        return;
    }
    Fixture files;
    ASSERT_TRUE(QFile::setPermissions(files.path("plain.txt"), QFileDevice::Permissions()));
    QTemporaryDir home;
    const QString startedIn = QDir::currentPath();
    MainWindow window(home.path(), home.filePath(QStringLiteral("settings.sqlite3")));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.controls().input->resetText(QStringLiteral("kept\n"));
    window.openFiles({files.path("plain.txt")});
    const QStringList messages = olvenar_test::takeMessageBoxes();
    QDir::setCurrent(startedIn);
    EXPECT_EQ(window.controls().input->text(), QStringLiteral("kept\n"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(files.path("plain.txt"))) << messages[0].toStdString();
}

} // namespace
