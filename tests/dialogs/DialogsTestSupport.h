// Helpers of the dialog tests: a script that works the modal dialogs a call
// opens, one step per dialog caption; the base fixture; the omit list as
// plain texts.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "FakeBrowser.h"
#include "Keys.h"
#include "LinkedList.h"
#include "TestSupport.h"

// One step: when a dialog with this caption is open, act on it.
struct Act {
    std::wstring caption;
    std::function<void(HWND dialog)> action;
};

// Runs its steps in order while the test's modal call runs; a step whose
// dialog does not appear fails the test, and a dialog left open after the
// last step is cancelled.
class Script {
public:
    explicit Script(std::vector<Act> acts);
    // Every step ran and nothing had to be cancelled.
    bool Done() const { return driver_.stepsRun == acts_.size() && !driver_.timedOut; }

private:
    std::vector<DialogDriver::Step> Steps();
    bool NextDialogOpen() const;

    std::vector<Act> acts_;
    DialogDriver driver_;
};

// What a link label shows, for the link tests: whether the screen shows it
// on its box's own background (its corner in that colour, not one white
// pixel) and what it shows focused and not.
struct LinkPixels {
    std::vector<COLORREF> unfocused;
    std::vector<COLORREF> focused;
};
bool OnItsBoxsBackground(const std::vector<COLORREF>& pixels);

// The text of a message box.
std::wstring MessageText(HWND box);

// A sheet shows neither an Apply button nor the "?" button.
void ExpectNoApplyNorHelpButton(HWND sheet);

// The program's title (the caption of its message boxes) and the common controls.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override;
};

// Keeps the process-wide omit list as it was before the test.
class OmitFoldersGuard {
public:
    OmitFoldersGuard();
    ~OmitFoldersGuard();

private:
    std::vector<std::wstring> saved_;
};
