// A stand-in web browser for the tests that open addresses: the project's
// fake_browser.exe is registered for ".htm" under a private classes root
// while the object lives, so no real browser can ever be found or started.
// The stand-in writes its command line into a log file and does nothing else.
#pragma once

#include <windows.h>

#include <string>

#include "TestSupport.h"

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
    std::wstring key_;
    std::wstring log_;
    HKEY classes_ = nullptr;
};

// The stand-in built by tests/framework/helpers: its Windows path, from the
// host path the build gives (BG_FAKE_BROWSER).
#ifdef BG_FAKE_BROWSER
inline std::wstring FakeBrowserProgram()
{
    return WinePathOfHostPath(BG_FAKE_BROWSER);
}
#endif
