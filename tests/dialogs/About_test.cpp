// The product information box: its three lines from the version resource
// (or none), and its link label, which opens the maker's web site through
// the browser link and leaves the box open.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "About.h"
#include "DdeServer.h"
#include "DialogsTestSupport.h"
#include "MainDialog.h"
#include "ModuleResources.h"
#include "Screenshot.h"
#include "WebAddresses.h"
#include "resource.h"

namespace {

// The information box has no caption.
const wchar_t kBoxCaption[] = L"";

// appVersionInfo is not loaded in the test program unless a test loads it.
class AboutTest : public DialogsTest {
protected:
    void TearDown() override { appVersionInfo.Load(L""); }

    ScratchFolder scratch{L"bg_about"};
    VWindow owner;
};

TEST_F(AboutTest, InfoCommandShowsNameNoticeAndVersionFromTheVersionResource)
{
    const std::wstring withoutResource = scratch.File(L"plain.txt", "no version here");
    const struct {
        const char* name;
        std::wstring loadedFrom;
        std::wstring text;
    } cases[] = {
        {"test version resource", ProgramPath(),
         L"Brambleleaf Test\r\nCopyright (C) Test Makers\r\nVersion: 2.2.18 Gold\r\n"},
        {"no version resource", withoutResource, L"\r\n\r\nVersion: \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        appVersionInfo.Load(c.loadedFrom.c_str());
        MainDialog main;
        std::wstring shown;
        LONG style = 0;
        Script script({{kBoxCaption, [&](HWND box) {
                            HWND text = GetDlgItem(box, IDC_ABOUT_TEXT);
                            shown = WindowText(text);
                            style = GetWindowLongW(text, GWL_STYLE);
                            Press(box, IDOK);
                        }}});
        EXPECT_EQ(main.OnCommand(0, IDC_INFO, nullptr), 0);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(shown, c.text);
        EXPECT_TRUE((style & ES_MULTILINE) && (style & ES_READONLY));
    }
}

TEST_F(AboutTest, LinkOpensTheMakersSiteInTheBrowserAndTheBoxStaysOpen)
{
    FakeBrowser browser(FakeBrowserProgram());
    mAbout box;
    bool stayedOpen = false;
    LOGFONTW font{};
    Script script({
        {kBoxCaption, [&](HWND dialog) {
             GetObjectW(box.link.font.handle, sizeof font, &font);
             HWND label = GetDlgItem(dialog, IDC_ABOUT_LINK);
             PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_LINK, STN_CLICKED), reinterpret_cast<LPARAM>(label));
         }},
        {kBoxCaption, [&](HWND dialog) {
             stayedOpen = true;
             Press(dialog, IDCANCEL);  // Escape closes it as OK does
         }},
    });
    EXPECT_EQ(box.DoModal(&owner, IDD_ABOUT), IDCANCEL);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(browser.WaitForAddress(), kMakerWebSite);
    EXPECT_EQ(box.link.textColour, RGB(0, 0, 255));
    EXPECT_TRUE(font.lfUnderline);
}

// A running browser (the DDE server) answers each opening before the call
// returns, so the openings can be counted once the box is closed.
TEST_F(AboutTest, ADoubleClickOnTheLinkOpensTheSiteOnce)
{
    FakeBrowser browser(FakeBrowserProgram());
    DdeServer runningBrowser({L"IEXPLORE", L"NETSCAPE"});
    ASSERT_TRUE(runningBrowser.registered);
    mAbout box;
    Script script({
        {kBoxCaption, [&](HWND dialog) {
             HWND label = GetDlgItem(dialog, IDC_ABOUT_LINK);
             // Notifications that are no click.
             EnableWindow(label, FALSE);
             EnableWindow(label, TRUE);
             // What a double click gives the label: a click, then STN_DBLCLK.
             for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
                 PostMessageW(label, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(4, 4));
         }},
        {kBoxCaption, [&](HWND dialog) { Press(dialog, IDOK); }},
    });
    EXPECT_EQ(box.DoModal(&owner, IDD_ABOUT), IDOK);
    EXPECT_TRUE(script.Done());
    const std::vector<std::wstring> openings = runningBrowser.Requests();
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].find(kMakerWebSite), 1u) << Utf8(openings[0]);  // after the opening quote
    EXPECT_FALSE(browser.Started());
}

// From the keyboard: OK has the focus at the start (Enter closes the box),
// Tab reaches the link, which shows its focus, and Enter and Space open the
// site there, the box staying open. The link stands on the box's own
// background, not on a white box.
TEST_F(AboutTest, TheLinkIsReachedByTabAndOpensWithEnterAndSpace)
{
    FakeBrowser browser(FakeBrowserProgram());
    DdeServer runningBrowser({L"IEXPLORE", L"NETSCAPE"});
    ASSERT_TRUE(runningBrowser.registered);
    mAbout box;
    std::vector<int> focused;
    LinkPixels link;
    const auto note = [&] { focused.push_back(GetDlgCtrlID(GetFocus())); };
    Script script({
        {kBoxCaption, [&](HWND dialog) {
             note();
             link.unfocused = ClientPixels(GetDlgItem(dialog, IDC_ABOUT_LINK));
             PostKey(VK_TAB);
         }},
        {kBoxCaption, [&](HWND dialog) {
             note();
             link.focused = ClientPixels(GetDlgItem(dialog, IDC_ABOUT_LINK));
             TakeScreenshot(dialog, L"about-link-focused");
             PostKey(VK_RETURN);
         }},
        {kBoxCaption, [&](HWND) {
             note();
             PostKey(VK_SPACE);
         }},
        {kBoxCaption, [&](HWND) {
             note();
             PostKey(VK_TAB);
         }},
        {kBoxCaption, [&](HWND) {
             note();
             PostKey(VK_RETURN);
         }},
    });
    EXPECT_EQ(box.DoModal(&owner, IDD_ABOUT), IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(focused, (std::vector<int>{IDOK, IDC_ABOUT_LINK, IDC_ABOUT_LINK, IDC_ABOUT_LINK, IDOK}));
    const std::vector<std::wstring> openings = runningBrowser.Requests();
    ASSERT_EQ(openings.size(), 2u);
    for (const std::wstring& opening : openings)
        EXPECT_EQ(opening.find(kMakerWebSite), 1u) << Utf8(opening);
    EXPECT_FALSE(browser.Started());
    EXPECT_NE(link.focused, link.unfocused) << "no focus rectangle";
    EXPECT_TRUE(OnItsBoxsBackground(link.unfocused));
}

// The text's frame stands clear of the banner and the link, inside the box:
// rectangles that touch count as overlapping.
TEST_F(AboutTest, TheTextFrameKeepsClearOfTheBannerAndTheLink)
{
    mAbout box;
    RECT frame{}, banner{}, link{}, inside{};
    Script script({{kBoxCaption, [&](HWND dialog) {
                        const auto placeOf = [dialog](HWND control) {
                            RECT place{};
                            GetWindowRect(control, &place);
                            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
                            return place;
                        };
                        frame = placeOf(GetDlgItem(dialog, IDC_ABOUT_TEXT));
                        link = placeOf(GetDlgItem(dialog, IDC_ABOUT_LINK));
                        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                            if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP)
                                banner = placeOf(child);
                        }
                        GetClientRect(dialog, &inside);
                        Press(dialog, IDOK);
                    }}});
    box.DoModal(&owner, IDD_ABOUT);
    EXPECT_TRUE(script.Done());
    ASSERT_FALSE(IsRectEmpty(&banner));
    RECT around = frame;
    InflateRect(&around, 1, 1);
    RECT common{};
    EXPECT_FALSE(IntersectRect(&common, &around, &banner));
    EXPECT_FALSE(IntersectRect(&common, &around, &link));
    InflateRect(&inside, -1, -1);
    EXPECT_TRUE(IntersectRect(&common, &around, &inside) && EqualRect(&common, &around));
}

TEST_F(AboutTest, ScreenshotAbout)
{
    appVersionInfo.Load(ProgramPath().c_str());
    mAbout box;
    Script script({{kBoxCaption, [&](HWND dialog) {
                        TakeScreenshot(dialog, L"about");
                        Press(dialog, IDOK);
                    }}});
    box.DoModal(&owner, IDD_ABOUT);
    EXPECT_TRUE(script.Done());
}

}  // namespace
