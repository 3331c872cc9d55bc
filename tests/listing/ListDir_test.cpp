#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ListDir.h"
#include "TestTree.h"

namespace {

std::vector<std::wstring> WithoutEmpty(std::vector<std::wstring> texts)
{
    texts.erase(std::remove(texts.begin(), texts.end(), std::wstring()), texts.end());
    return texts;
}

}  // namespace

TEST(ListDirOptionsSplit, PatternTextsBecomeSortedPieces)
{
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> pieces;
    };
    const std::vector<Case> cases = {
        {L"", {}},
        {L"*.url;*.PDF;*.doc;", {L"*.doc", L"*.PDF", L"*.url"}},
        {L"b;;a", {L"", L"a", L"b"}},
        {L"*.pdf;*.pdf", {L"*.pdf", L"*.pdf"}},
        {L" temp;Zed;_x", {L" temp", L"Zed", L"_x"}},
        {L";", {L""}},
    };
    for (const Case& c : cases) {
        ListDirOptions options;
        options.fileTypes = c.text;
        options.omitPattern = c.text;
        const ListDir listDir(options);
        // Where an empty piece lands is the sorted list's business (it goes
        // to the head when added, and later pieces stop in front of it);
        // the other pieces are in ascending order.
        EXPECT_EQ(WithoutEmpty(Texts(listDir.fileTypeList)), WithoutEmpty(c.pieces)) << Utf8(c.text);
        EXPECT_EQ(WithoutEmpty(Texts(listDir.omitPatternList)), WithoutEmpty(c.pieces)) << Utf8(c.text);
        EXPECT_EQ(listDir.fileTypeList.count, static_cast<int32_t>(c.pieces.size())) << Utf8(c.text);
        EXPECT_EQ(listDir.omitPatternList.count, static_cast<int32_t>(c.pieces.size())) << Utf8(c.text);
        EXPECT_EQ(std::wstring(listDir.fileTypes.String()), c.text);
    }
}

TEST(ListDirOptionsSplit, OptionsAreCopiedAndCountersStartEmpty)
{
    ListDirOptions options;
    options.foldersFirst = true;
    options.iconPath = L"icons";
    options.target = L"_top";
    options.animation = L"Folder";
    options.images[1] = L"D:\\f.gif";
    options.images[3] = L"D:\\u.gif";
    options.twoColumn = true;
    options.showFileTime = true;
    const ListDir listDir(options);
    EXPECT_TRUE(listDir.foldersFirst);
    EXPECT_FALSE(listDir.sortedOutput);
    EXPECT_EQ(std::wstring(listDir.iconPath.String()), L"icons");
    EXPECT_EQ(std::wstring(listDir.target.String()), L"_top");
    EXPECT_EQ(std::wstring(listDir.images[1].String()), L"D:\\f.gif");
    EXPECT_EQ(std::wstring(listDir.images[3].String()), L"D:\\u.gif");
    EXPECT_TRUE(listDir.twoColumn);
    EXPECT_TRUE(listDir.showFileTime);
    EXPECT_EQ(listDir.itemCounter, 0);
    EXPECT_EQ(listDir.folderIds.count, 0);
    EXPECT_TRUE(listDir.folderIds.flags.IsSet(VSortedStringLinkedList::Unsorted));
}

TEST(ListDirStyle, AnimationTextIsComparedIgnoringCase)
{
    struct Case {
        const wchar_t* animation;
        bool menu;
        bool folder;
    };
    const Case cases[] = {
        {L"Menu", true, false},   {L"MENU", true, false},  {L"folder", false, true}, {L"FOLDER", false, true},
        {L"None", false, false},  {L"", false, false},     {L"menus", false, false}, {L"fold", false, false},
    };
    for (const Case& c : cases) {
        ListDirOptions options;
        options.animation = c.animation;
        const ListDir listDir(options);
        EXPECT_EQ(listDir.IsMenuStyle(), c.menu) << Utf8(c.animation);
        EXPECT_EQ(listDir.IsFolderStyle(), c.folder) << Utf8(c.animation);
    }
}

// A level looks up the very path its folder item registered: folders whose
// names differ only in case (a host folder under Wine, a case-sensitive
// folder on Windows) each find their own id.
TEST(ListDirFolderIds, EachPathFindsItsOwnIdCaseCounting)
{
    ListDir listDir{ListDirOptions()};
    listDir.AddFolderId(VString(L"D:\\Links\\News"), VString(L"1_1"));
    listDir.AddFolderId(VString(L"D:\\Links\\news"), VString(L"1_2"));
    listDir.AddFolderId(VString(L"D:\\Links\\NEWS"), VString(L"1_3"));
    listDir.AddFolderId(VString(L"D:\\Links\\News"), VString(L"1_9"));
    listDir.AddFolderId(VString(L"D:\\Links\\Trailing "), VString(L"1_4"));
    ASSERT_EQ(listDir.folderIds.count, 5);

    const struct {
        const wchar_t* path;
        const wchar_t* id;  // null: none
    } cases[] = {
        {L"D:\\Links\\News", L"1_1"},  // the first registration wins
        {L"D:\\Links\\news", L"1_2"},
        {L"D:\\Links\\NEWS", L"1_3"},
        {L"d:\\links\\NEWS", nullptr},
        {L"D:\\Links\\Trailing ", L"1_4"},  // kept exactly as listed
        {L"D:\\Links\\News2", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases) {
        const VString* id = listDir.FindFolderId(c.path);
        EXPECT_EQ(id == nullptr ? std::wstring(L"none") : std::wstring(id->String()),
                  c.id == nullptr ? std::wstring(L"none") : std::wstring(c.id))
            << Utf8(c.path);
    }
    EXPECT_EQ(listDir.FindFolderId(nullptr), nullptr);
    // The pairs are in the order written, and a pair added straight to the
    // table is found too.
    const auto* first = static_cast<VCommandParameterPair*>(static_cast<VLinkedListStringItem*>(listDir.folderIds.head));
    EXPECT_EQ(std::wstring(first->String()), L"D:\\Links\\News");
    listDir.folderIds.AddPair(L"E:\\Other", L"3_4");
    const VString* added = listDir.FindFolderId(L"E:\\Other");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(std::wstring(added->String()), L"3_4");
}

// The walk the omit sheet's OK takes enters and leaves every level as a run
// does: two links into one folder each lead to its folders, each left out by
// the entry naming that folder; a level left but still counted as entered
// would take the second link for a cycle and leave its folders unvisited.
TEST_F(ListingTest, TheWalkMeetsTheFoldersOfEveryLinkIntoOneFolder)
{
    TestTree tree;
    const std::wstring fav = tree.Folder(L"Fav");
    tree.Folder(L"Fav\\Plain\\Inner");
    tree.Folder(L"other\\Secret\\Deeper");
    tree.Folder(L"other\\Open");
    if (!tree.MakeFolderLink(L"Fav\\First", L"other") || !tree.MakeFolderLink(L"Fav\\Second", L"other"))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    VSortedStringLinkedList entries;
    entries.flags.bits = VSortedStringLinkedList::Ascending;
    entries.Add(new VLinkedListStringItem(tree.Path(L"other\\Secret").c_str()));
    ListDirOptions options;
    options.omitFolders = &entries;
    ListDir listDir(options);
    listDir.SetListingRoot(VString(fav.c_str()));

    std::vector<std::wstring> met;
    listDir.WalkFolders(fav.c_str(), [&](const wchar_t* below, const std::vector<uint32_t>& leavingOut) {
        std::wstring seen(below);
        for (uint32_t position : leavingOut)
            seen += L" out by " + std::to_wstring(position);
        met.push_back(seen);
        // Into every folder the page lists, as the sheet goes into those
        // whose entries are taken off.
        return leavingOut.empty();
    });
    std::sort(met.begin(), met.end());
    EXPECT_EQ(met, (std::vector<std::wstring>{L"First", L"First\\Open", L"First\\Secret out by 0", L"Plain",
                                              L"Plain\\Inner", L"Second", L"Second\\Open",
                                              L"Second\\Secret out by 0"}));
    EXPECT_FALSE(listDir.OutOfMemory());
}
