// The omit sheet through the real window: for every shape of entry, the sheet
// shows checked the folders the page leaves out, and OK without changes
// leaves the next page the same, written from the window, from the settings
// file Save Settings wrote, and from the list the registry kept. Unchecking
// a folder publishes it and nothing else, whichever levels were opened.
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <cwctype>
#include <string>
#include <vector>

#include "CiSkip.h"
#include "DialogDriver.h"
#include "HostFiles.h"
#include "Keys.h"
#include "MainWindowTest.h"
#include "OmitFolders.h"
#include "OmitSheet.h"
#include "Screenshot.h"
#include "StartUp.h"
#include "resource.h"

namespace {

constexpr const wchar_t* kSheetCaption = L"Select Folders to Omit";

// The tags of the tree's shortcuts (http://example.com/<tag>) with how often
// a page links each.
using Links = std::map<std::string, size_t>;

const char* const kTags[] = {"ecole", "privet",       "inside",   "s18",  "drv",          "private",   "secret",
                             "kept",  "other-secret", "zed-deep", "work", "work-private", "work-deep", "priv",
                             "PRIV",  "tmp-inside"};

Links LinksOf(const std::string& page)
{
    Links links;
    for (const char* tag : kTags) {
        const std::string address = std::string("example.com/") + tag + "\"";
        size_t count = 0;
        for (size_t at = page.find(address); at != std::string::npos; at = page.find(address, at + 1))
            ++count;
        links[tag] = count;
    }
    return links;
}

// The links with some counts changed.
Links With(Links links, std::initializer_list<std::pair<const char*, size_t>> changes)
{
    for (const auto& change : changes)
        links[change.first] = change.second;
    return links;
}

// Fills every level below parent, as opening each folder would.
void FillAll(MyDirectoryTreeView& tree, HTREEITEM parent, int depth = 0)
{
    for (HTREEITEM item = tree.GetFirstChild(parent); item && depth < 8; item = tree.GetNextSibling(item)) {
        tree.FillOnDemand(item);
        FillAll(tree, item, depth + 1);
    }
}

// The checked folders below parent, by their paths below the tree's root.
void CollectChecked(MyDirectoryTreeView& tree, HTREEITEM parent, std::vector<std::wstring>& paths)
{
    for (HTREEITEM item = tree.GetFirstChild(parent); item; item = tree.GetNextSibling(item)) {
        if (tree.IsChecked(item)) {
            VString path;
            tree.GetItemPath(path, item, L"\\");
            paths.emplace_back(path.String() + tree.rootFolder.GetLength());
        }
        CollectChecked(tree, item, paths);
    }
}

// The state image of the item at the path below the tree's root.
int StateAt(MyDirectoryTreeView& tree, const std::wstring& below)
{
    bool found = false;
    HTREEITEM item = tree.FindItemByPath(below.c_str(), nullptr, L'\\', true, &found);
    return item && found ? tree.StateImage(item) : -1;
}

// The tip the tree gives the folder at the path below its root.
std::wstring TipAt(MyDirectoryTreeView& tree, const std::wstring& below)
{
    bool found = false;
    wchar_t text[1024] = {};
    NMTVGETINFOTIPW info{};
    info.hdr.hwndFrom = tree.hwnd;
    info.hdr.code = TVN_GETINFOTIPW;
    info.hItem = tree.FindItemByPath(below.c_str(), nullptr, L'\\', true, &found);
    info.pszText = text;
    info.cchTextMax = 1024;
    SendMessageW(GetParent(tree.hwnd), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    return std::wstring(text);
}

// A path as the question before OK shows it: cut in the middle as Windows'
// own boxes cut paths (DrawText's path ellipsis), in the font of message
// boxes, to a third of the work area, at the display's DPI as the system
// gives them both.
std::wstring AsTheQuestionShows(const std::wstring& path)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor) ||
        !SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        ADD_FAILURE() << "no work area or message font";
        return path;
    }
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    std::wstring text = path;
    text.resize(path.size() + 4);
    RECT area{0, 0, (monitor.rcWork.right - monitor.rcWork.left) / 3, 1000};
    DrawTextW(dc, &text[0], static_cast<int>(path.size()), &area,
              DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS | DT_END_ELLIPSIS | DT_MODIFYSTRING);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return text.c_str();
}

// The marks of the folders at the paths below the tree's root.
std::vector<int> MarksAt(MyDirectoryTreeView& tree, const std::vector<std::wstring>& shown)
{
    std::vector<int> marks;
    for (const std::wstring& below : shown)
        marks.push_back(StateAt(tree, below));
    return marks;
}

// Where a click lands on the item: on its box, or on its name.
POINT PointOn(MyDirectoryTreeView& tree, const std::wstring& below, bool onBox)
{
    bool found = false;
    HTREEITEM item = tree.FindItemByPath(below.c_str(), nullptr, L'\\', true, &found);
    EXPECT_TRUE(item && found) << Utf8(below);
    SendMessageW(tree.hwnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    // The item goes in, its rectangle comes back, in one buffer.
    union {
        HTREEITEM item;
        RECT area;
    } asked{};
    asked.item = item;
    if (!item || !SendMessageW(tree.hwnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&asked)))
        return {-1, -1};
    const RECT area = asked.area;
    const int y = (area.top + area.bottom) / 2;
    if (!onBox)
        return {(area.left + area.right) / 2, y};
    for (int x = area.left - 1; x >= 0; --x) {
        TVHITTESTINFO hit{};
        hit.pt = {x, y};
        SendMessageW(tree.hwnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.hItem == item && (hit.flags & TVHT_ONITEMSTATEICON) != 0)
            return {x, y};
    }
    ADD_FAILURE() << "no check box for " << Utf8(below);
    return {-1, -1};
}

// Clicks the item's check box, as the user does: the mark changes, or
// nothing does.
void ClickCheckBox(MyDirectoryTreeView& tree, const std::wstring& below, bool changes = true)
{
    const POINT at = PointOn(tree, below, true);
    bool found = false;
    // Names that differ only in case are folders of their own.
    HTREEITEM item = tree.FindItemByPath(below.c_str(), nullptr, L'\\', true, &found);
    const bool before = tree.IsChecked(item);
    SendMessageW(tree.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(tree.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(tree.IsChecked(item) != before, changes) << Utf8(below);
}

class OmitSheetWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        base = scratch.Folder(L"Base");
        fav = scratch.Folder(L"Base\\Fav");
        const struct {
            const wchar_t* folder;
            const char* tag;
        } shortcuts[] = {
            {L"\u00E9cole", "ecole"},
            {L"\u041F\u0440\u0438\u0432\u0435\u0442", "privet"},
            {L"InsideFolderLong", "inside"},
            {L"S18", "s18"},
            {L"Drv", "drv"},
            {L"Private", "private"},
            {L"Secret", "secret"},
            {L"Pub", "kept"},
            {L"Zed\\Deep", "zed-deep"},
        };
        for (const auto& shortcut : shortcuts)
            scratch.Shortcut(L"Base\\Fav\\" + std::wstring(shortcut.folder) + L"\\L.url",
                             std::string("http://example.com/") + shortcut.tag);
        scratch.Shortcut(L"Base\\other\\Secret\\O.url", "http://example.com/other-secret");
        scratch.Folder(L"Base\\Fav\\Charlie");
        page = scratch.Folder(L"out") + L"\\Page.htm";
        settings = scratch.Path(L"Brambleleaf.ini");
    }

    void TearDown() override
    {
        for (const std::wstring& link : links)
            RemoveFolderLink(link);
        MainWindowTest::TearDown();
    }

    // A folder link below Base.
    bool MakeLink(const std::wstring& below, const std::wstring& target)
    {
        const std::wstring link = base + L"\\" + below;
        if (!MakeFolderLinkTo(link, target))
            return false;
        links.push_back(link);
        return true;
    }

    // Writes the page from the window; what it links.
    Links WritePage()
    {
        DeleteFileW(page.c_str());
        DialogDriver driver({PressOk}, std::vector<std::wstring>{kTitle, L"Brambleleaf Error"});
        Command(IDOK);
        EXPECT_TRUE(PumpUntil([&] { return currentProcess == nullptr; }));
        EXPECT_EQ(driver.seenText, L"Favorites saved to " + page);
        return LinksOf(ReadBytes(page));
    }

    // Opens the omit sheet, fills every level (with fillAll; else only the
    // top level shows) and presses OK after work; the folders it showed
    // checked before work.
    std::vector<std::wstring> RunSheet(const std::function<void(MyDirectoryTreeView&)>& work,
                                       const wchar_t* screenshot = nullptr, bool fillAll = true)
    {
        std::vector<std::wstring> checked;
        DialogDriver driver({[&](HWND sheet) {
                                 if (dialog->omitSheet) {
                                     MyDirectoryTreeView& tree = dialog->omitSheet->treePage.tree;
                                     if (fillAll)
                                         FillAll(tree, TVI_ROOT);
                                     CollectChecked(tree, TVI_ROOT, checked);
                                     if (screenshot) {
                                         bool found = false;
                                         HTREEITEM shown = tree.FindItemByPath(L"Pub\\ToOther\\Secret", nullptr,
                                                                               L'\\', false, &found);
                                         SendMessageW(tree.hwnd, TVM_ENSUREVISIBLE, 0,
                                                      reinterpret_cast<LPARAM>(shown));
                                         TakeScreenshot(sheet, screenshot);
                                     }
                                     if (work)
                                         work(tree);
                                 }
                                 Press(sheet, IDOK);
                             }},
                            nullptr, kSheetCaption);
        Click(dialog->tabWindow.advancedPage, IDC_OMIT_PATHS);
        EXPECT_EQ(driver.stepsRun, 1u);
        std::sort(checked.begin(), checked.end());
        return checked;
    }

    void SaveSettings()
    {
        DeleteFileW(settings.c_str());
        dialog->settingsFilePath.Assign((scratch.Root() + L"\\").c_str());
        DialogDriver driver({PressOk});
        Command(IDM_SAVE_SETTINGS);
        EXPECT_EQ(driver.stepsRun, 1u);
        EXPECT_TRUE(FileExists(settings));
    }

    // A start with "-c" on the settings file: what its page links.
    Links BatchRun()
    {
        DeleteFileW(page.c_str());
        ReadStartupSettings(VString(settings.c_str()));
        EXPECT_TRUE(batchMode);
        HWND main = Open().hwnd;
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(main); }));
        CloseWindow();
        batchMode = false;
        settingsFilePairs.DeleteAll();
        settingsFileNamedKeys = false;
        return LinksOf(ReadBytes(page));
    }

    // The main window over Fav, writing the page, with the omit list.
    MainDialog& OpenOverFav(const std::vector<std::wstring>& entries, const wchar_t* patterns = L"")
    {
        SetTexts(omitFolders, entries);
        MainDialog& window = Open();
        window.options.favPath.Assign(fav.c_str());
        window.options.savePath.Assign(page.c_str());
        window.options.omitPattern.Assign(patterns);
        window.RefreshPages();
        return window;
    }

    void CloseAndForget()
    {
        CloseWindow();
        omitFolders.DeleteAll();
        DeleteTestRegistryKey(registryKey);
    }

    // Fav\Case\Priv and Fav\Case\PRIV, each with a shortcut; false where
    // folders differing only in case cannot be made.
    bool MakeCaseTwins()
    {
        const std::wstring cases = scratch.Folder(L"Base\\Fav\\Case");
        if (!MakeHostFolders(cases, L"Priv") || !MakeHostFolders(cases, L"PRIV") ||
            !WaitFor([&] { return FoldersIn(cases) == std::vector<std::wstring>{L"PRIV", L"Priv"}; }))
            return false;
        scratch.Shortcut(L"Base\\Fav\\Case\\Priv\\L.url", "http://example.com/priv");
        scratch.Shortcut(L"Base\\Fav\\Case\\PRIV\\L.url", "http://example.com/PRIV");
        return true;
    }

    std::wstring base;
    std::wstring fav;
    std::wstring page;
    std::wstring settings;
    std::vector<std::wstring> links;
};

TEST_F(OmitSheetWindowTest, TheSheetKeepsWhatThePageLeavesOutAndUncheckingPublishes)
{
    const std::wstring into = base + L"\\other";
    if (!MakeLink(L"Fav\\Pub\\IntoOther", into + L"\\Secret") || !MakeLink(L"Fav\\Pub\\ToOther", into) ||
        !MakeLink(L"Fav\\ToOther", into) || !MakeLink(L"Fav\\Charlie\\ToOther", into) ||
        !MakeLink(L"Fav\\AAA", fav) || !MakeLink(L"other\\ToSecret", into + L"\\Secret"))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    MappedDrive drive(base);
    if (drive.Letter().empty())
        SKIP_OR_FAIL_UNDER_CI("no drive letter can be mapped here");
    const std::wstring shortName = ShortNameOf(fav + L"\\InsideFolderLong");
    if (shortName.empty() || shortName == L"InsideFolderLong")
        SKIP_OR_FAIL_UNDER_CI("no short names here");
    const std::wstring other = drive.Letter() + L"\\Fav";
    // The links into "other", and the link in it; AAA leads back to the
    // listed folder, which the page does not list again: nothing below it
    // shows checked.
    const std::vector<std::wstring> linksIntoOther = {
        L"Charlie\\ToOther", L"Charlie\\ToOther\\ToSecret", L"Pub\\IntoOther", L"Pub\\ToOther",
        L"Pub\\ToOther\\ToSecret", L"ToOther",           L"ToOther\\ToSecret"};

    const struct Shape {
        const char* name;
        std::wstring root;
        std::vector<std::wstring> entries;
        std::vector<std::wstring> checked;  // below the root, sorted
        std::vector<std::string> leftOut;   // the tags the page lacks
        std::wstring uncheck;               // published then, alone
        std::string published;
        size_t publishedLinks = 1;  // how often the page links it then
        bool fillAll = true;        // every level opened before the click, else none
    } shapes[] = {
        {"case beyond a-z",
         fav,
         {fav + L"\\\u00C9COLE", fav + L"\\\u041F\u0420\u0418\u0412\u0415\u0422"},
         {L"\u00E9cole", L"\u041F\u0440\u0438\u0432\u0435\u0442"},
         {"ecole", "privet"},
         L"\u00E9cole",
         "ecole"},
        {"a short name", fav, {fav + L"\\" + shortName}, {L"InsideFolderLong"}, {"inside"}, L"InsideFolderLong",
         "inside"},
        {"a name the system reads without its dot", fav, {fav + L"\\S18."}, {L"S18"}, {"s18"}, L"S18", "s18"},
        // Zed is opened after the levels of links.
        {"another drive letter",
         fav,
         {other + L"\\Drv", other + L"\\Zed\\Deep"},
         {L"Drv", L"Zed\\Deep"},
         {"drv", "zed-deep"},
         L"Drv",
         "drv"},
        {"the root through another drive letter",
         other,
         {fav + L"\\Private", fav + L"\\Secret"},
         {L"Private", L"Secret"},
         {"private", "secret"},
         L"Secret",
         "secret"},
        {"the root typed with a dot the system drops",
         fav + L".",
         {fav + L"\\Private", fav + L"\\Secret"},
         {L"Private", L"Secret"},
         {"private", "secret"},
         L"Private",
         "private"},
        // The link's own entry goes too when it is unchecked; the other
        // links into "other" stay out.
        {"a folder outside the tree that links lead into",
         fav,
         {into, fav + L"\\Pub\\IntoOther"},
         linksIntoOther,
         {"other-secret"},
         L"Pub\\IntoOther",
         "other-secret"},
        // The entry goes; the links into "other" that were never shown stay
        // out as those shown checked do.
        {"one entry outside the tree, only the level of the folder unchecked opened",
         fav,
         {into},
         linksIntoOther,
         {"other-secret"},
         L"Pub\\IntoOther",
         "other-secret",
         1,
         false},
        // Typed twice, in either case: unchecking takes off both. The link
        // in the folder published, never shown, stays out.
        {"the root of a drive that links lead into, no level opened",
         fav,
         {drive.Letter() + L"\\", std::wstring(1, towlower(drive.Letter()[0])) + L":\\"},
         linksIntoOther,
         {"other-secret"},
         L"ToOther",
         "other-secret",
         1,
         false},
        {"a folder below a link",
         fav,
         {into + L"\\Secret"},
         {L"Charlie\\ToOther\\Secret", L"Charlie\\ToOther\\ToSecret", L"Pub\\IntoOther", L"Pub\\ToOther\\Secret",
          L"Pub\\ToOther\\ToSecret", L"ToOther\\Secret", L"ToOther\\ToSecret"},
         {"other-secret"},
         L"ToOther\\Secret",
         "other-secret"},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        omitFolders.DeleteAll();
        for (const std::wstring& entry : shape.entries)
            omitFolders.Add(new VLinkedListStringItem(entry.c_str()));
        MainDialog& window = Open();
        window.options.favPath.Assign(shape.root.c_str());
        window.options.savePath.Assign(page.c_str());
        window.RefreshPages();

        const Links before = WritePage();
        for (const std::string& tag : shape.leftOut)
            EXPECT_EQ(before.at(tag), 0u) << tag;
        EXPECT_EQ(before.at("kept"), 1u);

        EXPECT_EQ(RunSheet(nullptr, &shape == &shapes[std::size(shapes) - 1] ? L"omit-folders-below-a-link" : nullptr),
                  shape.checked);
        EXPECT_EQ(WritePage(), before) << "from the window after OK";
        SaveSettings();
        CloseWindow();
        omitFolders.DeleteAll();
        EXPECT_EQ(BatchRun(), before) << "from the settings file";

        // A new start takes the list the window's run stored.
        Open();
        EXPECT_EQ(WritePage(), before) << "from the registry";
        const std::vector<std::wstring> shown =
            RunSheet([&](MyDirectoryTreeView& tree) { ClickCheckBox(tree, shape.uncheck); }, nullptr, shape.fillAll);
        if (shape.fillAll) {
            EXPECT_EQ(shown, shape.checked);
        }
        Links published = before;
        published[shape.published] = shape.publishedLinks;
        EXPECT_EQ(WritePage(), published) << "after unchecking";
        SaveSettings();
        CloseWindow();
        omitFolders.DeleteAll();
        EXPECT_EQ(BatchRun(), published) << "from the settings file after unchecking";
        Open();
        EXPECT_EQ(WritePage(), published) << "from the registry after unchecking";
        RunSheet(nullptr);
        EXPECT_EQ(WritePage(), published) << "after OK without changes";
        CloseWindow();
        omitFolders.DeleteAll();
        DeleteTestRegistryKey(registryKey);
    }
}

// Unticking a folder that stays out all the same (a link into a folder an
// entry left ticked leaves out; a folder whose name the entry of another
// differing only in case also names) makes OK say which and why before the
// sheet closes: No goes back to the sheet as the user left it, Yes keeps the
// list as it then stands. Unticking what keeps them out too publishes them
// without a word.
TEST_F(OmitSheetWindowTest, OKSaysWhichUntickedFoldersStayOutAndMayGoBackToTheSheet)
{
    scratch.Shortcut(L"Base\\Fav\\Work\\Private\\L.url", "http://example.com/work-private");
    if (!MakeLink(L"Fav\\Via", fav + L"\\Work\\Private"))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    if (!MakeCaseTwins())
        SKIP_OR_FAIL_UNDER_CI("no folders differing only in case can be made here");
    const std::vector<std::wstring> entries = {fav + L"\\Case\\PRIV", fav + L"\\Work"};
    OpenOverFav(entries);
    const Links before = WritePage();
    for (const char* tag : {"work-private", "priv", "PRIV"})
        EXPECT_EQ(before.at(tag), 0u) << tag;

    std::vector<int> marks;
    std::vector<int> marksWhenBack;
    std::wstring said;
    auto tree = [&]() -> MyDirectoryTreeView& { return dialog->omitSheet->treePage.tree; };
    const std::vector<std::wstring> shown = {L"Via", L"Work", L"Work\\Private", L"Case\\Priv", L"Case\\PRIV"};
    {
        DialogDriver driver({[&](HWND sheet) {
                                 FillAll(tree(), TVI_ROOT);
                                 for (const std::wstring& below : shown)
                                     marks.push_back(StateAt(tree(), below));
                                 ClickCheckBox(tree(), L"Via");
                                 ClickCheckBox(tree(), L"Case\\Priv");
                                 Press(sheet, IDOK);
                             },
                             [&](HWND box) {
                                 said = WindowText(GetDlgItem(box, 0xFFFF));
                                 Press(box, IDNO);
                             },
                             [&](HWND sheet) {
                                 for (const std::wstring& below : shown)
                                     marksWhenBack.push_back(StateAt(tree(), below));
                                 Press(sheet, IDOK);
                             },
                             [&](HWND box) { Press(box, IDYES); }},
                            std::vector<std::wstring>{kTitle, kSheetCaption});
        Click(dialog->tabWindow.advancedPage, IDC_OMIT_PATHS);
        EXPECT_EQ(driver.stepsRun, 4u);
        EXPECT_EQ(driver.seenCaption, kTitle);
    }
    // The link's box and the entry's own show the red cross, the folder in
    // the folder left out the dimmed one.
    EXPECT_EQ(marks, (std::vector<int>{2, 2, 3, 2, 2}));
    // Unticked, both stay dimmed: what they stay out by is ticked.
    EXPECT_EQ(marksWhenBack, (std::vector<int>{3, 2, 3, 3, 2}));
    EXPECT_EQ(said,
              L"These 2 folders have no red cross of their own, but the page would still leave them out:\n"
              L"\nCase\\Priv: the entry " + AsTheQuestionShows(fav + L"\\Case\\PRIV") + L" names it too."
              L"\nVia: the link leads into " + AsTheQuestionShows(fav + L"\\Work\\Private") + L", which " +
                  AsTheQuestionShows(fav + L"\\Work") + L" leaves out."
              L"\n\nStore the list anyway, with these folders left out (Yes), or go back to the sheet (No)?");
    EXPECT_EQ(TextsOf(omitFolders), entries);
    EXPECT_EQ(WritePage(), before);

    // What keeps them out unticked too: published, nothing said.
    {
        DialogDriver driver({[&](HWND sheet) {
                                 FillAll(tree(), TVI_ROOT);
                                 for (const wchar_t* below : {L"Via", L"Case\\Priv", L"Case\\PRIV", L"Work"})
                                     ClickCheckBox(tree(), below);
                                 Press(sheet, IDOK);
                             },
                             [&](HWND) { ADD_FAILURE() << "a box after the sheet"; }},
                            std::vector<std::wstring>{kTitle, kSheetCaption});
        Click(dialog->tabWindow.advancedPage, IDC_OMIT_PATHS);
        EXPECT_EQ(driver.stepsRun, 1u);
    }
    EXPECT_EQ(TextsOf(omitFolders), std::vector<std::wstring>{});
    EXPECT_EQ(WritePage(), With(before, {{"work-private", 2}, {"priv", 1}, {"PRIV", 1}}));
    CloseAndForget();
}

// Every folder the page leaves out shows a mark: its own entry the red
// cross; inside a folder left out, or left out by a pattern (as stored when
// the sheet opened), the dimmed box, whose tip says why. A
// click on a dimmed box ticks the folder as an entry of its own, which
// keeps it out when the folder holding it is unticked; a click on a red
// cross inside a folder left out shows the dimmed box again.
TEST_F(OmitSheetWindowTest, EveryFolderThePageLeavesOutShowsAMarkAndOKDoesWhatTheMarksShow)
{
    scratch.Shortcut(L"Base\\Fav\\Work\\L.url", "http://example.com/work");
    scratch.Shortcut(L"Base\\Fav\\Work\\Private\\L.url", "http://example.com/work-private");
    scratch.Shortcut(L"Base\\Fav\\Tmp\\Inside\\L.url", "http://example.com/tmp-inside");
    OpenOverFav({fav + L"\\Work"}, L"tmp");
    const Links before = WritePage();
    for (const char* tag : {"work", "work-private", "tmp-inside"})
        EXPECT_EQ(before.at(tag), 0u) << tag;

    const std::vector<std::wstring> shown = {L"Work", L"Work\\Private", L"Tmp", L"Tmp\\Inside", L"Pub"};
    std::vector<std::vector<int>> marks;
    std::wstring tipWork, tipPattern;
    DialogDriver driver(
        {[&](HWND sheet) {
            MyDirectoryTreeView& tree = dialog->omitSheet->treePage.tree;
            FillAll(tree, TVI_ROOT);
            auto note = [&] {
                marks.emplace_back();
                for (const std::wstring& below : shown)
                    marks.back().push_back(StateAt(tree, below));
            };
            note();
            tipWork = TipAt(tree, L"Work\\Private");
            tipPattern = TipAt(tree, L"Tmp\\Inside");
            for (const wchar_t* below : {L"Tmp", L"Work"}) {
                bool found = false;
                tree.Expand(tree.FindItemByPath(below, nullptr, L'\\', true, &found), TVE_EXPAND);
            }
            TakeScreenshot(sheet, L"omit-folders-marks");
            ClickCheckBox(tree, L"Work\\Private");
            note();
            ClickCheckBox(tree, L"Work\\Private");
            note();
            ClickCheckBox(tree, L"Work\\Private");
            ClickCheckBox(tree, L"Work");
            note();
            Press(sheet, IDOK);
        }},
        std::vector<std::wstring>{kTitle, kSheetCaption});
    Click(dialog->tabWindow.advancedPage, IDC_OMIT_PATHS);
    EXPECT_EQ(driver.stepsRun, 1u);
    EXPECT_EQ(marks, (std::vector<std::vector<int>>{
                         {2, 3, 3, 3, 1}, {2, 2, 3, 3, 1}, {2, 3, 3, 3, 1}, {1, 2, 3, 3, 1}}));
    EXPECT_EQ(tipWork, L"Left out of the page with Work, which holds it. To publish it, untick Work; to keep it out "
                       L"by an entry of its own, tick it.");
    EXPECT_EQ(tipPattern, L"Left out of the page by an omit pattern. To publish it, change the patterns on the Omit "
                          L"Pattern page; to keep it out by an entry of its own, tick it.");
    EXPECT_EQ(TextsOf(omitFolders), std::vector<std::wstring>{fav + L"\\Work\\Private"});
    EXPECT_EQ(WritePage(), With(before, {{"work", 1}}));
    CloseAndForget();
}

// After every click each folder shown has the mark of what the page then
// does with it, with the list OK would keep: a link unticked into a folder
// still left out, a folder whose name an entry still ticked names too, the
// folders shown below a tick at once, two levels down, and below a link back
// to a folder above, which the page does not follow (a click there ticks
// nothing). OK's page leaves out what the marks show.
TEST_F(OmitSheetWindowTest, EveryMarkIsWhatThePageDoesAfterEveryClick)
{
    scratch.Shortcut(L"Base\\Fav\\Work\\Private\\L.url", "http://example.com/work-private");
    scratch.Shortcut(L"Base\\Fav\\Work\\Private\\Deep\\L.url", "http://example.com/work-deep");
    if (!MakeLink(L"Fav\\Via", fav + L"\\Work\\Private") || !MakeLink(L"Fav\\Loop", fav))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    if (!MakeCaseTwins())
        SKIP_OR_FAIL_UNDER_CI("no folders differing only in case can be made here");
    OpenOverFav({fav + L"\\Case\\PRIV", fav + L"\\Work"});
    const Links before = WritePage();

    const std::vector<std::wstring> shown = {L"Work",      L"Work\\Private", L"Work\\Private\\Deep",
                                             L"Via",       L"Via\\Deep",     L"Case\\Priv",
                                             L"Case\\PRIV", L"Loop",         L"Loop\\Work",
                                             L"Loop\\Work\\Private"};
    std::vector<std::vector<int>> marks;
    std::vector<std::wstring> tips;
    DialogDriver driver(
        {[&](HWND sheet) {
             MyDirectoryTreeView& tree = dialog->omitSheet->treePage.tree;
             marks.push_back(MarksAt(tree, shown));
             for (const wchar_t* below : {L"Via", L"Case\\Priv", L"Work", L"Work", L"Case\\PRIV"}) {
                 ClickCheckBox(tree, below);
                 marks.push_back(MarksAt(tree, shown));
             }
             // Through the link back: nothing to tick.
             ClickCheckBox(tree, L"Loop\\Work", false);
             marks.push_back(MarksAt(tree, shown));
             for (const wchar_t* below : {L"Via", L"Loop\\Work\\Private"})
                 tips.push_back(TipAt(tree, below));
             for (const wchar_t* below : {L"Case", L"Loop", L"Loop\\Work", L"Via", L"Work", L"Work\\Private"}) {
                 bool found = false;
                 tree.Expand(tree.FindItemByPath(below, nullptr, L'\\', true, &found), TVE_EXPAND);
             }
             TakeScreenshot(sheet, L"omit-folders-every-click");
             Press(sheet, IDOK);
         },
         [&](HWND box) { Press(box, IDYES); }},
        std::vector<std::wstring>{kTitle, kSheetCaption});
    Click(dialog->tabWindow.advancedPage, IDC_OMIT_PATHS);
    EXPECT_EQ(driver.stepsRun, 2u);
    // Work, Work\Private, its Deep, Via, Via\Deep, Case\Priv, Case\PRIV,
    // Loop, Loop\Work, Loop\Work\Private.
    const std::vector<std::vector<int>> expected = {
        {2, 3, 3, 2, 3, 2, 2, 1, 3, 3},  // as the sheet opens
        {2, 3, 3, 3, 3, 2, 2, 1, 3, 3},  // Via unticked: Work still leaves it out
        {2, 3, 3, 3, 3, 3, 2, 1, 3, 3},  // Case\Priv unticked: the entry of PRIV names it
        {1, 1, 1, 1, 1, 3, 2, 1, 3, 3},  // Work unticked: published, and Via with it
        {2, 3, 3, 3, 3, 3, 2, 1, 3, 3},  // Work ticked again
        {2, 3, 3, 3, 3, 1, 1, 1, 3, 3},  // Case\PRIV unticked
        {2, 3, 3, 3, 3, 1, 1, 1, 3, 3},  // a click below the link back
    };
    EXPECT_EQ(marks, expected);
    EXPECT_EQ(tips, (std::vector<std::wstring>{
                        L"Left out of the page: the link leads into " + fav + L"\\Work\\Private, which " + fav +
                            L"\\Work leaves out. To keep it out by an entry of its own, tick it.",
                        L"Not on the page: Loop is a link back to a folder above it, which the page does not "
                        L"follow. Tick or untick this folder where the tree shows it without the link."}));
    EXPECT_EQ(TextsOf(omitFolders), std::vector<std::wstring>{fav + L"\\Work"});
    EXPECT_EQ(WritePage(), With(before, {{"priv", 1}, {"PRIV", 1}}));
    CloseAndForget();
}

// The sheet's own handling: Space on the selected folder ticks and unticks it
// as a click on its box does, its marks and those below it following at
// once; Space held down repeats its key (each repeat with bit 30 of lParam
// set, the key down already) and ticks or unticks once, at the press; a
// double click on the box is two clicks, each a tick or an untick, and the
// control's own handling of its second never runs; a click on a folder's
// name selects it and changes no mark.
TEST_F(OmitSheetWindowTest, SpaceAndClicksOnTheBoxTickAClickOnTheNameSelects)
{
    scratch.Shortcut(L"Base\\Fav\\Work\\Private\\L.url", "http://example.com/work-private");
    OpenOverFav({fav + L"\\Work"});
    const std::vector<std::wstring> shown = {L"Work", L"Work\\Private", L"Pub"};
    auto tree = [&]() -> MyDirectoryTreeView& { return dialog->omitSheet->treePage.tree; };
    // Real key presses and clicks, through the sheet's loop to the tree with
    // the focus.
    auto space = [&](int repeats) {
        if (repeats == 0) {
            PostKey(VK_SPACE, kNone, tree().hwnd);
            return;
        }
        // The key helper presses a key once; a held key is posted as a
        // keyboard repeats it.
        PostMessageW(tree().hwnd, WM_KEYDOWN, VK_SPACE, 0x00390001);
        for (int repeat = 0; repeat < repeats; ++repeat)
            PostMessageW(tree().hwnd, WM_KEYDOWN, VK_SPACE, 0x40390001);
        PostMessageW(tree().hwnd, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001));
    };
    auto doubleClick = [&] {
        const POINT at = PointOn(tree(), L"Work", true);
        for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
            PostMessageW(tree().hwnd, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(at.x, at.y));
    };
    const struct Row {
        const char* name;
        std::function<void()> act;
        std::vector<std::vector<int>> marks;  // after the act, and after it once more
    } rows[] = {
        {"Space", [&] { space(0); }, {{1, 1, 1}, {2, 3, 1}}},
        {"Space held through three repeats", [&] { space(3); }, {{1, 1, 1}, {2, 3, 1}}},
        {"a double click on the box", doubleClick, {{2, 3, 1}, {2, 3, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::vector<int>> marks;
        HTREEITEM selected = nullptr;
        HTREEITEM work = nullptr;
        auto noteAndAct = [&](HWND) {
            marks.push_back(MarksAt(tree(), shown));
            row.act();
        };
        DialogDriver driver({[&](HWND) {
                                 marks.push_back(MarksAt(tree(), shown));
                                 bool found = false;
                                 work = tree().FindItemByPath(L"Work", nullptr, L'\\', true, &found);
                                 SetFocus(tree().hwnd);
                                 // The control follows the button until it is released.
                                 const POINT at = PointOn(tree(), L"Work", false);
                                 PostMessageW(tree().hwnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
                                 SendMessageW(tree().hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
                                 selected = tree().GetSelectedItem();
                                 noteAndAct(nullptr);
                             },
                             noteAndAct,
                             [&](HWND sheet) {
                                 marks.push_back(MarksAt(tree(), shown));
                                 ClickCheckBox(tree(), L"Pub");
                                 marks.push_back(MarksAt(tree(), shown));
                                 Press(sheet, IDCANCEL);
                             }},
                            std::vector<std::wstring>{kSheetCaption});
        Click(dialog->tabWindow.advancedPage, IDC_OMIT_PATHS);
        EXPECT_EQ(driver.stepsRun, 3u);
        EXPECT_EQ(selected, work);
        EXPECT_EQ(marks, (std::vector<std::vector<int>>{
                             {2, 3, 1}, {2, 3, 1}, row.marks[0], row.marks[1], {2, 3, 2}}));
    }
    CloseAndForget();
}

// The question before OK fits the screen however long the folders' names
// (each path cut in the middle), and No is its default: Enter goes back to
// the sheet.
TEST_F(OmitSheetWindowTest, TheQuestionFitsTheScreenAndEnterGoesBackToTheSheet)
{
    const std::wstring longName(250, L'L');
    const std::wstring held = fav + L"\\" + longName;
    scratch.Shortcut(L"Base\\Fav\\" + longName + L"\\Private\\L.url", "http://example.com/work-private");
    if (!MakeLink(L"Fav\\Via", held + L"\\Private"))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    OpenOverFav({held});
    auto tree = [&]() -> MyDirectoryTreeView& { return dialog->omitSheet->treePage.tree; };
    RECT box{};
    RECT workArea{};
    bool noIsDefault = false;
    bool focusOnNo = false;
    std::wstring said;
    int viaWhenBack = -1;
    DialogDriver driver({[&](HWND sheet) {
                             ClickCheckBox(tree(), L"Via");
                             Press(sheet, IDOK);
                         },
                         [&](HWND question) {
                             said = WindowText(GetDlgItem(question, 0xFFFF));
                             GetWindowRect(question, &box);
                             MONITORINFO monitor{};
                             monitor.cbSize = sizeof(monitor);
                             GetMonitorInfoW(MonitorFromWindow(question, MONITOR_DEFAULTTONEAREST), &monitor);
                             workArea = monitor.rcWork;
                             // Wine's box answers DM_GETDEFID with its hidden OK
                             // button whatever the default: the style tells.
                             HWND no = GetDlgItem(question, IDNO);
                             noIsDefault = (GetWindowLongPtrW(no, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
                             focusOnNo = GetFocus() == no;
                             TakeScreenshot(question, L"omit-folders-question");
                             PostKey(VK_RETURN);
                         },
                         [&](HWND sheet) {
                             viaWhenBack = StateAt(tree(), L"Via");
                             Press(sheet, IDOK);
                         },
                         [&](HWND question) { Press(question, IDYES); }},
                        std::vector<std::wstring>{kTitle, kSheetCaption});
    Click(dialog->tabWindow.advancedPage, IDC_OMIT_PATHS);
    EXPECT_EQ(driver.stepsRun, 4u);
    EXPECT_TRUE(noIsDefault);
    EXPECT_TRUE(focusOnNo);
    EXPECT_GE(box.left, workArea.left);
    EXPECT_LE(box.right, workArea.right);
    EXPECT_GE(box.top, workArea.top);
    EXPECT_LE(box.bottom, workArea.bottom);
    EXPECT_NE(said.find(L"..."), std::wstring::npos) << Utf8(said);
    EXPECT_EQ(said.find(longName), std::wstring::npos);
    EXPECT_EQ(said, L"This folder has no red cross of its own, but the page would still leave it out:\n\n"
                    L"Via: the link leads into " + AsTheQuestionShows(held + L"\\Private") + L", which " +
                        AsTheQuestionShows(held) + L" leaves out.\n\nStore the list anyway, with this folder left "
                        L"out (Yes), or go back to the sheet (No)?");
    EXPECT_EQ(viaWhenBack, kLeftOutWithStateImage);
    EXPECT_EQ(TextsOf(omitFolders), std::vector<std::wstring>{held});
    CloseAndForget();
}

// Two links into one folder, both opened: the walks enter the first and
// leave it before the second, so the folders of the second are met as the
// page meets them (listed, or left out and named before OK).
TEST_F(OmitSheetWindowTest, TheWalksMeetTheFoldersOfEveryLinkIntoOneFolder)
{
    scratch.Folder(L"Base\\other\\Plain");
    scratch.Shortcut(L"Base\\Fav\\Work\\Private\\L.url", "http://example.com/work-private");
    const std::wstring other = base + L"\\other";
    if (!MakeLink(L"other\\Into", fav + L"\\Work\\Private") || !MakeLink(L"Fav\\L1", other) ||
        !MakeLink(L"Fav\\L2", other))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    OpenOverFav({fav + L"\\Work"});
    auto tree = [&]() -> MyDirectoryTreeView& { return dialog->omitSheet->treePage.tree; };
    const std::vector<std::wstring> shown = {L"L1\\Into", L"L1\\Plain", L"L2\\Into", L"L2\\Plain"};
    std::vector<std::vector<int>> marks;
    std::wstring said;
    DialogDriver driver({[&](HWND sheet) {
                             marks.push_back(MarksAt(tree(), shown));
                             ClickCheckBox(tree(), L"L1\\Into");
                             ClickCheckBox(tree(), L"L2\\Into");
                             marks.push_back(MarksAt(tree(), shown));
                             Press(sheet, IDOK);
                         },
                         [&](HWND question) {
                             said = WindowText(GetDlgItem(question, 0xFFFF));
                             Press(question, IDYES);
                         }},
                        std::vector<std::wstring>{kTitle, kSheetCaption});
    Click(dialog->tabWindow.advancedPage, IDC_OMIT_PATHS);
    EXPECT_EQ(driver.stepsRun, 2u);
    EXPECT_EQ(marks, (std::vector<std::vector<int>>{{2, 1, 2, 1}, {3, 1, 3, 1}}));
    const std::wstring why = L": the link leads into " + AsTheQuestionShows(fav + L"\\Work\\Private") + L", which " +
                             AsTheQuestionShows(fav + L"\\Work") + L" leaves out.";
    EXPECT_EQ(said, L"These 2 folders have no red cross of their own, but the page would still leave them out:\n\n"
                    L"L1\\Into" + why + L"\nL2\\Into" + why +
                    L"\n\nStore the list anyway, with these folders left out (Yes), or go back to the sheet (No)?");
    CloseAndForget();
}

// A folder opened after an untick that took off the entry showing it
// checked keeps out by an entry of its own, as OK will give it: the folders
// that entry names too (another case of its name) show it at once.
TEST_F(OmitSheetWindowTest, AFolderOpenedAfterAnUntickShowsWhatItsOwnEntryLeavesOut)
{
    const std::wstring other = base + L"\\other";
    const std::wstring folderB = scratch.Folder(L"Base\\Fav\\B");
    scratch.Folder(L"Base\\Fav\\A");
    if (!MakeLink(L"Fav\\A\\L1", other) || !MakeLink(L"Fav\\B\\L2", other))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    if (!MakeHostFolders(folderB, L"l2") ||
        !WaitFor([&] { return FoldersIn(folderB) == std::vector<std::wstring>{L"L2", L"l2"}; }))
        SKIP_OR_FAIL_UNDER_CI("no folders differing only in case can be made here");
    OpenOverFav({other});
    auto tree = [&]() -> MyDirectoryTreeView& { return dialog->omitSheet->treePage.tree; };
    std::vector<int> marks;
    std::wstring tip;
    DialogDriver driver({[&](HWND sheet) {
                             ClickCheckBox(tree(), L"A\\L1");
                             marks = MarksAt(tree(), {L"A\\L1", L"B\\L2", L"B\\l2"});
                             tip = TipAt(tree(), L"B\\l2");
                             Press(sheet, IDCANCEL);
                         }},
                        std::vector<std::wstring>{kSheetCaption});
    Click(dialog->tabWindow.advancedPage, IDC_OMIT_PATHS);
    EXPECT_EQ(driver.stepsRun, 1u);
    EXPECT_EQ(marks, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(tip, L"Left out of the page: the entry " + fav +
                       L"\\B\\L2 names it too. To keep it out by an entry of its own, tick it.");
    CloseAndForget();
}

// The list the tree gives after each click is the list OK then stores, also
// where OK gives an entry of its own to a folder out of sight (a link into a
// folder whose entry an untick took off, in a level never opened).
TEST_F(OmitSheetWindowTest, TheListAskedAfterEveryClickIsTheOneOKStores)
{
    const std::wstring other = base + L"\\other";
    if (!MakeLink(L"Fav\\Pub\\IntoOther", other + L"\\Secret") || !MakeLink(L"Fav\\ToOther", other) ||
        !MakeLink(L"Fav\\Charlie\\ToOther", other))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    OpenOverFav({other, fav + L"\\Private"});
    auto tree = [&]() -> MyDirectoryTreeView& { return dialog->omitSheet->treePage.tree; };
    std::vector<std::vector<std::wstring>> asked;
    auto ask = [&] {
        VSortedStringLinkedList list;
        list.flags.bits = omitFolders.flags.bits;
        EXPECT_TRUE(tree().ListToStore(list));
        asked.push_back(TextsOf(list));
    };
    DialogDriver driver({[&](HWND sheet) {
                             ask();
                             for (const wchar_t* below : {L"Pub\\IntoOther", L"Secret", L"Private", L"Private",
                                                          L"ToOther", L"ToOther"}) {
                                 ClickCheckBox(tree(), below);
                                 ask();
                             }
                             Press(sheet, IDOK);
                         },
                         [&](HWND box) { Press(box, IDYES); }},
                        std::vector<std::wstring>{kTitle, kSheetCaption});
    Click(dialog->tabWindow.advancedPage, IDC_OMIT_PATHS);
    ASSERT_EQ(asked.size(), 7u);
    // As stored; the untick of the link takes off the entry of "other", so
    // the links into it each keep out by an entry of their own, the one in
    // Charlie, never shown, too.
    EXPECT_EQ(asked[0], (std::vector<std::wstring>{fav + L"\\Private", other}));
    EXPECT_EQ(asked[1], (std::vector<std::wstring>{fav + L"\\Charlie\\ToOther", fav + L"\\Private",
                                                   fav + L"\\ToOther"}));
    EXPECT_EQ(asked.back(), (std::vector<std::wstring>{fav + L"\\Charlie\\ToOther", fav + L"\\Private",
                                                       fav + L"\\Secret", fav + L"\\ToOther"}));
    EXPECT_EQ(TextsOf(omitFolders), asked.back());
    CloseAndForget();
}

}  // namespace
