// The tree-view wrapper and the directory tree: listing order, filling on
// demand, path search and item paths, drive items, and the drag protocol.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "HostFiles.h"
#include "TestSupport.h"
#include "TreeView.h"
#include "Window.h"
#include "WindowsPathLimit.h"

namespace {

// Returns the test window class for the host. The brush is COLOR_WINDOW + 1 because Win32 takes a
// system colour index as a class brush only when it is increased by one.
const wchar_t* TreeHostClass()
{
    return TestWindowClass(L"BrambleleafTestTreeHost", CommonWindowProc,
                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
}

// Calls the base-class GetItemText by its qualified name, so the label comes out exactly as
// stored. The directory tree's own version can differ: for a drive item it gives "C:" while the
// stored label is "(C:)" or "Label (C:)".
std::wstring Text(VTreeView& tree, HTREEITEM item)
{
    VString text;
    tree.VTreeView::GetItemText(text, item, 0);
    return text.String();
}

// Walks the direct children of parent in the order the control holds them. The result is empty
// when there are no children, and a lazy placeholder shows up as an empty string.
std::vector<std::wstring> ChildTexts(VTreeView& tree, HTREEITEM parent)
{
    std::vector<std::wstring> texts;
    for (HTREEITEM child = tree.GetFirstChild(parent); child; child = tree.GetNextSibling(child))
        texts.push_back(Text(tree, child));
    return texts;
}

// Fails the current test if the item's data cannot be read, and then returns 0.
LPARAM Data(VTreeView& tree, HTREEITEM item)
{
    LPARAM data = 0;
    EXPECT_TRUE(tree.GetItemData(item, data));
    return data;
}

// Reads both picture indexes with one TVM_GETITEMW. The test expects them to match, so one value
// stands for the item's picture whether or not the item is selected.
int Image(VTreeView& tree, HTREEITEM item)
{
    TVITEMW record{};
    record.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    record.hItem = item;
    SendMessageW(tree.hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(record.iImage, record.iSelectedImage);
    return record.iImage;
}

// Stands in for a real drop handler: each accepted drop is only recorded, so a test can check
// which drags reached OnDrop and with what arguments.
class RecordingTree : public VDirectoryTreeView {
public:
    void OnDrop(HTREEITEM dragged, HTREEITEM target, HWND targetWindow, UINT) override
    {
        drops.push_back({dragged, target, targetWindow});
    }
    struct Drop {
        HTREEITEM dragged;
        HTREEITEM target;
        HWND window;
    };
    std::vector<Drop> drops;
};

// Builds a scratch folder with mixed-case names, so listing order shows case-insensitive sorting
// ("alpha" before "Beta"). Only alpha and alpha\Sub get contents; Gamma stays empty.
class DirectoryTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tree-view class must be registered through InitCommonControlsEx before a
        // WC_TREEVIEWW window can be created.
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES};
        InitCommonControlsEx(&icc);
        // Beta, alpha, Gamma and files zeta.txt, Omega.txt, x.dat at the top.
        for (const wchar_t* folder : {L"Beta", L"alpha", L"alpha\\Sub", L"Gamma"})
            temp.Folder(folder);
        for (const wchar_t* file : {L"zeta.txt", L"Omega.txt", L"x.dat", L"alpha\\note.txt", L"alpha\\Sub\\deep.txt"})
            temp.File(file);

        ASSERT_TRUE(host.Create(nullptr, VRect(), WS_OVERLAPPEDWINDOW, TreeHostClass(), L"Tree host", 0));
        CreateTree(0);
        // The root folder keeps its trailing backslash. GetItemPath for TVI_ROOT returns it
        // unchanged, and top-level paths are this text plus the item label.
        tree.rootFolder.Assign((temp.Root() + L"\\").c_str());
    }

    // Control id 2. extraStyle is ORed onto the standard button and line styles.
    void CreateTree(DWORD extraStyle)
    {
        VRect area;
        SetRect(&area, 0, 0, 300, 400);
        ASSERT_TRUE(tree.Create(&host, area,
                                WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | extraStyle,
                                WC_TREEVIEWW, nullptr, 2));
    }

    // Finds a top-level item by exact, case-sensitive label.
    HTREEITEM Top(const wchar_t* text) { return tree.FindChildByText(text, TVI_ROOT, true); }

    ScratchFolder temp{L"bg_tree"};
    VWindow host;
    RecordingTree tree;
};

// Each case clears option bits from the defaults and sets file patterns, then lists the top level
// again. Folders always come first, then files, and each group is sorted without regard to case.
TEST_F(DirectoryTreeTest, ListsSortedFoldersThenFilesForEachOptionSet)
{
    struct Case {
        const char* name;
        uint32_t cleared;
        const wchar_t* patterns;
        std::vector<std::wstring> expected;
    };
    // Patterns are split at backslashes. ".txt\\" gives ".txt" plus an empty last piece that
    // matches nothing extra, so x.dat drops out. ".dat\\.txt" yields one sorted file list
    // (Omega.txt, x.dat, zeta.txt), not one group per pattern.
    const std::vector<Case> cases = {
        {"everything", 0, L"", {L"alpha", L"Beta", L"Gamma", L"Omega.txt", L"x.dat", L"zeta.txt"}},
        {"names without extension", TreeOption::Extensions, L"", {L"alpha", L"Beta", L"Gamma", L"Omega", L"x", L"zeta"}},
        {"one pattern, empty last piece", 0, L".txt\\", {L"alpha", L"Beta", L"Gamma", L"Omega.txt", L"zeta.txt"}},
        {"two patterns merged in order", 0, L".dat\\.txt", {L"alpha", L"Beta", L"Gamma", L"Omega.txt", L"x.dat", L"zeta.txt"}},
        {"folders only", TreeOption::Files, L"", {L"alpha", L"Beta", L"Gamma"}},
        {"files only", TreeOption::Folders, L"", {L"Omega.txt", L"x.dat", L"zeta.txt"}},
    };
    // Saves the defaults so that each case clears its own bits from the same starting set.
    const uint32_t defaults = tree.options.bits;
    EXPECT_EQ(defaults, 0xFF9u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting TVI_ROOT removes every item, so no case sees the previous case's list.
        SendMessageW(tree.hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        tree.options.bits = defaults & ~c.cleared;
        tree.filePatterns.Assign(c.patterns);
        tree.PopulateChildren(TVI_ROOT);
        EXPECT_EQ(ChildTexts(tree, TVI_ROOT), c.expected);
    }

    // Folders carry a placeholder and the folder picture; files neither.
    tree.options.bits = defaults;
    tree.filePatterns.Clear();
    SendMessageW(tree.hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    tree.PopulateChildren(TVI_ROOT);
    HTREEITEM beta = Top(L"Beta");
    HTREEITEM zeta = Top(L"zeta.txt");
    ASSERT_TRUE(beta && zeta);
    // Folder items get folder kind data and picture 0. The single placeholder child makes the
    // expand button show before the folder has been read.
    EXPECT_EQ(Data(tree, beta), DirectoryItemKind::Folder);
    EXPECT_EQ(Image(tree, beta), 0);
    HTREEITEM placeholder = tree.GetFirstChild(beta);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(Data(tree, placeholder), LazyPlaceholder);
    EXPECT_EQ(tree.GetNextSibling(placeholder), nullptr);
    // File items get file kind data, picture 2 and no children, so they never show an expand
    // button.
    EXPECT_EQ(Data(tree, zeta), DirectoryItemKind::File);
    EXPECT_EQ(Image(tree, zeta), 2);
    EXPECT_EQ(tree.GetFirstChild(zeta), nullptr);
}

// Checks on-demand filling: the placeholder is replaced on the first expand, and later expands and
// collapses only swap between the closed folder picture (0) and the open one (1).
TEST_F(DirectoryTreeTest, ExpandingFillsOnceAndSwapsFolderPictures)
{
    tree.PopulateChildren(TVI_ROOT);
    HTREEITEM alpha = Top(L"alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(ChildTexts(tree, alpha), std::vector<std::wstring>{L""});  // the placeholder only

    // The expansion notifications reach the tree through its host.
    EXPECT_TRUE(tree.Expand(alpha, TVE_EXPAND));
    EXPECT_EQ(ChildTexts(tree, alpha), (std::vector<std::wstring>{L"Sub", L"note.txt"}));
    EXPECT_EQ(Image(tree, alpha), 1);
    // Later expansions notify only when the user makes them (keys here).
    SendMessageW(tree.hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(alpha));
    // Keypad minus and plus collapse and expand the caret item. The child list stays the same
    // afterwards, so the folder was not filled a second time.
    SendMessageW(tree.hwnd, WM_KEYDOWN, VK_SUBTRACT, 0);
    EXPECT_EQ(Image(tree, alpha), 0);
    SendMessageW(tree.hwnd, WM_KEYDOWN, VK_ADD, 0);
    EXPECT_EQ(Image(tree, alpha), 1);
    EXPECT_EQ(ChildTexts(tree, alpha), (std::vector<std::wstring>{L"Sub", L"note.txt"}));

    // A collapse that resets makes the folder unfilled again.
    EXPECT_TRUE(tree.Expand(alpha, TVE_COLLAPSE | TVE_COLLAPSERESET));
    EXPECT_EQ(ChildTexts(tree, alpha), std::vector<std::wstring>{L""});
    tree.FillOnDemand(alpha);
    EXPECT_EQ(ChildTexts(tree, alpha), (std::vector<std::wstring>{L"Sub", L"note.txt"}));

    // An empty folder loses its expand button and stays empty when filled again.
    HTREEITEM gamma = Top(L"Gamma");
    ASSERT_NE(gamma, nullptr);
    // Gamma has no entries, so expanding it removes the placeholder and leaves no child at all.
    tree.Expand(gamma, TVE_EXPAND);
    EXPECT_EQ(tree.GetFirstChild(gamma), nullptr);
    tree.FillOnDemand(gamma);
    EXPECT_EQ(tree.GetFirstChild(gamma), nullptr);
}

// Path search matches one label per piece and fills unread folders on the way. GetItemPath builds
// the same path back from the labels.
TEST_F(DirectoryTreeTest, FindItemByPathFillsOnTheWayAndRoundTripsWithGetItemPath)
{
    tree.PopulateChildren(TVI_ROOT);
    bool found = false;
    // Every piece differs in case from the disk names. With case-insensitive matching, alpha, Sub
    // and deep.txt are all found even though alpha\Sub was never expanded.
    HTREEITEM deep = tree.FindItemByPath(L"ALPHA\\sub\\Deep.TXT", nullptr, L'\\', false, &found);
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(found);
    VString path;
    EXPECT_STREQ(tree.GetItemPath(path, deep, L"\\"), (temp.Root() + L"\\alpha\\Sub\\deep.txt").c_str());
    // The case-sensitive search with exact case returns the same handle, so the items filled by
    // the first search are reused rather than added again.
    EXPECT_EQ(tree.FindItemByPath(L"alpha\\Sub\\deep.txt", nullptr, L'\\', true, &found), deep);
    EXPECT_STREQ(tree.GetItemPath(path, TVI_ROOT, L"\\"), tree.rootFolder.Buffer());
    // Even with "/" as delimiter the result has a backslash before Beta. It comes from rootFolder,
    // and a top-level item has no parent label to join with the delimiter.
    EXPECT_STREQ(tree.GetItemPath(path, Top(L"Beta"), L"/"), (temp.Root() + L"\\Beta").c_str());

    HTREEITEM alpha = Top(L"alpha");
    HTREEITEM sub = tree.FindChildByText(L"Sub", alpha, true);
    ASSERT_TRUE(alpha && sub);
    // withFlag chooses whether a found pointer is passed at all. expected is the handle returned,
    // which on a miss is the last item matched or nullptr.
    struct Case {
        const wchar_t* path;
        bool withFlag;
        bool caseSensitive;
        HTREEITEM expected;
        bool expectedFound;
    };
    const Case cases[] = {
        {L"alpha\\Missing\\Sub", true, false, alpha, false},  // stops at the first miss
        {L"alpha\\Missing\\Sub", false, false, sub, true},    // skips the miss
        {L"", true, false, nullptr, true},
        {L"\\alpha", true, false, nullptr, false},  // the first, empty piece fails
        {L"alpha\\", true, false, alpha, true},     // a trailing delimiter adds no piece
        {L"ALPHA", true, true, nullptr, false},
    };
    for (const Case& c : cases) {
        // The wide path is narrowed one character at a time, which is enough for these ASCII
        // paths.
        SCOPED_TRACE(testing::Message() << "path " << std::string(c.path, c.path + wcslen(c.path)));
        // The flag starts at the opposite of the expected value, so a call that never writes it
        // fails the check.
        bool flag = !c.expectedFound;
        EXPECT_EQ(tree.FindItemByPath(c.path, nullptr, L'\\', c.caseSensitive, c.withFlag ? &flag : nullptr),
                  c.expected);
        if (c.withFlag) {
            EXPECT_EQ(flag, c.expectedFound);
        }
    }

    // A start item: the path is relative to it.
    EXPECT_EQ(tree.FindItemByPath(L"Sub\\deep.txt", alpha, L'\\', false, &found), deep);
    // On a first-piece miss the start item itself comes back, with found false.
    EXPECT_EQ(tree.FindItemByPath(L"nothing", alpha, L'\\', false, &found), alpha);
    EXPECT_FALSE(found);
}

// A folder past MAX_PATH and past any fixed buffer is listed like any
// other, also where Windows takes such a path only in the "\\?\" form.
TEST_F(DirectoryTreeTest, LongFoldersAreListed)
{
    // Four folder names of 255 characters each make a root of over a thousand characters, far past
    // MAX_PATH.
    const std::wstring longRoot = temp.Root() + L"\\" + std::wstring(255, L'a') + L"\\" + std::wstring(255, L'b') +
                                  L"\\" + std::wstring(255, L'c') + L"\\" + std::wstring(255, L'd') + L"\\";
    ASSERT_TRUE(MakeLongFolder(longRoot + L"Inner\\Deepest"));
    ASSERT_TRUE(WriteLongFile(longRoot + L"Inner\\note.txt", "x"));
    WindowsPathLimit limit;
    ASSERT_TRUE(limit.Active());
    tree.rootFolder.Assign(longRoot.c_str());
    tree.PopulateChildren(TVI_ROOT);
    // Inner is the only entry under the long root, so it must be the first child.
    HTREEITEM inner = tree.GetFirstChild(TVI_ROOT);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(Text(tree, inner), L"Inner");
    // Expanding Inner lists its folder and its file from the long path in the usual order: folder
    // first, then file.
    tree.Expand(inner, TVE_EXPAND);
    EXPECT_EQ(ChildTexts(tree, inner), (std::vector<std::wstring>{L"Deepest", L"note.txt"}));
    EXPECT_TRUE(WindowsPathLimit::Refused().empty());
}

TEST_F(DirectoryTreeTest, DriveItemsShowTheirLabelAndReadAsTheDrive)
{
    // With an empty root folder, the top level is made of drive items.
    tree.rootFolder.Clear();
    // Passing one drive root inserts only that drive. The call returns true when it inserted one.
    ASSERT_TRUE(tree.InsertDrives(L"C:\\"));
    HTREEITEM drive = tree.GetFirstChild(TVI_ROOT);
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(tree.GetNextSibling(drive), nullptr);
    const std::wstring shown = Text(tree, drive);
    // The label is either "(C:)" alone or a volume label followed by " (C:)", checked through its
    // last five characters.
    EXPECT_TRUE(shown == L"(C:)" || (shown.size() > 5 && shown.compare(shown.size() - 5, 5, L" (C:)") == 0))
        << std::string(shown.begin(), shown.end());
    VString text;
    // The directory tree's GetItemText gives the bare drive "C:" so that paths can be built from
    // it, not the label that is shown.
    EXPECT_STREQ(tree.GetItemText(text, drive, 0), L"C:");
    EXPECT_EQ(Data(tree, drive), DirectoryItemKind::FixedDrive);
    EXPECT_EQ(Image(tree, drive), 4);
    // Drive lookup ignores case and matches the drive at the start of a longer path.
    EXPECT_EQ(tree.FindDriveItem(L"c:\\windows"), drive);

    bool found = false;
    // The search fills the drive item on the way down to its Windows folder.
    HTREEITEM windows = tree.FindItemByPath(L"c:\\WINDOWS", nullptr, L'\\', false, &found);
    ASSERT_TRUE(found);
    VString path;
    // The path is compared without case, then the first and third characters are checked. The
    // drive letter comes from the drive item's upper-case text, followed by a backslash.
    EXPECT_EQ(_wcsicmp(tree.GetItemPath(path, windows, L"\\"), L"C:\\windows"), 0);
    EXPECT_EQ(path.CharAt(0), L'C');
    EXPECT_EQ(path.CharAt(2), L'\\');
    // Opening the drive keeps its picture.
    tree.Expand(drive, TVE_EXPAND);
    EXPECT_EQ(Image(tree, drive), 4);

    // A drive kind that is switched off is not listed.
    SendMessageW(tree.hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // With the fixed-drive bit cleared, C: is filtered out and InsertDrives reports that nothing
    // was inserted.
    tree.options.bits &= ~static_cast<uint32_t>(TreeOption::FixedDrives);
    EXPECT_FALSE(tree.InsertDrives(L"C:\\"));
    // The full list holds at least C:.
    tree.options.bits |= TreeOption::FixedDrives;
    // With no argument every drive is listed whose kind is switched on.
    EXPECT_TRUE(tree.InsertDrives());
    EXPECT_NE(tree.FindDriveItem(L"C:"), nullptr);
}

// GetDriveDisplayName must overwrite the whole output, so a letter with no volume yields only
// "(X:)" and no leftover from the earlier "System (C:)" text.
TEST_F(DirectoryTreeTest, UnreadableDriveLabelNeverKeepsAnEarlierDrivesText)
{
    // Kept free: no other test program maps it meanwhile.
    const FreeDriveLetter free;
    // An empty letter means no free drive letter was found.
    ASSERT_FALSE(free.Letter().empty());
    const wchar_t unused = free.Letter()[0];
    const wchar_t root[] = {unused, L':', L'\\', 0};
    VString out(L"System (C:)");
    tree.GetDriveDisplayName(out, root);
    const wchar_t expected[] = {L'(', unused, L':', L')', 0};
    EXPECT_STREQ(out.Buffer(), expected);
}

// A drag ends in OnDrop only on an item that is neither the dragged item nor its parent. The drag
// state is cleared on every release.
TEST_F(DirectoryTreeTest, DropOnlyOnAnotherItemThatIsNotTheParent)
{
    tree.PopulateChildren(TVI_ROOT);
    HTREEITEM alpha = Top(L"alpha");
    HTREEITEM beta = Top(L"Beta");
    ASSERT_TRUE(tree.Expand(alpha, TVE_EXPAND));
    HTREEITEM note = tree.FindChildByText(L"note.txt", alpha, true);
    ASSERT_TRUE(alpha && beta && note);

    // Starts a drag, moves the mouse to the middle of the target's label and releases there.
    auto dragOver = [&](HTREEITEM dragged, HTREEITEM over) {
        tree.BeginDrag(dragged, true);
        EXPECT_TRUE(tree.dragging);
        RECT area{};
        // TVM_GETITEMRECT takes the item handle in the first bytes of the RECT. TRUE asks for the
        // text area only.
        std::memcpy(&area, &over, sizeof(over));
        ASSERT_TRUE(SendMessageW(tree.hwnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&area)));
        const int x = (area.left + area.right) / 2;
        const int y = (area.top + area.bottom) / 2;
        SendMessageW(tree.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        // While dragging, the drop target follows the mouse even when a drop there would be
        // refused.
        EXPECT_EQ(tree.dropTarget, over);
        SendMessageW(tree.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        EXPECT_FALSE(tree.dragging);
        // Releasing always ends the drag and clears the target, whether or not the drop was
        // accepted.
        EXPECT_EQ(tree.dropTarget, nullptr);
    };

    dragOver(note, alpha);  // its own parent
    EXPECT_TRUE(tree.drops.empty());
    dragOver(note, beta);
    ASSERT_EQ(tree.drops.size(), 1u);
    EXPECT_EQ(tree.drops[0].dragged, note);
    EXPECT_EQ(tree.drops[0].target, beta);
    // The drop happened on the tree's own item, and the recorded target window is null.
    EXPECT_EQ(tree.drops[0].window, nullptr);

    // Escape ends a drag without a drop.
    tree.BeginDrag(note, true);
    // Escape while dragging ends the drag, and drops stays at one entry.
    SendMessageW(tree.hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(tree.dragging);
    EXPECT_EQ(tree.drops.size(), 1u);
}

// F2 opens a label editor only on a tree created with TVS_EDITLABELS; the fixture's tree lacks it.
TEST_F(DirectoryTreeTest, F2EditsLabelsOnlyWithTheEditStyle)
{
    tree.PopulateChildren(TVI_ROOT);
    SendMessageW(tree.hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Top(L"Beta")));
    SendMessageW(tree.hwnd, WM_KEYDOWN, VK_F2, 0);
    EXPECT_EQ(SendMessageW(tree.hwnd, TVM_GETEDITCONTROL, 0, 0), 0);

    RecordingTree editable;
    VRect area;
    SetRect(&area, 0, 0, 200, 200);
    // A second tree, control id 3, with the label-edit style, filled from the same root folder.
    ASSERT_TRUE(editable.Create(&host, area, WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, WC_TREEVIEWW, nullptr, 3));
    editable.rootFolder = tree.rootFolder;
    editable.PopulateChildren(TVI_ROOT);
    SetFocus(editable.hwnd);
    SendMessageW(editable.hwnd, TVM_SELECTITEM, TVGN_CARET,
                 reinterpret_cast<LPARAM>(editable.FindChildByText(L"Beta", TVI_ROOT, true)));
    SendMessageW(editable.hwnd, WM_KEYDOWN, VK_F2, 0);
    EXPECT_NE(SendMessageW(editable.hwnd, TVM_GETEDITCONTROL, 0, 0), 0);
    // TRUE cancels the edit, so Beta keeps its name on disk.
    SendMessageW(editable.hwnd, TVM_ENDEDITLABELNOW, TRUE, 0);
}

}  // namespace
