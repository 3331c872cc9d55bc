// The page body: body and heading attributes, heading picture and its
// alternative text, back-to-top link, footer with time, credits and badge.

#include <gtest/gtest.h>

#include "PageFixture.h"

namespace {

// Returns the part of text from the first from through the end of the first to after it, to
// included; for example Between("x<body a><hr />\nz", "<body", "<hr />\n") gives "<body a><hr
// />\n". When to is missing it returns the rest of the text, and when from is missing it returns
// an empty string.
std::string Between(const std::string& text, const std::string& from, const std::string& to)
{
    const size_t start = text.find(from);
    if (start == std::string::npos)
        return std::string();
    // The search starts past from, so a to that overlaps from is not matched.
    const size_t end = text.find(to, start + from.size());
    return end == std::string::npos ? text.substr(start) : text.substr(start, end + to.size() - start);
}

// Every test gets a fresh scratch folder holding fav\One.url and options for page.htm titled
// "Links"; Page and Heading run a whole new job on each call, so a test changes options between
// calls and reads each result separately.
class PageBody : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.Shortcut(L"fav\\One.url", "http://example.com/one");
        options = BasicOptions(scratch.Path(L"fav"), scratch.Path(L"page.htm"));
        options.title = VString(L"Links");
    }
    std::string Page() { return PageText(RunJob(options)); }
    // From the body start tag to the rule under the heading.
    std::string Heading() { return Between(Page(), "<body", "<hr />\n"); }

    ScratchFolder scratch;
    PageOptions options;
};

// The body's attributes follow the animation style, and the style name matches in any letter case
// ("FOLDER"); the title and onclick that expand or close everything appear only in Folder style
// with expandAll set.
TEST_F(PageBody, BodyAndHeadingAttributesByStyle)
{
    struct Case {
        const wchar_t* animation;
        bool expandAll;
        const char* start;
    } cases[] = {
        {L"None", true, "<body id=\"Bdy\">\n<div id=\"brambleleaf\">\n<div class=\"head\"><img "},
        {L"Menu", true, "<body id=\"Bdy\" onclick=\"HideMenu(Outd)\">\n<div id=\"brambleleaf\">\n<div class=\"head\"><img "},
        {L"Folder", false, "<body id=\"Bdy\" onload=\"readtree();\">\n<div id=\"brambleleaf\">\n<div class=\"head\"><img "},
        {L"FOLDER", true,
         "<body id=\"Bdy\" onload=\"readtree();\">\n<div id=\"brambleleaf\">\n<div class=\"head\" title=\"Click to "
         "Expand/Close All\" onclick=\"toggleAll();\"><img "},
    };
    for (const Case& c : cases) {
        options.animation = VString(c.animation);
        options.expandAll = c.expandAll;
        const std::string heading = Heading();
        // Position 0 means the heading begins exactly with this body tag and head div.
        EXPECT_EQ(0u, heading.find(c.start)) << heading;
    }
}

// From the cases: in Folder style with expandAll, showFileName adds a line before the click text
// and incAltText puts the title on it; without expandAll, and in Menu style, both flags give just
// the title; None gives an empty alt whenever either flag is off.
TEST_F(PageBody, HeadingPictureAlternativeText)
{
    struct Case {
        const wchar_t* animation;
        bool expandAll, incAltText, showFileName;
        const char* alt;
    } cases[] = {
        {L"Folder", true, true, true, "alt=\"Links\nClick to Expand/Close All\""},
        {L"Folder", true, false, true, "alt=\"\nClick to Expand/Close All\""},
        {L"Folder", true, true, false, "alt=\"Click to Expand/Close All\""},
        {L"Folder", true, false, false, "alt=\"Click to Expand/Close All\""},
        {L"Folder", false, true, true, "alt=\"Links\""},
        {L"Menu", true, true, true, "alt=\"Links\""},
        {L"None", false, false, true, "alt=\"\""},
        {L"None", false, true, false, "alt=\"\""},
    };
    for (const Case& c : cases) {
        options.animation = VString(c.animation);
        options.expandAll = c.expandAll;
        options.incAltText = c.incAltText;
        options.showFileName = c.showFileName;
        const std::string heading = Heading();
        // The whole picture tag, with the standard top picture under "icons", followed by the
        // title and the end of the head div.
        EXPECT_NE(heading.find(std::string("<img src=\"icons/urlfldr.top.gif\" border=\"0\" ") + c.alt +
                               " /> Links</div>\n"),
                  std::string::npos)
            << heading;
    }
}

TEST_F(PageBody, HeadingAnchorPictureAndTitle)
{
    // topLink wraps the heading in the anchor named "0" and adds the back-to-top link to "#0".
    options.topLink = true;
    EXPECT_NE(Heading().find("<div class=\"head\"><a name=\"0\"><img src=\"icons/urlfldr.top.gif\" border=\"0\" "
                             "alt=\"\" /> Links</a></div>\n<hr />\n"),
              std::string::npos);
    EXPECT_NE(Page().find("<div class=\"gototop\" title=\"Back to top of page\"><a href=\"#0\">Back to top of "
                          "page >></a></div>\n<div class=\"push\"></div>\n"),
              std::string::npos);

    options.topLink = false;
    // Text only drops the heading picture, and with topLink off neither the anchor nor the
    // back-to-top link appears.
    options.textOnly = true;
    const std::string page = Page();
    EXPECT_NE(page.find("<div class=\"head\">Links</div>\n<hr />\n"), std::string::npos);
    EXPECT_EQ(std::string::npos, page.find("gototop"));
    EXPECT_EQ(std::string::npos, page.find("<a name"));

    options.textOnly = false;
    options.title = VString(L"");
    // Only a drive root gives no title.
    options.favPath = VString(L"C:\\");
    options.incSubFolders = false;
    EXPECT_NE(Heading().find("<div class=\"head\"><img src=\"icons/urlfldr.top.gif\" border=\"0\" alt=\"\" /> "
                             "</div>\n"),
              std::string::npos);
}

TEST_F(PageBody, HeadingPictureAddress)
{
    struct Case {
        bool overrideImage;
        const wchar_t* iconPath;
        const wchar_t* image;
        const char* src;
    } cases[] = {
        {false, L"icons", L"D:\\Pics\\Top.PNG", "src=\"icons/urlfldr.top.gif\""},
        {true, L"icons", L"D:\\Pics\\Top.PNG", "src=\"icons/Top.PNG\""},
        {true, L"icons", L"", "src=\"icons/urlfldr.top.gif\""},
        // No picture name: no picture of the user's to refer to.
        {true, L"icons", L"D:\\Pics\\noname", "src=\"icons/urlfldr.top.gif\""},
        {true, L"icons", L"D:\\Pics\\", "src=\"icons/urlfldr.top.gif\""},
        // No image path: the pictures lie beside the page.
        {false, L"", L"", "src=\"urlfldr.top.gif\""},
        {true, L"", L"D:\\Pics\\Top.PNG", "src=\"Top.PNG\""},
        {false, L"a&b\"c", L"", "src=\"a&amp;b%22c/urlfldr.top.gif\""},
        {true, L"p", L"D:\\x\\<b>&\".gif", "src=\"p/%3Cb%3E&amp;%22.gif\""},
        // An absolute image path as a file URL: a browser reads "Z:" as a scheme.
        {true, L"Z:/my pics", L"D:\\x\\a&b.gif", "src=\"file:///Z:/my%20pics/a&amp;b.gif\""},
    };
    for (const Case& c : cases) {
        options.overrideImage = c.overrideImage;
        options.iconPath = VString(c.iconPath);
        options.images[0] = VString(c.image);
        const std::string heading = Heading();
        // Only the src attribute and the start of the tag are checked; the alt text varies with
        // the other options.
        EXPECT_NE(heading.find(std::string("<img ") + c.src + " border=\"0\""), std::string::npos)
            << Utf8(c.iconPath) << " " << Utf8(c.image) << "\n"
            << heading;
    }
}

// With the environment fixed, the page ends in exactly this footer, time, product name and version
// included.
TEST_F(PageBody, FooterWithTimeCreditsAndBadge)
{
    options.includeCredits = true;
    std::string page = Page();
    const std::string footer =
        "<div class=\"push\"></div>\n</div>\n<div class=\"credits\"><hr />\n<p>Created: Tue Mar 02 14:07:09 2010"
        " using Brambleleaf v: 1.0.0 developed by <a href=\"http://www.example.com/\">Wendmoor</a>"
        "<img src=\"icons/valid-xhtml10.gif\" alt=\"Valid XHTML 1.0!\" height=\"31\" width=\"88\" border=\"0\" />"
        "</p>\n</div>\n</body>\n</html>";
    // Guards the substr below: with a page shorter than the footer, the subtraction would wrap.
    ASSERT_GE(page.size(), footer.size());
    EXPECT_EQ(footer, page.substr(page.size() - footer.size()));

    options.includeCredits = false;
    // Without credits the "using ... developed by" part goes, and with an empty image path the
    // badge lies beside the page.
    options.iconPath = VString(L"");
    page = Page();
    EXPECT_NE(page.find("<p>Created: Tue Mar 02 14:07:09 2010<img src=\"valid-xhtml10.gif\" alt="), std::string::npos);
    EXPECT_EQ(std::string::npos, page.find("using"));
}

// The links' target is declared a name token (NMTOKEN) by the DTD. Each
// page also goes to BG_PAGE_OUT, where xmllint's verdict on it must agree
// with its badge; the column here is read off the XML 1.0 (Fifth Edition)
// productions [4], [4a] and [7], after the white space at the value's ends
// is dropped as a validating reader drops it.
TEST_F(PageBody, TheBadgeStaysOnlyWhereTheTargetKeepsThePageValid)
{
    const struct {
        const wchar_t* file;
        const wchar_t* target;
        bool nameToken;
    } cases[] = {
        {L"target-none.htm", L"", true},  // no attribute at all
        {L"target-blank.htm", L"_blank", true},
        {L"target-dash-dot-digit.htm", L"my-frame.1", true},
        {L"target-digit-first.htm", L"1st:frame", true},
        {L"target-letter-o-umlaut.htm", L"\u00D6lfeld", true},
        {L"target-middle-dot.htm", L"a\u00B7b", true},
        {L"target-beyond-bmp.htm", L"frame\U0001F600", true},
        {L"target-blanks-around.htm", L" \t_top ", true},
        {L"target-control-dropped.htm", L"_self\x01", true},
        {L"target-blank-inside.htm", L"my frame", false},
        {L"target-hash.htm", L"#", false},
        {L"target-blanks-only.htm", L"  ", false},
        {L"target-controls-only.htm", L"\x01", false},
        {L"target-times-sign.htm", L"a\u00D7b", false},
        {L"target-no-break-space.htm", L"a\u00A0b", false},
        {L"target-ampersand.htm", L"a&b", false},
        {L"target-lone-surrogate.htm", L"a\xD800", false},
    };
    // Each page is also kept under its case's file name for the outside xmllint check.
    for (const auto& c : cases) {
        options.target = VString(c.target);
        const std::string bytes = RunJob(options);
        KeepPageForChecks(c.file, bytes);
        const std::string page = PageText(bytes);
        // The page is written as asked, with or without the claim.
        EXPECT_EQ(page.find("<a href=\"http://example.com/one\" target=\"") != std::string::npos, c.target[0] != 0)
            << Utf8(c.file);
        // The badge appears exactly where the table marks the target as a name token.
        EXPECT_EQ(page.find("alt=\"Valid XHTML 1.0!\"") != std::string::npos, c.nameToken) << Utf8(c.file);
        // With or without the badge, the page still ends complete.
        EXPECT_NE(page.find("</p>\n</div>\n</body>\n</html>"), std::string::npos) << Utf8(c.file);
    }
}

TEST_F(PageBody, MissingOrHostileVersionTexts)
{
    options.includeCredits = true;
    // The job is built here instead of through RunJob so its environment can be changed after
    // FixEnvironment and still take effect.
    Process job(options);
    FixEnvironment(job);
    job.environment.productName = VString(L"");
    job.environment.productVersion = VString(L"<2&3>");
    job.Run();
    const std::string page = PageText(ReadBytes(std::wstring(job.options.savePath.String())));
    // The empty product name leaves two blanks between "using" and "v:", and the version's markup
    // characters are escaped.
    EXPECT_NE(page.find(" using  v: &lt;2&amp;3&gt; developed by <a"), std::string::npos);
}

TEST_F(PageBody, TimeTextIsEnglishWithLeadingZeros)
{
    Process job(options);
    // The fixed environment is set first, then only the time fields are overwritten.
    FixEnvironment(job);
    job.environment.time.wYear = 2024;
    job.environment.time.wMonth = 12;
    // wDayOfWeek 0 gives "Sun"; day 1, hour 0 and minute 5 print as "01", "00" and "05".
    job.environment.time.wDayOfWeek = 0;
    job.environment.time.wDay = 1;
    job.environment.time.wHour = 0;
    job.environment.time.wMinute = 5;
    job.environment.time.wSecond = 59;
    job.Run();
    const std::string page = PageText(ReadBytes(std::wstring(job.options.savePath.String())));
    EXPECT_NE(page.find("<p>Created: Sun Dec 01 00:05:59 2024<img"), std::string::npos);
}

TEST_F(PageBody, HostileTitleIsEscapedInHeadingAndAlternativeText)
{
    // A title holding markup, an ampersand and quotes, with both flags set so it appears in the
    // alt text as well.
    options.title = VString(L"<b>&\"x\"");
    options.incAltText = true;
    options.showFileName = true;
    const std::string heading = Heading();
    EXPECT_NE(heading.find("alt=\"&lt;b&gt;&amp;&quot;x&quot;\" /> &lt;b&gt;&amp;&quot;x&quot;</div>"),
              std::string::npos)
        << heading;
}

TEST_F(PageBody, ListingStartsFromTheInputFolderWithOrWithoutBackslash)
{
    // Both spellings must list the folder's shortcut and put the menu bar right after the
    // heading's rule.
    for (const std::wstring& fav : {scratch.Path(L"fav"), scratch.Path(L"fav") + L"\\"}) {
        options.favPath = VString(fav.c_str());
        const std::string page = Page();
        EXPECT_NE(page.find("http://example.com/one"), std::string::npos) << Utf8(fav);
        EXPECT_NE(page.find("<hr />\n<div id=\"Outd\" class=\"menuBar\""), std::string::npos) << page;
    }
}

}  // namespace
