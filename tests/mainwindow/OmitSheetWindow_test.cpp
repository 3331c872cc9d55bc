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

const char* const kTags[] = {"ecole",  "privet", "inside",       "s18",      "drv",  "private",
                             "secret", "kept",   "other-secret", "zed-deep", "work", "work-private",
                             "priv",   "PRIV",   "tmp-inside"};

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

// Clicks the item's check box, as the user does.
void ClickCheckBox(MyDirectoryTreeView& tree, const std::wstring& below)
{
    bool found = false;
    // Names that differ only in case are folders of their own.
    HTREEITEM item = tree.FindItemByPath(below.c_str(), nullptr, L'\\', true, &found);
    ASSERT_TRUE(item && found) << Utf8(below);
    SendMessageW(tree.hwnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    // The item goes in, its rectangle comes back, in one buffer.
    union {
        HTREEITEM item;
        RECT area;
    } asked{};
    asked.item = item;
    ASSERT_TRUE(SendMessageW(tree.hwnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&asked)));
    const RECT area = asked.area;
    const int y = (area.top + area.bottom) / 2;
    for (int x = area.left - 1; x >= 0; --x) {
        TVHITTESTINFO hit{};
        hit.pt = {x, y};
        SendMessageW(tree.hwnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.hItem == item && (hit.flags & TVHT_ONITEMSTATEICON) != 0) {
            const bool before = tree.IsChecked(item);
            SendMessageW(tree.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            SendMessageW(tree.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
            EXPECT_NE(tree.IsChecked(item), before) << Utf8(below);
            return;
        }
    }
    ADD_FAILURE() << "no check box for " << Utf8(below);
}

// The state image of the item at the path below the tree's root.
int StateAt(MyDirectoryTreeView& tree, const std::wstring& below)
{
    bool found = false;
    HTREEITEM item = tree.FindItemByPath(below.c_str(), nullptr, L'\\', true, &found);
    return item && found ? tree.StateImage(item) : -1;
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
        window.favPath.Assign(shape.root.c_str());
        window.savePath.Assign(page.c_str());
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
    const std::wstring cases = scratch.Folder(L"Base\\Fav\\Case");
    if (!MakeHostFolders(cases, L"Priv") || !MakeHostFolders(cases, L"PRIV") ||
        !WaitFor([&] { return FoldersIn(cases) == std::vector<std::wstring>{L"PRIV", L"Priv"}; }))
        SKIP_OR_FAIL_UNDER_CI("no folders differing only in case can be made here");
    scratch.Shortcut(L"Base\\Fav\\Case\\Priv\\L.url", "http://example.com/priv");
    scratch.Shortcut(L"Base\\Fav\\Case\\PRIV\\L.url", "http://example.com/PRIV");
    const std::vector<std::wstring> entries = {fav + L"\\Case\\PRIV", fav + L"\\Work"};
    SetTexts(omitFolders, entries);
    MainDialog& window = Open();
    window.favPath.Assign(fav.c_str());
    window.savePath.Assign(page.c_str());
    window.RefreshPages();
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
    EXPECT_EQ(marksWhenBack, (std::vector<int>{1, 2, 3, 1, 2}));
    EXPECT_EQ(said,
              L"These folders show an empty box, but the list OK would keep still leaves them out of the page:\n"
              L"\nCase\\Priv: the entry " + fav + L"\\Case\\PRIV names it too."
              L"\nVia: the link leads into " + fav + L"\\Work\\Private, which " + fav + L"\\Work leaves out."
              L"\n\nKeep the list as it stands, with these folders left out (Yes), or go back to the sheet (No)?");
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
    Links published = before;
    published["work-private"] = 2;
    published["priv"] = 1;
    published["PRIV"] = 1;
    EXPECT_EQ(WritePage(), published);
    CloseWindow();
    omitFolders.DeleteAll();
    DeleteTestRegistryKey(registryKey);
}

// Every folder the page leaves out shows a mark: its own entry the red
// cross; inside a folder left out, or left out by a pattern (as stored when
// the sheet opened), the dimmed box, whose tip says how to publish it. A
// click on a dimmed box ticks the folder as an entry of its own, which
// keeps it out when the folder holding it is unticked; a click on a red
// cross inside a folder left out shows the dimmed box again.
TEST_F(OmitSheetWindowTest, EveryFolderThePageLeavesOutShowsAMarkAndOKDoesWhatTheMarksShow)
{
    scratch.Shortcut(L"Base\\Fav\\Work\\L.url", "http://example.com/work");
    scratch.Shortcut(L"Base\\Fav\\Work\\Private\\L.url", "http://example.com/work-private");
    scratch.Shortcut(L"Base\\Fav\\Tmp\\Inside\\L.url", "http://example.com/tmp-inside");
    SetTexts(omitFolders, {fav + L"\\Work"});
    MainDialog& window = Open();
    window.favPath.Assign(fav.c_str());
    window.savePath.Assign(page.c_str());
    window.omitPattern.Assign(L"tmp");
    window.RefreshPages();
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
            auto tip = [&](const wchar_t* below) {
                bool found = false;
                wchar_t text[512] = {};
                NMTVGETINFOTIPW info{};
                info.hdr.hwndFrom = tree.hwnd;
                info.hdr.code = TVN_GETINFOTIPW;
                info.hItem = tree.FindItemByPath(below, nullptr, L'\\', false, &found);
                info.pszText = text;
                info.cchTextMax = 512;
                SendMessageW(GetParent(tree.hwnd), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
                return std::wstring(text);
            };
            tipWork = tip(L"Work\\Private");
            tipPattern = tip(L"Tmp\\Inside");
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
    Links published = before;
    published["work"] = 1;
    EXPECT_EQ(WritePage(), published);
    CloseWindow();
    omitFolders.DeleteAll();
    DeleteTestRegistryKey(registryKey);
}

}  // namespace
