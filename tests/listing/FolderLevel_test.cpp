/*
 * Tests of the folder-level listing: each test builds a fixture tree with TestTree, lists it
 * through ListFolder with options from ListingOptions, and checks the HTML text that comes back.
 * Regex helpers pull the id attributes, or the id and visible text of each item, out of a page.
 * FolderLine builds the exact line expected for a folder item. The checks cover empty folders, how
 * each style nests levels, id numbering, the two-column split, entry order, file-type patterns,
 * escaping, and folder links that lead back to an ancestor.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "FolderLevel.h"
#include "ListDir.h"
#include "ListItems.h"
#include "OmitFolders.h"
#include "TestTree.h"

namespace {

// Takes the caller's ListDir so that the test can read its itemCounter, folderIds and folderChain
// after the listing.
std::string List(ListDir& listDir, const std::wstring& folder)
{
    return ListFolder(listDir, folder);
}

// Builds a ListDir from the options for this one call, for tests that only need the page text.
std::string List(const ListDirOptions& options, const std::wstring& folder)
{
    ListDir listDir(options);
    return ListFolder(listDir, folder);
}

std::vector<std::string> Ids(const std::string& page)
{
    std::vector<std::string> ids;
    // Captures every id value in page order, including img ids (ending in "i") and container ids
    // (ending in "d"); the pattern is static so it compiles once.
    static const std::regex id("id=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), id); it != std::sregex_iterator(); ++it)
        ids.push_back((*it)[1]);
    return ids;
}

// Options of a None-style page that Items and Names can read.
ListDirOptions NamesOptions()
{
    ListDirOptions options = ListingOptions(L"None");
    options.textOnly = true;
    options.suppressLinks = true;
    return options;
}

// (id, visible text) of every item, for pages written with textOnly and
// suppressLinks.
std::vector<std::pair<std::string, std::string>> Items(const std::string& page)
{
    std::vector<std::pair<std::string, std::string>> items;
    // Group 1 is the item's id and group 2 the text up to the next tag, which is the whole name
    // only when no img or other tag comes before it, hence the textOnly and suppressLinks options
    // this helper needs.
    static const std::regex item("<div id=\"([^\"]+)\" class=\"menuItem[^>]*>([^<]*)");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), item); it != std::sregex_iterator(); ++it)
        items.emplace_back((*it)[1], (*it)[2]);
    return items;
}

std::vector<std::string> Names(const std::string& page)
{
    std::vector<std::string> names;
    for (const auto& item : Items(page))
        names.push_back(item.second);
    return names;
}

// For example FolderLine("1_1", 1, "F1") gives the div Out1_1 of class "menuItem level1" holding
// the urlfldr.gif img with id Out1_1i and the text " F1"; with menu set it adds the highlight
// handler and the arrow span.
std::string FolderLine(const std::string& id, int level, const std::string& name, bool menu = false)
{
    std::string line = "<div id=\"Out" + id + "\" class=\"menuItem level" + std::to_string(level) + "\"";
    if (menu)
        line += " onmouseover=\"highlight(this)\"";
    line += "><img src=\"icons/urlfldr.gif\" border=\"0\" id=\"Out" + id +
            "i\" class=\"menuIMG\" hspace=\"4\" alt=\"folder\" /> " + name;
    if (menu)
        line += "<span class='Arrow'>&#9658;</span>";
    return line + "</div>\n";
}

}  // namespace

TEST_F(ListingTest, EmptyInputFolderWritesOnlyTheMenuStylesEmptyContainer)
{
    TestTree tree;
    // Only the Menu style writes a container for a folder with no entries, and a missing folder
    // gives the same output; "MENU" shows the style name is matched without regard to case.
    EXPECT_EQ(List(ListingOptions(L"Menu"), tree.Root()), "<div id=\"Outd\" class=\"menuBar\">\n(Empty)\n</div>\n");
    EXPECT_EQ(List(ListingOptions(L"None"), tree.Root()), "");
    EXPECT_EQ(List(ListingOptions(L"Folder"), tree.Root()), "");
    EXPECT_EQ(List(ListingOptions(L"MENU"), tree.Path(L"missing")),
              "<div id=\"Outd\" class=\"menuBar\">\n(Empty)\n</div>\n");
}

TEST_F(ListingTest, NoneAndFolderStylesNestEachLevelAfterItsFolderItem)
{
    TestTree tree;
    tree.Folder(L"F1\\F1a\\Deep");
    tree.Folder(L"F2");
    // "other" and the empty style are expected to give the None layout; only "Folder" adds
    // display: none to the nested containers.
    for (const wchar_t* style : {L"None", L"Folder", L"other", L""}) {
        const bool folderStyle = std::wstring(style) == L"Folder";
        const std::string hidden = folderStyle ? " style=\"display: none;\"" : "";
        // Ids are level_counter, and the counter runs over the whole page, so F2 comes after the
        // three nested folders as 1_4 and not 1_2.
        const std::string expected = "<div id=\"Outd\" class=\"menuBar\">\n" + FolderLine("1_1", 1, "F1") +
                                     "<div id=\"Out1_1d\" class=\"menu\"" + hidden + ">\n" +
                                     FolderLine("2_2", 2, "F1a") + "<div id=\"Out2_2d\" class=\"menu\"" + hidden +
                                     ">\n" + FolderLine("3_3", 3, "Deep") + "</div>\n" + "</div>\n" +
                                     FolderLine("1_4", 1, "F2") + "</div>\n";
        ListDir listDir(ListingOptions(style));
        EXPECT_EQ(List(listDir, tree.Root()), expected) << Utf8(style);
        EXPECT_EQ(listDir.itemCounter, 4);
        // One pair per folder item, in the order written.
        std::vector<std::pair<std::wstring, std::wstring>> pairs;
        // Each node of folderIds is a VCommandParameterPair whose own string is the folder's path
        // and whose value is the id given to its item.
        for (VLinkedListItem* node = listDir.folderIds.head; node != nullptr; node = node->next) {
            auto* pair = static_cast<VCommandParameterPair*>(static_cast<VLinkedListStringItem*>(node));
            pairs.emplace_back(pair->String(), pair->value.String());
        }
        EXPECT_EQ(pairs, (std::vector<std::pair<std::wstring, std::wstring>>{{tree.Path(L"F1"), L"1_1"},
                                                                             {tree.Path(L"F1\\F1a"), L"2_2"},
                                                                             {tree.Path(L"F1\\F1a\\Deep"), L"3_3"},
                                                                             {tree.Path(L"F2"), L"1_4"}}));
    }
}

TEST_F(ListingTest, MenuStyleWritesSubMenusAfterTheContainer)
{
    TestTree tree;
    tree.Folder(L"F1\\F1a");
    tree.Folder(L"F2");
    // In Menu style the top container closes before any sub-menu is written; the sub-menus follow
    // in the order F1, F1a, F2, and an empty one still gets a container holding (Empty).
    const std::string expected = "<div id=\"Outd\" class=\"menuBar\">\n" + FolderLine("1_1", 1, "F1", true) +
                                 FolderLine("1_2", 1, "F2", true) + "</div>\n" +
                                 "<div id=\"Out1_1d\" class=\"menu\">\n" + FolderLine("3_4", 3, "F1a", true) +
                                 "</div>\n" + "<div id=\"Out3_4d\" class=\"menu\">\n(Empty)\n</div>\n" +
                                 "<div id=\"Out1_2d\" class=\"menu\">\n(Empty)\n</div>\n";
    ListDir listDir(ListingOptions(L"menu"));
    EXPECT_EQ(List(listDir, tree.Root()), expected);
    // Six for three folders: the Menu style moves the counter on beyond one step per folder item,
    // as the id 3_4 for F1a also shows.
    EXPECT_EQ(listDir.itemCounter, 6);
}

TEST_F(ListingTest, IdsAreNumberedOverThePageWithShortcuts)
{
    TestTree tree;
    tree.Shortcut(L"F1\\a.url", "http://a.example/");
    tree.Folder(L"F2");
    EXPECT_EQ(Ids(List(ListingOptions(L"None"), tree.Root())),
              (std::vector<std::string>{"Outd", "Out1_1", "Out1_1i", "Out1_1d", "item2_2", "Out1_3", "Out1_3i"}));
    EXPECT_EQ(Ids(List(ListingOptions(L"Menu"), tree.Root())),
              (std::vector<std::string>{"Outd", "Out1_1", "Out1_1i", "Out1_2", "Out1_2i", "Out1_1d", "item3_4",
                                        "Out1_2d"}));

    // A file that is only a comment still takes its number.
    tree.File(L"F1\\b.txt", "x");
    // b.txt is written only as a comment but still takes counter value 3, so F2 moves from 1_3 to
    // 1_4.
    const std::string page = List(ListingOptions(L"None"), tree.Root());
    EXPECT_EQ(Ids(page), (std::vector<std::string>{"Outd", "Out1_1", "Out1_1i", "Out1_1d", "item2_2", "Out1_4",
                                                   "Out1_4i"}));
    // The comment holds the file's full path.
    EXPECT_NE(page.find("<!-- " + Utf8(tree.Path(L"F1\\b.txt")) + " -->\n"), std::string::npos);
}

TEST_F(ListingTest, AMenuLevelOfCommentsOnlyStillHasItsContainer)
{
    TestTree tree;
    tree.File(L"notes.txt", "x");
    // The level holds only a comment, which is left out of this expected text, and no (Empty)
    // appears because the level is not without entries.
    EXPECT_EQ(List(ListingOptions(L"Menu"), tree.Root()), "<div id=\"Outd\" class=\"menuBar\">\n</div>\n");
}

TEST_F(ListingTest, TwoColumnsSplitOnlyTheFolderStylesTopLevel)
{
    TestTree tree;
    for (const wchar_t* name : {L"A", L"B", L"C", L"D"})
        tree.Folder(name);
    tree.File(L"e.txt", "x");  // a comment-only entry counts too
    tree.Folder(L"A\\Inner1");
    tree.Folder(L"A\\Inner2");

    ListDirOptions options = ListingOptions(L"Folder");
    options.twoColumn = true;
    options.textOnly = true;
    const std::string page = List(options, tree.Root());
    // Five top entries split with three on the left (the half, rounded up) and two on the right;
    // A's nested items stay inside the left column, and the comment-only e.txt fills the last
    // place on the right.
    const std::string expectedTop =
        "<div id=\"Outd\" class=\"menuBar\">\n<div id=\"col_left\">\n"
        "<div id=\"Out1_1\" class=\"menuItem level1\">A</div>\n"
        "<div id=\"Out1_1d\" class=\"menu\" style=\"display: none;\">\n"
        "<div id=\"Out2_2\" class=\"menuItem level2\">Inner1</div>\n"
        "<div id=\"Out2_3\" class=\"menuItem level2\">Inner2</div>\n"
        "</div>\n"
        "<div id=\"Out1_4\" class=\"menuItem level1\">B</div>\n"
        "<div id=\"Out1_5\" class=\"menuItem level1\">C</div>\n"
        "</div>\n<div id=\"col_right\">\n"
        "<div id=\"Out1_6\" class=\"menuItem level1\">D</div>\n"
        "<!-- " + Utf8(tree.Path(L"e.txt")) + " -->\n"
        "</div>\n</div>\n";
    EXPECT_EQ(page, expectedTop);

    // twoColumn is ignored by the None and Menu styles.
    for (const wchar_t* style : {L"None", L"Menu"}) {
        options.animation = style;
        const std::string other = List(options, tree.Root());
        EXPECT_EQ(other.find("col_"), std::string::npos) << Utf8(style);
    }

    // One entry: only the left column, closed with the container.
    TestTree single;
    single.Folder(L"Only");
    options.animation = L"Folder";
    // With one entry no col_right is written at all.
    EXPECT_EQ(List(options, single.Root()),
              "<div id=\"Outd\" class=\"menuBar\">\n<div id=\"col_left\">\n"
              "<div id=\"Out1_1\" class=\"menuItem level1\">Only</div>\n</div>\n</div>\n");
}

TEST_F(ListingTest, EntryOrderFollowsFoldersFirstAndSorting)
{
    TestTree tree;
    tree.Folder(L"B");
    tree.Folder(L"A");
    tree.Folder(L"News");
    tree.Shortcut(L"c.url", "http://c/");
    tree.Shortcut(L"a.url", "http://a/");
    tree.Shortcut(L"Apple.url", "http://apple/");
    tree.Shortcut(L"News.url", "http://news/");

    ListDirOptions options = NamesOptions();
    options.incSubFolders = true;

    options.foldersFirst = true;
    // With foldersFirst, folders come before files; a, Apple, c is not plain byte order, in which
    // Apple would come before a.
    EXPECT_EQ(Names(List(options, tree.Root())),
              (std::vector<std::string>{"A", "B", "News", "a", "Apple", "c", "News"}));
    const auto items = Items(List(options, tree.Root()));
    // The fourth item, the first file, is numbered 4 because one entry index counts through both
    // the folder pass and the file pass.
    EXPECT_EQ(items[3].first, "item1_4") << "entryIndex runs on over both loops";

    options.foldersFirst = false;
    // With foldersFirst off, folders and files share one sorted order, and each keeps its own Out
    // or item prefix.
    const auto merged = Items(List(options, tree.Root()));
    std::vector<std::string> mergedIds;
    for (const auto& item : merged)
        mergedIds.push_back(item.first + ":" + item.second);
    // The folder News sorts before News.url (a shorter path that begins the
    // longer one), and Apple.url before the folder News.
    EXPECT_EQ(mergedIds, (std::vector<std::string>{"Out1_1:A", "item1_2:a", "item1_3:Apple", "Out1_4:B",
                                                   "item1_5:c", "Out1_6:News", "item1_7:News"}));

    // Unsorted: all folders, then all files, each in enumeration order.
    options.sortedOutput = false;
    // With sortedOutput off, only the grouping is checked: the three folders come first, whatever
    // order enumeration gives within each group.
    const auto unsorted = Items(List(options, tree.Root()));
    ASSERT_EQ(unsorted.size(), 7u);
    for (size_t i = 0; i < unsorted.size(); ++i)
        EXPECT_EQ(unsorted[i].first.compare(0, 3, "Out") == 0, i < 3) << unsorted[i].first;
}

TEST_F(ListingTest, SortedOrderIsTheSortedListsOrder)
{
    TestTree tree;
    const wchar_t* const folders[] = {L"zeta", L"Alpha", L"_under", L"m", L"Beta2", L"beta1"};
    const wchar_t* const files[] = {L"Zed.url", L"_x.url", L"apple.url", L"B.url", L"m.url", L"[br].url",
                                    L"{c}.url", L"0.url",  L"~t.url",    L"b-.url", L"Beta.url"};
    // The expected order is whatever VSortedStringLinkedList gives in Ascending mode for the full
    // paths, so the listing must sort exactly like that list, punctuation and case included.
    VSortedStringLinkedList reference;
    reference.flags.bits = VSortedStringLinkedList::Ascending;
    for (const wchar_t* name : folders) {
        tree.Folder(name);
        reference.Add(new VLinkedListStringItem(tree.Path(name).c_str()));
    }
    for (const wchar_t* name : files) {
        tree.Shortcut(name, "http://x/");
        reference.Add(new VLinkedListStringItem(tree.Path(name).c_str()));
    }
    std::vector<std::string> expected;
    for (VLinkedListItem* node = reference.head; node != nullptr; node = node->next) {
        std::wstring path = static_cast<VLinkedListStringItem*>(node)->String();
        // The listing shows the name without its folder and without the .url ending, so the
        // reference paths are cut down the same way.
        std::wstring name = path.substr(path.rfind(L'\\') + 1);
        if (name.size() > 4 && name.compare(name.size() - 4, 4, L".url") == 0)
            name.resize(name.size() - 4);
        expected.push_back(Utf8(name));
    }

    ListDirOptions options = NamesOptions();
    options.foldersFirst = false;
    EXPECT_EQ(Names(List(options, tree.Root())), expected);
}

TEST_F(ListingTest, FileTypePatternsChooseTheFilesPasses)
{
    TestTree tree;
    tree.Shortcut(L"link.url", "http://x/");
    tree.File(L"a.pdf", "%PDF");
    tree.File(L"b.txt", "x");

    ListDirOptions options = NamesOptions();
    options.includeAllFiles = true;

    options.fileTypes = L"*.pdf";
    // With includeAllFiles, fileTypes is a semicolon-separated list of wildcard patterns, and an
    // empty list lets every file through.
    EXPECT_EQ(Names(List(options, tree.Root())), (std::vector<std::string>{"a"}));
    options.fileTypes = L"*.url;*.pdf";
    EXPECT_EQ(Names(List(options, tree.Root())), (std::vector<std::string>{"a", "link"}));
    options.fileTypes = L"*.pdf;a.*";
    EXPECT_EQ(Names(List(options, tree.Root())), (std::vector<std::string>{"a"}))
        << "a file matching two patterns is listed once";
    options.fileTypes = L"";
    EXPECT_EQ(Names(List(options, tree.Root())), (std::vector<std::string>{"a", "b", "link"}));
}

TEST_F(ListingTest, WithoutSubFoldersOnlyTheTopFilesAreListed)
{
    TestTree tree;
    tree.Shortcut(L"top.url", "http://top/");
    tree.Shortcut(L"Sub\\deep.url", "http://deep/");
    ListDirOptions options = ListingOptions(L"Menu");
    options.incSubFolders = false;
    const std::string page = List(options, tree.Root());
    // With incSubFolders off, the folder Sub is not written even as a folder item, so only the
    // container and top.url have ids.
    EXPECT_EQ(Ids(page), (std::vector<std::string>{"Outd", "item1_1"}));
    EXPECT_EQ(page.find("deep"), std::string::npos);
}

TEST_F(ListingTest, FolderItemOptions)
{
    TestTree tree;
    tree.Folder(L"Old.Projects");
    tree.Folder(L"R&D");

    ListDirOptions options = ListingOptions(L"None");
    options.incAltText = true;
    std::string page = List(options, tree.Root());
    // incAltText adds a title and puts the name, not "folder", in the img alt; a dot in a folder
    // name is kept as it is.
    EXPECT_NE(page.find("<div id=\"Out1_1\" class=\"menuItem level1\" title=\"Old.Projects\"><img src=\"icons/urlfldr.gif\" "
                        "border=\"0\" id=\"Out1_1i\" class=\"menuIMG\" hspace=\"4\" alt=\"Old.Projects\" /> "
                        "Old.Projects</div>\n"),
              std::string::npos)
        << page;
    // The & in R&D is escaped in the title, the alt and the visible text alike.
    EXPECT_NE(page.find("title=\"R&amp;D\"><img "), std::string::npos) << page;
    EXPECT_NE(page.find("alt=\"R&amp;D\" /> R&amp;D</div>"), std::string::npos) << page;

    options.incAltText = false;
    options.textOnly = true;
    options.animation = L"Menu";
    page = List(options, tree.Root());
    // The sub-menu is found by the item's id; no attribute outside the DTD names it.
    EXPECT_NE(page.find("<div id=\"Out1_2\" class=\"menuItem level1\" "
                        "onmouseover=\"highlight(this)\">R&amp;D<span class='Arrow'>&#9658;</span></div>\n"),
              std::string::npos)
        << page;

    options.textOnly = false;
    options.animation = L"None";
    options.overrideImage = true;
    // With overrideImage, images[1] gives the folder picture; with an empty iconPath only its file
    // name is used, with the space percent-encoded, once for each of the two folders.
    options.images[1] = L"D:\\My Pictures\\Closed Folder.GIF";
    options.iconPath = L"";
    page = List(options, tree.Root());
    EXPECT_EQ(CountOf(page, "<img src=\"Closed%20Folder.GIF\" border=\"0\""), 2u) << page;
}

TEST_F(ListingTest, EveryStyleGivesAWellFormedListing)
{
    TestTree tree;
    tree.Shortcut(L"Tom & Jerry.url", "http://x.example/?a=1&b=2");
    tree.Shortcut(L"R&D\\a--b.url", "http://y.example/");
    tree.File(L"R&D\\empty.url", "");
    tree.File(L"R&D\\nourl.url", "[InternetShortcut]\r\nIconIndex=1\r\n");
    tree.File(L"R&D\\chan.ini", "[Channel]\r\nCDFURL=http://c.example/?x=1&y=2\r\nLOGO=http://c.example/l.gif\r\n");
    tree.File(L"x--y\\notes--old.txt", "text");
    tree.File(L"x--y\\report.pdf", "%PDF");
    tree.Folder(L"x--y\\Empty");
    tree.Folder(L"Old.Projects\\A\\B");

    int pages = 0;
    for (const wchar_t* style : {L"None", L"Folder", L"Menu"}) {
        // Three option bits give eight variants: bit 1 includeAllFiles, bit 2 alt text and URLs,
        // bit 4 two columns with foldersFirst off.
        for (int variant = 0; variant < 8; ++variant) {
            ListDirOptions options = ListingOptions(style);
            options.iconPath = L"R&D icons";
            options.target = L"a&b";
            options.includeAllFiles = (variant & 1) != 0;
            options.incAltText = (variant & 2) != 0;
            options.twoColumn = (variant & 4) != 0;
            options.foldersFirst = (variant & 4) == 0;
            options.showFileName = true;
            options.showFileSize = true;
            options.includeURL = (variant & 2) != 0;
            const std::string page = List(options, tree.Root());
            std::string error;
            // The page has several top elements, so it is wrapped in one body element before
            // parsing.
            EXPECT_TRUE(IsWellFormedXml("<body>\n" + page + "</body>", &error))
                << Utf8(style) << " variant " << variant << ": " << error << "\n" << page;
            // Outside comments (which hold paths as they are) names are escaped.
            const std::string markup = std::regex_replace(page, std::regex("<!--[^>]*-->"), "");
            EXPECT_EQ(markup.find("R&D"), std::string::npos) << Utf8(style) << " variant " << variant << "\n" << markup;
            ++pages;
        }
    }
    EXPECT_EQ(pages, 24);
}

TEST_F(ListingTest, AFolderLinkBackToAnAncestorIsNotListedAgain)
{
    TestTree tree;
    tree.Shortcut(L"top.url", "http://top/");
    tree.Shortcut(L"Sub\\inner.url", "http://inner/");
    tree.Folder(L"Other");
    // Sub\Up leads to the root, Sub\Deeper\Back and Other\ToSub both lead to Sub; without link
    // support the test is skipped.
    if (!tree.MakeFolderLink(L"Sub\\Up", L"") || !tree.MakeFolderLink(L"Sub\\Deeper\\Back", L"Sub") ||
        !tree.MakeFolderLink(L"Other\\ToSub", L"Sub"))
        SKIP_OR_FAIL_UNDER_CI("no folder links on this system");

    for (const wchar_t* style : {L"None", L"Folder", L"Menu"}) {
        ListDir listDir(ListingOptions(style));
        const std::string page = List(listDir, tree.Root());
        std::string error;
        EXPECT_TRUE(IsWellFormedXml("<body>" + page + "</body>", &error)) << error;
        // The links are written as folder items, but not descended into
        // when they lead back up: top.url once, inner.url once under Sub and
        // once more through Other\ToSub (no cycle there).
        EXPECT_EQ(CountOf(page, "http://top/"), 1u) << Utf8(style) << "\n" << page;
        EXPECT_EQ(CountOf(page, "http://inner/"), 2u) << Utf8(style) << "\n" << page;
        // Up and Back each appear twice, once under Sub and once under Other\ToSub, which does
        // descend into Sub.
        EXPECT_EQ(CountOf(page, "> Up"), 2u) << Utf8(style);
        EXPECT_EQ(CountOf(page, "> Back"), 2u) << Utf8(style);
        // Every folder entered on the chain has been left again by the end of the listing.
        EXPECT_EQ(listDir.folderChain.Depth(), 0u);
        if (std::wstring(style) == L"Menu") {
            // The links' own sub-menus exist (the menu script looks for
            // them by the items' ids) and are empty.
            EXPECT_GE(CountOf(page, "(Empty)"), 4u);
        }
    }
}
