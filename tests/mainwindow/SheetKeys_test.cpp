// The sheets the main window opens, from the keyboard alone: keys are posted
// to the control that has the focus, with the thread's key state set as a
// keyboard sets it, and go through the loop that holds the sheet, as a
// user's keys do; after each the focus is checked (Keys.h).
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <iterator>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "ImagesSheet.h"
#include "MainWindowTest.h"
#include "OmitSheet.h"
#include "resource.h"

namespace {

constexpr const wchar_t* kOmitCaption = L"Select Folders to Omit";
constexpr const wchar_t* kImagesCaption = L"File Type Images";

// The index of the sheet's page shown, -1 for none.
int ShownPage(HWND sheet)
{
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    return tabs ? static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)) : -1;
}

class SheetKeysTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        SetModifiers(kNone);
        MainWindowTest::TearDown();
    }

    // The window with an input folder of one sub-folder and this pattern.
    MainDialog& OpenWithPattern(const wchar_t* pattern)
    {
        const std::wstring fav = scratch.Folder(L"Fav");
        scratch.Folder(L"Fav\\Sub");
        MainDialog& window = Open();
        window.options.favPath.Assign(fav.c_str());
        window.options.omitPattern.Assign(pattern);
        window.RefreshPages();
        window.ShowPage(2);
        SetFocus(PageControl(window.tabWindow.advancedPage, IDC_OMIT_PATHS));
        return window;
    }
};

}  // namespace

// Esc cancels the sheet wherever the focus is, the multi-line pattern box
// included (which hands Esc to its page as a close request): nothing typed
// is kept, and the keyboard is back in the main window.
TEST_F(SheetKeysTest, EscCancelsTheOmitSheetFromEveryPage)
{
    struct Case {
        const char* name;
        int page;
    } cases[] = {{"in the folder tree", 0}, {"in the pattern box", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainDialog& window = OpenWithPattern(L"Temp");
        HWND button = PageControl(window.tabWindow.advancedPage, IDC_OMIT_PATHS);
        HWND pageAfterEsc = nullptr;
        bool pageShownAfterEsc = false;
        HWND focusAfterEsc = nullptr;
        DialogDriver driver({[&](HWND sheet) {
                                 SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(c.page), 0);
                                 if (c.page == 1)
                                     SetFocus(GetDlgItem(window.omitSheet->patternPage.hwnd, IDC_OMIT_PATTERN));
                                 else
                                     SetFocus(window.omitSheet->treePage.tree.hwnd);
                                 TypeKeys(L";Old");
                                 PostKey(VK_ESCAPE);
                             },
                             // Only while the sheet is still open after Esc.
                             [&](HWND sheet) {
                                 pageAfterEsc = reinterpret_cast<HWND>(
                                     SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                                 pageShownAfterEsc = pageAfterEsc && IsWindowVisible(pageAfterEsc);
                                 focusAfterEsc = GetFocus();
                                 Press(sheet, IDCANCEL);
                             }},
                            std::vector<std::wstring>{kOmitCaption});
        Click(window.tabWindow.advancedPage, IDC_OMIT_PATHS);
        EXPECT_EQ(driver.stepsRun, 1u) << "the sheet stayed open after Esc, its page "
                                       << (pageShownAfterEsc ? "shown" : "gone") << ", the focus on "
                                       << focusAfterEsc;
        EXPECT_FALSE(FindThreadWindow(L"#32770", kOmitCaption));
        EXPECT_EQ(std::wstring(window.options.omitPattern.Buffer()), L"Temp");
        EXPECT_EQ(GetFocus(), button);
        EXPECT_TRUE(IsWindowEnabled(window.hwnd));
        CloseWindow();
    }
}

// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp change the sheet's page
// from a control of the page, round the ends, as in the main window; Tab
// alone still moves through the page's controls.
TEST_F(SheetKeysTest, CtrlKeysChangeTheOmitSheetsPage)
{
    MainDialog& window = OpenWithPattern(L"");
    const PageKey steps[] = {
        {"Ctrl+Tab", VK_TAB, kCtrl, 1},           {"Ctrl+Tab round", VK_TAB, kCtrl, 0},
        {"Ctrl+Shift+Tab round", VK_TAB, kCtrl | kShift, 1}, {"Ctrl+PgDn round", VK_NEXT, kCtrl, 0},
        {"Ctrl+PgUp round", VK_PRIOR, kCtrl, 1},  {"Ctrl+PgUp", VK_PRIOR, kCtrl, 0},
    };
    std::vector<int> pages;
    std::vector<bool> focusInSheet;
    HWND sheetWindow = nullptr;
    std::vector<DialogDriver::Step> acts;
    acts.push_back([&](HWND sheet) {
        sheetWindow = sheet;
        SetFocus(window.omitSheet->treePage.tree.hwnd);
        PostKey(steps[0].key, steps[0].modifiers);
    });
    for (size_t i = 1; i <= std::size(steps); ++i) {
        acts.push_back([&, i](HWND sheet) {
            SetModifiers(kNone);
            pages.push_back(ShownPage(sheet));
            HWND focus = GetFocus();
            focusInSheet.push_back(focus && (focus == sheet || IsChild(sheet, focus)));
            if (i < std::size(steps))
                PostKey(steps[i].key, steps[i].modifiers);
            else
                Press(sheet, IDCANCEL);
        });
    }
    DialogDriver driver(acts, std::vector<std::wstring>{kOmitCaption});
    Click(window.tabWindow.advancedPage, IDC_OMIT_PATHS);
    ASSERT_EQ(driver.stepsRun, acts.size());
    std::vector<int> expected;
    for (const PageKey& step : steps)
        expected.push_back(step.page);
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(focusInSheet, std::vector<bool>(std::size(steps), true));
}

// The one-page File Type Images sheet: Ctrl+Tab stays on its page, where
// Tab would move from the list to OK.
TEST_F(SheetKeysTest, CtrlTabInTheImagesSheetStaysOnItsPage)
{
    MainDialog& window = Open();
    mPage& page = window.tabWindow.imagesPage;
    SendMessageW(PageControl(page, IDC_OVERRIDE_IMAGES), BM_SETCHECK, BST_CHECKED, 0);
    Click(page, IDC_OVERRIDE_IMAGES);
    int focusAfterCtrlTab = -1;
    int focusAfterTab = -1;
    DialogDriver driver({[&](HWND) { PostKey(VK_TAB, kCtrl); },
                         [&](HWND) {
                             SetModifiers(kNone);
                             focusAfterCtrlTab = GetDlgCtrlID(GetFocus());
                             PostKey(VK_TAB);
                         },
                         [&](HWND sheet) {
                             focusAfterTab = GetDlgCtrlID(GetFocus());
                             Press(sheet, IDCANCEL);
                         }},
                        nullptr, kImagesCaption);
    Click(page, IDC_MORE_IMAGES);
    EXPECT_EQ(driver.stepsRun, 3u);
    EXPECT_EQ(focusAfterCtrlTab, IDC_IMAGES_LIST);
    EXPECT_EQ(focusAfterTab, IDOK);
}

// The pattern box is no trap: Tab goes on to the sheet's OK and Shift+Tab
// back to the tabs, as from any other control of the sheet (the box itself
// takes Enter for a new line, and Ctrl+Tab as its own).
TEST_F(SheetKeysTest, TabLeavesThePatternBox)
{
    MainDialog& window = OpenWithPattern(L"Temp");
    HWND tabs = nullptr;
    std::vector<HWND> focused;
    std::vector<int> focusedIds;
    std::vector<std::wstring> focusedClasses;
    auto box = [&] { return GetDlgItem(window.omitSheet->patternPage.hwnd, IDC_OMIT_PATTERN); };
    auto note = [&] {
        HWND focus = GetFocus();
        wchar_t name[64] = {};
        GetClassNameW(focus, name, 64);
        focused.push_back(focus);
        focusedIds.push_back(GetDlgCtrlID(focus));
        focusedClasses.push_back(name);
    };
    DialogDriver driver({[&](HWND sheet) {
                             tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
                             SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
                             SetFocus(box());
                             PostKey(VK_TAB);
                         },
                         [&](HWND) {
                             note();
                             SetFocus(box());
                             PostKey(VK_TAB, kShift);
                         },
                         [&](HWND sheet) {
                             SetModifiers(kNone);
                             note();
                             Press(sheet, IDCANCEL);
                         }},
                        std::vector<std::wstring>{kOmitCaption});
    Click(window.tabWindow.advancedPage, IDC_OMIT_PATHS);
    ASSERT_EQ(driver.stepsRun, 3u);
    ASSERT_EQ(focused.size(), 2u);
    EXPECT_EQ(focusedIds[0], IDOK) << Utf8(focusedClasses[0]);
    EXPECT_EQ(focused[1], tabs) << Utf8(focusedClasses[1]);
    EXPECT_EQ(std::wstring(window.options.omitPattern.Buffer()), L"Temp");
}

namespace {

// What the user can change in the folder tree: every folder's mark (its
// state picture) and the folder selected.
struct TreeState {
    std::vector<UINT> marks;
    std::wstring selected;
    bool operator==(const TreeState& other) const { return marks == other.marks && selected == other.selected; }
};

std::wstring ItemText(HWND tree, HTREEITEM item)
{
    wchar_t text[MAX_PATH] = {};
    TVITEMW read{};
    read.mask = TVIF_TEXT;
    read.hItem = item;
    read.pszText = text;
    read.cchTextMax = MAX_PATH;
    return item && SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)) ? text : L"";
}

void AddMarks(HWND tree, HTREEITEM first, std::vector<UINT>& marks, int depth)
{
    for (HTREEITEM item = first; item && depth < 8; item = TreeView_GetNextSibling(tree, item)) {
        marks.push_back(TreeView_GetItemState(tree, item, TVIS_STATEIMAGEMASK));
        AddMarks(tree, TreeView_GetChild(tree, item), marks, depth + 1);
    }
}

TreeState StateOf(HWND tree)
{
    TreeState state;
    AddMarks(tree, TreeView_GetRoot(tree), state.marks, 0);
    state.selected = ItemText(tree, TreeView_GetSelection(tree));
    return state;
}

}  // namespace

// After a page key, from any control of the sheet, the keyboard goes on in
// the page shown: the focus is on its field, and what the user types lands
// there (in the pattern box, or in the folder tree, whose letters select a
// folder). Nothing of the page hidden changes: no mark of the tree, not its
// selection, not the pattern.
TEST_F(SheetKeysTest, TextTypedAfterAPageKeyLandsInThePageShown)
{
    const std::wstring fav = scratch.Folder(L"Fav");
    for (const wchar_t* folder : {L"Alpha", L"Old Private archive", L"Sub"})
        scratch.Folder(std::wstring(L"Fav\\") + folder);
    MainDialog& window = Open();
    window.options.favPath.Assign(fav.c_str());
    window.RefreshPages();
    window.ShowPage(2);
    SetFocus(PageControl(window.tabWindow.advancedPage, IDC_OMIT_PATHS));

    const struct Key {
        const char* name;
        UINT key;
        unsigned modifiers;
    } keys[] = {{"Ctrl+Tab", VK_TAB, kCtrl}, {"Ctrl+Shift+Tab", VK_TAB, kCtrl | kShift}, {"Ctrl+PgDn", VK_NEXT, kCtrl},
                {"Ctrl+PgUp", VK_PRIOR, kCtrl}};
    enum From { Tree, PatternBox, Tabs, OkButton, CancelButton };
    const struct Start {
        const char* name;
        From from;
        int page;
    } starts[] = {{"the tree", Tree, 0},       {"the pattern box", PatternBox, 1}, {"the tabs", Tabs, 1},
                  {"OK", OkButton, 0},         {"Cancel", CancelButton, 1}};
    struct Seen {
        std::string name;
        int shownPage = -1;
        bool focusOnField = false;
        std::wstring pattern;
        TreeState tree;
    };
    std::vector<Seen> seen;
    HWND box = nullptr, tree = nullptr;
    TreeState treeBefore;
    std::vector<DialogDriver::Step> acts;
    acts.push_back([&](HWND sheet) {
        SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
        SendMessageW(sheet, PSM_SETCURSEL, 0, 0);
        box = GetDlgItem(window.omitSheet->patternPage.hwnd, IDC_OMIT_PATTERN);
        tree = window.omitSheet->treePage.tree.hwnd;
        TreeView_SelectItem(tree, TreeView_GetRoot(tree));
        treeBefore = StateOf(tree);
    });
    for (const Start& start : starts) {
        for (const Key& key : keys) {
            acts.push_back([&, start, key](HWND sheet) {
                SetWindowTextW(box, L"");
                TreeView_SelectItem(tree, TreeView_GetRoot(tree));
                SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(start.page), 0);
                HWND from[] = {tree, box, reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)),
                               GetDlgItem(sheet, IDOK), GetDlgItem(sheet, IDCANCEL)};
                SetFocus(from[start.from]);
                seen.emplace_back();
                seen.back().name = std::string(key.name) + " from " + start.name;
                PostKey(key.key, key.modifiers);
            });
            acts.push_back([&](HWND sheet) {
                seen.back().shownPage = ShownPage(sheet);
                seen.back().focusOnField = GetFocus() == (seen.back().shownPage == 1 ? box : tree);
                // In the tree a letter selects the next folder it begins
                // ("s": Sub); one letter, since the tree would read letters
                // typed soon after the last case's as one word.
                TypeKeys(seen.back().shownPage == 1 ? L"Old stuff" : L"s");
            });
            acts.push_back([&](HWND) {
                seen.back().pattern = WindowText(box);
                seen.back().tree = StateOf(tree);
            });
        }
    }
    acts.push_back([&](HWND sheet) { Press(sheet, IDCANCEL); });
    DialogDriver driver(acts, std::vector<std::wstring>{kOmitCaption});
    Click(window.tabWindow.advancedPage, IDC_OMIT_PATHS);
    EXPECT_EQ(driver.stepsRun, acts.size()) << "the sheet closed before the last case";
    ASSERT_GE(treeBefore.marks.size(), 3u);  // and the placeholders of levels not yet filled

    for (size_t i = 0; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        SCOPED_TRACE(s.name);
        const int expectedPage = 1 - starts[i / std::size(keys)].page;
        EXPECT_EQ(s.shownPage, expectedPage);
        EXPECT_TRUE(s.focusOnField) << "the focus is not on the field of the page shown";
        EXPECT_EQ(s.tree.marks, treeBefore.marks) << "a mark of the tree changed";
        if (expectedPage == 1) {
            EXPECT_EQ(s.pattern, L"Old stuff");
            EXPECT_EQ(s.tree.selected, treeBefore.selected);
        } else {
            EXPECT_EQ(s.tree.selected, L"Sub");
            EXPECT_EQ(s.pattern, L"");
        }
    }
}

namespace {

// A click of the mouse's left button at a point of the screen, through the
// system's input, as a user's click comes.
bool ClickAt(POINT point)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv(point.x, 65535, width - 1);
        input.mi.dy = MulDiv(point.y, 65535, height - 1);
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    return SendInput(3, inputs, sizeof(INPUT)) == 3;
}

}  // namespace

// While the sheet is open the main window takes no click: Save, clicked
// beside the sheet, writes no page.
TEST_F(SheetKeysTest, TheMainWindowTakesNoClickWhileTheSheetIsOpen)
{
    MainDialog& window = OpenWithPattern(L"");
    const std::wstring page = scratch.Path(L"page.htm");
    window.options.savePath.Assign(page.c_str());
    window.RefreshPages();
    HWND save = GetDlgItem(window.hwnd, IDOK);
    HWND sheetWindow = nullptr;
    bool clicked = false;
    bool saving = false;
    // A box that a run taken meanwhile shows comes first, and is closed.
    DialogDriver driver({[&](HWND sheet) {
                             sheetWindow = sheet;
                             // Save in front and clear of the sheet.
                             SetWindowPos(window.hwnd, HWND_TOPMOST, 0, 0, 0, 0,
                                          SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                             RECT button{}, frame{};
                             GetWindowRect(save, &button);
                             GetWindowRect(sheet, &frame);
                             SetWindowPos(sheet, nullptr, button.right + 8, frame.top, 0, 0,
                                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                             clicked = ClickAt({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
                         },
                         [&](HWND) {},
                         [&](HWND shown) {
                             saving = currentProcess != nullptr || shown != sheetWindow;
                             Press(shown, IDCANCEL);
                         }},
                        std::vector<std::wstring>{kTitle, L"Brambleleaf Error", kOmitCaption});
    Click(window.tabWindow.advancedPage, IDC_OMIT_PATHS);
    ASSERT_EQ(driver.stepsRun, 3u);
    ASSERT_TRUE(clicked);
    PumpUntil([] { return currentProcess == nullptr; }, 10000);
    EXPECT_FALSE(saving) << "Save took the click";
    EXPECT_FALSE(FileExists(page)) << "Save took the click";
}
