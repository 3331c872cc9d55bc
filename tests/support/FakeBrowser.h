// A stand-in web browser for the tests that open addresses: the project's
// fake_browser.exe is registered for ".htm" under a private classes root
// while the object lives, so no real browser can ever be found or started.
// The stand-in writes its command line into a log file and does nothing else.
#pragma once

#include <windows.h>

#include <string>

#include "TestSupport.h"

// A private, empty HKEY_CLASSES_ROOT for this process while the object
// lives (a key below the tests' own registry key), for file associations
// that the tests choose.
class PrivateClassesRoot {
public:
    explicit PrivateClassesRoot(const wchar_t* name);
    ~PrivateClassesRoot();
    PrivateClassesRoot(const PrivateClassesRoot&) = delete;
    PrivateClassesRoot& operator=(const PrivateClassesRoot&) = delete;

    // Whether the private root is in place.
    bool Ready() const { return overridden_; }
    HKEY Key() const { return classes_; }
    // extension -> progId -> shell\open\command = command
    void Register(const wchar_t* extension, const wchar_t* progId, const std::wstring& command, DWORD type = REG_SZ);

private:
    std::wstring key_;
    HKEY classes_ = nullptr;
    bool overridden_ = false;
};

class FakeBrowser {
public:
    // program: the stand-in's path as a Windows path.
    explicit FakeBrowser(const std::wstring& program);
    ~FakeBrowser();
    FakeBrowser(const FakeBrowser&) = delete;
    FakeBrowser& operator=(const FakeBrowser&) = delete;

    // The one argument the browser was started with; "" when it did not
    // start in time.
    std::wstring WaitForAddress(DWORD milliseconds = 20000);
    // Whether the browser has been started at all.
    bool Started() const { return FileExists(log_); }

private:
    ScratchFolder scratch_{L"bg_fake_browser"};
    PrivateClassesRoot classes_{L"FakeBrowser"};
    std::wstring log_;
};

// The stand-in built by tests/framework/helpers: its Windows path, from the
// host path the build gives (BG_FAKE_BROWSER).
#ifdef BG_FAKE_BROWSER
inline std::wstring FakeBrowserProgram()
{
    return WinePathOfHostPath(BG_FAKE_BROWSER);
}
#endif
