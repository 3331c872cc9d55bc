#include "FakeBrowser.h"

#include <gtest/gtest.h>

#include <shellapi.h>

FakeBrowser::FakeBrowser(const std::wstring& program)
{
    key_ = TestRegistryKeyPath(L"FakeBrowser");
    const std::wstring classesPath = key_ + L"\\Classes";
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, classesPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &classes_, nullptr),
              ERROR_SUCCESS);
    // From here on no real browser can be found.
    EXPECT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_), ERROR_SUCCESS);

    EXPECT_TRUE(FileExists(program)) << Utf8(program);
    const std::wstring command = L"\"" + program + L"\" \"%1\"";
    const wchar_t progId[] = L"BrambleleafTest.Page";
    RegSetKeyValueW(classes_, L".htm", nullptr, REG_SZ, progId, sizeof(progId));
    RegSetKeyValueW(classes_, L"BrambleleafTest.Page\\shell\\open\\command", nullptr, REG_SZ, command.c_str(),
                    static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    log_ = scratch_.Path(L"browser.log");
    SetEnvironmentVariableW(L"BG_FAKE_BROWSER_LOG", log_.c_str());
}

FakeBrowser::~FakeBrowser()
{
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    if (classes_)
        RegCloseKey(classes_);
    DeleteTestRegistryKey(key_);
    SetEnvironmentVariableW(L"BG_FAKE_BROWSER_LOG", nullptr);
}

std::wstring FakeBrowser::WaitForAddress(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (!Started()) {
        if (GetTickCount() - start > milliseconds)
            return L"";
        Sleep(20);
    }
    std::string bytes;
    ReadBytes(log_, bytes);
    const std::wstring commandLine(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine.c_str(), &count);
    std::wstring address = arguments && count == 2 ? arguments[1] : L"";
    LocalFree(arguments);
    return address;
}
