#include "FakeBrowser.h"

#include <gtest/gtest.h>

#include <shellapi.h>

PrivateClassesRoot::PrivateClassesRoot(const wchar_t* name) : key_(TestRegistryKeyPath(name))
{
    const std::wstring classesPath = key_ + L"\\Classes";
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, classesPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &classes_, nullptr),
              ERROR_SUCCESS);
    // Only a successful override is undone by the destructor.
    overridden_ = classes_ && RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_) == ERROR_SUCCESS;
    EXPECT_TRUE(overridden_);
}

PrivateClassesRoot::~PrivateClassesRoot()
{
    // The override is removed before its key is closed and deleted.
    if (overridden_)
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    if (classes_)
        RegCloseKey(classes_);
    DeleteTestRegistryKey(key_);
}

void PrivateClassesRoot::Register(const wchar_t* extension, const wchar_t* progId, const std::wstring& command,
                                  DWORD type)
{
    // The byte counts include the terminating null.
    RegSetKeyValueW(classes_, extension, nullptr, REG_SZ, progId,
                    static_cast<DWORD>((wcslen(progId) + 1) * sizeof(wchar_t)));
    const std::wstring commandKey = std::wstring(progId) + L"\\shell\\open\\command";
    RegSetKeyValueW(classes_, commandKey.c_str(), nullptr, type, command.c_str(),
                    static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
}

FakeBrowser::FakeBrowser(const std::wstring& program)
{
    // classes_ already hides every real browser.
    EXPECT_TRUE(FileExists(program)) << Utf8(program);
    // Quoting keeps a program path or address with spaces as one argument each.
    classes_.Register(L".htm", L"BrambleleafTest.Page", L"\"" + program + L"\" \"%1\"");
    log_ = scratch_.Path(L"browser.log");
    SetEnvironmentVariableW(L"BG_FAKE_BROWSER_LOG", log_.c_str());
}

FakeBrowser::~FakeBrowser()
{
    // A null value deletes the variable.
    SetEnvironmentVariableW(L"BG_FAKE_BROWSER_LOG", nullptr);
}

std::wstring FakeBrowser::WaitForAddress(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    // The log appears by a rename, and the renaming handle may still hold it
    // for a moment (under Wine it refuses a reader then): read until it opens.
    std::string bytes;
    // Unsigned subtraction keeps the timeout right across a GetTickCount wrap.
    while (!Started() || !ReadBytes(log_, bytes)) {
        if (GetTickCount() - start > milliseconds)
            return L"";
        Sleep(20);
    }
    // The log holds UTF-16. An odd trailing byte is dropped.
    const std::wstring commandLine(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine.c_str(), &count);
    // Two arguments means the program name and one address. Any other count gives "".
    std::wstring address = arguments && count == 2 ? arguments[1] : L"";
    LocalFree(arguments);
    return address;
}
