// The beginning of the page: page title, page file, document type and head.

#include <gtest/gtest.h>

#include "PageFixture.h"

namespace {

// Returns the text up to and including the first "</title>" (8 characters), or the whole text when
// there is none, to keep failure messages short.
std::string HeadOf(const std::string& text)
{
    const size_t end = text.find("</title>");
    return end == std::string::npos ? text : text.substr(0, end + 8);
}

// The folders exist: an input folder that cannot be listed writes no page.
TEST(PageHead, TitleComesFromTheOptionOrTheFolderName)
{
    // Each case gets a new scratch folder with the same four folders made; an empty title takes
    // the folder's name for the title and description, while the keywords end with the title
    // option alone, so they stay "favorites, html, ".
    struct Case {
        const wchar_t* title;
        const wchar_t* favPath;  // below the scratch folder, unless rooted
        const char* titleElement;
        const char* description;
        const char* keywords;
    } cases[] = {
        {L"My Links", L"Fav", "<title>My Links</title>", "xhtml listing of My Links", "favorites, html, My Links"},
        {L"", L"Ann\\Favorites", "<title>Favorites</title>", "xhtml listing of Favorites", "favorites, html, "},
        // Trailing separators name the same folder.
        {L"", L"Fav\\", "<title>Fav</title>", "xhtml listing of Fav", "favorites, html, "},
        {L"", L"Fav\\/\\", "<title>Fav</title>", "xhtml listing of Fav", "favorites, html, "},
        // A name the system cuts, where only Fav exists: the name as typed.
        {L"", L"Fav.", "<title>Fav.</title>", "xhtml listing of Fav.", "favorites, html, "},
        // A "/" inside is not a separator of the title.
        {L"", L"a/b", "<title>a/b</title>", "xhtml listing of a/b", "favorites, html, "},
        {L"  spaced  ", L"Fav", "<title>  spaced  </title>", "xhtml listing of   spaced  ",
         "favorites, html,   spaced  "},
        // Relative to the current folder, without any separator.
        {L"", L"NoSeparators", "<title>NoSeparators</title>", "xhtml listing of NoSeparators", "favorites, html, "},
        // A drive root has no name.
        {L"", L"C:\\\\", "<title></title>", "xhtml listing of ", "favorites, html, "},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        for (const wchar_t* folder : {L"Fav", L"Ann\\Favorites", L"a\\b", L"NoSeparators"})
            scratch.Folder(folder);
        PageOptions options = BasicOptions(scratch.Path(L"fav"), scratch.Path(L"page.htm"));
        options.title = VString(c.title);
        const std::wstring favPath = c.favPath;
        // Only the drive-root case starts with a letter and colon; rooted paths are used as typed
        // and without sub-folders, and every other path lies below the scratch folder.
        const bool rooted = favPath.size() > 1 && favPath[1] == L':';
        // "NoSeparators" is passed as it stands and is found through the current folder, which is
        // set to the scratch root just below.
        options.favPath = VString((rooted || favPath == L"NoSeparators" ? favPath : scratch.Path(favPath)).c_str());
        options.incSubFolders = !rooted;
        wchar_t current[MAX_PATH] = {};
        // The current folder belongs to the whole process, so it is saved before the run and
        // restored right after it, before any check can fail.
        GetCurrentDirectoryW(MAX_PATH, current);
        SetCurrentDirectoryW(scratch.Root().c_str());
        const std::string text = PageText(RunJob(options));
        SetCurrentDirectoryW(current);
        SCOPED_TRACE(Utf8(c.favPath) + " / " + Utf8(c.title));
        // Shows only the first 600 characters of the page on failure.
        EXPECT_NE(text.find(c.titleElement), std::string::npos) << text.substr(0, 600);
        EXPECT_NE(text.find(std::string("<meta name=\"description\" content=\"") + c.description + "\" />\n"),
                  std::string::npos);
        EXPECT_NE(text.find(std::string("<meta name=\"keywords\" content=\"") + c.keywords + "\" />\n"),
                  std::string::npos);
    }
}

TEST(PageHead, StartsWithByteOrderMarkDocumentTypeAndHeadInCrLfLines)
{
    ScratchFolder scratch;
    scratch.Folder(L"fav");
    PageOptions options = BasicOptions(scratch.Path(L"fav"), scratch.Path(L"page.htm"));
    options.title = VString(L"T");
    // The raw bytes are compared here, not PageText, so the byte-order mark and every CR LF are
    // checked as written.
    const std::string page = RunJob(options);
    const std::string expected =
        "\xEF\xBB\xBF"
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"\r\n"
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\r\n"
        "<head>\r\n"
        "<title>T</title>\r\n"
        "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\" />\r\n"
        "<meta name=\"author\" content=\"Wendmoor\" />\r\n"
        "<meta name=\"robots\" content=\"all\" />\r\n"
        "<meta name=\"MSSmartTagsPreventParsing\" content=\"true\" />\r\n"
        "<meta name=\"description\" content=\"xhtml listing of T\" />\r\n"
        "<meta name=\"keywords\" content=\"favorites, html, T\" />\r\n"
        "<style type=\"text/css\" media=\"all\">\r\n";
    EXPECT_EQ(expected, page.substr(0, expected.size()));
    // The page ends with the html end tag and no line end.
    ASSERT_GE(page.size(), 7u);
    EXPECT_EQ("</html>", page.substr(page.size() - 7));
}

TEST(PageHead, MenuScriptElementOnlyInTheMenuStyle)
{
    // The script element must sit directly between the keywords meta, empty because no title is
    // set, and the style element.
    const char* const scriptLine =
        "<meta name=\"keywords\" content=\"favorites, html, \" />\n"
        "<script language=\"javascript\" src=\"CascadeMenu.js\" type=\"text/javascript\"></script>\n"
        "<style";
    struct Case {
        const wchar_t* animation;
        bool menu;
    } cases[] = {{L"Menu", true}, {L"MENU", true}, {L"menu", true}, {L"Menu ", false}, {L"Menus", false},
                 {L"Folder", false}, {L"None", false}, {L"", false}};
    for (const Case& c : cases) {
        ScratchFolder scratch;
        scratch.Folder(L"fav");
        PageOptions options = BasicOptions(scratch.Path(L"fav"), scratch.Path(L"page.htm"));
        options.animation = VString(c.animation);
        // An image path elsewhere shows that the script's address does not follow it.
        options.iconPath = VString(L"elsewhere/pictures");  // the script is always beside the page
        const std::string text = PageText(RunJob(options));
        EXPECT_EQ(c.menu, text.find(scriptLine) != std::string::npos) << Utf8(c.animation);
        // Beyond the exact line, the script's name appears nowhere in the other styles.
        EXPECT_EQ(c.menu ? 1u : 0u, text.find("CascadeMenu.js") == std::string::npos ? 0u : 1u);
    }
}

TEST(PageHead, OutsideTextsAreEscapedInTitleAndMeta)
{
    ScratchFolder scratch;
    scratch.Folder(L"fav");
    PageOptions options = BasicOptions(scratch.Path(L"fav"), scratch.Path(L"page.htm"));
    // The control characters at the end are dropped, so the escaped title is followed directly by
    // "</title>" in the expected text.
    options.title = VString(L"A&B <i>\"q\"</i>\x01\x1F");
    const std::string text = PageText(RunJob(options));
    const std::string escaped = "A&amp;B &lt;i&gt;&quot;q&quot;&lt;/i&gt;";
    EXPECT_NE(text.find("<title>" + escaped + "</title>"), std::string::npos) << HeadOf(text);
    EXPECT_NE(text.find("content=\"xhtml listing of " + escaped + "\""), std::string::npos);
    EXPECT_NE(text.find("content=\"favorites, html, " + escaped + "\""), std::string::npos);
    EXPECT_EQ(std::string::npos, text.find("<i>"));
}

TEST(PageHead, UnopenablePageFileIsNeitherCreatedNorChangedAndReportedAsNotWritten)
{
    ScratchFolder scratch;
    scratch.Folder(L"fav");
    scratch.Folder(L"site");
    // The page's folder is missing: no file, and no pictures for it either.
    {
        // The page's folder does not exist: the run reads back nothing, reports no page, and does
        // not make the folder.
        PageOptions options = BasicOptions(scratch.Path(L"fav"), scratch.Path(L"missing\\page.htm"));
        bool written = true;
        EXPECT_TRUE(RunJob(options, &written).empty());
        EXPECT_FALSE(written);
        EXPECT_FALSE(FolderExists(scratch.Path(L"missing")));
    }
    // A read-only page stays as it was.
    {
        const std::wstring page = scratch.File(L"site\\locked.htm", "old page");
        // While the lock holds the page open without sharing, the run cannot replace it.
        LockedFile lock(page);
        bool written = true;
        RunJob(BasicOptions(scratch.Path(L"fav"), page), &written);
        EXPECT_FALSE(written);
        // Released before reading, since the lock's sharing mode refuses even the test's own read.
        lock.Release();
        EXPECT_EQ("old page", ReadBytes(page));
    }
    // An empty page path writes no page.
    {
        bool written = true;
        PageOptions options = BasicOptions(scratch.Path(L"fav"), L"");
        options.iconPath = VString(scratch.Path(L"site\\emptypath-icons").c_str());
        // The job is built here so that PicturesWritten can be asked as well; the pictures' folder
        // must not be made for a page that has no path.
        Process job(options);
        FixEnvironment(job);
        job.Run();
        written = job.PageWritten();
        EXPECT_FALSE(written);
        EXPECT_FALSE(job.PicturesWritten());
        EXPECT_FALSE(FolderExists(scratch.Path(L"site\\emptypath-icons")));
    }
    // A page that could be written says so.
    {
        bool written = false;
        // A page in an existing folder comes back non-empty and is reported written.
        EXPECT_FALSE(RunJob(BasicOptions(scratch.Path(L"fav"), scratch.Path(L"site\\ok.htm")), &written).empty());
        EXPECT_TRUE(written);
    }
}

}  // namespace
