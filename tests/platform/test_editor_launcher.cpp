// Opening a file in the desktop's text editor on POSIX: which editor is chosen, how the file
// reaches it, and what is reported when there is none. Every program here is a stand-in
// in a temporary folder; PATH and the XDG folders point only there, so no real editor starts.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "formats/desktop_entry/desktop_entry.h"
#include "platform/desktop/editor_launcher.h"
#include "support/test_folders.h"

namespace {

// Builds a private tree: bin is the only PATH entry, while data and home-data stand for the XDG
// system and user data folders, each with an applications folder. The three variables are saved
// first and restored in TearDown.
class EditorLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *sub : {"bin", "data/applications", "home-data/applications", "files"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(sub));
        for (const char *name : {"PATH", "XDG_DATA_DIRS", "XDG_DATA_HOME"})
            saved.append({name, qgetenv(name)});
        qputenv("PATH", QFile::encodeName(path("bin")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(path("data")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("home-data")));
    }
    void TearDown() override
    {
        for (const auto &[name, value] : saved)
            qputenv(name, value);
    }

    QString path(const QString &relative) const { return dir.path() + '/' + relative; }

    // Fails the running test if the file cannot be opened. executable adds only the owner's
    // execute bit.
    void writeFile(const QString &relative, const QByteArray &content, bool executable = false)
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
    }

    // A stand-in editor that writes each argument it got on a line of its own to `record`.
    void installEditor(const QString &name, const QString &record)
    {
        // The arguments go to a .part file that is then renamed. The record therefore appears only
        // when complete, and waiting for it to exist never reads half of it.
        writeFile("bin/" + name,
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(record) +
                      ".part' && /bin/mv '" + QFile::encodeName(record) + ".part' '" +
                      QFile::encodeName(record) + "'\n",
                  true);
    }

    // A stand-in for the desktop's query of the default application for plain text.
    void setDefaultApplication(const QByteArray &desktopId)
    {
        // Ignores its arguments and prints the given desktop id, which is how the launcher learns
        // the default.
        writeFile("bin/xdg-mime", "#!/bin/sh\necho " + desktopId + "\n", true);
    }

    QTemporaryDir dir;
    QList<std::pair<const char *, QByteArray>> saved;
};

TEST_F(EditorLauncherTest, TheDesktopsDefaultEditorGetsAPathWithSpacesAsOneArgument)
{
    const QString record = path("argv.txt");
    installEditor("fancy-editor", record);
    setDefaultApplication("org.example.Fancy.desktop");
    writeFile("data/applications/org.example.Fancy.desktop",
              "[Desktop Entry]\nType=Application\nName=Fancy\n"
              "Exec=fancy-editor --new-window %U\nTerminal=false\n"
              "[Desktop Action other]\nExec=fancy-editor --other %U\n");
    // The name holds a space, a semicolon, $HOME and &. Arriving as one unexpanded argument shows
    // that no shell splits or expands it.
    const QString file = path("files/my notes; $HOME & more.txt");
    writeFile("files/my notes; $HOME & more.txt", "text");

    const std::optional<EditorCommand> command = textEditorCommand(file);
    ASSERT_TRUE(command.has_value());
    // %U is replaced by the file, the program resolves to its full path in bin, and the Exec of
    // the action group is ignored.
    EXPECT_EQ(command->program, path("bin/fancy-editor"));
    EXPECT_EQ(command->arguments, QStringList({"--new-window", file}));

    const olvenar::Result<void> launch = openInTextEditor(file);
    ASSERT_TRUE(launch.ok()) << launch.failure().systemMessage;
    ASSERT_TRUE(olvenar_test::waitUntil([&] { return QFile::exists(record); }));
    QFile got(record);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(got.readAll()), "--new-window\n" + file + "\n");
}

// In every case the default cannot be used, and mousepad from PATH is chosen instead. fancy-editor
// is installed, so the terminal and hidden cases fail on the entry itself, not on a missing
// program.
TEST_F(EditorLauncherTest, UnusableDefaultsGiveWayToAKnownGraphicalEditor)
{
    struct Case
    {
        const char *what;
        QByteArray entry; // the default's desktop entry; empty for none at all
    };
    const QList<Case> cases = {
        {"runs in a terminal", "[Desktop Entry]\nExec=fancy-editor %F\nTerminal=true\n"},
        {"program not installed", "[Desktop Entry]\nExec=missing-editor %F\n"},
        {"hidden", "[Desktop Entry]\nExec=fancy-editor %F\nHidden=true\n"},
        {"TryExec not installed", "[Desktop Entry]\nTryExec=missing\nExec=fancy-editor %f\n"},
        {"no entry file", ""},
    };
    installEditor("fancy-editor", path("unused.txt"));
    installEditor("mousepad", path("unused.txt"));
    setDefaultApplication("org.example.Default.desktop");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removed before each case so an entry from the previous case cannot carry over; the last
        // case leaves no entry at all.
        QFile::remove(path("data/applications/org.example.Default.desktop"));
        if (!c.entry.isEmpty())
            writeFile("data/applications/org.example.Default.desktop", c.entry);
        const std::optional<EditorCommand> command = textEditorCommand("/x/a.txt");
        ASSERT_TRUE(command.has_value());
        EXPECT_EQ(command->program, path("bin/mousepad"));
        // The fallback gets the file as its only argument.
        EXPECT_EQ(command->arguments, QStringList({"/x/a.txt"}));
    }
}

TEST_F(EditorLauncherTest, TheUsersOwnEntryAndSubfolderIdsAreFound)
{
    installEditor("mine", path("unused.txt"));
    installEditor("theirs", path("unused.txt"));
    writeFile("data/applications/editor.desktop", "[Desktop Entry]\nExec=theirs %f\n");
    // Both folders hold editor.desktop, and the one in the user's home-data must win.
    writeFile("home-data/applications/editor.desktop", "[Desktop Entry]\nExec=mine %f\n");
    setDefaultApplication("editor.desktop");
    EXPECT_EQ(textEditorCommand("/a").value_or(EditorCommand{}).program, path("bin/mine"));

    ASSERT_TRUE(QDir(path("data/applications")).mkpath("kde4"));
    writeFile("data/applications/kde4/kwrite.desktop", "[Desktop Entry]\nExec=theirs %U\n");
    // The id kde4-kwrite.desktop must find kde4/kwrite.desktop, with the dash standing for the
    // subfolder.
    setDefaultApplication("kde4-kwrite.desktop");
    EXPECT_EQ(textEditorCommand("/a").value_or(EditorCommand{}).program, path("bin/theirs"));
}

TEST_F(EditorLauncherTest, SaysWhatIsMissingInsteadOfStartingAnything)
{
    writeFile("files/a.txt", "text");
    struct Case
    {
        const char *what;
        QString file;
        olvenar::FailureKind kind;
    };
    // Nothing is installed here, not even xdg-mime. An empty path and a folder both count as
    // nothing selected, while a real file with no editor gives NoProgram.
    const QList<Case> cases = {
        {"no file selected", "", olvenar::FailureKind::NothingSelected},
        {"a folder instead of a file", path("files"), olvenar::FailureKind::NothingSelected},
        {"no editor anywhere", path("files/a.txt"), olvenar::FailureKind::NoProgram},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const olvenar::Result<void> launch = openInTextEditor(c.file);
        ASSERT_FALSE(launch.ok());
        EXPECT_EQ(launch.failure().kind, c.kind);
    }
}

TEST_F(EditorLauncherTest, AnEditorThatCannotStartIsReportedWithTheSystemsReason)
{
    writeFile("files/a.txt", "text");
    // Executable, but not a program the system can run.
    writeFile("bin/gedit",
              QByteArray("\x7f"
                         "ELF not really",
                         14),
              true);
    const olvenar::Result<void> launch = openInTextEditor(path("files/a.txt"));
    ASSERT_FALSE(launch.ok());
    EXPECT_EQ(launch.failure().kind, olvenar::FailureKind::System);
    EXPECT_EQ(launch.failure().operation, olvenar::Operation::Start);
    EXPECT_EQ(launch.failure().subject, path("bin/gedit").toStdString());
    // The system's own words; their language is the system's.
    EXPECT_GT(launch.failure().systemMessage.size(), 4u);
}

// %U, %u, %f and %F become the file, and %i, %c and %k are dropped. An Exec with no field code
// gets the file appended. An unbalanced quote, an empty or blank line, or a line holding only
// dropped codes gives nullopt.
TEST(ExecArguments, FieldCodesQuotingAndEscapes)
{
    const QString file = "/home/aiko/my file.txt";
    struct Case
    {
        const char *exec;
        std::optional<QStringList> arguments;
    };
    const QList<Case> cases = {
        {"gedit %U", QStringList{"gedit", file}},
        {"kate -b %U %i %c %k", QStringList{"kate", "-b", file}},
        {"featherpad", QStringList{"featherpad", file}},
        {"\"/opt/My Editor/bin/ed\" --file=%f",
         QStringList{"/opt/My Editor/bin/ed", "--file=" + file}},
        {"ed \"say \\\"hi\\\"\" 100%% \"\"  %F", QStringList{"ed", "say \"hi\"", "100%", "", file}},
        {"ed \"a\\\\b\" %u", QStringList{"ed", "a\\b", file}},
        {"\"unbalanced %f", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"%i", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(execArguments(QString::fromUtf8(c.exec), file), c.arguments);
    }
}

TEST(ParseDesktopEntry, ReadsOnlyTheMainGroupAndUndoesStringEscapes)
{
    // The action group before the main group is ignored, and spaces around = are allowed. \s
    // becomes a space, and the file's four backslashes become two here, then one after
    // execArguments unquotes them.
    const std::optional<DesktopEntry> entry = parseDesktopEntry(
        "# comment\n[Desktop Action new]\nExec=other\nTerminal=true\n"
        "[Desktop Entry]\nName=X\nExec = my\\sed \"a\\\\\\\\b\" %f\nTerminal = false\n"
        "TryExec=my ed\n");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->exec, "my ed \"a\\\\b\" %f");
    EXPECT_EQ(entry->tryExec, "my ed");
    EXPECT_FALSE(entry->terminal);
    EXPECT_FALSE(entry->hidden);
    // The \s space is unquoted, so "my ed" splits into two arguments.
    EXPECT_EQ(execArguments(entry->exec, "/f"), QStringList({"my", "ed", "a\\b", "/f"}));

    // An entry without Exec, or without a [Desktop Entry] group, gives nullopt.
    EXPECT_FALSE(parseDesktopEntry("[Desktop Entry]\nName=No exec\n").has_value());
    EXPECT_FALSE(parseDesktopEntry("[Other]\nExec=x\n").has_value());
    EXPECT_TRUE(parseDesktopEntry("[Desktop Entry]\nExec=x\nTerminal=true\n")->terminal);
}

} // namespace
