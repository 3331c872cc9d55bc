// Property sheets: binding at start, OK, Apply and Cancel decided by the
// created pages in order, a refusing page brought to the front, closing,
// wizard flags, the pages' answers to the sheet's notifications, and the
// loop that holds a modal sheet (its keys, its owner, the focus after it).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <uxtheme.h>

#include <string>
#include <vector>

#include "AppModule.h"
#include "Application.h"
#include "Keys.h"
#include "PropertySheet.h"
#include "TestSupport.h"
#include "test_resource.h"
#include "test_sheets_ids.h"

namespace {

using Log = std::vector<std::string>;

class TestPage : public VPropertyPage {
public:
    TestPage(int templateId, const char* pageName, Log& sharedLog) : name(pageName), log(sharedLog)
    {
        pageDescriptor.hInstance = GetAppResources();
        pageDescriptor.pszTemplate = MAKEINTRESOURCEW(templateId);
    }

    bool OnInitialUpdate() override
    {
        ++created;
        // What the page asks itself, before the sheet could do anything
        // more with the page's window.
        backgroundBefore = ThemeDialogTexture();
        const bool result = VPropertyPage::OnInitialUpdate();
        backgroundAfter = ThemeDialogTexture();
        return result;
    }
    // What was asked of uxtheme for the page's background (Wine's uxtheme
    // keeps it in a window property; IsThemeDialogTextureEnabled cannot tell
    // the tab's texture from the plain themed background).
    ULONG ThemeDialogTexture() const { return HandleToUlong(GetPropW(hwnd, L"ux_dialogtheme")); }
    bool OnOK() override
    {
        log.push_back(name + ".ok");
        return VPropertyPage::OnOK() && acceptOK;
    }
    bool OnCancel() override
    {
        log.push_back(name + ".cancel");
        return acceptCancel;
    }
    void OnHelp() override { ++helpCalls; }
    bool OnKillActive() override { return keepActive; }
    int OnSetActive() override { return activation; }
    bool OnWizardBack() override { return wizardGoesOn; }
    bool OnWizardNext() override { return wizardGoesOn; }
    bool OnWizardFinish() override { return preventFinish; }

    std::string name;
    Log& log;
    int created = 0;
    ULONG backgroundBefore = 0;
    ULONG backgroundAfter = 0;
    int helpCalls = 0;
    bool acceptOK = true;
    bool acceptCancel = true;
    bool keepActive = false;
    int activation = 0;
    bool wizardGoesOn = true;
    bool preventFinish = false;
};

// Once running, a sheet is driven by the steps it posts to itself.
constexpr UINT WM_DRIVE = WM_APP + 17;

class TestSheet : public VPropertySheet {
public:
    enum Step { Nothing, ShowAllThenOK, CloseMessage, PostCancel, ClosePage, CtrlTab, Quit };

    bool OnInitialUpdate() override
    {
        ++initialised;
        if (step != Nothing)
            PostMessageW(hwnd, WM_DRIVE, 0, 0);
        return VPropertySheet::OnInitialUpdate();
    }
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DRIVE) {
            switch (step) {
            case ShowAllThenOK:
                for (int index = pages.count - 1; index >= 0; --index)
                    SendMessageW(window, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
                PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
                break;
            case CloseMessage:
                SendMessageW(window, WM_CLOSE, 0, 0);
                break;
            case PostCancel:
                PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
                break;
            case ClosePage:
                // As a multi-line edit answers Esc: a close request to its page.
                pageBeforeClose = reinterpret_cast<HWND>(SendMessageW(window, PSM_GETCURRENTPAGEHWND, 0, 0));
                PostMessageW(pageBeforeClose, WM_CLOSE, 0, 0);
                break;
            case CtrlTab:
                if (wParam == 0) {
                    // Through the loop that holds the sheet.
                    HWND edit = GetDlgItem(
                        reinterpret_cast<HWND>(SendMessageW(window, PSM_GETCURRENTPAGEHWND, 0, 0)), IDC_SHEET_EDIT);
                    SetFocus(edit);
                    PostKey(VK_TAB, kCtrl);
                    SetTimer(window, WM_DRIVE, 20, nullptr);
                } else {
                    HWND tabs = reinterpret_cast<HWND>(SendMessageW(window, PSM_GETTABCONTROL, 0, 0));
                    pageAfterKey = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
                    HWND page = reinterpret_cast<HWND>(SendMessageW(window, PSM_GETCURRENTPAGEHWND, 0, 0));
                    focusOnPageField = GetFocus() == GetDlgItem(page, IDC_SHEET_EDIT);
                    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
                }
                break;
            case Quit:
                // The program is ending while the sheet is held.
                PostQuitMessage(3);
                break;
            default:
                break;
            }
            return 0;
        }
        // The step after a key, once the key has been handled and checked.
        if (message == WM_TIMER && wParam == WM_DRIVE) {
            if (!KeysInFlight()) {
                KillTimer(window, WM_DRIVE);
                PostMessageW(window, WM_DRIVE, 1, 0);
            }
            return 0;
        }
        return VPropertySheet::WindowProc(window, message, wParam, lParam);
    }

    Step step = Nothing;
    int initialised = 0;
    HWND pageBeforeClose = nullptr;
    int pageAfterKey = -1;
    bool focusOnPageField = false;
};

// Ends a modal sheet that did not end by itself, so a fault fails the test
// instead of hanging it.
TestSheet* runningSheet = nullptr;
bool watchdogFired = false;

void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD)
{
    watchdogFired = true;
    if (runningSheet && runningSheet->hwnd)
        PostMessageW(runningSheet->hwnd, WM_COMMAND, IDCANCEL, 0);
}

bool RunModal(TestSheet& sheet, VWindow& owner, DWORD extraFlags = PSH_NOAPPLYNOW)
{
    runningSheet = &sheet;
    watchdogFired = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10000, Watchdog);
    const bool ran = sheet.Run(&owner, true, 0, extraFlags);
    KillTimer(nullptr, timer);
    runningSheet = nullptr;
    EXPECT_FALSE(watchdogFired);
    return ran;
}

void CALLBACK QuitStandIn(HWND, UINT, UINT_PTR, DWORD)
{
    PostQuitMessage(99);
}

void Press(VPropertySheet& sheet, UINT id)
{
    SendMessageW(sheet.hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(sheet.hwnd, static_cast<int>(id))));
}

HWND CurrentPage(VPropertySheet& sheet)
{
    return reinterpret_cast<HWND>(SendMessageW(sheet.hwnd, PSM_GETCURRENTPAGEHWND, 0, 0));
}

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
    }

    Log log;
    TestPage first{IDD_SHEET_PAGE1, "first", log};
    TestPage second{IDD_SHEET_PAGE2, "second", log};
    TestPage third{IDD_SHEET_PAGE3, "third", log};
    VWindow owner;  // no window: the sheet is top-level
    TestSheet sheet;

    void AddPages()
    {
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        sheet.AddPage(&third);
    }
};

TEST_F(PropertySheetTest, ModelessOKAsksTheCreatedPagesInOrder)
{
    // How many pages were shown before OK, and who is asked.
    const struct {
        int shown;
        Log asked;
    } cases[] = {
        {1, {"first.ok"}},
        {3, {"first.ok", "second.ok", "third.ok"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Log pageLog;
        TestPage pageOne{IDD_SHEET_PAGE1, "first", pageLog};
        TestPage pageTwo{IDD_SHEET_PAGE2, "second", pageLog};
        TestPage pageThree{IDD_SHEET_PAGE3, "third", pageLog};
        TestSheet modeless;
        modeless.AddPage(&pageOne);
        modeless.AddPage(&pageTwo);
        modeless.AddPage(&pageThree);

        ASSERT_TRUE(modeless.Run(&owner, false, 0, PSH_NOAPPLYNOW));
        HWND sheetWindow = modeless.hwnd;
        ASSERT_TRUE(sheetWindow && IsWindow(sheetWindow));
        EXPECT_EQ(1, modeless.initialised);
        EXPECT_FALSE(modeless.IsModal());
        EXPECT_TRUE(modeless.IsBound());
        EXPECT_NE(nullptr, modeless.pageDescriptors);
        // Only the start page exists so far.
        EXPECT_NE(nullptr, pageOne.hwnd);
        EXPECT_EQ(nullptr, pageTwo.hwnd);
        EXPECT_EQ(CurrentPage(modeless), pageOne.hwnd);

        for (int index = 1; index < c.shown; ++index)
            SendMessageW(sheetWindow, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(sheetWindow, PSM_SETCURSEL, 0, 0);
        Press(modeless, IDOK);

        EXPECT_EQ(c.asked, pageLog);
        EXPECT_FALSE(IsWindow(sheetWindow));
        EXPECT_EQ(nullptr, modeless.hwnd);
        EXPECT_EQ(nullptr, modeless.pageDescriptors);
    }
}

// Every page takes the tab's background (with visual styles the tab's
// texture, not the dialog's grey), and asks for it itself: the system's
// sheet may ask too, but only once the page has been made.
TEST_F(PropertySheetTest, EveryPageTakesTheTabsBackground)
{
    AddPages();
    ASSERT_TRUE(sheet.Run(&owner, false, 0, PSH_NOAPPLYNOW));
    for (int index = 1; index < 3; ++index)
        SendMessageW(sheet.hwnd, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
    for (TestPage* page : {&first, &second, &third}) {
        SCOPED_TRACE(page->name);
        EXPECT_EQ(page->backgroundBefore, 0u);
        EXPECT_EQ(page->backgroundAfter, static_cast<ULONG>(ETDT_ENABLETAB));
        EXPECT_EQ(page->ThemeDialogTexture(), static_cast<ULONG>(ETDT_ENABLETAB));
    }
    Press(sheet, IDCANCEL);
    EXPECT_EQ(sheet.hwnd, nullptr);
}

TEST_F(PropertySheetTest, RefusingPageBecomesCurrentAndApplyNeverCloses)
{
    AddPages();
    ASSERT_TRUE(sheet.Run(&owner, false, 0, 0));
    SendMessageW(sheet.hwnd, PSM_SETCURSEL, 1, 0);
    SendMessageW(sheet.hwnd, PSM_SETCURSEL, 0, 0);
    ASSERT_EQ(CurrentPage(sheet), first.hwnd);

    // The second page refuses: the first has already agreed; the second is
    // brought to the front and the sheet stays open.
    second.acceptOK = false;
    Press(sheet, IDOK);
    EXPECT_EQ((Log{"first.ok", "second.ok"}), log);
    ASSERT_TRUE(IsWindow(sheet.hwnd));
    EXPECT_EQ(CurrentPage(sheet), second.hwnd);

    // Apply asks every created page but never closes, even when all agree.
    second.acceptOK = true;
    log.clear();
    Press(sheet, VPropertySheet::ApplyButtonId);
    EXPECT_EQ((Log{"first.ok", "second.ok"}), log);
    ASSERT_TRUE(IsWindow(sheet.hwnd));

    // Cancel refused by the first page.
    first.acceptCancel = false;
    log.clear();
    Press(sheet, IDCANCEL);
    EXPECT_EQ((Log{"first.cancel"}), log);
    ASSERT_TRUE(IsWindow(sheet.hwnd));
    EXPECT_EQ(CurrentPage(sheet), first.hwnd);

    first.acceptCancel = true;
    log.clear();
    Press(sheet, IDCANCEL);
    EXPECT_EQ((Log{"first.cancel", "second.cancel"}), log);
    EXPECT_EQ(nullptr, sheet.hwnd);
}

TEST_F(PropertySheetTest, ClosingAModelessSheetCancelsIt)
{
    const UINT closers[] = {WM_SYSCOMMAND, WM_CLOSE};
    for (UINT closer : closers) {
        SCOPED_TRACE(closer);
        Log pageLog;
        TestPage pageOne{IDD_SHEET_PAGE1, "first", pageLog};
        TestSheet modeless;
        modeless.AddPage(&pageOne);
        ASSERT_TRUE(modeless.Run(&owner, false, 0, PSH_NOAPPLYNOW));
        HWND sheetWindow = modeless.hwnd;
        SendMessageW(sheetWindow, closer, closer == WM_SYSCOMMAND ? SC_CLOSE : 0, 0);
        EXPECT_EQ((Log{"first.cancel"}), pageLog);
        EXPECT_FALSE(IsWindow(sheetWindow));
    }
}

TEST_F(PropertySheetTest, ModalSheetRunsToItsEnd)
{
    AddPages();
    sheet.step = TestSheet::ShowAllThenOK;
    EXPECT_TRUE(RunModal(sheet, owner));
    EXPECT_EQ(1, sheet.initialised);
    EXPECT_TRUE(sheet.IsModal());
    // Every page was created and each one agreed to OK, in tab order.
    EXPECT_EQ(1, first.created);
    EXPECT_EQ(1, second.created);
    EXPECT_EQ(1, third.created);
    EXPECT_EQ((Log{"first.ok", "second.ok", "third.ok"}), log);
    EXPECT_EQ(nullptr, sheet.hwnd);
    EXPECT_EQ(nullptr, first.hwnd);
}

TEST_F(PropertySheetTest, ModalSheetClosedByMessageIsCancelled)
{
    AddPages();
    sheet.step = TestSheet::CloseMessage;
    EXPECT_TRUE(RunModal(sheet, owner));
    EXPECT_EQ((Log{"first.cancel"}), log);
    EXPECT_EQ(nullptr, sheet.hwnd);
}

// A page never closes itself: a close request to it (a multi-line edit's
// answer to Esc) cancels the sheet, as Esc does anywhere in it.
TEST_F(PropertySheetTest, AClosedPageCancelsTheModalSheet)
{
    AddPages();
    sheet.step = TestSheet::ClosePage;
    EXPECT_TRUE(RunModal(sheet, owner));
    ASSERT_NE(nullptr, sheet.pageBeforeClose);
    EXPECT_EQ((Log{"first.cancel"}), log);
    EXPECT_EQ(nullptr, sheet.hwnd);
}

// The loop that holds a modal sheet gives it its keys first: Ctrl+Tab in a
// page's field shows the next page, and the keyboard goes on in its field.
TEST_F(PropertySheetTest, CtrlTabChangesTheModalSheetsPage)
{
    AddPages();
    sheet.step = TestSheet::CtrlTab;
    EXPECT_TRUE(RunModal(sheet, owner));
    EXPECT_EQ(1, sheet.pageAfterKey) << "the page shown after Ctrl+Tab";
    EXPECT_EQ(1, second.created);
    EXPECT_TRUE(sheet.focusOnPageField) << "the focus is not in the field of the page shown";
}

// When a held sheet closes, the focus is back on the control the user left,
// whatever owns the sheet: a dialog would find its own again, a plain
// window would leave it on its frame.
TEST_F(PropertySheetTest, TheFocusComesBackToTheControlItLeft)
{
    for (const bool dialogOwner : {true, false}) {
        SCOPED_TRACE(dialogOwner ? "a dialog as owner" : "a plain window as owner");
        VDialog dialog;
        VWindow plain;
        VWindow& holder = dialogOwner ? static_cast<VWindow&>(dialog) : plain;
        if (dialogOwner) {
            ASSERT_TRUE(dialog.CreateModeless(nullptr, IDD_TEST_DDX));
        } else {
            const wchar_t* frameClass =
                TestWindowClass(L"BgSheetOwner", DefWindowProcW, GetSysColorBrush(COLOR_WINDOW));
            HWND frame = CreateWindowExW(0, frameClass, L"Owner", WS_OVERLAPPEDWINDOW, 40, 40, 320, 200, nullptr,
                                         nullptr, GetModuleHandleW(nullptr), nullptr);
            int top = 10;
            for (int id : {IDC_TEST_EDIT, IDC_TEST_EDIT2}) {
                CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, top, 200, 24,
                                frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                nullptr);
                top += 30;
            }
            ASSERT_TRUE(plain.Attach(frame, false));
        }
        ShowWindow(holder.hwnd, SW_SHOW);
        SetForegroundWindow(holder.hwnd);
        HWND left = GetDlgItem(holder.hwnd, IDC_TEST_EDIT2);
        SetFocus(left);
        ASSERT_EQ(GetFocus(), left);

        Log pageLog;
        TestPage page{IDD_SHEET_PAGE1, "first", pageLog};
        TestSheet held;
        held.AddPage(&page);
        held.step = TestSheet::PostCancel;
        EXPECT_TRUE(RunModal(held, holder));
        EXPECT_TRUE(IsWindowEnabled(holder.hwnd));
        EXPECT_EQ(GetFocus(), left);
        DestroyWindow(holder.hwnd);
    }
}

// The program may end while a sheet is held (its main window closed, the
// session ending): the sheet ends, and the loop of the program ends too,
// with the code it was given.
TEST_F(PropertySheetTest, AQuitWhileTheSheetIsHeldEndsTheProgramsLoop)
{
    AddPages();
    sheet.step = TestSheet::Quit;
    EXPECT_TRUE(RunModal(sheet, owner));
    EXPECT_EQ(nullptr, sheet.hwnd);
    // A quit that never comes is stood in for after a while, with another code.
    const UINT_PTR standIn = SetTimer(nullptr, 0, 5000, QuitStandIn);
    EXPECT_EQ(RunMessageLoop(&owner), 3);
    KillTimer(nullptr, standIn);
}

TEST_F(PropertySheetTest, WizardFinishButtonOnlyForModalWizards)
{
    for (bool modal : {true, false}) {
        SCOPED_TRACE(modal);
        Log pageLog;
        TestPage pageOne{IDD_SHEET_PAGE1, "first", pageLog};
        TestPage pageTwo{IDD_SHEET_PAGE2, "second", pageLog};
        TestSheet wizard;
        wizard.AddPage(&pageOne);
        wizard.AddPage(&pageTwo);
        wizard.header.dwFlags = PSH_WIZARD;
        if (modal) {
            wizard.step = TestSheet::PostCancel;
            EXPECT_TRUE(RunModal(wizard, owner, PSH_WIZARDHASFINISH));
            EXPECT_TRUE(wizard.header.dwFlags & PSH_WIZARDHASFINISH);
            EXPECT_FALSE(wizard.header.dwFlags & PSH_MODELESS);
        } else {
            ASSERT_TRUE(wizard.Run(&owner, false, 0, PSH_WIZARDHASFINISH));
            EXPECT_FALSE(wizard.header.dwFlags & PSH_WIZARDHASFINISH);
            EXPECT_TRUE(wizard.header.dwFlags & PSH_MODELESS);
            wizard.Close();
        }
        EXPECT_TRUE(wizard.header.dwFlags & (PSH_PROPSHEETPAGE | PSH_USECALLBACK));
        EXPECT_EQ(nullptr, wizard.hwnd);
    }
}

TEST_F(PropertySheetTest, PagesAnswerTheSheetsNotifications)
{
    AddPages();
    ASSERT_TRUE(sheet.Run(&owner, false, 0, PSH_NOAPPLYNOW));
    ASSERT_NE(nullptr, first.hwnd);

    struct Case {
        UINT code;
        int activation;
        bool keepActive, wizardGoesOn, preventFinish;
        LRESULT expect;
    };
    const Case cases[] = {
        {static_cast<UINT>(PSN_SETACTIVE), 0, false, true, false, 0},
        {static_cast<UINT>(PSN_SETACTIVE), -1, false, true, false, -1},
        {static_cast<UINT>(PSN_SETACTIVE), IDD_SHEET_PAGE3, false, true, false, IDD_SHEET_PAGE3},
        {static_cast<UINT>(PSN_KILLACTIVE), 0, true, true, false, 1},
        {static_cast<UINT>(PSN_KILLACTIVE), 0, false, true, false, 0},
        {static_cast<UINT>(PSN_WIZBACK), 0, false, true, false, 0},
        {static_cast<UINT>(PSN_WIZBACK), 0, false, false, false, -1},
        {static_cast<UINT>(PSN_WIZNEXT), 0, false, true, false, 0},
        {static_cast<UINT>(PSN_WIZNEXT), 0, false, false, false, -1},
        {static_cast<UINT>(PSN_WIZFINISH), 0, false, true, true, 1},
        {static_cast<UINT>(PSN_WIZFINISH), 0, false, true, false, 0},
        {static_cast<UINT>(PSN_HELP), 0, false, true, false, 0},
        // Left to default processing; never the internal "not handled" value.
        {static_cast<UINT>(PSN_APPLY), 0, false, true, false, PSNRET_NOERROR},
        {static_cast<UINT>(PSN_QUERYCANCEL), 0, false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code) * 10 + static_cast<int>(c.expect));
        first.activation = c.activation;
        first.keepActive = c.keepActive;
        first.wizardGoesOn = c.wizardGoesOn;
        first.preventFinish = c.preventFinish;
        NMHDR header{};
        header.hwndFrom = sheet.hwnd;
        header.code = c.code;
        EXPECT_EQ(c.expect, SendMessageW(first.hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)));
    }
    EXPECT_EQ(1, first.helpCalls);
    sheet.Close();
    EXPECT_EQ(nullptr, sheet.hwnd);
}

}  // namespace
