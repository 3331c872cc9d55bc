// Launch (with a stand-in browser registered under a private classes root,
// so no real browser is ever started), Help and the two popup menus.
#include <cstdlib>
#include <string>
#include <vector>

#include "CiSkip.h"
#include "DdeServer.h"
#include "DialogDriver.h"
#include "FakeBrowser.h"
#include "MainWindowTest.h"
#include "resource.h"

namespace {

class LaunchTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Open();
    }

    void Launch(const std::wstring& typedPath)
    {
        SetWindowTextW(PageControl(dialog->tabWindow.basicPage, IDC_SAVEPATH), typedPath.c_str());
        Command(IDC_LAUNCH);
    }

    // The only browser there is while the test runs.
    FakeBrowser browser{FakeBrowserProgram()};
};

// The popup menu shown by a command, and where: ended again at once.
struct ShownMenu {
    int items = -1;
    RECT place{};
};

ShownMenu* shownMenu = nullptr;

void CALLBACK EndShownMenu(HWND, UINT, UINT_PTR timer, DWORD)
{
    // This thread's menu: other test programs on the display may show theirs.
    HWND menuWindow = FindThreadWindow(L"#32768");
    if (!menuWindow)
        return;
    KillTimer(nullptr, timer);
    if (shownMenu) {
        auto menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
        shownMenu->items = GetMenuItemCount(menu);
        GetWindowRect(menuWindow, &shownMenu->place);
    }
    EndMenu();
}

}  // namespace

TEST_F(LaunchTest, LaunchOpensTheWrittenPageInTheBrowser)
{
    const std::wstring page = scratch.File(L"out\\Page.htm", "<html></html>");
    DialogDriver driver({PressOk}, nullptr, L"Brambleleaf Error");
    Launch(page);
    // The page's own path, as one argument.
    EXPECT_EQ(browser.WaitForAddress(), page);
    EXPECT_EQ(driver.stepsRun, 0u);
}

// A page typed relative to the current folder reaches the browser as its
// full path: as typed, a started browser would take this name for a switch,
// and one reached over DDE would look for it in its own folder.
TEST_F(LaunchTest, ARelativePageReachesTheBrowserAsItsFullPath)
{
    const std::wstring name = L"--renderer-cmd-prefix=calc.htm";
    const std::wstring page = scratch.File(name, "<html></html>");
    scratch.Folder(L"out");
    const CurrentFolder here(scratch.Root());
    ASSERT_TRUE(here.entered);
    std::vector<std::wstring> requests;
    {
        DdeServer running({L"IEXPLORE"});
        ASSERT_TRUE(running.registered);
        for (const std::wstring& typed : {name, L"out\\..\\" + name})
            Launch(typed);
        requests = running.Requests();
    }
    EXPECT_FALSE(browser.Started());
    Launch(name);

    const std::wstring item = L"\"" + page + L"\",,-1,,,,";
    EXPECT_EQ(requests, (std::vector<std::wstring>{item, item}));
    EXPECT_EQ(browser.WaitForAddress(), page);
}

TEST_F(LaunchTest, LaunchBeforeTheFileExistsAsksForSave)
{
    scratch.File(L"out\\Older.htm", "old");
    for (const std::wstring& path : {scratch.Path(L"out\\Page.htm"), scratch.Folder(L"out")}) {
        DialogDriver driver({PressOk}, nullptr, L"Brambleleaf Error");
        Launch(path);
        EXPECT_EQ(driver.stepsRun, 1u) << Utf8(path);
        EXPECT_EQ(driver.seenText, L"Please use Save before trying to view the generated output.");
    }
    PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(browser.Started());
}

TEST_F(LaunchTest, HelpComesFromTheSystemFolderOnly)
{
    // The decoy control beside this program is what an ordinary search
    // takes: Wine prefers a library in the program's folder to its own.
    std::wstring decoy = ProgramPath();
    decoy.replace(decoy.rfind(L'\\') + 1, std::wstring::npos, L"hhctrl.ocx");
    wchar_t found[MAX_PATH] = {};
    if (HMODULE ordinary = LoadLibraryW(L"hhctrl.ocx")) {
        GetModuleFileNameW(ordinary, found, MAX_PATH);
        FreeLibrary(ordinary);
    }
    if (_wcsicmp(found, decoy.c_str()) != 0)
        SKIP_OR_FAIL_UNDER_CI("an ordinary search does not take the decoy " + Utf8(decoy) + " but " + Utf8(found));

    Command(IDM_HELP);
    ASSERT_NE(dialog->helpLibrary.module, nullptr);
    wchar_t loaded[MAX_PATH] = {};
    GetModuleFileNameW(dialog->helpLibrary.module, loaded, MAX_PATH);
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(_wcsnicmp(loaded, system, wcslen(system)), 0) << Utf8(loaded);
    // Whatever HTML Help opened for the missing file goes again.
    PumpUntil([] { return false; }, 500);
}

TEST_F(LaunchTest, PopupMenusOpenAtTheirButtons)
{
    struct Case {
        HWND owner;
        int id;
        int items;
    };
    const Case cases[] = {{dialog->hwnd, IDC_OPTIONS_MENU, 7},
                          {dialog->tabWindow.advancedPage.hwnd, IDC_DETAILS_MENU, 6}};
    for (const Case& c : cases) {
        dialog->tabWindow.SelectPage(c.id == IDC_DETAILS_MENU ? 2 : 0);
        HWND button = GetDlgItem(c.owner, c.id);
        RECT buttonPlace{};
        GetWindowRect(button, &buttonPlace);
        ShownMenu shown;
        shownMenu = &shown;
        SetTimer(nullptr, 0, 50, EndShownMenu);
        SendMessageW(c.owner, WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        shownMenu = nullptr;
        EXPECT_EQ(shown.items, c.items) << c.id;
        // Its left edge at the button's centre, centred on it vertically.
        const LONG centreX = (buttonPlace.left + buttonPlace.right) / 2;
        const LONG centreY = (buttonPlace.top + buttonPlace.bottom) / 2;
        EXPECT_EQ(shown.place.left, centreX) << c.id;
        EXPECT_LE(std::abs((shown.place.top + shown.place.bottom) / 2 - centreY), 2) << c.id;
    }
}
