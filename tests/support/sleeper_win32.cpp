// A command that runs until it is ended: writes its process id to the file named by its one
// argument, then sleeps for two minutes. Tests start it below cmd.exe to see that stopping a
// run ends everything the run started.
#include <windows.h>
#include <shellapi.h>

#include <string>

int main()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 2)
        return 2;
    const std::string id = std::to_string(GetCurrentProcessId());
    // Written under another name and renamed, so that a reader never sees half of it.
    const std::wstring partial = std::wstring(arguments[1]) + L".partial";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    DWORD written = 0;
    WriteFile(file, id.data(), DWORD(id.size()), &written, nullptr);
    CloseHandle(file);
    if (!MoveFileExW(partial.c_str(), arguments[1], MOVEFILE_REPLACE_EXISTING))
        return 4;
    Sleep(120000);
    return 0;
}
