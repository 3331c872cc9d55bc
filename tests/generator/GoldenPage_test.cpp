// Whole pages of each animation style, compared byte for byte with the
// pages checked in under expected/. Set BG_UPDATE_GOLDEN=1 to rewrite the
// expected pages (then read every changed line before checking them in).
// Every page here also goes to BG_PAGE_OUT for the validation outside the
// program.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "CiSkip.h"
#include "PageFixture.h"
#include "PageSections.h"

namespace {

// Favourites: "Alpha & Omega.url", "Zeta.url", the empty folder "Empty",
// and "Tools" with "Beta.url" and "Deeper\Gamma.url".
void BuildFavourites(ScratchFolder& scratch)
{
    scratch.Shortcut(L"Favourites\\Alpha & Omega.url", "http://example.com/alpha?x=1&y=2");
    scratch.Shortcut(L"Favourites\\Zeta.url", "http://example.com/zeta");
    scratch.Folder(L"Favourites\\Empty");
    scratch.Shortcut(L"Favourites\\Tools\\Beta.url", "http://example.com/beta");
    scratch.Shortcut(L"Favourites\\Tools\\Deeper\\Gamma.url", "http://example.com/gamma");
}

// The favourites, an empty folder "site" and the options of a plain page
// of the favourites into site\links.htm.
PageOptions FavouritesPage(ScratchFolder& scratch)
{
    BuildFavourites(scratch);
    scratch.Folder(L"site");
    return BasicOptions(scratch.Path(L"Favourites"), scratch.Path(L"site\\links.htm"));
}

void NonePage(PageOptions& options)
{
    options.title = VString(L"Links & <Things>");
    options.topLink = true;
    options.includeCredits = true;
    options.incAltText = true;
    options.showFileName = true;
}

void FolderPage(PageOptions& options)
{
    options.animation = VString(L"Folder");
    // No title: the page is named after the input folder.
    options.bgImage = VString(L"C:\\Pictures\\sky blue.jpg");
    options.fixBGImage = true;
    options.bgRepeat = VString(L"  no-repeat ");
    options.textColour = RGB(0x12, 0x34, 0x56);
    options.incAltText = true;
    options.showFileName = true;
}

void FolderExpandAllPage(PageOptions& options)
{
    options.animation = VString(L"FOLDER");
    options.title = VString(L"Bookmarks");
    options.expandAll = true;
    options.twoColumn = true;
    options.topLink = true;
    options.includeCredits = true;
    options.incAltText = true;
    options.showFileName = true;
    options.overrideImage = true;
    options.images[0] = VString(L"C:\\Pics\\Top.PNG");
    options.images[1] = VString(L"C:\\Pics\\closed.png");
    options.images[2] = VString(L"C:\\Pics\\Open Folder.PNG");
    LOGFONTW logFont{};
    logFont.lfHeight = -16;
    logFont.lfWeight = FW_BOLD;
    logFont.lfItalic = TRUE;
    logFont.lfCharSet = DEFAULT_CHARSET;
    wcscpy(logFont.lfFaceName, L"Times New Roman");
    options.font.Attach(CreateFontIndirectW(&logFont));
}

void MenuPage(PageOptions& options)
{
    options.animation = VString(L"Menu");
    options.title = VString(L"Menu Links");
    options.topLink = true;
    options.includeCredits = true;
    options.incAltText = true;
    options.showFileName = true;
    options.bkColour = RGB(0xF0, 0xF0, 0xE0);
}

struct GoldenCase {
    const char* name;
    const wchar_t* file;
    void (*setUp)(PageOptions&);
};

const GoldenCase kGoldenCases[] = {
    {"None", L"none.htm", NonePage},
    {"Folder", L"folder.htm", FolderPage},
    {"FolderExpandAll", L"folder-expandall.htm", FolderExpandAllPage},
    {"Menu", L"menu.htm", MenuPage},
};

class GoldenPage : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenPage, MatchesTheCheckedInPage)
{
    const GoldenCase& golden = GetParam();
    ScratchFolder scratch;
    PageOptions options = FavouritesPage(scratch);
    golden.setUp(options);
    bool written = false;
    const std::string page = RunJob(options, &written);
    ASSERT_TRUE(written);
    ASSERT_FALSE(page.empty());

    KeepPageForChecks(golden.file, page);

    const std::wstring sources = TestSourceFolder();
    ASSERT_FALSE(sources.empty());
    const std::wstring expectedPath = sources + L"\\expected\\" + golden.file;
    if (_wgetenv(L"BG_UPDATE_GOLDEN")) {
        ASSERT_TRUE(WriteBytes(expectedPath, page));
        return;
    }
    const std::string expected = ReadBytes(expectedPath);
    ASSERT_FALSE(expected.empty()) << "missing " << Utf8(expectedPath);
    // Line by line first, so that a difference is shown where it is.
    const std::string pageText = PageText(page);
    const std::string expectedText = PageText(expected);
    size_t lineStart = 0;
    int lineNumber = 1;
    while (lineStart < pageText.size() && lineStart < expectedText.size()) {
        const size_t pageEnd = pageText.find('\n', lineStart);
        const size_t expectedEnd = expectedText.find('\n', lineStart);
        const std::string pageLine = pageText.substr(lineStart, pageEnd - lineStart);
        const std::string expectedLine = expectedText.substr(lineStart, expectedEnd - lineStart);
        ASSERT_EQ(expectedLine, pageLine) << "line " << lineNumber;
        if (pageEnd == std::string::npos || expectedEnd == std::string::npos)
            break;
        lineStart = pageEnd + 1;
        ++lineNumber;
    }
    EXPECT_TRUE(page == expected) << "the pages differ in their bytes (line ends or byte-order mark)";
}

INSTANTIATE_TEST_SUITE_P(Styles, GoldenPage, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Texts from outside that would break a page written as it is.
void HostileTexts(ScratchFolder& scratch, PageOptions& options)
{
    scratch.Shortcut(L"Favourites\\R&D -- 'notes'.url", "http://example.com/?q=\"<x>&y");
    options.title = VString(L"A&B <i>\"q\"</i> ]]> -- \x01" L"end");
    options.iconPath = VString(L"pic's & \"x\" <dir>--y");
    options.bgImage = VString(L"C:\\a\\b\"<&>--.jpg");
    options.bgRepeat = VString(L"x;}</style><p>");
    // The target must stay a name token for the page to be valid.
    options.target = VString(L"_blank");
    options.overrideImage = true;
    options.images[0] = VString(L"C:\\p\\t\"<&>--.gif");
    options.images[1] = VString(L"C:\\p\\c\"<&>--.gif");
    options.images[2] = VString(L"C:\\p\\o\"<&>--.gif");
    options.images[3] = VString(L"C:\\p\\u\"<&>--.gif");
    options.topLink = true;
    options.includeCredits = true;
    options.incAltText = true;
    options.showFileName = true;
    LOGFONTW logFont{};
    logFont.lfHeight = -13;
    logFont.lfCharSet = DEFAULT_CHARSET;
    wcscpy(logFont.lfFaceName, L"Evil;}</style>");
    options.font.Attach(CreateFontIndirectW(&logFont));
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

struct HostileCase {
    const char* name;
    const wchar_t* file;
    const wchar_t* animation;
    bool expandAll;
    bool textOnly;
};

const HostileCase kHostileCases[] = {
    {"None", L"hostile-none.htm", L"None", false, false},
    {"Folder", L"hostile-folder.htm", L"Folder", true, false},
    {"FolderTextOnly", L"hostile-folder-textonly.htm", L"Folder", false, true},
    {"Menu", L"menu-hostile.htm", L"Menu", true, false},
};

class HostilePage : public ::testing::TestWithParam<HostileCase> {};

// Written into BG_PAGE_OUT for the validation outside the program; here
// only the frame's element boundaries are checked.
TEST_P(HostilePage, OutsideTextsCannotBreakThePage)
{
    const HostileCase& hostile = GetParam();
    ScratchFolder scratch;
    PageOptions options = FavouritesPage(scratch);
    HostileTexts(scratch, options);
    options.animation = VString(hostile.animation);
    options.expandAll = hostile.expandAll;
    options.textOnly = hostile.textOnly;

    Process job(options);
    FixEnvironment(job);
    job.environment.productName = VString(L"<Bramble&leaf>");
    job.Run();
    ASSERT_TRUE(job.PageWritten());
    const std::string page = ReadBytes(scratch.Path(L"site\\links.htm"));
    KeepPageForChecks(hostile.file, page);

    const std::string text = PageText(page);
    EXPECT_EQ(1u, Count(text, "<title>"));
    EXPECT_EQ(1u, Count(text, "</title>"));
    EXPECT_EQ(1u, Count(text, "</style>"));
    EXPECT_EQ(IsFolderStyle(options.animation) || IsMenuStyle(options.animation) ? 1u : 0u, Count(text, "</script>"));
    EXPECT_EQ(0u, Count(text, "<i>"));
    EXPECT_EQ(0u, Count(text, "<p>Created") == 1 ? 0u : 1u);
    EXPECT_EQ(std::string::npos, text.find('\x01'));
    // The script's comment holds no "--" before its end.
    const size_t scriptStart = text.find("<!--\n");
    if (scriptStart != std::string::npos) {
        const size_t scriptEnd = text.find("//-->", scriptStart);
        ASSERT_NE(std::string::npos, scriptEnd);
        EXPECT_EQ(std::string::npos, text.substr(scriptStart + 4, scriptEnd - scriptStart - 4).find("--"));
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, HostilePage, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace

// Menu pages in the option variants that the other styles' pages are
// validated in (the badge claims valid XHTML 1.0 Transitional); here every
// folder item must lead the menu script to its own sub-menu.
namespace {

struct MenuCase {
    const char* name;
    const wchar_t* file;
    void (*setUp)(PageOptions&);
};

const MenuCase kMenuCases[] = {
    {"TwoColumnsWithDetails", L"menu-twocolumn-details.htm",
     [](PageOptions& o) {
         o.twoColumn = true;
         o.includeAllFiles = true;
         o.incAltText = true;
         o.showFileName = true;
         o.showExtension = true;
         o.showFileSize = true;
         o.showFileDate = true;
         o.showFileTime = true;
         o.includeURL = true;
         o.target = VString(L"_blank");
         o.topLink = true;
         o.includeCredits = true;
     }},
    {"TextOnlyRelativeLinks", L"menu-textonly-relative.htm",
     [](PageOptions& o) {
         o.textOnly = true;
         o.includeAllFiles = true;
         o.relativeLinks = true;
         o.foldersFirst = false;
     }},
    // Two columns, own pictures, a font; expand-all means nothing here.
    {"AsTheFolderExpandAllPage", L"menu-as-folder-expandall.htm", FolderExpandAllPage},
};

std::set<std::string> Captures(const std::string& text, const std::regex& pattern)
{
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

class MenuVariant : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuVariant, EveryFolderItemLeadsToItsOwnSubMenu)
{
    const MenuCase& menu = GetParam();
    ScratchFolder scratch;
    PageOptions options = FavouritesPage(scratch);
    // Besides shortcuts and folders: a channel and other files.
    scratch.File(L"Favourites\\Tools\\notes.txt", "notes");
    scratch.File(L"Favourites\\Tools\\report.pdf", "%PDF");
    scratch.File(L"Favourites\\News.ini",
                 "[Channel]\r\nCDFURL=http://example.com/news.cdf?a=1&b=2\r\nLOGO=http://example.com/logo.gif\r\n");
    menu.setUp(options);
    options.animation = VString(L"Menu");
    bool written = false;
    const std::string bytes = RunJob(options, &written);
    ASSERT_TRUE(written);
    KeepPageForChecks(menu.file, bytes);
    const std::string page = PageText(bytes);

    // The script looks up an item's id + "d": that finds the sub-menu of
    // every folder item (Empty, Tools, Deeper) and nothing for other items.
    const std::set<std::string> ids = Captures(page, std::regex(" id=\"([^\"]+)\""));
    const std::set<std::string> folderItems =
        Captures(page, std::regex("<div id=\"(Out\\d+_\\d+)\" class=\"menuItem level\\d+\""));
    const std::set<std::string> subMenus = Captures(page, std::regex("<div id=\"(Out\\d+_\\d+)d\" class=\"menu\">"));
    EXPECT_EQ(folderItems.size(), 3u) << page;
    EXPECT_EQ(subMenus, folderItems) << page;
    for (const std::string& id : ids) {
        if (ids.count(id + "d") != 0) {
            EXPECT_EQ(folderItems.count(id), 1u) << id << " finds an element that is not its sub-menu";
        }
    }
    // Every item calls the script; no attribute outside the DTD is written.
    EXPECT_EQ(Count(page, "class=\"menuItem"), Count(page, " onmouseover=\"highlight(this)\"")) << page;
    EXPECT_GT(Count(page, "class=\"menuItem"), 6u) << page;
    EXPECT_EQ(Count(page, " menu=\""), 0u) << page;
}

INSTANTIATE_TEST_SUITE_P(Options, MenuVariant, ::testing::ValuesIn(kMenuCases),
                         [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// Folders whose names differ only in case are folders of their own (a host
// folder under Wine, a case-sensitive folder on Windows): each has ids of
// its own and its container lists its own shortcut, so the page is valid
// and every sub-menu opens.
TEST(FolderIds, FoldersDifferingOnlyInCaseHaveTheirOwn)
{
    ScratchFolder scratch;
    if (!MakeFoldersDifferingInCase(scratch, L"Favourites"))
        SKIP_OR_FAIL_UNDER_CI("no folders differing only in case can be made here");
    scratch.Folder(L"site");
    const std::map<std::string, std::string> shortcutOf = {{"Case", "one"}, {"CASE", "two"}, {"case", "three"}};
    for (const wchar_t* style : {L"Menu", L"Folder"}) {
        SCOPED_TRACE(Utf8(style));
        PageOptions options = BasicOptions(scratch.Path(L"Favourites"), scratch.Path(L"site\\links.htm"));
        options.animation = VString(style);
        bool written = false;
        const std::string bytes = RunJob(options, &written);
        ASSERT_TRUE(written);
        KeepPageForChecks(std::wstring(L"case-") + style + L".htm", bytes);
        const std::string page = PageText(bytes);

        std::map<std::string, int> ids;
        const std::regex idPattern(" id=\"([^\"]+)\"");
        for (auto it = std::sregex_iterator(page.begin(), page.end(), idPattern); it != std::sregex_iterator(); ++it)
            ++ids[(*it)[1]];
        for (const auto& id : ids)
            EXPECT_EQ(id.second, 1) << id.first << "\n" << page;

        // Folder item -> its name; container -> the shortcut it lists first.
        std::map<std::string, std::string> nameOf;
        const std::regex itemPattern("<div id=\"(Out[0-9_]+)\" class=\"menuItem level1\"[^\n]* ([A-Za-z]+)"
                                     "(?:<span class='Arrow'>&#9658;</span>)?</div>");
        for (auto it = std::sregex_iterator(page.begin(), page.end(), itemPattern); it != std::sregex_iterator(); ++it)
            nameOf[(*it)[1]] = (*it)[2];
        std::map<std::string, std::string> listedIn;
        const std::regex containerPattern("<div id=\"(Out[0-9_]+)d\" class=\"menu\"[^>]*>\n<div id=\"item[0-9_]+\""
                                          "[^>]*><a href=\"http://example.com/([a-z]+)\"");
        for (auto it = std::sregex_iterator(page.begin(), page.end(), containerPattern); it != std::sregex_iterator();
             ++it)
            listedIn[(*it)[1]] = (*it)[2];
        EXPECT_EQ(nameOf.size(), 3u) << page;
        for (const auto& item : nameOf)
            EXPECT_EQ(listedIn[item.first], shortcutOf.at(item.second)) << item.first << " " << item.second;
    }
}

}  // namespace
