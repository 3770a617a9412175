// Real cmd.exe commands through the interpreter process of the program's runner: what reaches
// the exchange files, the exit status and the error output, a batch file picked from a folder
// whose name needs quoting, and stopping a command together with everything it started.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/command/command_line.h"
#include "core/script/chain_script.h"
#include "core/script/script_command.h"
#include "core/script/script_header.h"
#include "platform/run/ansi_exchange_text_win32.h"
#include "platform/system/ansi_text_win32.h"
#include "platform/run/interpreter_process_win32.h"
#include "support/code_page_win32.h"

namespace {

using namespace olvenar;
using namespace std::string_literals;

// cmd's exit status for a command that it cannot find.
constexpr unsigned long kCommandNotFound = 9009;

std::wstring temporaryFolder()
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, length);
}

std::wstring thisProgramsFolder()
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH + 1);
    std::wstring path(buffer, length);
    return path.substr(0, path.find_last_of(L"\\/"));
}

void writeFile(const std::wstring &path, const std::string &bytes)
{
    // Shared as the tool's own save shares it: the interpreter of the run before had the file as
    // its standard input, and Wine lets go of a finished process's handles a moment after its
    // end is signalled.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size());
}

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::wstring &path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0)
        bytes.append(chunk, read);
    CloseHandle(file);
    return bytes;
}

void removeTree(const std::wstring &folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

bool runsUnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

struct Ran
{
    unsigned long exitCode = 0;
    std::string output;      // the output exchange file's text, LF line ends, UTF-8
    std::string errorOutput; // the bytes of standard error
};

class InterpreterProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int count = 0;
        // A private working folder whose name needs quoting, as a user's temporary folder may.
        // Wine hands out the same process ids again, and a folder that an earlier run could not
        // remove (a handle let go of late) may hold the name: the next free one is taken.
        bool made = false;
        do {
            folder = temporaryFolder() + L"olvenar run " + std::to_wstring(GetCurrentProcessId())
                     + L"-" + std::to_wstring(++count);
            made = CreateDirectoryW(folder.c_str(), nullptr);
        } while (!made && GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(made);
        input = folder + L"\\tmp1.txt";
        output = folder + L"\\tmp2.txt";
        errorOutput = folder + L"\\stderr.txt";
    }
    void TearDown() override { removeTree(folder); }

    // Saves `text` as the run cycle does, runs the line and waits for its end.
    Ran run(const std::string &command, const std::string &text = {}, const std::string &p1 = {},
            const std::string &p2 = {}, const std::string &p3 = {})
    {
        writeFile(input, encodeAnsiExchangeText(wideFromUtf8(text)));
        InterpreterProcess process;
        std::wstring error;
        const bool started = process.start(ComposeCommandLine(command, p1, p2, p3), input, output,
                                           errorOutput, error);
        EXPECT_TRUE(started) << utf8FromWide(error);
        EXPECT_TRUE(process.waitForEnd(60000)) << "the command did not end";
        Ran ran;
        ran.exitCode = process.exitCode();
        ran.output = utf8FromWide(decodeAnsiExchangeText(readFile(output).value_or("")));
        ran.errorOutput = readFile(errorOutput).value_or("");
        return ran;
    }

    std::string utf8Path(const std::wstring &path) const { return utf8FromWide(path); }

    std::wstring folder;
    std::wstring input;
    std::wstring output;
    std::wstring errorOutput;
};

TEST_F(InterpreterProcessTest, BatchFileFromAFolderThatNeedsQuotingGetsItsParametersAndInput)
{
    // The folder's name holds a space and Japanese: the command line reaches cmd as wide text,
    // whatever the ANSI code page.
    const std::wstring scripts = folder + L"\\フィルター 集";
    ASSERT_TRUE(CreateDirectoryW(scripts.c_str(), nullptr));
    writeFile(scripts + L"\\copy lines.bat",
              "@echo off\r\necho [%1] [%2] [%3]\r\nfind \"line\"\r\n");
    const std::string fullPath =
        ComposeFullPath(utf8Path(scripts), "copy lines.bat", kWindowsSeparator);
    const std::optional<std::string> command =
        ScriptCommand(fullPath, CommandInterpreter::WindowsCmd);
    ASSERT_TRUE(command);
    EXPECT_EQ(*command, "\"" + fullPath + "\"");

    // The middle parameter empty: the third moves up, as in the program.
    const Ran ran = run(*command, "line one\nskipped\nline two\n", "1", "", "/");
    EXPECT_EQ(ran.exitCode, 0u);
    EXPECT_EQ(ran.output, "[1] [/] []\nline one\nline two\n");
}

TEST_F(InterpreterProcessTest, ExitStatusAndErrorOutputAreReported)
{
    writeFile(folder + L"\\fail.bat", "@echo off\r\necho partial\r\necho broken 1>&2\r\nexit /b 3\r\n");
    const Ran ran = run(QuotePathForInterpreter(utf8Path(folder + L"\\fail.bat"),
                                                CommandInterpreter::WindowsCmd));
    EXPECT_EQ(ran.exitCode, 3u);
    EXPECT_EQ(ran.output, "partial\n");
    EXPECT_NE(ran.errorOutput.find("broken"), std::string::npos) << ran.errorOutput;
}

TEST_F(InterpreterProcessTest, MissingCommandIsReportedAndTheInputFileStaysIntact)
{
    const std::string text = "keep me\n花子\n";
    const Ran ran = run("olvenar-no-such-command", text, "a");
    EXPECT_EQ(ran.exitCode, kCommandNotFound);
    EXPECT_FALSE(ran.errorOutput.empty()) << "cmd says nothing on standard error";
    EXPECT_EQ(readFile(input), encodeAnsiExchangeText(wideFromUtf8(text)));
    // The output file was made for the run, empty.
    EXPECT_EQ(readFile(output), ""s);
}

TEST_F(InterpreterProcessTest, CommandStartsInTheCurrentDirectory)
{
    wchar_t current[MAX_PATH + 1];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, current);
    const Ran ran = run("cd");
    EXPECT_EQ(ran.output, utf8FromWide(std::wstring(current, length)) + "\n");
}

TEST_F(InterpreterProcessTest, JapaneseLinesPassThroughAFilterAsTheCodePageHoldsThem)
{
    const Ran ran = run("find", "日本語 abc\nxyz\n花子 abc\n", "\"abc\"");
    EXPECT_EQ(ran.exitCode, 0u);
    if (olvenar_test::ansiCodePage() == 932) {
        EXPECT_EQ(ran.output, "日本語 abc\n花子 abc\n");
    } else {
        // Each character that the code page lacks shows as "?"; the rest of the line is kept.
        EXPECT_EQ(ran.output, "??? abc\n?? abc\n");
    }
}

TEST_F(InterpreterProcessTest, SortOrdersTheLines)
{
    const Ran ran = run("sort", "pear\napple\nfig\n");
    if (ran.exitCode == kCommandNotFound)
        GTEST_SKIP() << "this system has no sort command";
    EXPECT_EQ(ran.exitCode, 0u);
    EXPECT_EQ(ran.output, "apple\nfig\npear\n");
}

TEST_F(InterpreterProcessTest, FindstrKeepsTheMatchingLines)
{
    const Ran ran = run("findstr", "foo 1\nbar\nfoo 2\n", "foo");
    if (ran.exitCode == kCommandNotFound)
        GTEST_SKIP() << "this system has no findstr command";
    if (runsUnderWine() && ran.output.empty())
        GTEST_SKIP() << "this Wine's findstr is a stub that finds nothing";
    EXPECT_EQ(ran.exitCode, 0u);
    EXPECT_EQ(ran.output, "foo 1\nfoo 2\n");
}

TEST_F(InterpreterProcessTest, EveryCommandOfTheLineReadsAndWritesTheExchangeFiles)
{
    // Fault: the redirections stood at the end of the line, so they bound to its last command
    // alone: the first command of a pipeline read nothing, and what a command before "&" wrote
    // was lost.
    const std::wstring other = folder + L"\\other.txt";
    const std::wstring kept = folder + L"\\kept.txt";
    writeFile(other, "other a\r\nother b\r\n");
    struct Case
    {
        const char *name;
        std::string command;
        std::string output;
    };
    const Case cases[] = {
        {"a pipeline", "find \"a\" | find \"b\"", "ab 1\nab 4\n"},
        {"commands one after another", "echo first& find \"4\"", "first\nab 4\n"},
        // The first command reads the whole input; the next one reads a file of the user's.
        {"a command after one that succeeded",
         "find \"a 2\" && find \"b\" < \"" + utf8Path(other) + "\"", "a 2\nother b\n"},
        {"the user's own input file", "find \"b\" < \"" + utf8Path(other) + "\"", "other b\n"},
        {"the user's own output file",
         "find \"b 3\" > \"" + utf8Path(kept) + "\"& find \"a\" < \"" + utf8Path(other) + "\"",
         "other a\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Ran ran = run(c.command, "ab 1\na 2\nb 3\nab 4\n");
        EXPECT_EQ(ran.output, c.output) << ran.errorOutput;
    }
    EXPECT_EQ(readFile(kept), "b 3\r\n"s);
}

// Starts a command that runs until it is ended, below a second interpreter, and waits until
// the innermost program has said who it is. Gives that program's process, or null.
HANDLE startLongCommand(InterpreterProcess &process, const std::wstring &folder,
                        const std::wstring &input, const std::wstring &output,
                        const std::wstring &errorOutput)
{
    const std::wstring idFile = folder + L"\\sleeper id.txt";
    const std::string sleeper = QuotePathForInterpreter(
        utf8FromWide(thisProgramsFolder() + L"\\olvenar_test_sleeper.exe"),
        CommandInterpreter::WindowsCmd);
    const std::string command = "cmd /c " + sleeper;
    DeleteFileW(idFile.c_str());
    writeFile(input, "");
    std::wstring error;
    if (!process.start(ComposeCommandLine(command, "\"" + utf8FromWide(idFile) + "\"", "", ""),
                       input, output, errorOutput, error)) {
        ADD_FAILURE() << utf8FromWide(error);
        return nullptr;
    }
    for (int waited = 0; waited < 600; ++waited) {
        if (const std::optional<std::string> id = readFile(idFile); id && !id->empty())
            return OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                               DWORD(std::stoul(*id)));
        if (!process.isRunning())
            break;
        Sleep(50);
    }
    ADD_FAILURE() << "the long command never started: "
                  << readFile(errorOutput).value_or("(no error output)");
    return nullptr;
}

TEST_F(InterpreterProcessTest, StoppingEndsTheInterpreterAndEverythingItStarted)
{
    for (const bool byDestruction : {false, true}) {
        SCOPED_TRACE(byDestruction ? "the process object goes" : "endTree");
        auto process = std::make_unique<InterpreterProcess>();
        HANDLE innermost = startLongCommand(*process, folder, input, output, errorOutput);
        ASSERT_TRUE(innermost);
        EXPECT_TRUE(process->isRunning());
        EXPECT_EQ(WaitForSingleObject(innermost, 0), DWORD(WAIT_TIMEOUT));

        if (byDestruction) {
            process.reset();
        } else {
            process->endTree();
            EXPECT_TRUE(process->waitForEnd(10000));
            EXPECT_FALSE(process->isRunning());
            EXPECT_EQ(process->exitCode(), InterpreterProcess::kStoppedExitCode);
        }
        EXPECT_EQ(WaitForSingleObject(innermost, 10000), DWORD(WAIT_OBJECT_0))
            << "a program that the command started outlived the stop";
        CloseHandle(innermost);
    }
}

TEST_F(InterpreterProcessTest, ALongCommandIsSeenRunningUntilItEnds)
{
    InterpreterProcess process;
    HANDLE innermost = startLongCommand(process, folder, input, output, errorOutput);
    ASSERT_TRUE(innermost);
    EXPECT_FALSE(process.waitForEnd(300));
    EXPECT_TRUE(process.isRunning());
    TerminateProcess(innermost, 5);
    CloseHandle(innermost);
    // The inner interpreter ends with its program's status, and so does the outer one.
    EXPECT_TRUE(process.waitForEnd(10000));
    EXPECT_EQ(process.exitCode(), 5u);
}

// Fault: a program that the command started and left running outlived the run without a word.
TEST_F(InterpreterProcessTest, WhatTheCommandLeavesRunningIsEndedAndCounted)
{
    const std::wstring idFile = folder + L"\\left id.txt";
    const std::string sleeper = QuotePathForInterpreter(
        utf8FromWide(thisProgramsFolder() + L"\\olvenar_test_sleeper.exe"),
        CommandInterpreter::WindowsCmd);
    writeFile(input, "");
    InterpreterProcess process;
    std::wstring error;
    ASSERT_TRUE(process.start(ComposeCommandLine("start \"\" /b " + sleeper,
                                                 "\"" + utf8FromWide(idFile) + "\"", "", ""),
                              input, output, errorOutput, error))
        << utf8FromWide(error);
    HANDLE left = nullptr;
    for (int waited = 0; waited < 600 && !left; ++waited) {
        if (const std::optional<std::string> id = readFile(idFile); id && !id->empty())
            left = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION,
                               FALSE, DWORD(std::stoul(*id)));
        else
            Sleep(50);
    }
    ASSERT_TRUE(left) << "the program was never started";
    EXPECT_TRUE(process.waitForEnd(10000)) << "the interpreter did not end";
    // The program, and whatever else the system counts in the job beside it (Wine's own).
    EXPECT_GE(process.endLeftovers(), 1);
    EXPECT_EQ(WaitForSingleObject(left, 10000), DWORD(WAIT_OBJECT_0))
        << "the program that the command left running outlived the run";
    CloseHandle(left);
}

// Fault: a saved chain's step that held a tag ("#PDEF=") was read as one when the chain was
// picked. In a batch file it is written without it, and runs as the steps run written as they
// are: one step as a command line of its own, several as a pipeline of parenthesized steps.
TEST_F(InterpreterProcessTest, ASavedChainWhoseStepsHoldTagsRunsAsTheyRan)
{
    const std::string text = "a #PDEF= #HINT 100%\nb #PDEF=\nc #hint\n";
    struct Case
    {
        const char *name;
        std::vector<std::string> steps;
        std::string plain; // the steps as a command line
    };
    const Case cases[] = {
        {"one step", {"find \"#PDEF=\""}, "find \"#PDEF=\""},
        {"a pipeline", {"find \"#PDEF=\"", "find \"#HINT\""},
         "(find \"#PDEF=\") | (find \"#HINT\")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChainScript chain;
        chain.description = "tags";
        chain.steps = c.steps;
        const std::string script = ChainScriptText(chain, CommandInterpreter::WindowsCmd);
        EXPECT_TRUE(ReadScriptHeader(script).defaults.empty()) << script;
        const std::wstring path = folder + L"\\chain.bat";
        writeFile(path, script);
        const Ran ran =
            run(QuotePathForInterpreter(utf8Path(path), CommandInterpreter::WindowsCmd), text);
        EXPECT_EQ(ran.exitCode, 0u) << ran.errorOutput;
        const Ran plain = run(c.plain, text);
        EXPECT_EQ(ran.output, plain.output) << ran.errorOutput;
        EXPECT_NE(ran.output.find("a #PDEF= #HINT 100%\n"), std::string::npos) << ran.output;
        EXPECT_EQ(ran.output.find("c #hint"), std::string::npos) << ran.output;
    }
}

} // namespace
