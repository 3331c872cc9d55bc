// The main window as the program opens it: its tabs and pages, the options
// they show (from the registry and after changes), the Details menu, the
// picture buttons, the tooltips and the self-drawn labels.
#include "MainWindowTest.h"
#include "Screenshot.h"

#include <commctrl.h>

#include <iterator>
#include <string>
#include <atomic>
#include <thread>
#include <vector>

#include "DialogDriver.h"
#include "resource.h"

namespace {

// Stores a REG_SZ value. The byte count includes the terminating null, so "Menu" takes (4 + 1) * 2
// = 10 bytes.
void SetText(HKEY key, const wchar_t* name, const std::wstring& text)
{
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void SetNumber(HKEY key, const wchar_t* name, DWORD value)
{
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Reads a combo box's list entries in list order, not the text of its edit field.
std::vector<std::wstring> ComboEntries(HWND combo)
{
    std::vector<std::wstring> entries;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // The buffer is sized to the entry's length plus one for the null CB_GETLBTEXT writes. It
        // is then cut to the returned character count, which drops that null.
        std::wstring text(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
        text.resize(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&text[0]))));
        entries.push_back(text);
    }
    return entries;
}

// With MF_BYCOMMAND, GetMenuState finds the id in submenus as well, so the whole details menu can
// be passed.
bool IsMenuChecked(HMENU menu, UINT id)
{
    return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

LOGFONTW FontOf(const mText& label)
{
    LOGFONTW description{};
    GetObjectW(label.font.handle, sizeof description, &description);
    return description;
}

// TTM_GETTOOLCOUNT answers how many tools are registered with that tooltip, one per window or
// control it covers.
int ToolCount(const VToolTip& toolTip)
{
    return static_cast<int>(SendMessageW(toolTip.hwnd, TTM_GETTOOLCOUNT, 0, 0));
}

}  // namespace

TEST_F(MainWindowTest, FourTabsHoldTheirPagesAndFirstPageIsShown)
{
    MainDialog& window = Open();
    mTabWindow& tabs = window.tabWindow;
    ASSERT_EQ(SendMessageW(tabs.hwnd, TCM_GETITEMCOUNT, 0, 0), 4);
    const wchar_t* captions[] = {L"Basic Options", L"Colours", L"Advanced", L"Image Override"};
    mPage* pages[] = {&tabs.basicPage, &tabs.colourPage, &tabs.advancedPage, &tabs.imagesPage};
    for (int i = 0; i < 4; ++i) {
        wchar_t text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = text;
        item.cchTextMax = 64;
        // TCIF_PARAM also fetches each tab item's lParam, which must be the handle of the page
        // that tab shows.
        ASSERT_TRUE(SendMessageW(tabs.hwnd, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item)));
        EXPECT_STREQ(text, captions[i]);
        EXPECT_EQ(reinterpret_cast<HWND>(item.lParam), pages[i]->hwnd);
        ASSERT_NE(pages[i]->hwnd, nullptr);
        // Every page lies over the main window, only the current one shown.
        EXPECT_EQ(GetParent(pages[i]->hwnd), window.hwnd);
        // IsWindowVisible returns a BOOL, so it is compared with FALSE. Only index 0, the Basic
        // Options page, may be visible.
        EXPECT_EQ(IsWindowVisible(pages[i]->hwnd) != FALSE, i == 0) << i;
    }
    EXPECT_EQ(tabs.GetCurrentPage(), 0);
    // The keyboard starts in the first field (a combo box's edit part).
    HWND focus = GetFocus();
    HWND first = PageControl(tabs.basicPage, IDC_FAVPATH);
    // The focus may be on the combo box's own edit child, so its parent is accepted as well.
    EXPECT_TRUE(focus == first || GetParent(focus) == first);

    // Tooltips: the window itself and each listed control.
    EXPECT_EQ(ToolCount(window.toolTip), 6);
    EXPECT_EQ(ToolCount(tabs.basicPage.toolTip), 7);
    EXPECT_EQ(ToolCount(tabs.colourPage.toolTip), 10);
    EXPECT_EQ(ToolCount(tabs.advancedPage.toolTip), 22);
    EXPECT_EQ(ToolCount(tabs.imagesPage.toolTip), 15);

    // The window's own pictures and menus are there: the program's icon on
    // the window class, the splash picture, both popup menus.
    EXPECT_NE(window.icon, LoadIconW(nullptr, IDI_APPLICATION));
    // The class icon must be the icon the window loaded, which the line above shows is not the
    // stock application icon.
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrW(window.hwnd, GCLP_HICON)), window.icon);
    // Takes the first Static child of the main window as the splash picture, which must have the
    // bitmap style and hold a bitmap.
    HWND splash = FindWindowExW(window.hwnd, nullptr, L"Static", nullptr);
    EXPECT_TRUE(GetWindowLongW(splash, GWL_STYLE) & SS_BITMAP);
    EXPECT_NE(SendMessageW(splash, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    // Each popup is submenu 0 of its loaded menu. These counts match the item counts
    // PopupMenusOpenAtTheirButtons reads from the menus while they are shown.
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(window.optionsMenu.menu, 0)), 7);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(window.detailsMenu.menu, 0)), 6);

    // A tab change shows the other page.
    tabs.SelectPage(3);
    EXPECT_TRUE(IsWindowVisible(tabs.imagesPage.hwnd));
    EXPECT_FALSE(IsWindowVisible(tabs.basicPage.hwnd));
}

TEST_F(MainWindowTest, PagesShowTheStoredOptionsAndTheFixedLists)
{
    const std::wstring favorites = scratch.Folder(L"Links");
    HKEY key = nullptr;
    // The values are written before Open, so the window reads them as its stored options.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, registryKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    SetText(key, L"FavPath", favorites);
    SetText(key, L"Title", L"My Links");
    SetText(key, L"MRUFav0", L"C:\\Older");
    SetText(key, L"MRUTitle0", L"my links");  // equal but for case: not listed twice
    SetText(key, L"animation", L"Menu");
    SetText(key, L"BGRepeat", L"repeat-x");
    SetText(key, L"image1", L"C:\\pics\\folder.gif");
    SetNumber(key, L"includeURL", 1);
    SetNumber(key, L"foldersFirst", 0);
    SetNumber(key, L"overrideImage", 1);
    SetNumber(key, L"showFileTime", 1);
    SetNumber(key, L"showFileSize", 0);
    SetNumber(key, L"BkColour", RGB(1, 2, 3));
    SetNumber(key, L"LinkColour", RGB(200, 0, 0));
    RegCloseKey(key);

    MainDialog& window = Open();
    mTabWindow& tabs = window.tabWindow;
    HWND favCombo = PageControl(tabs.basicPage, IDC_FAVPATH);
    EXPECT_EQ(TextOf(favCombo), favorites);
    // The stored path comes first and the MRU entry follows it.
    EXPECT_EQ(ComboEntries(favCombo), (std::vector<std::wstring>{favorites, L"C:\\Older"}));
    // The title list holds "My Links" once, because the stored MRU title differs from it only in
    // case.
    EXPECT_EQ(ComboEntries(PageControl(tabs.basicPage, IDC_TITLE)), (std::vector<std::wstring>{L"My Links"}));
    EXPECT_EQ(TextOf(PageControl(tabs.basicPage, IDC_TITLE)), L"My Links");
    EXPECT_TRUE(IsChecked(PageControl(tabs.advancedPage, IDC_INCLUDE_URL)));
    EXPECT_FALSE(IsChecked(PageControl(tabs.advancedPage, IDC_FOLDERS_FIRST)));
    EXPECT_TRUE(IsChecked(PageControl(tabs.basicPage, IDC_INC_SUBFOLDERS)));  // its default
    EXPECT_EQ(TextOf(PageControl(tabs.advancedPage, IDC_ANIMATION)), L"Menu");
    EXPECT_EQ(TextOf(PageControl(tabs.colourPage, IDC_BGREPEAT)), L"repeat-x");
    EXPECT_EQ(TextOf(PageControl(tabs.imagesPage, IDC_IMAGE_FOLDER_PATH)), L"C:\\pics\\folder.gif");

    // The drop lists: sorted animation styles, the blank repeat mode first;
    // the target list sorts the fixed frame names.
    EXPECT_EQ(ComboEntries(PageControl(tabs.advancedPage, IDC_ANIMATION)),
              (std::vector<std::wstring>{L"Folder", L"Menu", L"None"}));
    // "repeat" stands before "no-repeat", so this list keeps its fixed order and is not sorted.
    EXPECT_EQ(ComboEntries(PageControl(tabs.colourPage, IDC_BGREPEAT)),
              (std::vector<std::wstring>{L" ", L"repeat", L"no-repeat", L"repeat-x", L"repeat-y"}));
    EXPECT_EQ(ComboEntries(PageControl(tabs.advancedPage, IDC_TARGET)),
              (std::vector<std::wstring>{L" ", L"_blank", L"_parent", L"_self", L"_top"}));

    // With override on, all nine buttons work; the Details marks follow
    // the flags.
    for (int id : {IDC_IMAGE_TOP, IDC_IMAGE_URL, IDC_RESET_TOP, IDC_RESET_URL, IDC_MORE_IMAGES})
        EXPECT_TRUE(IsWindowEnabled(PageControl(tabs.imagesPage, id))) << id;
    // Time was stored as 1 and size as 0. No showExtension value was stored, yet its item is
    // checked.
    EXPECT_TRUE(IsMenuChecked(window.detailsMenu.menu, IDM_SHOW_TIME));
    EXPECT_FALSE(IsMenuChecked(window.detailsMenu.menu, IDM_SHOW_SIZE));
    EXPECT_TRUE(IsMenuChecked(window.detailsMenu.menu, IDM_SHOW_EXTENSION));

    // The swatches preview the page: its background behind every label.
    Page_Colour& colours = tabs.colourPage;
    // Every swatch, not just the background one, takes the stored BkColour as its back colour.
    for (mText* swatch : {&colours.backgroundSwatch, &colours.textSwatch, &colours.linkSwatch, &colours.activeSwatch,
                          &colours.visitedSwatch})
        EXPECT_EQ(swatch->backColour, RGB(1, 2, 3));
    EXPECT_EQ(colours.linkSwatch.textColour, RGB(200, 0, 0));
    // No visited colour was stored, so 255, 255, 0 is what the swatch shows without one.
    EXPECT_EQ(colours.visitedSwatch.textColour, RGB(255, 255, 0));
}

TEST_F(MainWindowTest, FieldsAndControlsMoveBothWays)
{
    MainDialog& window = Open();
    mTabWindow& tabs = window.tabWindow;
    struct FlagControl {
        mPage* page;
        int id;
        bool PageOptions::*field;
    };
    const FlagControl flags[] = {
        {&tabs.basicPage, IDC_INC_SUBFOLDERS, &PageOptions::incSubFolders},
        {&tabs.colourPage, IDC_FIX_BGIMAGE, &PageOptions::fixBGImage},
        {&tabs.advancedPage, IDC_FOLDERS_FIRST, &PageOptions::foldersFirst},
        {&tabs.advancedPage, IDC_SORTED_OUTPUT, &PageOptions::sortedOutput},
        {&tabs.advancedPage, IDC_INCLUDE_URL, &PageOptions::includeURL},
        {&tabs.advancedPage, IDC_INCLUDE_ALL, &PageOptions::includeAllFiles},
        {&tabs.advancedPage, IDC_INCLUDE_HIDDEN, &PageOptions::includeHidden},
        {&tabs.advancedPage, IDC_ALT_TEXT, &PageOptions::incAltText},
        {&tabs.advancedPage, IDC_SUPPRESS_LINKS, &PageOptions::suppressLinks},
        {&tabs.advancedPage, IDC_TEXT_ONLY, &PageOptions::textOnly},
        {&tabs.advancedPage, IDC_RELATIVE_LINKS, &PageOptions::relativeLinks},
        {&tabs.advancedPage, IDC_CREDITS, &PageOptions::includeCredits},
        {&tabs.advancedPage, IDC_EXPAND_ALL, &PageOptions::expandAll},
        {&tabs.advancedPage, IDC_TWO_COLUMN, &PageOptions::twoColumn},
        {&tabs.advancedPage, IDC_TOP_LINK, &PageOptions::topLink},
        {&tabs.imagesPage, IDC_OVERRIDE_IMAGES, &PageOptions::overrideImage},
    };
    struct TextControl {
        mPage* page;
        int id;
        VString* field;
        const wchar_t* value;
    };
    const TextControl texts[] = {
        {&tabs.basicPage, IDC_FAVPATH, &window.options.favPath, L"C:\\In"},
        {&tabs.basicPage, IDC_SAVEPATH, &window.options.savePath, L"C:\\Out\\page.htm"},
        {&tabs.basicPage, IDC_TITLE, &window.options.title, L"A title"},
        {&tabs.colourPage, IDC_BGIMAGE, &window.options.bgImage, L"C:\\sky.jpg"},
        {&tabs.colourPage, IDC_BGREPEAT, &window.options.bgRepeat, L"repeat-y"},
        {&tabs.advancedPage, IDC_ICONPATH, &window.options.iconPath, L"pics"},
        {&tabs.advancedPage, IDC_FILE_TYPES, &window.options.fileTypes, L"*.pdf;*.doc"},
        {&tabs.advancedPage, IDC_TARGET, &window.options.target, L"_top"},
        {&tabs.advancedPage, IDC_ANIMATION, &window.options.animation, L"None"},
        {&tabs.imagesPage, IDC_IMAGE_TOP_PATH, &window.options.images[0], L"C:\\a.gif"},
        {&tabs.imagesPage, IDC_IMAGE_FOLDER_PATH, &window.options.images[1], L"C:\\b.gif"},
        {&tabs.imagesPage, IDC_IMAGE_FOLDER_OPEN_PATH, &window.options.images[2], L"C:\\c.gif"},
        {&tabs.imagesPage, IDC_IMAGE_URL_PATH, &window.options.images[3], L"C:\\d.gif"},
    };
    // Runs two passes with opposite patterns. On the first pass even-indexed flags are true, odd
    // ones false, and the texts hold their values. On the second pass the flags swap and the texts
    // are empty, so every control must change in both directions.
    for (bool on : {true, false}) {
        for (size_t i = 0; i < std::size(flags); ++i)
            window.options.*flags[i].field = (i % 2 == 0) == on;
        for (const TextControl& text : texts)
            text.field->Assign(on ? text.value : L"");
        // RefreshPages copies the option fields into the controls, and the checks below read those
        // controls back.
        window.RefreshPages();
        for (size_t i = 0; i < std::size(flags); ++i)
            EXPECT_EQ(IsChecked(PageControl(*flags[i].page, flags[i].id)), (i % 2 == 0) == on) << flags[i].id;
        for (const TextControl& text : texts)
            EXPECT_EQ(TextOf(PageControl(*text.page, text.id)), on ? text.value : L"") << text.id;
    }

    // Back: what the controls show becomes the fields.
    for (const FlagControl& flag : flags)
        SendMessageW(PageControl(*flag.page, flag.id), BM_SETCHECK, BST_CHECKED, 0);
    SetWindowTextW(PageControl(tabs.basicPage, IDC_TITLE), L"Typed");
    SetWindowTextW(PageControl(tabs.advancedPage, IDC_FILE_TYPES), L"*.txt");
    // ReadPages copies the controls back into the fields. After the second pass the even-indexed
    // flags were false, so they prove a change from unchecked to checked.
    window.ReadPages();
    for (const FlagControl& flag : flags)
        EXPECT_TRUE(window.options.*flag.field) << flag.id;
    EXPECT_STREQ(window.options.title.String(), L"Typed");
    EXPECT_STREQ(window.options.fileTypes.String(), L"*.txt");
}

TEST_F(MainWindowTest, DetailsItemsSwitchTheirOptionAndCheckMark)
{
    MainDialog& window = Open();
    struct Item {
        UINT id;
        bool PageOptions::*option;
    };
    const Item items[] = {{IDM_SHOW_EXTENSION, &PageOptions::showExtension},
                          {IDM_SHOW_SIZE, &PageOptions::showFileSize},
                          {IDM_SHOW_DATE, &PageOptions::showFileDate},
                          {IDM_SHOW_NAME, &PageOptions::showFileName},
                          {IDM_SHOW_TIME, &PageOptions::showFileTime}};
    for (const Item& item : items) {
        // Each item is sent twice. The first Command must flip both the option and the check mark,
        // and the second must restore both, so every item starts from the state the window loaded.
        const bool before = window.options.*item.option;
        EXPECT_EQ(IsMenuChecked(window.detailsMenu.menu, item.id), before) << item.id;
        Command(item.id);
        EXPECT_EQ(window.options.*item.option, !before) << item.id;
        EXPECT_EQ(IsMenuChecked(window.detailsMenu.menu, item.id), !before) << item.id;
        Command(item.id);
        EXPECT_EQ(window.options.*item.option, before) << item.id;
        EXPECT_EQ(IsMenuChecked(window.detailsMenu.menu, item.id), before) << item.id;
    }
    // Marks set from the options all at once.
    for (const Item& item : items)
        window.options.*item.option = item.id % 2 == 0;
    // Sets the marks from the options directly, with no command sent. The parity of each id
    // decides which marks are set.
    window.UpdateDetailsChecks();
    for (const Item& item : items)
        EXPECT_EQ(IsMenuChecked(window.detailsMenu.menu, item.id), item.id % 2 == 0) << item.id;
}

TEST_F(MainWindowTest, PictureButtonsFollowTheOverrideSwitch)
{
    MainDialog& window = Open();
    Page_Images& page = window.tabWindow.imagesPage;
    const int buttons[] = {IDC_IMAGE_TOP,   IDC_IMAGE_FOLDER,      IDC_IMAGE_FOLDER_OPEN,
                           IDC_IMAGE_URL,   IDC_RESET_TOP,         IDC_RESET_FOLDER,
                           IDC_RESET_FOLDER_OPEN, IDC_RESET_URL,   IDC_MORE_IMAGES};
    // A path set before the switch changes, to show that turning the buttons off leaves the path
    // field's text.
    window.options.images[2].Assign(L"C:\\kept.gif");
    window.RefreshPages();
    for (bool on : {true, false, true}) {
        // BM_SETCHECK alone sends no notification, so Click follows to send the BN_CLICKED the
        // page reacts to. The sequence true, false, true tests both directions of the change.
        SendMessageW(PageControl(page, IDC_OVERRIDE_IMAGES), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        Click(page, IDC_OVERRIDE_IMAGES);
        EXPECT_EQ(window.options.overrideImage, on);
        // The nine picture, reset and more buttons are enabled exactly while the override is on.
        for (int id : buttons)
            EXPECT_EQ(IsWindowEnabled(PageControl(page, id)) != FALSE, on) << id;
        // The switch and the paths stay usable and keep their text.
        EXPECT_TRUE(IsWindowEnabled(PageControl(page, IDC_OVERRIDE_IMAGES)));
        EXPECT_TRUE(IsWindowEnabled(PageControl(page, IDC_IMAGE_FOLDER_OPEN_PATH)));
        EXPECT_EQ(TextOf(PageControl(page, IDC_IMAGE_FOLDER_OPEN_PATH)), L"C:\\kept.gif");
    }
    // Each picture button shows its bitmap.
    for (int id : {IDC_IMAGE_TOP, IDC_IMAGE_URL, IDC_RESET_FOLDER}) {
        HWND button = PageControl(page, id);
        // A picture button needs both the BS_BITMAP style and a bitmap set on it.
        EXPECT_TRUE(GetWindowLongW(button, GWL_STYLE) & BS_BITMAP) << id;
        EXPECT_NE(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0), 0) << id;
    }
    HWND info = GetDlgItem(window.hwnd, IDC_INFO);
    // The info button holds an icon, so it is asked for IMAGE_ICON, not a bitmap.
    EXPECT_NE(SendMessageW(info, BM_GETIMAGE, IMAGE_ICON, 0), 0);
}

TEST_F(MainWindowTest, LabelsUseTheirOwnFontsAndTheSampleDescribesThePageFont)
{
    MainDialog& window = Open();
    Page_Colour& colours = window.tabWindow.colourPage;
    // The three link swatches are drawn underlined like links, and the plain text swatch is not.
    EXPECT_TRUE(FontOf(colours.linkSwatch).lfUnderline);
    EXPECT_TRUE(FontOf(colours.activeSwatch).lfUnderline);
    EXPECT_TRUE(FontOf(colours.visitedSwatch).lfUnderline);
    EXPECT_FALSE(FontOf(colours.textSwatch).lfUnderline);
    const mText& sample = window.tabWindow.advancedPage.fontSample;
    // The font sample is drawn in bold.
    EXPECT_EQ(FontOf(sample).lfWeight, FW_BOLD);
    // No stored font: Arial at 10 points.
    EXPECT_EQ(TextOf(sample.hwnd), L"Arial: 10pt;");
    // The hand over every label.
    EXPECT_NE(colours.backgroundSwatch.cursor, nullptr);
    // All labels share one cursor handle.
    EXPECT_EQ(colours.backgroundSwatch.cursor, sample.cursor);
}

TEST_F(MainWindowTest, ScreenshotsOfTheFourPages)
{
    MainDialog& window = Open();
    window.options.favPath.Assign(L"C:\\users\\Public\\Favorites");
    window.options.savePath.Assign(L"C:\\users\\Public\\Documents\\Brambleleaf.htm");
    window.options.title.Assign(L"Favorites");
    window.options.overrideImage = true;
    window.options.images[1].Assign(L"C:\\pictures\\folder.gif");
    window.RefreshPages();
    window.UpdatePictureButtons();
    const wchar_t* names[] = {L"main-1-basic", L"main-2-colours", L"main-3-advanced", L"main-4-images"};
    RECT pagePlace{};
    GetClientRect(window.tabWindow.hwnd, &pagePlace);
    // TCM_ADJUSTRECT with FALSE shrinks the tab control's client rectangle to the display area
    // below the tabs. The pixel comparison therefore covers only the page, and the row of tabs,
    // where the selected tab differs anyway, is left out.
    SendMessageW(window.tabWindow.hwnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&pagePlace));
    std::vector<std::vector<COLORREF>> shown;
    for (int i = 0; i < 4; ++i) {
        window.tabWindow.SelectPage(i);
        // Pumps for 200 ms so the newly selected page has painted before the capture.
        PumpUntil([] { return false; }, 200);
        TakeScreenshot(window.hwnd, names[i]);
        // The tab's page shows that page, not the one before it.
        shown.push_back(ClientPixels(window.tabWindow.hwnd, &pagePlace));
        // Each page's pixels must differ from every earlier page's. This catches a tab change that
        // leaves the old page drawn.
        for (int before = 0; before < i; ++before)
            EXPECT_TRUE(shown[i] != shown[before]) << Utf8(names[i]) << " shows " << Utf8(names[before]);
    }
}

// Windows asks whether the session may end (here from another thread, as
// from another program): the window says yes and goes on, since another
// program may still cancel the end. A cancelled end leaves the window and
// what was typed in it as they were; only the end itself closes the program.
TEST_F(MainWindowTest, ASessionEndAskedThenCancelledLeavesTheWindowAsItWas)
{
    MainDialog& window = Open();
    HWND main = window.hwnd;
    HWND title = PageControl(window.tabWindow.basicPage, IDC_TITLE);
    SetWindowTextW(title, L"Typed, not saved");
    struct Sent {
        UINT message;
        WPARAM wParam;
        // Starts at 99, which is neither 0 nor 1, so the check of the answer fails if the send
        // never wrote it.
        DWORD_PTR answer = 99;
        LRESULT delivered = 0;
    };
    // The asking thread blocks in SendMessageTimeoutW until this thread handles the message. That
    // happens only while PumpUntil runs, so the pump waits for the asker's flag and the thread is
    // joined afterwards.
    auto send = [&](Sent& s) {
        std::atomic<bool> sentNow{false};
        std::thread asker([&] {
            // delivered is non-zero if the window handled the message within 10 seconds. answer
            // receives the window's return value.
            s.delivered = SendMessageTimeoutW(main, s.message, s.wParam, 0, SMTO_NORMAL, 10000, &s.answer);
            sentNow = true;
        });
        const bool answered = PumpUntil([&] { return sentNow.load(); }, 15000);
        asker.join();
        EXPECT_TRUE(answered);
        EXPECT_NE(s.delivered, 0);
        // What the answer may have posted.
        PumpUntil([] { return false; }, 300);
    };
    Sent question{WM_QUERYENDSESSION, 0};
    send(question);
    // An answer of 1 lets the session end, while the window stays open.
    EXPECT_EQ(question.answer, 1u);
    // WM_ENDSESSION with a wParam of FALSE means the end was cancelled. The window, its typed text
    // and the thread's queue must stay as they were, with no WM_QUIT posted.
    Sent cancelled{WM_ENDSESSION, FALSE};
    send(cancelled);
    ASSERT_TRUE(IsWindow(main));
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_EQ(TextOf(title), L"Typed, not saved");
    EXPECT_FALSE(quitPosted);

    // With a wParam of TRUE the session ends. The window must go within 5 seconds, and the WM_QUIT
    // it leaves is noted by PumpUntil.
    Sent ending{WM_ENDSESSION, TRUE};
    send(ending);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(main); }, 5000));
    EXPECT_TRUE(quitPosted);
}

namespace {

// Checks the main window's tip and each of the four pages' tips.
bool AnyTipShown(MainDialog& window)
{
    mTabWindow& tabs = window.tabWindow;
    for (VToolTip* tip : {&window.toolTip, &tabs.basicPage.toolTip, &tabs.colourPage.toolTip,
                          &tabs.advancedPage.toolTip, &tabs.imagesPage.toolTip}) {
        if (IsWindowVisible(tip->hwnd))
            return true;
    }
    return false;
}

}  // namespace

// A tip shown over the window goes when a box opens over it, and tips show
// again once the box has gone.
TEST_F(MainWindowTest, TipsGoWhileABoxStandsOverTheWindow)
{
    MainDialog& window = Open();
    // Above the windows of other test programs on the display, which would
    // take the pointer.
    SetWindowPos(window.hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HWND launch = GetDlgItem(window.hwnd, IDC_LAUNCH);
    // An initial delay of 10 ms makes the tip appear soon after the hover.
    SendMessageW(window.toolTip.hwnd, TTM_SETDELAYTIME, TTDT_INITIAL, 10);
    const auto hover = [&] {
        RECT place{};
        GetWindowRect(launch, &place);
        // Moves the real cursor to the centre of Launch. It also posts a WM_MOUSEMOVE in the
        // button's client coordinates (half its width, half its height), so the tooltip sees the
        // pointer there.
        SetCursorPos((place.left + place.right) / 2, (place.top + place.bottom) / 2);
        PostMessageW(launch, WM_MOUSEMOVE, 0, MAKELPARAM((place.right - place.left) / 2, (place.bottom - place.top) / 2));
        return PumpUntil([&] { return IsWindowVisible(window.toolTip.hwnd) != FALSE; }, 5000);
    };
    ASSERT_TRUE(hover()) << "no tip over Launch";
    EXPECT_EQ(TextOf(window.toolTip.hwnd), L"Click to open the generated page in your default browser.");

    // Points the save path at a file that does not exist, so Launch shows the error box.
    SetWindowTextW(PageControl(window.tabWindow.basicPage, IDC_SAVEPATH), scratch.Path(L"none.htm").c_str());
    bool tipOverTheBox = true;
    // Under Wine the tip goes as the box opens, and comes back over it.
    DialogDriver driver({[&](HWND box) {
                             // Runs inside the box's step while the box stands. It pumps for up to
                             // a second watching every tip, and tipOverTheBox becomes true only if
                             // one shows in that time.
                             tipOverTheBox = PumpUntil([&] { return AnyTipShown(window); }, 1000);
                             PressOk(box);
                         }},
                        nullptr, L"Brambleleaf Error");
    Command(IDC_LAUNCH);
    EXPECT_EQ(driver.stepsRun, 1u);
    EXPECT_FALSE(tipOverTheBox);
    // After OK closes the box, hovering again must bring the Launch tip back.
    EXPECT_TRUE(hover()) << "no tip after the box";
}
