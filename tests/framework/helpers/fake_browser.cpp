// Records the command line it was started with into the file named by the
// environment variable BG_FAKE_BROWSER_LOG (UTF-16, no terminator), written
// under a temporary name first so that a reader never sees half of it.
#include <windows.h>

#include <cwchar>
#include <string>

int main()
{
    wchar_t logPath[4096] = {};
    const DWORD length = GetEnvironmentVariableW(L"BG_FAKE_BROWSER_LOG", logPath, 4096);
    if (length == 0 || length >= 4096)
        return 2;
    const std::wstring finalPath(logPath);
    const std::wstring partPath = finalPath + L".part";

    const wchar_t* commandLine = GetCommandLineW();
    HANDLE file = CreateFileW(partPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    const DWORD bytes = static_cast<DWORD>(std::wcslen(commandLine) * sizeof(wchar_t));
    DWORD written = 0;
    const BOOL ok = WriteFile(file, commandLine, bytes, &written, nullptr);
    CloseHandle(file);
    if (!ok || written != bytes)
        return 4;
    return MoveFileExW(partPath.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 5;
}
