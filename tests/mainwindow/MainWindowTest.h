// The main window under test: the real template, created by the program's
// own start-up steps, with its options kept under a private registry key.
// Message boxes and choosers it opens are worked by a DialogDriver.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "Keys.h"
#include "MainDialog.h"
#include "TestSupport.h"

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and shows the window on its first page (as the program does);
    // `prepare` runs on the object before its window exists. `object`, when
    // given, is the (derived) object to use; the fixture takes it over.
    MainDialog& Open(const std::function<void(MainDialog&)>& prepare = nullptr, MainDialog* object = nullptr);
    // Destroys the window and the object, and drops a WM_QUIT its closing posted.
    void CloseWindow();

    // A control of one of the four pages.
    HWND PageControl(mPage& page, int id) const;
    // The command of a page control as a click on it sends it: through the
    // page. A key that ended a box or sheet the command opened is checked.
    void Click(mPage& page, int id);
    // A command of the main window itself or of one of its menus.
    void Command(UINT id);

    // Runs the thread's messages until done() answers true; false after
    // the time-out. A WM_QUIT is noted (quitPosted) and dropped.
    bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 30000);

    // The caption of the program's own message boxes.
    static constexpr const wchar_t* kTitle = L"Brambleleaf";

    std::unique_ptr<MainDialog> dialog;
    std::wstring registryKey;
    bool quitPosted = false;
    ScratchFolder scratch{L"bg-window"};

private:
    bool savedBatchMode = false;
};

// The text of a window (for a combo box with an edit field: that text).
std::wstring TextOf(HWND window);
bool IsChecked(HWND button);

// A message box step of a DialogDriver: presses OK.
void PressOk(HWND dialog);

// A key that changes the page, and the page (by index) it should show.
struct PageKey {
    const char* keys;
    UINT key;
    unsigned modifiers;
    int page;
};
