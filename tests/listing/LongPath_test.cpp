// Folders of any path length, and folders that cannot be listed. Long
// fixtures are listed with Windows' limit on plain paths in force
// (WindowsPathLimit): Wine alone would take the plain long paths.
#include <gtest/gtest.h>

#include <string>

#include "HostFiles.h"
#include "ItemDetails.h"
#include "KernelImports.h"
#include "ListDir.h"
#include "TestTree.h"
#include "WindowsPathLimit.h"

namespace {

std::string ShortcutBytes(const std::string& url)
{
    return "[InternetShortcut]\r\nURL=" + url + "\r\n";
}

using LongPathTest = ListingTest;

// Searches of one folder that break off once they have found an entry, as
// one on a network share that goes away: FindNextFileW then answers an
// error other than "no more files". Every other search runs as it would.
class BrokenSearches {
public:
    explicit BrokenSearches(const std::wstring& folder)
        : first("FindFirstFileW", reinterpret_cast<void*>(&FindFirst)),
          next("FindNextFileW", reinterpret_cast<void*>(&FindNext))
    {
        brokenFolder = folder + L"\\";
        originalFirst = reinterpret_cast<decltype(originalFirst)>(first.Original());
        originalNext = reinterpret_cast<decltype(originalNext)>(next.Original());
    }
    ~BrokenSearches() { brokenSearch = INVALID_HANDLE_VALUE; }
    bool Active() const { return first.Active() && next.Active(); }

private:
    static bool RealEntry(const WIN32_FIND_DATAW& data)
    {
        return std::wstring(data.cFileName) != L"." && std::wstring(data.cFileName) != L"..";
    }
    static HANDLE WINAPI FindFirst(LPCWSTR path, LPWIN32_FIND_DATAW data)
    {
        const HANDLE search = originalFirst(path, data);
        const std::wstring searched(path);
        if (search != INVALID_HANDLE_VALUE && searched.compare(0, brokenFolder.size(), brokenFolder) == 0 &&
            searched.find(L'\\', brokenFolder.size()) == std::wstring::npos) {
            brokenSearch = search;
            entryFound = RealEntry(*data);
        } else if (search == brokenSearch) {
            brokenSearch = INVALID_HANDLE_VALUE;  // a handle used again
        }
        return search;
    }
    static BOOL WINAPI FindNext(HANDLE search, LPWIN32_FIND_DATAW data)
    {
        if (search != brokenSearch)
            return originalNext(search, data);
        if (entryFound) {
            SetLastError(ERROR_NETNAME_DELETED);
            return FALSE;
        }
        const BOOL found = originalNext(search, data);
        entryFound = found && RealEntry(*data);
        return found;
    }

    KernelImportPatch first;
    KernelImportPatch next;
    static inline std::wstring brokenFolder;
    static inline HANDLE brokenSearch = INVALID_HANDLE_VALUE;
    static inline bool entryFound = false;
    static inline HANDLE(WINAPI* originalFirst)(LPCWSTR, LPWIN32_FIND_DATAW) = nullptr;
    static inline BOOL(WINAPI* originalNext)(HANDLE, LPWIN32_FIND_DATAW) = nullptr;
};

}  // namespace

// The items of files past MAX_PATH: the shortcut's and the channel's
// addresses are read, the other file's details looked up.
TEST(LongPathItems, FilesPastMaxPathAreReadAndLookedUp)
{
    TestTree tree;
    const std::wstring folder = tree.Path(std::wstring(200, L'u') + L"\\" + std::wstring(200, L'v'));
    ASSERT_TRUE(MakeLongFolder(folder));
    ASSERT_TRUE(WriteLongFile(folder + L"\\Far.url", ShortcutBytes("http://far.example/")));
    ASSERT_TRUE(WriteLongFile(folder + L"\\Far.ini", "[Channel]\r\nURL=http://channel.example/\r\n"));
    ASSERT_TRUE(WriteLongFile(folder + L"\\Far.txt", "12345"));
    WindowsPathLimit limit;
    ASSERT_TRUE(limit.Active());

    const ListDirOptions options = ItemOptions();
    EXPECT_NE(ItemPage(WriteShortcutItem, options, folder + L"\\Far.url").find("<a href=\"http://far.example/\">"),
              std::string::npos);
    EXPECT_NE(ItemPage(WriteChannelItem, options, folder + L"\\Far.ini").find("<a href=\"http://channel.example/\">"),
              std::string::npos);
    ListDirOptions details = ItemOptions();
    details.includeAllFiles = details.incAltText = details.showFileSize = true;
    const ListDir listDir(details);
    const TestEntry file(folder + L"\\Far.txt");
    EXPECT_EQ(Text(MakeFileDetails(listDir, file.entry)), L"Size: 05 Bytes");
    EXPECT_TRUE(WindowsPathLimit::Refused().empty()) << Utf8(WindowsPathLimit::Refused().front());
}

// Every folder of a tree 400 levels deep, the shortcut and the channel at
// its bottom, and a link there back to the top (a cycle, found through the
// folders' identities) reach the page.
TEST_F(LongPathTest, EveryLevelOfAFourHundredLevelTreeReachesThePage)
{
    TestTree tree;
    std::wstring relative;
    for (int level = 1; level <= 400; ++level) {
        wchar_t name[16];
        swprintf(name, 16, L"level%03d", level);
        relative += (level > 1 ? L"\\" : L"") + std::wstring(name);
    }
    const std::wstring bottom = tree.Path(relative);
    ASSERT_GT(bottom.size(), 3600u);
    // Made and removed by the host, much faster than through Wine.
    ASSERT_TRUE(MakeHostFolders(tree.Root(), relative) || MakeLongFolder(bottom));
    const HostTreeRemoval removal{tree.Path(L"level001")};
    ASSERT_TRUE(WriteLongFile(bottom + L"\\Bottom.url", ShortcutBytes("http://bottom.example/")));
    ASSERT_TRUE(WriteLongFile(bottom + L"\\Channel.ini",
                              "[Channel]\r\nCDFURL=http://channel.example/\r\nLogo=http://channel.example/l.gif\r\n"));
    if (!tree.MakeFolderLink(relative + L"\\Back", L"level001"))
        SKIP_OR_FAIL_UNDER_CI("folder links cannot be made here");

    WindowsPathLimit limit;
    ASSERT_TRUE(limit.Active());
    ListDir listDir(ListingOptions(L"None"));
    const std::string page = ListFolder(listDir, tree.Root());
    EXPECT_EQ(CountOf(page, "<a href=\"http://bottom.example/\">"), 1u);
    EXPECT_EQ(CountOf(page, "<a href=\"http://channel.example/\">"), 1u);
    EXPECT_EQ(CountOf(page, "class=\"menuItem level"), 401u);
    EXPECT_NE(page.find("class=\"menuItem level400\""), std::string::npos);
    EXPECT_NE(page.find("<div id=\"Out401_"), std::string::npos);
    EXPECT_NE(page.find(" /> Back</div>\n"), std::string::npos);
    EXPECT_EQ(page.find("Read Failed"), std::string::npos);
    EXPECT_TRUE(listDir.AllFoldersListed()) << Utf8(Text(listDir.FirstUnlistedFolder()));
    EXPECT_TRUE(WindowsPathLimit::Refused().empty()) << Utf8(WindowsPathLimit::Refused().front());
}

// An input folder longer than the old buffer could take with a name (792
// units and more) lists its shortcut and its sub-folder's.
TEST_F(LongPathTest, ALongInputFolderListsItsShortcuts)
{
    TestTree tree;
    const std::wstring top = tree.Path(std::wstring(200, L'p') + L"\\" + std::wstring(200, L'q') + L"\\" +
                                       std::wstring(200, L'r') + L"\\" + std::wstring(200, L's') + L"\\" +
                                       std::wstring(200, L't'));
    ASSERT_GT(top.size(), 1025u);
    ASSERT_TRUE(MakeLongFolder(top + L"\\Sub"));
    ASSERT_TRUE(WriteLongFile(top + L"\\Top.url", ShortcutBytes("http://top.example/")));
    ASSERT_TRUE(WriteLongFile(top + L"\\Sub\\Inner.url", ShortcutBytes("http://inner.example/")));

    WindowsPathLimit limit;
    ASSERT_TRUE(limit.Active());
    for (const wchar_t* animation : {L"None", L"Menu"}) {
        ListDir listDir(ListingOptions(animation));
        const std::string page = ListFolder(listDir, top);
        EXPECT_NE(page.find("<a href=\"http://top.example/\">"), std::string::npos) << page;
        EXPECT_NE(page.find("<a href=\"http://inner.example/\">"), std::string::npos) << page;
        EXPECT_TRUE(listDir.TopFolderListed());
        EXPECT_TRUE(listDir.AllFoldersListed());
    }
    EXPECT_TRUE(WindowsPathLimit::Refused().empty()) << Utf8(WindowsPathLimit::Refused().front());
}

// A folder that cannot be listed stays on the page, empty, and is named;
// the rest of the tree is listed. The top folder is told apart.
TEST_F(LongPathTest, AFolderThatCannotBeListedIsNamedAndTheRestListed)
{
    TestTree tree;
    tree.Shortcut(L"Top.url", "http://top.example/");
    tree.Shortcut(L"Zeta\\Inner.url", "http://inner.example/");
    {
        ListDir listDir(ListingOptions(L"None"));
        ListFolder(listDir, tree.Root());
        EXPECT_TRUE(listDir.AllFoldersListed());
        EXPECT_TRUE(listDir.TopFolderListed());
        EXPECT_TRUE(listDir.FirstUnlistedFolder().IsEmpty());
    }
    UnlistableFolder unlistable(tree.Root());
    if (unlistable.Path().empty())
        SKIP_OR_FAIL_UNDER_CI("no folder that cannot be listed can be made here");

    for (const wchar_t* animation : {L"None", L"Folder", L"Menu"}) {
        ListDir listDir(ListingOptions(animation));
        const std::string page = ListFolder(listDir, tree.Root());
        EXPECT_NE(page.find("http://top.example/"), std::string::npos);
        EXPECT_NE(page.find("http://inner.example/"), std::string::npos);
        EXPECT_NE(page.find("> cannot?list"), std::string::npos) << page;
        EXPECT_FALSE(listDir.AllFoldersListed());
        EXPECT_TRUE(listDir.TopFolderListed());
        EXPECT_EQ(Text(listDir.FirstUnlistedFolder()), unlistable.Path());
    }

    ListDir below(ListingOptions(L"Menu"));
    EXPECT_EQ(ListFolder(below, unlistable.Path()), "<div id=\"Outd\" class=\"menuBar\">\n(Empty)\n</div>\n");
    EXPECT_FALSE(below.TopFolderListed());
    EXPECT_EQ(Text(below.FirstUnlistedFolder()), unlistable.Path());
}

// A search that breaks off part way has not listed its folder: the folder
// is named like one that cannot be searched at all, and the rest listed. A
// search that ends with "no more files" is no failure.
TEST_F(LongPathTest, ASearchThatFailsPartWayNamesItsFolder)
{
    TestTree tree;
    tree.Shortcut(L"Top.url", "http://top.example/");
    for (const wchar_t* name : {L"a", L"b", L"c"})
        tree.Shortcut(std::wstring(L"Shaky\\") + name + L".url", "http://shaky.example/");
    tree.Shortcut(L"Zeta\\Inner.url", "http://inner.example/");

    for (const std::wstring& broken : {tree.Path(L"Elsewhere"), tree.Path(L"Shaky")}) {
        const bool breaks = broken == tree.Path(L"Shaky");
        BrokenSearches searches(broken);
        ASSERT_TRUE(searches.Active());
        ListDir listDir(ListingOptions(L"None"));
        const std::string page = ListFolder(listDir, tree.Root());
        EXPECT_NE(page.find("http://top.example/"), std::string::npos);
        EXPECT_NE(page.find("http://inner.example/"), std::string::npos);
        EXPECT_EQ(CountOf(page, "http://shaky.example/") == 3, !breaks) << page;
        EXPECT_EQ(listDir.AllFoldersListed(), !breaks);
        EXPECT_TRUE(listDir.TopFolderListed());
        EXPECT_EQ(Text(listDir.FirstUnlistedFolder()), breaks ? broken : L"");
    }
}

// Each level takes its share of the stack: a folder further below the top
// than the listing goes is named like one that cannot be listed.
TEST_F(LongPathTest, FoldersBelowTheDeepestLevelAreNamed)
{
    TestTree tree;
    tree.Shortcut(L"One\\Two\\Three\\Four\\Deep.url", "http://deep.example/");
    tree.Shortcut(L"One\\Two\\Near.url", "http://near.example/");
    for (uint32_t deepest : {3u, 4u}) {
        for (const wchar_t* animation : {L"None", L"Menu"}) {
            ListDir listDir(ListingOptions(animation));
            listDir.deepestLevel = deepest;
            const std::string page = ListFolder(listDir, tree.Root());
            EXPECT_NE(page.find("http://near.example/"), std::string::npos);
            EXPECT_NE(page.find("> Four"), std::string::npos);
            EXPECT_EQ(page.find("http://deep.example/") != std::string::npos, deepest == 4) << deepest;
            EXPECT_EQ(listDir.AllFoldersListed(), deepest == 4);
            EXPECT_EQ(Text(listDir.FirstUnlistedFolder()), deepest == 4 ? L"" : tree.Path(L"One\\Two\\Three\\Four"));
        }
    }
}
