// The omit-folders sheet: which folders of omitFolders it shows checked, what
// OK makes of the list and of the patterns, what Cancel keeps, and the main
// window's command around it. What the sheet shows and keeps for every
// shape of entry, against the pages written, is tested with the main window.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "CiSkip.h"
#include "DialogSupport.h"
#include "DialogsTestSupport.h"
#include "HostFiles.h"
#include "KernelImports.h"
#include "MainDialog.h"
#include "OmitFolders.h"
#include "OmitSheet.h"
#include "Screenshot.h"
#include "WindowsPathLimit.h"
#include "resource.h"

namespace {

const wchar_t kSheetCaption[] = L"Select Folders to Omit";

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t ch) { return std::towlower(ch); });
    return text;
}

// The paths of the items showing the omitted state below parent, in tree order.
void CollectChecked(MyDirectoryTreeView& tree, HTREEITEM parent, std::vector<std::wstring>& paths)
{
    for (HTREEITEM item = tree.GetFirstChild(parent); item; item = tree.GetNextSibling(item)) {
        const LRESULT state =
            SendMessageW(tree.hwnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK);
        if (state == INDEXTOSTATEIMAGEMASK(kOmittedStateImage)) {
            VString path;
            tree.GetItemPath(path, item, L"\\");
            paths.emplace_back(path.String());
        }
        CollectChecked(tree, item, paths);
    }
}

std::vector<std::wstring> CheckedPaths(MyDirectoryTreeView& tree)
{
    std::vector<std::wstring> paths;
    CollectChecked(tree, TVI_ROOT, paths);
    return paths;
}

std::vector<std::wstring> TopLevelTexts(MyDirectoryTreeView& tree)
{
    std::vector<std::wstring> texts;
    for (HTREEITEM item = tree.GetFirstChild(TVI_ROOT); item; item = tree.GetNextSibling(item)) {
        VString text;
        tree.GetItemText(text, item);
        texts.emplace_back(text.String());
    }
    return texts;
}

// Checks or unchecks the folder at the path below the tree's root, as a
// click would.
void SetChecked(MyPropertyPage& page, const std::wstring& below, bool checked)
{
    bool found = false;
    HTREEITEM item = page.tree.FindItemByPath(below.c_str(), nullptr, L'\\', false, &found);
    ASSERT_TRUE(item && found) << Utf8(below);
    if (checked) {
        page.MarkOmitted(item);
        return;
    }
    TVITEMW record{};
    record.mask = TVIF_HANDLE | TVIF_STATE;
    record.hItem = item;
    record.stateMask = TVIS_STATEIMAGEMASK;
    record.state = INDEXTOSTATEIMAGEMASK(1);
    SendMessageW(page.tree.hwnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&record));
}

void Check(MyPropertyPage& page, const std::wstring& below)
{
    SetChecked(page, below, true);
}

HWND PatternEdit(MyPropertySheet& sheet)
{
    return GetDlgItem(sheet.patternPage.hwnd, IDC_OMIT_PATTERN);
}

// Every image list a tree of this thread is given or gives back, each held
// by one reference of the test's own: when the test lets go of it last, the
// list is gone.
std::map<HIMAGELIST, IUnknown*>* heldImageLists = nullptr;

// Not in every import library of comctl32.
HRESULT QueryImageList(HIMAGELIST list, IUnknown** reference)
{
    using Procedure = HRESULT(WINAPI*)(HIMAGELIST, REFIID, void**);
    static const auto query = reinterpret_cast<Procedure>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"comctl32.dll"), "HIMAGELIST_QueryInterface")));
    return query ? query(list, IID_IUnknown, reinterpret_cast<void**>(reference)) : E_NOTIMPL;
}

LRESULT CALLBACK HoldImageLists(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && heldImageLists && call->message == TVM_SETIMAGELIST) {
        for (LPARAM value : {call->lParam, static_cast<LPARAM>(call->lResult)}) {
            auto list = reinterpret_cast<HIMAGELIST>(value);
            IUnknown* reference = nullptr;
            if (list && !heldImageLists->count(list) && SUCCEEDED(QueryImageList(list, &reference)))
                (*heldImageLists)[list] = reference;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class OmitSheetTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        fav = scratch.Folder(L"Fav");
        links = scratch.Folder(L"Fav\\Links");
        deep = scratch.Folder(L"Fav\\Links\\Deep");
        scratch.Folder(L"Fav\\News");
        scratch.Folder(L"Fav\\Work\\Old");
        scratch.Folder(L"Fav\\2\\News");
        scratch.Folder(L"Fav2\\News");
        scratch.Shortcut(L"Fav\\Site.url", "http://127.0.0.1/");
    }

    // Runs the sheet over root; work looks at it or changes it, then the
    // button ends it.
    void RunSheet(MyPropertySheet& sheet, const std::function<void(HWND)>& work, int button)
    {
        Script script({{kSheetCaption, [&](HWND dialog) {
                            if (work)
                                work(dialog);
                            Press(dialog, button);
                        }}});
        EXPECT_TRUE(RunModalSheet(sheet, &owner));
        EXPECT_TRUE(script.Done());
    }

    // What the sheet over root showed before OK was pressed.
    struct Shown {
        std::vector<std::wstring> checked;
        std::vector<std::wstring> topLevel;
    };
    Shown ShowAndPressOK(const std::wstring& root)
    {
        MyPropertySheet sheet{VString(root.c_str())};
        Shown shown;
        RunSheet(sheet,
                 [&](HWND) {
                     shown.checked = CheckedPaths(sheet.treePage.tree);
                     shown.topLevel = TopLevelTexts(sheet.treePage.tree);
                 },
                 IDOK);
        return shown;
    }

    void TearDown() override
    {
        for (const std::wstring& link : madeLinks)
            RemoveFolderLink(link);
        DialogsTest::TearDown();
    }

    // A folder link, removed after the test.
    bool MakeLink(const std::wstring& link, const std::wstring& target)
    {
        if (!MakeFolderLinkTo(link, target))
            return false;
        madeLinks.push_back(link);
        return true;
    }

    OmitFoldersGuard guard;
    ScratchFolder scratch{L"bg_omit"};
    std::vector<std::wstring> madeLinks;
    std::wstring fav, links, deep;
    VWindow owner;  // no window: the sheet is top-level
};

// OK without changes keeps every entry as it was stored, also those that
// leave out no folder shown: the page leaves out what it left out before.
TEST_F(OmitSheetTest, ShowsTheOmittedFoldersCheckedAndOKWithoutChangesKeepsTheList)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> omitted;
        std::vector<std::wstring> checked;
    };
    const std::vector<Case> cases = {
        {"inside and elsewhere", {links, L"D:\\Other"}, {links}},
        {"written in another case", {Lower(fav) + L"\\LINKS"}, {links}},
        {"deep down", {deep}, {deep}},
        {"the input folder itself", {fav}, {}},
        {"a sibling whose name begins like the input folder's", {fav + L"2\\News"}, {}},
        {"a folder that is gone", {fav + L"\\Gone"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTexts(omitFolders, c.omitted);
        const std::vector<std::wstring> stored = TextsOf(omitFolders);
        const Shown shown = ShowAndPressOK(fav);
        EXPECT_EQ(shown.checked, c.checked);
        EXPECT_EQ(TextsOf(omitFolders), stored);
        // Folders only, sorted; the shortcut is not listed.
        EXPECT_EQ(shown.topLevel, (std::vector<std::wstring>{L"2", L"Links", L"News", L"Work"}));
    }
}

// Over an input folder typed in another spelling, the entries stored
// earlier show checked whatever their spelling (earlier versions stored the
// input folder as typed, "\\" and the name: "...\\Fav\\\\Links"), and OK keeps
// them as they were stored.
TEST_F(OmitSheetTest, EntriesInAnySpellingShowCheckedOverAnInputFolderInAnySpelling)
{
    auto slashes = [](std::wstring text) {
        std::replace(text.begin(), text.end(), L'\\', L'/');
        return text;
    };
    const std::wstring news = fav + L"\\News";
    const std::vector<std::wstring> entries = {fav + L"\\\\Links", fav + L"/\\News", slashes(deep) + L"/"};
    for (const std::wstring& root : {fav + L"\\\\", fav + L"/", slashes(fav), L"\\\\?\\" + fav,
                                     fav + L"\\Links\\..\\.\\\\"}) {
        SCOPED_TRACE(Utf8(root));
        SetTexts(omitFolders, entries);
        const std::vector<std::wstring> stored = TextsOf(omitFolders);
        const Shown shown = ShowAndPressOK(root);
        EXPECT_EQ(shown.checked, (std::vector<std::wstring>{links, deep, news}));
        EXPECT_EQ(TextsOf(omitFolders), stored);
    }
}

// Folders whose names end in "." or " " beside those without (as a share
// may hold them): each stored entry, in the forms earlier versions stored,
// shows its own folder checked, and OK keeps it.
TEST_F(OmitSheetTest, NamesEndingInDotsOrBlanksShowTheirOwnFolderChecked)
{
    std::vector<TaggedFolder> folders;
    ASSERT_TRUE(MakeFoldersEndingInDotsOrBlanks(fav, folders));
    ASSERT_TRUE(MakeLongFolder(fav + L"\\Dot.\\Inner"));
    SetTexts(omitFolders, {fav + L"\\Dot.", fav + L"\\\\Two..", fav + L"/Space /", fav + L"\\Dot.\\Inner"});
    const std::vector<std::wstring> stored = TextsOf(omitFolders);
    std::vector<std::wstring> expected = {fav + L"\\Dot.", fav + L"\\Dot.\\Inner", fav + L"\\Space ",
                                          fav + L"\\Two.."};
    MyPropertySheet sheet{VString(fav.c_str())};
    std::vector<std::wstring> checked;
    RunSheet(sheet,
             [&](HWND dialog) {
                 checked = CheckedPaths(sheet.treePage.tree);
                 TakeScreenshot(dialog, L"omit-folders-dotted-names");
             },
             IDOK);
    std::sort(checked.begin(), checked.end());
    EXPECT_EQ(checked, expected);
    EXPECT_EQ(TextsOf(omitFolders), stored);
}

TEST_F(OmitSheetTest, OKAddsTheFoldersCheckedAndCancelKeepsTheList)
{
    const std::vector<std::wstring> before = {links, L"D:\\Other"};
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        SetTexts(omitFolders, before);
        MyPropertySheet sheet{VString(fav.c_str())};
        RunSheet(sheet,
                 [&](HWND) {
                     Check(sheet.treePage, L"Links\\Deep");
                     Check(sheet.treePage, L"Work");
                 },
                 button);
        if (button == IDOK) {
            std::vector<std::wstring> after = {links, L"D:\\Other", deep, fav + L"\\Work"};
            std::sort(after.begin(), after.end(), [](const std::wstring& a, const std::wstring& b) {
                return VSortedStringLinkedList::CompareText(a.c_str(), b.c_str(), false) < 0;
            });
            EXPECT_EQ(TextsOf(omitFolders), after);
        } else {
            EXPECT_EQ(TextsOf(omitFolders), before);
        }
    }
}

// A folder unchecked is published: every entry that left it out goes, in
// whatever spelling; entries that leave out other folders stay as stored.
// A folder still checked whose entries all went keeps its own.
TEST_F(OmitSheetTest, UncheckingAFolderTakesOffEveryEntryThatLeftItOut)
{
    const std::wstring news = fav + L"\\News";
    const std::wstring oldNews = fav + L"\\2\\News";
    SetTexts(omitFolders, {links, Lower(fav) + L"\\LINKS", fav + L"\\\\Links\\", news, L"D:\\Other", oldNews});
    MyPropertySheet sheet{VString(fav.c_str())};
    RunSheet(sheet,
             [&](HWND) {
                 SetChecked(sheet.treePage, L"Links", false);
                 SetChecked(sheet.treePage, L"2\\News", false);
                 // Checked again after unchecking: nothing changes for it.
                 SetChecked(sheet.treePage, L"News", false);
                 SetChecked(sheet.treePage, L"News", true);
             },
             IDOK);
    EXPECT_EQ(TextsOf(omitFolders), (std::vector<std::wstring>{news, L"D:\\Other"}));
}

// OK adds an entry only for a folder that an entry taken off left out and
// nobody unticked: the folders the entries that stay leave out (a link into
// a folder outside the tree, in a level never opened; a folder below the
// input folder) get none, however often OK takes an entry off.
TEST_F(OmitSheetTest, OKAddsNoEntryForWhatTheEntriesThatStayLeaveOut)
{
    const std::wstring other = scratch.Folder(L"other");
    scratch.Folder(L"other\\Inner");
    const std::wstring link = fav + L"\\2\\ToOther";
    if (!MakeFolderLinkTo(link, other))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    struct LinkRemoval {
        std::wstring link;
        ~LinkRemoval() { RemoveFolderLink(link); }
    } removal{link};
    const std::wstring news = fav + L"\\News";
    SetTexts(omitFolders, {links, fav + L"\\Work\\Old", news, other});
    for (const wchar_t* untick : {L"Links", L"News"}) {
        SCOPED_TRACE(Utf8(untick));
        const std::vector<std::wstring> before = TextsOf(omitFolders);
        MyPropertySheet sheet{VString(fav.c_str())};
        RunSheet(sheet, [&](HWND) { SetChecked(sheet.treePage, untick, false); }, IDOK);
        std::vector<std::wstring> after = before;
        after.erase(std::find(after.begin(), after.end(), fav + L"\\" + untick));
        EXPECT_EQ(TextsOf(omitFolders), after);
    }
}

// Links into a folder an entry leaves out, one of them unticked: that entry
// goes, and OK gives an entry of its own to each folder it left out that
// nobody unticked and no entry that stays leaves out, and to nothing else:
// not to a link whose own entry stays, nor to a link into a folder another
// entry names, nor to what lies in a folder ticked.
TEST_F(OmitSheetTest, AfterAnUntickOKAddsAnEntryOnlyWhereNoOtherKeepsTheFolderOut)
{
    const std::wstring other = scratch.Folder(L"other");
    const std::wstring inner = scratch.Folder(L"other\\Inner");
    const std::wstring toOther = fav + L"\\2\\ToOther";
    const std::wstring workToOther = fav + L"\\Work\\ToOther";
    const std::wstring workToInner = fav + L"\\Work\\ToInner";
    if (!MakeLink(fav + L"\\ToOther", other) || !MakeLink(toOther, other) || !MakeLink(workToOther, other) ||
        !MakeLink(workToInner, inner))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    // Each case unticks ToOther, which takes off the entry of "other"; the
    // levels of 2 and Work are opened only where an entry leads into them.
    const struct Case {
        const char* name;
        std::vector<std::wstring> entries;
        const wchar_t* tick;  // below the input folder, or null
        std::vector<std::wstring> stored;
    } cases[] = {
        {"a link shown, left out by its own entry too",
         {other, toOther},
         nullptr,
         {toOther, workToInner, workToOther}},
        {"a link out of sight, left out by an entry where it leads too",
         {other, inner},
         nullptr,
         {toOther, workToOther, inner}},
        {"links in a folder ticked, out of sight", {other}, L"Work", {toOther, fav + L"\\Work"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTexts(omitFolders, c.entries);
        MyPropertySheet sheet{VString(fav.c_str())};
        RunSheet(sheet,
                 [&](HWND) {
                     if (c.tick)
                         Check(sheet.treePage, c.tick);
                     SetChecked(sheet.treePage, L"ToOther", false);
                 },
                 IDOK);
        EXPECT_EQ(TextsOf(omitFolders), c.stored);
    }
}

// What the thread's cursor was whenever OK searched a folder (its walk
// searches every folder the page lists), from OK's arrival on.
struct CursorsDuringOK {
    bool okArrived = false;
    std::vector<HCURSOR> seen;
};
CursorsDuringOK* cursorsDuringOK = nullptr;

LRESULT CALLBACK NoteOK(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && cursorsDuringOK && message->message == WM_COMMAND && LOWORD(message->wParam) == IDOK)
        cursorsDuringOK->okArrived = true;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

HANDLE(WINAPI* originalFindFirst)(LPCWSTR, LPWIN32_FIND_DATAW) = nullptr;

HANDLE WINAPI NoteCursor(LPCWSTR path, LPWIN32_FIND_DATAW data)
{
    if (cursorsDuringOK && cursorsDuringOK->okArrived)
        cursorsDuringOK->seen.push_back(GetCursor());
    return originalFindFirst(path, data);
}

// OK's work (its walk of the folders the page lists, its check of what
// stays out) shows the wait cursor, and the cursor before it comes back.
TEST_F(OmitSheetTest, OKShowsTheWaitCursorWhileItWorks)
{
    SetTexts(omitFolders, {links, fav + L"\\Work\\Old"});
    CursorsDuringOK cursors;
    cursorsDuringOK = &cursors;
    HHOOK posted = SetWindowsHookExW(WH_GETMESSAGE, NoteOK, nullptr, GetCurrentThreadId());
    KernelImportPatch searches("FindFirstFileW", reinterpret_cast<void*>(&NoteCursor));
    originalFindFirst = reinterpret_cast<decltype(originalFindFirst)>(searches.Original());
    ASSERT_TRUE(posted && searches.Active());
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    {
        MyPropertySheet sheet{VString(fav.c_str())};
        RunSheet(sheet,
                 [&](HWND) {
                     SetChecked(sheet.treePage, L"Links", false);
                     SetCursor(arrow);
                 },
                 IDOK);
    }
    UnhookWindowsHookEx(posted);
    cursorsDuringOK = nullptr;
    EXPECT_EQ(TextsOf(omitFolders), std::vector<std::wstring>{fav + L"\\Work\\Old"});
    // Links, Work and Work\Old at least.
    EXPECT_GE(cursors.seen.size(), 3u);
    const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    for (HCURSOR cursor : cursors.seen)
        EXPECT_EQ(cursor, wait);
    EXPECT_EQ(GetCursor(), arrow);
}

TEST_F(OmitSheetTest, WithoutInputFolderTheTreeShowsTheDrives)
{
    const std::wstring old = fav + L"\\Work\\Old";
    SetTexts(omitFolders, {Lower(old)});
    const Shown shown = ShowAndPressOK(L"");
    EXPECT_NE(std::find(shown.topLevel.begin(), shown.topLevel.end(), L"C:"), shown.topLevel.end());
    // Shown as the tree names the folder: a path from its drive; kept as stored.
    EXPECT_EQ(shown.checked, std::vector<std::wstring>{old});
    EXPECT_EQ(TextsOf(omitFolders), std::vector<std::wstring>{Lower(old)});
}

TEST_F(OmitSheetTest, PatternsTypedOnSeveralLinesAreStoredOnOneOnlyAtOK)
{
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        MyPropertySheet sheet{VString(fav.c_str())};
        sheet.pattern.Assign(L"temp;old");
        std::wstring shown;
        RunSheet(sheet,
                 [&](HWND) {
                     shown = WindowText(PatternEdit(sheet));
                     SetWindowTextW(PatternEdit(sheet), L"temp\r\nold\r\n\r\nnew");
                 },
                 button);
        EXPECT_EQ(shown, L"temp;old");
        EXPECT_STREQ(sheet.pattern.String(), button == IDOK ? L"temp;old;;new" : L"temp;old");
    }
}

TEST_F(OmitSheetTest, OmitCommandWritesListAndPatternBackOnlyAfterOK)
{
    const std::vector<std::wstring> before = {links, L"D:\\Other"};
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        SetTexts(omitFolders, before);
        MainDialog main;
        main.options.favPath.Assign(fav.c_str());
        main.options.omitPattern.Assign(L"x");
        bool sheetHeld = false;
        Script script({{kSheetCaption, [&](HWND dialog) {
                            ExpectNoApplyNorHelpButton(dialog);
                            sheetHeld = main.omitSheet != nullptr;
                            if (sheetHeld) {
                                SetWindowTextW(PatternEdit(*main.omitSheet), L"x\r\ny");
                                SetChecked(main.omitSheet->treePage, L"Links", false);
                                SetChecked(main.omitSheet->treePage, L"News", true);
                            }
                            Press(dialog, button);
                        }}});
        EXPECT_EQ(main.OnCommand(0, IDC_OMIT_PATHS, nullptr), 0);
        EXPECT_TRUE(script.Done());
        EXPECT_TRUE(sheetHeld);
        EXPECT_EQ(main.omitSheet, nullptr);
        if (button == IDOK) {
            EXPECT_EQ(TextsOf(omitFolders), (std::vector<std::wstring>{fav + L"\\News", L"D:\\Other"}));
            EXPECT_STREQ(main.options.omitPattern.String(), L"x;y");
        } else {
            EXPECT_EQ(TextsOf(omitFolders), before);
            EXPECT_STREQ(main.options.omitPattern.String(), L"x");
        }
    }
}

TEST_F(OmitSheetTest, TheTreesImageListsAndTheSystemsCheckBoxesGoWithThePage)
{
    std::map<HIMAGELIST, IUnknown*> lists;
    heldImageLists = &lists;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, HoldImageLists, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    {
        MyPropertySheet sheet{VString(fav.c_str())};
        RunSheet(sheet, nullptr, IDCANCEL);
    }
    UnhookWindowsHookEx(hook);
    heldImageLists = nullptr;
    // The page's pictures and states, and the check boxes they replaced.
    EXPECT_EQ(lists.size(), 3u);
    for (const auto& held : lists)
        EXPECT_EQ(held.second->Release(), 0u) << held.first;
}

TEST_F(OmitSheetTest, ScreenshotOmitSheet)
{
    SetTexts(omitFolders, {deep});
    MyPropertySheet sheet{VString(fav.c_str())};
    sheet.pattern.Assign(L"temp;backup");
    RunSheet(sheet,
             [&](HWND dialog) {
                 bool found = false;
                 HTREEITEM item = sheet.treePage.tree.FindItemByPath(L"Links", nullptr, L'\\', false, &found);
                 sheet.treePage.tree.Expand(item, TVE_EXPAND);
                 const std::vector<COLORREF> tree = TakeScreenshot(dialog, L"omit-folders");
                 SendMessageW(dialog, PSM_SETCURSEL, 1, 0);
                 EXPECT_TRUE(TakeScreenshot(dialog, L"omit-pattern") != tree) << "the pattern page is not shown";
             },
             IDCANCEL);
}

}  // namespace
