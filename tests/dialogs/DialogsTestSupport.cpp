/*
 * Implements the helpers the dialog tests share. A Script turns each Act into a DialogDriver step
 * that looks up the thread's dialog by the act's caption and runs its action on it. The driver is
 * also given a check that reports whether the next step's dialog is open yet, or that every step
 * has run. The fixture's SetUp sets the program title and registers the common control classes;
 * OmitFoldersGuard copies the omit list when it is built and writes the copy back when it is
 * destroyed.
 */
#include "DialogsTestSupport.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <new>

#include "Application.h"
#include "OmitFolders.h"

Script::Script(std::vector<Act> acts)
    : acts_(std::move(acts)), driver_(Steps(), [this] { return NextDialogOpen(); })
{
}

std::vector<DialogDriver::Step> Script::Steps()
{
    std::vector<DialogDriver::Step> steps;
    for (size_t index = 0; index < acts_.size(); ++index) {
        // Each step captures the index, not an Act reference, and looks the act up in acts_ when
        // it runs.
        steps.push_back([this, index](HWND) {
            const Act& act = acts_[index];
            HWND dialog = FindThreadWindow(L"#32770", act.caption);
            // A missing dialog records a failure without throwing, so the later steps and the
            // modal call still go on.
            if (dialog == nullptr) {
                ADD_FAILURE() << "step " << index << ": no dialog \"" << Utf8(act.caption) << "\"";
                return;
            }
            act.action(dialog);
        });
    }
    return steps;
}

bool Script::NextDialogOpen() const
{
    // stepsRun counts the steps already run, so it is also the index of the next one.
    const size_t next = driver_.stepsRun;
    return next >= acts_.size() || FindThreadWindow(L"#32770", acts_[next].caption) != nullptr;
}

bool OnItsBoxsBackground(const std::vector<COLORREF>& pixels)
{
    // An empty capture fails, as does a first pixel that is not the button face colour or any pure
    // white pixel.
    return !pixels.empty() && pixels.front() == GetSysColor(COLOR_BTNFACE) &&
           std::find(pixels.begin(), pixels.end(), RGB(255, 255, 255)) == pixels.end();
}

std::wstring MessageText(HWND box)
{
    return WindowText(GetDlgItem(box, 0xFFFF));
}

void ExpectNoApplyNorHelpButton(HWND sheet)
{
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, 0x3021)));
    EXPECT_EQ(GetWindowLongW(sheet, GWL_EXSTYLE) & WS_EX_CONTEXTHELP, 0);
}

void DialogsTest::SetUp()
{
    GetApplication()->title.Assign(L"Brambleleaf");
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
}

// --- lists -------------------------------------------------------------------------------

OmitFoldersGuard::OmitFoldersGuard() : saved_(TextsOf(omitFolders)) {}

OmitFoldersGuard::~OmitFoldersGuard()
{
    SetTexts(omitFolders, saved_);
}
