// The commands that open a system chooser: the four path choosers, the
// custom pictures with their reset buttons, the colour swatches and the
// font sample. The choosers are worked by a DialogDriver, found by caption.
#include <windows.h>
#include <commctrl.h>
#include <colordlg.h>
#include <dlgs.h>

#include <functional>
#include <string>

#include "DialogDriver.h"
#include "MainWindowTest.h"
#include "resource.h"

namespace {

constexpr const wchar_t* kOpenCaption = L"Open";
constexpr const wchar_t* kSaveCaption = L"Save As";
constexpr const wchar_t* kFolderCaption = L"Browse for Folder";
constexpr const wchar_t* kColourCaption = L"Color";
constexpr const wchar_t* kFontCaption = L"Font";

HWND FileNameBox(HWND dialog)
{
    HWND box = GetDlgItem(dialog, cmb13);
    if (box == nullptr || !IsWindowVisible(box))
        box = GetDlgItem(dialog, edt1);
    return box;
}

// A step that notes the proposed file name, then types another.
DialogDriver::Step NoteAndType(std::wstring& proposed, const wchar_t* typed)
{
    return [&proposed, typed](HWND box) {
        proposed = TextOf(FileNameBox(box));
        SetWindowTextW(FileNameBox(box), typed);
    };
}

BOOL CALLBACK FindTree(HWND child, LPARAM found)
{
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    if (_wcsicmp(name, WC_TREEVIEWW) != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

// The text of the selected item of the folder browser's tree.
std::wstring SelectedFolderName(HWND browser)
{
    HWND tree = nullptr;
    EnumChildWindows(browser, FindTree, reinterpret_cast<LPARAM>(&tree));
    if (!tree)
        return std::wstring();
    wchar_t text[MAX_PATH] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = TreeView_GetSelection(tree);
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    if (!item.hItem || !TreeView_GetItem(tree, &item))
        return std::wstring();
    return text;
}

HWND FindBrowser()
{
    return FindThreadWindow(L"#32770", kFolderCaption);
}

// Ready once the browser has selected the folder of that name.
std::function<bool()> BrowserSelects(const std::wstring& name)
{
    return [name] {
        HWND browser = FindBrowser();
        return browser && _wcsicmp(SelectedFolderName(browser).c_str(), name.c_str()) == 0;
    };
}

class ChooserTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        output = scratch.Folder(L"out");
        art = scratch.Folder(L"art");
        scratch.File(L"art\\sky.jpg", "jpg");
        scratch.File(L"art\\folder.gif", "gif");
        scratch.File(L"art\\other.gif", "gif");
        Open();
    }

    Page_Basic& Basic() { return dialog->tabWindow.basicPage; }

    std::wstring output;
    std::wstring art;
};

// Opens a folder browser (open) and presses OK once it shows the folder of
// that name selected. Wine's new-style browser now and then drops the
// selection it was asked for when the machine is busy; such a run is
// cancelled and the command tried again, so only a browser that never opens
// on the folder fails the test.
bool ChooseWhenSelected(const std::wstring& name, const std::function<void()>& open)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool chosen = false;
        const std::function<bool()> selected = BrowserSelects(name);
        DialogDriver driver({[&](HWND box) {
                                 chosen = selected();
                                 Press(box, chosen ? IDOK : IDCANCEL);
                             }},
                            selected, kFolderCaption);
        open();
        if (chosen && !driver.timedOut)
            return true;
    }
    return false;
}

}  // namespace

TEST_F(ChooserTest, InputFolderProposesItsNameAsTitle)
{
    const std::wstring links = scratch.Folder(L"Links");
    HWND titles = PageControl(Basic(), IDC_TITLE);
    SendMessageW(titles, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Links Backup"));
    dialog->options.favPath.Assign(links.c_str());
    dialog->options.title.Assign(L"Typed");
    dialog->RefreshPages();

    // Cancelled: the folder stays, and its name still replaces the title.
    {
        DialogDriver driver({[](HWND box) { Press(box, IDCANCEL); }}, nullptr, kFolderCaption);
        Click(Basic(), IDC_BROWSE_FAVPATH);
        EXPECT_EQ(driver.stepsRun, 1u);
    }
    EXPECT_STREQ(dialog->options.favPath.String(), links.c_str());
    EXPECT_NE(dialog->favHistory.Find(links.c_str()), nullptr);
    EXPECT_NE(dialog->titleHistory.Find(L"Links"), nullptr);
    EXPECT_EQ(TextOf(titles), L"Links");
    EXPECT_NE(SendMessageW(titles, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"Links")),
              CB_ERR);
    dialog->ReadPages();
    EXPECT_STREQ(dialog->options.title.String(), L"Links");

    // Chosen: the browser opens on the folder, OK takes it.
    const std::wstring news = scratch.Folder(L"Links\\News");
    dialog->options.favPath.Assign(news.c_str());
    dialog->RefreshPages();
    EXPECT_TRUE(ChooseWhenSelected(L"News", [&] { Click(Basic(), IDC_BROWSE_FAVPATH); }));
    EXPECT_EQ(_wcsicmp(dialog->options.favPath.String(), news.c_str()), 0) << Utf8(dialog->options.favPath.String());
    EXPECT_EQ(TextOf(titles), L"News");

    // A typed folder without a backslash, or a drive root (no name after
    // its backslash), changes no title.
    for (const wchar_t* typed : {L"nowhere", L"C:\\"}) {
        SetWindowTextW(PageControl(Basic(), IDC_FAVPATH), typed);
        SetWindowTextW(titles, L"Kept");
        {
            DialogDriver driver({[](HWND box) { Press(box, IDCANCEL); }}, nullptr, kFolderCaption);
            Click(Basic(), IDC_BROWSE_FAVPATH);
        }
        EXPECT_EQ(TextOf(titles), L"Kept") << Utf8(typed);
    }
}

TEST_F(ChooserTest, OutputFileStartsFromThePathAndKeepsItsHistory)
{
    dialog->options.savePath.Assign((output + L"\\index.htm").c_str());
    dialog->RefreshPages();
    std::wstring proposed;
    {
        DialogDriver driver({NoteAndType(proposed, L"other"), PressOk}, nullptr, kSaveCaption);
        Click(Basic(), IDC_BROWSE_SAVEPATH);
        EXPECT_EQ(driver.stepsRun, 2u);
    }
    EXPECT_EQ(proposed, L"index.htm");
    // A name without extension gets ".htm".
    EXPECT_EQ(_wcsicmp(dialog->options.savePath.String(), (output + L"\\other.htm").c_str()), 0)
        << Utf8(dialog->options.savePath.String());
    EXPECT_EQ(TextOf(PageControl(Basic(), IDC_SAVEPATH)), dialog->options.savePath.String());
    EXPECT_NE(dialog->saveHistory.Find(dialog->options.savePath.Buffer()), nullptr);

    // A folder alone proposes the standard name; cancelling keeps what was
    // typed and still records it.
    const std::wstring typed = output + L"\\";
    SetWindowTextW(PageControl(Basic(), IDC_SAVEPATH), typed.c_str());
    {
        DialogDriver driver({[&](HWND box) {
                                 proposed = TextOf(FileNameBox(box));
                                 Press(box, IDCANCEL);
                             }},
                            nullptr, kSaveCaption);
        Click(Basic(), IDC_BROWSE_SAVEPATH);
    }
    EXPECT_EQ(proposed, L"Brambleleaf.htm");
    EXPECT_STREQ(dialog->options.savePath.String(), typed.c_str());
    EXPECT_NE(dialog->saveHistory.Find(typed.c_str()), nullptr);
}

TEST_F(ChooserTest, ImageFolderIsKeptRelativeToThePage)
{
    Page_Advanced& page = dialog->tabWindow.advancedPage;
    scratch.Folder(L"out\\img");
    dialog->options.savePath.Assign((output + L"\\Page.htm").c_str());
    dialog->options.iconPath.Assign(L"img");
    dialog->RefreshPages();
    // Opens on the page's folder followed by the image path.
    EXPECT_TRUE(ChooseWhenSelected(L"img", [&] { Click(page, IDC_BROWSE_ICONPATH); }));
    EXPECT_STREQ(dialog->options.iconPath.String(), L"img");

    // Cancelled: typed paths are made relative all the same, the folder
    // compared without case; a folder elsewhere stays whole.
    std::wstring upper = output;
    for (wchar_t& ch : upper)
        ch = towupper(ch);
    const std::wstring elsewhere = art + L"\\pics";
    const struct {
        std::wstring typed;
        std::wstring kept;
    } cases[] = {
        {upper + L"\\img\\small", L"img\\small"},
        {L"\\img", L"img"},
        {elsewhere, elsewhere},
    };
    for (const auto& c : cases) {
        SetWindowTextW(PageControl(page, IDC_ICONPATH), c.typed.c_str());
        DialogDriver driver({[](HWND box) { Press(box, IDCANCEL); }}, nullptr, kFolderCaption);
        Click(page, IDC_BROWSE_ICONPATH);
        EXPECT_EQ(std::wstring(dialog->options.iconPath.String()), c.kept);
        EXPECT_EQ(TextOf(PageControl(page, IDC_ICONPATH)), c.kept);
        EXPECT_NE(dialog->iconHistory.Find(c.kept.c_str()), nullptr);
    }
}

TEST_F(ChooserTest, BackgroundImageIsTakenOnlyWhenChosen)
{
    Page_Colour& page = dialog->tabWindow.colourPage;
    SetWindowTextW(PageControl(page, IDC_BGIMAGE), L"typed.gif");
    {
        DialogDriver driver({[](HWND box) { Press(box, IDCANCEL); }}, nullptr, kOpenCaption);
        Click(page, IDC_BROWSE_BGIMAGE);
        EXPECT_EQ(driver.stepsRun, 1u);
    }
    EXPECT_EQ(dialog->bgImageHistory.count, 0);
    EXPECT_EQ(TextOf(PageControl(page, IDC_BGIMAGE)), L"typed.gif");

    const std::wstring sky = art + L"\\sky.jpg";
    {
        DialogDriver driver({[&](HWND box) { SetWindowTextW(FileNameBox(box), sky.c_str()); }, PressOk}, nullptr,
                            kOpenCaption);
        Click(page, IDC_BROWSE_BGIMAGE);
    }
    EXPECT_EQ(_wcsicmp(dialog->options.bgImage.String(), sky.c_str()), 0) << Utf8(dialog->options.bgImage.String());
    EXPECT_NE(dialog->bgImageHistory.Find(sky.c_str()), nullptr);
    EXPECT_EQ(TextOf(PageControl(page, IDC_BGIMAGE)), dialog->options.bgImage.String());
}

TEST_F(ChooserTest, PicturesAreChosenFromTheirFolderAndReset)
{
    Page_Images& page = dialog->tabWindow.imagesPage;
    dialog->options.overrideImage = true;
    dialog->options.images[1].Assign((art + L"\\folder.gif").c_str());
    dialog->options.images[2].Assign(L"C:\\open.gif");
    dialog->RefreshPages();
    dialog->UpdatePictureButtons();

    std::wstring proposed;
    {
        DialogDriver driver({NoteAndType(proposed, L"other.gif"), PressOk}, nullptr, kOpenCaption);
        Click(page, IDC_IMAGE_FOLDER);
        EXPECT_EQ(driver.stepsRun, 2u);
    }
    EXPECT_EQ(proposed, L"folder.gif");
    EXPECT_EQ(_wcsicmp(dialog->options.images[1].String(), (art + L"\\other.gif").c_str()), 0)
        << Utf8(dialog->options.images[1].String());
    EXPECT_EQ(TextOf(PageControl(page, IDC_IMAGE_FOLDER_PATH)), dialog->options.images[1].String());

    // A name typed without extension gets the picture's. Wine's Open dialog
    // adds an extension only to a name that exists as typed, and takes the
    // default one only under a filter without an extension of its own.
    scratch.File(L"art\\other");
    {
        DialogDriver driver({[](HWND box) {
                                 HWND types = GetDlgItem(box, cmb1);
                                 SendMessageW(types, CB_SETCURSEL, 3, 0);  // "All files"
                                 SendMessageW(box, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELENDOK),
                                              reinterpret_cast<LPARAM>(types));
                                 SetWindowTextW(FileNameBox(box), L"other");
                             },
                             PressOk},
                            nullptr, kOpenCaption);
        Click(page, IDC_IMAGE_FOLDER);
        EXPECT_EQ(driver.stepsRun, 2u);
    }
    EXPECT_EQ(_wcsicmp(dialog->options.images[1].String(), (art + L"\\other.gif").c_str()), 0)
        << Utf8(dialog->options.images[1].String());

    // Reset reads the pages first, so a title typed just before stays.
    SetWindowTextW(PageControl(dialog->tabWindow.basicPage, IDC_TITLE), L"Typed title");
    Click(page, IDC_RESET_FOLDER_OPEN);
    EXPECT_TRUE(dialog->options.images[2].IsEmpty());
    EXPECT_EQ(TextOf(PageControl(page, IDC_IMAGE_FOLDER_OPEN_PATH)), L"");
    EXPECT_FALSE(dialog->options.images[1].IsEmpty());
    EXPECT_STREQ(dialog->options.title.String(), L"Typed title");

    // Cancel changes nothing.
    const std::wstring before = dialog->options.images[1].String();
    {
        DialogDriver driver({[](HWND box) { Press(box, IDCANCEL); }}, nullptr, kOpenCaption);
        Click(page, IDC_IMAGE_FOLDER);
    }
    EXPECT_EQ(std::wstring(dialog->options.images[1].String()), before);
}

TEST_F(ChooserTest, ColoursGoToTheirFieldAndSwatches)
{
    Page_Colour& page = dialog->tabWindow.colourPage;
    auto choose = [&](int swatch, int red, int green, int blue, bool ok) {
        DialogDriver driver({[=](HWND box) {
                                 SetDlgItemInt(box, COLOR_RED, red, FALSE);
                                 SetDlgItemInt(box, COLOR_GREEN, green, FALSE);
                                 SetDlgItemInt(box, COLOR_BLUE, blue, FALSE);
                             },
                             [=](HWND box) { Press(box, ok ? IDOK : IDCANCEL); }},
                            nullptr, kColourCaption);
        Click(page, swatch);
        EXPECT_EQ(driver.stepsRun, 2u);
    };
    choose(IDC_SWATCH_LINK, 10, 20, 30, true);
    EXPECT_EQ(dialog->options.linkColour, RGB(10, 20, 30));
    EXPECT_EQ(page.linkSwatch.textColour, RGB(10, 20, 30));
    EXPECT_EQ(page.textSwatch.textColour, dialog->options.textColour);

    choose(IDC_SWATCH_BACKGROUND, 1, 2, 3, true);
    EXPECT_EQ(dialog->options.bkColour, RGB(1, 2, 3));
    for (mText* swatch :
         {&page.backgroundSwatch, &page.textSwatch, &page.linkSwatch, &page.activeSwatch, &page.visitedSwatch})
        EXPECT_EQ(swatch->backColour, RGB(1, 2, 3));
    EXPECT_EQ(page.linkSwatch.textColour, RGB(10, 20, 30));

    choose(IDC_SWATCH_VISITED, 99, 99, 99, false);
    EXPECT_NE(dialog->options.visitColour, RGB(99, 99, 99));
    EXPECT_EQ(page.visitedSwatch.textColour, dialog->options.visitColour);
}

TEST_F(ChooserTest, FontChoiceBecomesThePageFontAndIsDescribed)
{
    Page_Advanced& page = dialog->tabWindow.advancedPage;
    HGDIOBJ before = dialog->options.font.handle;
    {
        DialogDriver driver({[](HWND box) { Press(box, IDCANCEL); }}, nullptr, kFontCaption);
        Click(page, IDC_PAGE_FONT);
        EXPECT_EQ(driver.stepsRun, 1u);
    }
    EXPECT_EQ(dialog->options.font.handle, before);

    {
        // Bold in the dialog's style list, then OK.
        DialogDriver driver({[](HWND box) {
                                 HWND styles = GetDlgItem(box, cmb2);
                                 const LRESULT bold = SendMessageW(styles, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                                   reinterpret_cast<LPARAM>(L"Bold"));
                                 SendMessageW(styles, CB_SETCURSEL, bold, 0);
                                 SendMessageW(box, WM_COMMAND, MAKEWPARAM(cmb2, CBN_SELCHANGE),
                                              reinterpret_cast<LPARAM>(styles));
                             },
                             PressOk},
                            nullptr, kFontCaption);
        Click(page, IDC_PAGE_FONT);
        EXPECT_EQ(driver.stepsRun, 2u);
    }
    ASSERT_NE(dialog->options.font.handle, nullptr);
    LOGFONTW chosen{};
    GetObjectW(dialog->options.font.handle, sizeof chosen, &chosen);
    EXPECT_EQ(chosen.lfWeight, FW_BOLD);
    HDC screen = GetDC(nullptr);
    const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_STREQ(TextOf(page.fontSample.hwnd).c_str(), FontDescription(chosen, pixelsPerInch).String());
    // The sample keeps its own bold font.
    LOGFONTW sample{};
    GetObjectW(page.fontSample.font.handle, sizeof sample, &sample);
    EXPECT_EQ(sample.lfWeight, FW_BOLD);
    EXPECT_NE(static_cast<HFONT>(page.fontSample.font.handle), dialog->options.font.GetHandle());
}
