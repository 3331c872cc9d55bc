// The main window from the keyboard alone: keys are posted to the control
// that has the focus, with the thread's key state set as a keyboard sets
// it, and go through the window's own pre-translation (the dialog manager)
// as in the program's message loop; after each the focus is checked (Keys.h).
#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "MainWindowTest.h"
#include "Screenshot.h"
#include "resource.h"

namespace {

// The tab stops after the page's own controls: the buttons left to right,
// then the tabs.
const std::vector<int> kWindowStops = {IDC_INFO, IDC_OPTIONS_MENU, IDC_LAUNCH, IDOK, IDCANCEL, IDC_TAB};

class KeyboardTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        SetModifiers(kNone);
        MainWindowTest::TearDown();
    }

    // One key pressed and let go at the focused control, handled as the
    // program's loop handles it.
    void Press(UINT key, unsigned modifiers = kNone)
    {
        ASSERT_NE(GetFocus(), nullptr);
        PostKey(key, modifiers);
        PumpPending();
        CheckLastKey();
    }

    // Every message waiting, through the window's pre-translation.
    void PumpPending()
    {
        MSG message;
        for (int i = 0; i < 1000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
            if (message.message == WM_QUIT) {
                quitPosted = true;
                continue;
            }
            if (!dialog->PreTranslateMessage(&message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }

    // The control that has the focus, as its id (a combo box for its edit).
    static int FocusedId()
    {
        HWND focus = GetFocus();
        wchar_t className[32] = {};
        HWND parent = GetParent(focus);
        if (parent && GetClassNameW(parent, className, 32) && _wcsicmp(className, L"ComboBox") == 0)
            focus = parent;
        return focus ? GetDlgCtrlID(focus) : 0;
    }

    void Focus(HWND control) { SendMessageW(dialog->hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE); }

    int ShownPage() const { return dialog->tabWindow.GetCurrentPage(); }

    mPage* PageAt(int index)
    {
        mTabWindow& tabs = dialog->tabWindow;
        mPage* pages[] = {&tabs.basicPage, &tabs.colourPage, &tabs.advancedPage, &tabs.imagesPage};
        return pages[index];
    }

    // The page's first tab stop, as a click on its tab leaves it.
    HWND FirstStop(int page) { return GetNextDlgTabItem(PageAt(page)->hwnd, nullptr, FALSE); }
};

// The tab stops of each page, in the order the page shows them: by rows,
// and on the Advanced page the left column before the right one.
const std::vector<int> kPageStops[] = {
    {IDC_FAVPATH, IDC_BROWSE_FAVPATH, IDC_INC_SUBFOLDERS, IDC_TITLE, IDC_SAVEPATH, IDC_BROWSE_SAVEPATH},
    {IDC_SWATCH_TEXT, IDC_SWATCH_LINK, IDC_SWATCH_ACTIVE, IDC_SWATCH_VISITED, IDC_SWATCH_BACKGROUND, IDC_BGIMAGE,
     IDC_BROWSE_BGIMAGE, IDC_FIX_BGIMAGE, IDC_BGREPEAT},
    {IDC_FOLDERS_FIRST, IDC_SORTED_OUTPUT, IDC_INCLUDE_ALL, IDC_INCLUDE_HIDDEN, IDC_RELATIVE_LINKS, IDC_INCLUDE_URL,
     IDC_SUPPRESS_LINKS, IDC_TEXT_ONLY, IDC_ALT_TEXT, IDC_DETAILS_MENU, IDC_EXPAND_ALL, IDC_CREDITS, IDC_ANIMATION,
     IDC_PAGE_FONT, IDC_ICONPATH, IDC_BROWSE_ICONPATH, IDC_TARGET, IDC_OMIT_PATHS, IDC_TWO_COLUMN, IDC_TOP_LINK, IDC_FILE_TYPES},
    {IDC_OVERRIDE_IMAGES, IDC_IMAGE_TOP, IDC_IMAGE_TOP_PATH, IDC_RESET_TOP, IDC_IMAGE_FOLDER, IDC_IMAGE_FOLDER_PATH,
     IDC_RESET_FOLDER, IDC_IMAGE_FOLDER_OPEN, IDC_IMAGE_FOLDER_OPEN_PATH, IDC_RESET_FOLDER_OPEN, IDC_IMAGE_URL,
     IDC_IMAGE_URL_PATH, IDC_RESET_URL, IDC_MORE_IMAGES},
};

// The character a control's text marks with "&" (lower case), 0 for none.
wchar_t Mnemonic(HWND control)
{
    const std::wstring text = WindowText(control);
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&')
            continue;
        if (text[i + 1] != L'&')
            return static_cast<wchar_t>(std::towlower(text[i + 1]));
        ++i;
    }
    return 0;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// What a user can reach by a mnemonic: buttons, and labels whose next
// control is a field or a button without a key of its own (the font
// sample). Each must have one; "..." buttons, Exit (Esc) and a button that
// its label's key reaches have none of their own. The Advanced page's texts
// and the window's buttons share 22 letters among 23 controls, and keep
// their words: "Page Font:" and its sample have none.
bool NeedsMnemonic(HWND control)
{
    const int id = GetDlgCtrlID(control);
    if (id == IDC_PAGE_FONT_LABEL || id == IDC_PAGE_FONT)
        return false;
    const std::wstring kind = ClassOf(control);
    if (_wcsicmp(kind.c_str(), L"Button") == 0) {
        HWND before = GetWindow(control, GW_HWNDPREV);
        const bool reachedByLabel = before && _wcsicmp(ClassOf(before).c_str(), L"Static") == 0 && Mnemonic(before);
        return WindowText(control) != L"..." && GetDlgCtrlID(control) != IDCANCEL && !reachedByLabel;
    }
    if (_wcsicmp(kind.c_str(), L"Static") != 0)
        return false;
    HWND next = GetWindow(control, GW_HWNDNEXT);
    const std::wstring nextKind = ClassOf(next);
    return _wcsicmp(nextKind.c_str(), L"ComboBox") == 0 || _wcsicmp(nextKind.c_str(), L"Edit") == 0 ||
           (_wcsicmp(nextKind.c_str(), L"Button") == 0 && (GetWindowLongW(next, GWL_STYLE) & WS_TABSTOP) &&
            !Mnemonic(next));
}

}  // namespace

TEST_F(KeyboardTest, TabReachesTheTabsAndTheArrowsChangeThePage)
{
    MainDialog& window = Open();
    Focus(GetDlgItem(window.hwnd, IDCANCEL));
    Press(VK_TAB);
    ASSERT_EQ(GetFocus(), window.tabWindow.hwnd);
    Press(VK_RIGHT);
    EXPECT_EQ(ShownPage(), 1);
    EXPECT_TRUE(IsWindowVisible(window.tabWindow.colourPage.hwnd));
    EXPECT_FALSE(IsWindowVisible(window.tabWindow.basicPage.hwnd));
    EXPECT_EQ(GetFocus(), window.tabWindow.hwnd);
    Press(VK_LEFT);
    EXPECT_EQ(ShownPage(), 0);
    // From the tabs Tab goes into the page shown.
    Press(VK_TAB);
    EXPECT_EQ(FocusedId(), IDC_FAVPATH);
}

TEST_F(KeyboardTest, CtrlKeysChangeThePageFromAFieldOfThePage)
{
    Open();
    const PageKey steps[] = {
        {"Ctrl+Tab", VK_TAB, kCtrl, 1},          {"Ctrl+Tab", VK_TAB, kCtrl, 2},
        {"Ctrl+Shift+Tab", VK_TAB, kCtrl | kShift, 1}, {"Ctrl+PgDn", VK_NEXT, kCtrl, 2},
        {"Ctrl+PgDn", VK_NEXT, kCtrl, 3},        {"Ctrl+PgDn round", VK_NEXT, kCtrl, 0},
        {"Ctrl+PgUp round", VK_PRIOR, kCtrl, 3}, {"Ctrl+Tab round", VK_TAB, kCtrl, 0},
        {"Ctrl+Shift+Tab round", VK_TAB, kCtrl | kShift, 3}, {"Ctrl+PgUp", VK_PRIOR, kCtrl, 2},
    };
    ASSERT_EQ(FocusedId(), IDC_FAVPATH);
    for (const PageKey& step : steps) {
        SCOPED_TRACE(step.keys);
        Press(step.key, step.modifiers);
        ASSERT_EQ(ShownPage(), step.page);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(IsWindowVisible(PageAt(i)->hwnd) != FALSE, i == step.page) << i;
        // The keyboard goes on in the new page's first field.
        EXPECT_EQ(FocusedId(), GetDlgCtrlID(FirstStop(step.page)));
    }
    // Without Ctrl the keys are the dialog manager's: Tab moves on.
    Press(VK_TAB);
    EXPECT_EQ(ShownPage(), 2);
    EXPECT_EQ(FocusedId(), IDC_SORTED_OUTPUT);
}

// The whole order of each page, forwards and backwards: the page's fields,
// the buttons under it, the tabs, and round into the page again.
TEST_F(KeyboardTest, TabOrderFollowsTheLayoutOnEveryPage)
{
    MainDialog& window = Open();
    window.options.overrideImage = true;  // the picture buttons take part
    window.UpdatePictureButtons();
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        window.ShowPage(page);
        std::vector<int> expected = kPageStops[page];
        expected.insert(expected.end(), kWindowStops.begin(), kWindowStops.end());
        std::vector<int> forwards{FocusedId()};
        for (size_t i = 0; i < expected.size(); ++i) {
            Press(VK_TAB);
            forwards.push_back(FocusedId());
        }
        std::vector<int> backwards{FocusedId()};
        for (size_t i = 0; i < expected.size(); ++i) {
            Press(VK_TAB, kShift);
            backwards.insert(backwards.begin(), FocusedId());
        }
        expected.push_back(expected.front());
        EXPECT_EQ(forwards, expected);
        EXPECT_EQ(backwards, expected);
        EXPECT_EQ(ShownPage(), page);
    }
}

// Over what is shown at once (the window's own controls and one page):
// every button and every labelled field has a mnemonic, none twice.
TEST_F(KeyboardTest, MnemonicsAreThereAndUniqueOnEveryPage)
{
    MainDialog& window = Open();
    std::vector<HWND> own;
    for (HWND child = GetWindow(window.hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!(GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT))
            own.push_back(child);
    }
    for (int page = 0; page < 4; ++page) {
        std::vector<HWND> shown = own;
        for (HWND child = GetWindow(PageAt(page)->hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            shown.push_back(child);
        std::map<wchar_t, std::wstring> taken;
        for (HWND control : shown) {
            const std::wstring text = WindowText(control);
            const wchar_t key = Mnemonic(control);
            if (NeedsMnemonic(control)) {
                EXPECT_NE(key, 0) << "page " << page << ": " << Utf8(text);
            }
            if (!key)
                continue;
            const auto placed = taken.emplace(key, text);
            EXPECT_TRUE(placed.second) << "page " << page << ": " << Utf8(text) << " and " << Utf8(placed.first->second)
                                       << " share " << static_cast<char>(key);
        }
    }
}

TEST_F(KeyboardTest, AMnemonicPressesItsButtonOrReachesItsField)
{
    MainDialog& window = Open();
    SetWindowTextW(PageControl(window.tabWindow.basicPage, IDC_SAVEPATH), scratch.Path(L"none.htm").c_str());
    {
        DialogDriver driver({PressOk}, nullptr, L"Brambleleaf Error");
        Press('L', kAlt);  // &Launch
        PumpUntil([&] { return driver.stepsRun == 1; }, 10000);
        EXPECT_EQ(driver.seenText, L"Please use Save before trying to view the generated output.");
    }
    Press('A', kAlt);  // S&ave path:
    EXPECT_EQ(FocusedId(), IDC_SAVEPATH);

    window.ShowPage(2);
    HWND hidden = PageControl(window.tabWindow.advancedPage, IDC_INCLUDE_HIDDEN);
    const bool before = IsChecked(hidden);
    Press('H', kAlt);  // Include &Hidden?
    EXPECT_NE(IsChecked(hidden), before);
    Press('M', kAlt);  // I&mage path:
    EXPECT_EQ(FocusedId(), IDC_ICONPATH);
    HWND first = PageControl(window.tabWindow.advancedPage, IDC_FOLDERS_FIRST);
    const bool firstBefore = IsChecked(first);
    // A letter of a page not shown does nothing: "&Favorites path:" is the
    // Basic page's, and "List &folders first?" is here.
    Press('F', kAlt);
    EXPECT_NE(IsChecked(first), firstBefore);
    EXPECT_EQ(ShownPage(), 2);

    // "Text C&olours:" leads to the first swatch; "&Background Image:" to its field.
    window.ShowPage(1);
    Press('O', kAlt);
    EXPECT_EQ(FocusedId(), IDC_SWATCH_TEXT);
    EXPECT_FALSE(FindThreadWindow(L"#32770", L"Color"));
    Press('B', kAlt);
    EXPECT_EQ(FocusedId(), IDC_BGIMAGE);
}

namespace {

// The help calls the window makes, instead of HTML Help.
class HelpRecordingWindow : public MainDialog {
public:
    struct Call {
        std::wstring file;
        UINT command;
    };
    std::vector<Call> calls;

protected:
    void CallHtmlHelp(const VString& file, UINT command) override
    {
        calls.push_back({file.String() ? file.String() : L"", command});
    }
};

}  // namespace

TEST_F(KeyboardTest, F1OpensTheHelpAtTheShownPagesTopic)
{
    auto* window = new HelpRecordingWindow;
    Open(nullptr, window);
    const std::wstring file = ProgramPath().substr(0, ProgramPath().rfind(L'\\') + 1) + L"brambleleaf.chm";
    const wchar_t* topics[] = {L"basic.htm", L"colours.htm", L"advanced.htm", L"images.htm"};
    for (int page = 0; page < 4; ++page) {
        window->ShowPage(page);
        Press(VK_F1);
        ASSERT_EQ(window->calls.size(), static_cast<size_t>(page + 1));
        EXPECT_EQ(window->calls.back().file, file + L"::/" + topics[page]);
        EXPECT_EQ(window->calls.back().command, 0u);  // HH_DISPLAY_TOPIC
    }
    // From the buttons under the page too; the Options menu's Help shows
    // the contents.
    Focus(GetDlgItem(window->hwnd, IDOK));
    Press(VK_F1);
    EXPECT_EQ(window->calls.back().file, file + L"::/images.htm");
    Command(IDM_HELP);
    EXPECT_EQ(window->calls.back().file, file);
    EXPECT_EQ(window->calls.back().command, 1u);  // HH_DISPLAY_TOC
}

// F1 alone opens the help: with Shift or Ctrl the key is left to the
// control that has the focus.
TEST_F(KeyboardTest, OnlyF1AloneOpensTheHelp)
{
    auto* window = new HelpRecordingWindow;
    Open(nullptr, window);
    struct Case {
        const char* keys;
        unsigned modifiers;
        size_t calls;
    } cases[] = {{"Shift+F1", kShift, 0}, {"Ctrl+F1", kCtrl, 0}, {"Ctrl+Shift+F1", kCtrl | kShift, 0}, {"F1", kNone, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Press(VK_F1, c.modifiers);
        EXPECT_EQ(window->calls.size(), c.calls);
    }
}

namespace {

// A window of the program's thread that is not the main window (as the help
// viewer F1 opens): an edit in a frame of its own, noting the keys it gets.
struct OtherWindow {
    HWND frame = nullptr;
    HWND edit = nullptr;
    std::vector<WPARAM> keys;
    WNDPROC editProcedure = nullptr;

    static LRESULT CALLBACK NoteKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<OtherWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_KEYDOWN)
            self->keys.push_back(wParam);
        return CallWindowProcW(self->editProcedure, window, message, wParam, lParam);
    }

    OtherWindow()
    {
        frame = CreateWindowExW(0, L"Static", L"Help", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
        edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, 0, 0, 280,
                               150, frame, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        editProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OtherWindow::NoteKey)));
    }
    ~OtherWindow() { DestroyWindow(frame); }
};

}  // namespace

// Keys typed in another window of the program's thread stay with that
// window: the main window changes no page and opens no help for them.
TEST_F(KeyboardTest, KeysOfAnotherWindowOfTheThreadStayThere)
{
    auto* window = new HelpRecordingWindow;
    Open(nullptr, window);
    OtherWindow other;
    ASSERT_NE(other.edit, nullptr);
    SetForegroundWindow(other.frame);
    SetFocus(other.edit);
    ASSERT_EQ(GetFocus(), other.edit);
    const struct {
        const char* keys;
        UINT key;
        unsigned modifiers;
    } presses[] = {{"Ctrl+Tab", VK_TAB, kCtrl}, {"Ctrl+PgDn", VK_NEXT, kCtrl}, {"Ctrl+PgUp", VK_PRIOR, kCtrl},
                   {"F1", VK_F1, kNone}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.keys);
        const size_t before = other.keys.size();
        Press(p.key, p.modifiers);
        EXPECT_EQ(ShownPage(), 0);
        EXPECT_EQ(GetFocus(), other.edit);
        ASSERT_EQ(other.keys.size(), before + 1);
        EXPECT_EQ(other.keys.back(), p.key);
    }
    EXPECT_TRUE(window->calls.empty());
}

// The colour swatches and the font sample open their choosers from the
// keyboard: Space where the Tab key has put the focus, or the mnemonic.
TEST_F(KeyboardTest, SwatchesAndTheFontSampleWorkFromTheKeyboard)
{
    MainDialog& window = Open();
    struct Case {
        const char* name;
        int page;
        int focused;  // 0: the page's first stop
        UINT key;
        unsigned modifiers;
        const wchar_t* chooser;
    } cases[] = {
        {"Space on the first swatch", 1, 0, VK_SPACE, kNone, L"Color"},
        {"Space on the frame", 1, IDC_SWATCH_BACKGROUND, VK_SPACE, kNone, L"Color"},
        {"the mnemonic of Visited Colour", 1, 0, 'V', kAlt, L"Color"},
        {"Space on the font sample", 2, IDC_PAGE_FONT, VK_SPACE, kNone, L"Font"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.ShowPage(c.page);
        if (c.focused)
            Focus(GetDlgItem(PageAt(c.page)->hwnd, c.focused));
        EXPECT_EQ(FocusedId(), c.focused ? c.focused : IDC_SWATCH_TEXT);
        DialogDriver driver({[](HWND box) { ::Press(box, IDCANCEL); }}, nullptr, c.chooser);
        Press(c.key, c.modifiers);
        PumpUntil([&] { return driver.stepsRun == 1; }, 10000);
        EXPECT_EQ(driver.stepsRun, 1u);
    }
}

// Enter on a swatch or on the font sample opens its chooser, as Space does,
// wherever the focus came from (a click puts it there too), and presses no
// Save: no page is written.
TEST_F(KeyboardTest, EnterOnASwatchOpensItsChooserAndWritesNoPage)
{
    const std::wstring fav = scratch.Folder(L"Fav");
    const std::wstring page = scratch.Path(L"page.htm");
    MainDialog& window = Open();
    window.options.favPath.Assign(fav.c_str());
    window.options.savePath.Assign(page.c_str());
    window.RefreshPages();
    struct Case {
        const char* name;
        int page;
        int control;
        bool focusedByClick;
        const wchar_t* chooser;
    } cases[] = {
        {"Text Colour", 1, IDC_SWATCH_TEXT, false, L"Color"},
        {"the frame", 1, IDC_SWATCH_BACKGROUND, false, L"Color"},
        {"Visited Colour, focused as a click focuses it", 1, IDC_SWATCH_VISITED, true, L"Color"},
        {"the font sample", 2, IDC_PAGE_FONT, false, L"Font"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.ShowPage(c.page);
        HWND control = GetDlgItem(PageAt(c.page)->hwnd, c.control);
        if (c.focusedByClick)
            SetFocus(control);
        else
            Focus(control);
        ASSERT_EQ(GetFocus(), control);
        DialogDriver driver({[](HWND box) { ::Press(box, IDCANCEL); }},
                            std::vector<std::wstring>{c.chooser, kTitle, L"Brambleleaf Error"});
        Press(VK_RETURN);
        PumpUntil([&] { return driver.stepsRun == 1; }, 10000);
        EXPECT_EQ(driver.stepsRun, 1u);
        EXPECT_EQ(driver.seenCaption, c.chooser);
        PumpUntil([] { return currentProcess == nullptr; }, 10000);
        EXPECT_FALSE(FileExists(page));
    }
}

// Each swatch and the font sample are buttons to Windows (a screen reader
// reads a button named by its text), and each shows a focus rectangle while
// it has the focus after keyboard use, and only then. The pixels are read
// as the screen shows them, nothing asked to paint again: they differ from
// the control's unfocused ones once the focus comes, and are the unfocused
// ones again once a key takes it on. (It leaves the rectangle out while the
// window hides focus cues, as after a click where the user's setting hides
// them; Wine keeps no such state: every window answers WM_QUERYUISTATE
// with 0.)
TEST_F(KeyboardTest, AFocusedSwatchShowsItsFocus)
{
    MainDialog& window = Open();
    struct Case {
        const char* name;
        int page;
        int control;
        const wchar_t* text;
    } cases[] = {
        {"Text Colour", 1, IDC_SWATCH_TEXT, L"&Text Colour"},
        {"Link Colour", 1, IDC_SWATCH_LINK, L"Li&nk Colour"},
        {"the frame", 1, IDC_SWATCH_BACKGROUND, L"Back&ground Colour"},
        {"the font sample", 2, IDC_PAGE_FONT, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.ShowPage(c.page);
        HWND control = GetDlgItem(PageAt(c.page)->hwnd, c.control);
        EXPECT_EQ(ClassOf(control), L"Button");
        EXPECT_TRUE(SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON);
        if (c.text) {
            EXPECT_EQ(WindowText(control), c.text);
        }

        // Unfocused, with the cues shown by Tab keys: the focus on the Info
        // button, outside the page.
        Focus(GetDlgItem(window.hwnd, IDC_INFO));
        Press(VK_TAB);
        Press(VK_TAB, kShift);
        ASSERT_EQ(FocusedId(), IDC_INFO);
        const std::vector<COLORREF> unfocused = ShownPixels(control);
        ASSERT_FALSE(unfocused.empty());

        Focus(control);
        ASSERT_EQ(GetFocus(), control);
        ASSERT_FALSE(SendMessageW(control, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
        EXPECT_NE(ShownPixels(control), unfocused) << "no focus rectangle";
        if (c.control == IDC_SWATCH_LINK || c.control == IDC_PAGE_FONT)
            TakeScreenshot(window.hwnd, c.page == 1 ? L"main-colours-focused-swatch" : L"main-advanced-focused-font");

        Press(VK_TAB);
        ASSERT_NE(GetFocus(), control);
        EXPECT_EQ(ShownPixels(control), unfocused) << "the focus rectangle stayed";
    }
}

// A button that shows a picture (or, the colour frame, nothing) instead of
// its caption names its key in its tip, the key its caption marks.
TEST_F(KeyboardTest, ButtonsWithoutTheirCaptionShowTheirKeyInTheirTips)
{
    MainDialog& window = Open();
    struct Tool {
        const VToolTip& tip;
        HWND control;
    };
    std::vector<Tool> tools = {{window.toolTip, GetDlgItem(window.hwnd, IDC_INFO)},
                               {window.tabWindow.colourPage.toolTip,
                                GetDlgItem(window.tabWindow.colourPage.hwnd, IDC_SWATCH_BACKGROUND)}};
    for (HWND child = GetWindow(window.tabWindow.imagesPage.hwnd, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == L"Button" && (GetWindowLongW(child, GWL_STYLE) & BS_BITMAP))
            tools.push_back({window.tabWindow.imagesPage.toolTip, child});
    }
    ASSERT_EQ(tools.size(), 10u);  // Info, the frame, four picture and four reset buttons
    for (const Tool& tool : tools) {
        const std::wstring caption = WindowText(tool.control);
        SCOPED_TRACE(Utf8(caption));
        const wchar_t key = Mnemonic(tool.control);
        ASSERT_NE(key, 0);
        const std::wstring named = std::wstring(L"(Alt+") + static_cast<wchar_t>(std::towupper(key)) + L")";
        const std::wstring tip = ToolTipText(tool.tip.hwnd, tool.tip.owner, tool.control);
        EXPECT_NE(tip.find(named), std::wstring::npos) << Utf8(tip);
    }
}
