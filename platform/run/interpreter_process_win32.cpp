#include "platform/run/interpreter_process_win32.h"

#include <windows.h>

#include "core/command/interpreter_line.h"
#include "platform/system/ansi_text_win32.h"

namespace {

std::wstring systemMessage(DWORD code)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : L"error " + std::to_wstring(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r'))
        message.pop_back();
    return message;
}

// The interpreter that %ComSpec% names; without it, cmd.exe of the system folder. Always a
// full path, so that a program of that name in the current folder is never the one started.
std::wstring interpreterPath()
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetEnvironmentVariableW(L"ComSpec", buffer, MAX_PATH + 1);
    if (length > 0 && length <= MAX_PATH)
        return std::wstring(buffer, length);
    const UINT folder = GetSystemDirectoryW(buffer, MAX_PATH + 1);
    if (folder > 0 && folder <= MAX_PATH)
        return std::wstring(buffer, folder) + L"\\cmd.exe";
    return L"C:\\Windows\\System32\\cmd.exe";
}

HANDLE openInheritable(const wchar_t *path, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void closeIfOpen(HANDLE handle)
{
    if (handle && handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
}

} // namespace

InterpreterProcess::~InterpreterProcess()
{
    if (isRunning()) {
        endTree();
        waitForEnd(5000);
    }
    closeIfOpen(m_process);
    closeIfOpen(m_job);
}

bool InterpreterProcess::start(const std::string &composedLine, const std::wstring &inputPath,
                               const std::wstring &outputPath,
                               const std::wstring &errorOutputPath, std::wstring &error)
{
    closeIfOpen(m_process);
    closeIfOpen(m_job);
    m_process = nullptr;
    m_job = nullptr;

    const std::wstring program = interpreterPath();
    const std::string arguments = olvenar::WindowsInterpreterArguments(composedLine);
    // The program's own name comes first, as every program expects to find it.
    std::wstring commandLine = L"\"" + program + L"\" " + wideFromUtf8(arguments);

    // The interpreter's own standard handles are the exchange files, so that every command of
    // a pipeline or a list reads and writes where the interpreter does; its standard error
    // goes to a file of its own.
    HANDLE input = openInheritable(inputPath.c_str(), GENERIC_READ, OPEN_EXISTING);
    if (input == INVALID_HANDLE_VALUE) {
        error = systemMessage(GetLastError()) + L"\n" + inputPath;
        return false;
    }
    HANDLE output = openInheritable(outputPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
    if (output == INVALID_HANDLE_VALUE) {
        error = systemMessage(GetLastError()) + L"\n" + outputPath;
        closeIfOpen(input);
        return false;
    }
    HANDLE errorOut = openInheritable(errorOutputPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
    if (errorOut == INVALID_HANDLE_VALUE) {
        error = systemMessage(GetLastError()) + L"\n" + errorOutputPath;
        closeIfOpen(input);
        closeIfOpen(output);
        return false;
    }

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = errorOut;
    PROCESS_INFORMATION started = {};
    // Suspended until it is in the job, so that nothing it starts can escape the job.
    const BOOL ok = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                   CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT,
                                   nullptr, nullptr, &startup, &started);
    const DWORD startError = GetLastError();
    closeIfOpen(input);
    closeIfOpen(output);
    closeIfOpen(errorOut);
    if (!ok) {
        error = systemMessage(startError) + L"\n" + program;
        return false;
    }

    // The processes of a job end together, and what a process of the job starts joins it.
    // Where the tool itself runs in a job that allows no job below it (before Windows 8), the
    // command runs without one, and stopping it ends the interpreter alone.
    m_job = CreateJobObjectW(nullptr, nullptr);
    if (m_job) {
        // The job's processes end with its last handle: with the tool, however it ends.
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    if (m_job && !AssignProcessToJobObject(m_job, started.hProcess)) {
        CloseHandle(m_job);
        m_job = nullptr;
    }
    m_process = started.hProcess;
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    return true;
}

bool InterpreterProcess::isRunning() const
{
    return m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

bool InterpreterProcess::waitForEnd(unsigned long msecs) const
{
    return !m_process || WaitForSingleObject(m_process, msecs) != WAIT_TIMEOUT;
}

unsigned long InterpreterProcess::exitCode() const
{
    DWORD code = 0;
    if (m_process)
        GetExitCodeProcess(m_process, &code);
    return code;
}

void InterpreterProcess::endTree()
{
    if (m_job)
        TerminateJobObject(m_job, UINT(kStoppedExitCode));
    else if (m_process)
        TerminateProcess(m_process, UINT(kStoppedExitCode));
}

int InterpreterProcess::endLeftovers()
{
    if (!m_job)
        return 0;
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    if (!QueryInformationJobObject(m_job, JobObjectBasicAccountingInformation, &accounting,
                                   sizeof accounting, nullptr))
        return 0;
    const int leftover = int(accounting.ActiveProcesses);
    if (leftover > 0)
        TerminateJobObject(m_job, UINT(kStoppedExitCode));
    return leftover;
}
