// The style sheet: page block rule with font and background, colour, column
// and heading rules, and the item and menu rules of each style.

#include <gtest/gtest.h>

#include "PageFixture.h"

namespace {

// Runs a page and answers its style element, start tag to end tag.
std::string StyleOf(const PageOptions& options, int pixelsPerInch = 96)
{
    // The page is made through a job rather than RunJob, so the display density can be set after
    // FixEnvironment and just before Run. This lets each case choose pixels per inch, including -1
    // for a job with no display to ask.
    Process job(options);
    FixEnvironment(job);
    job.environment.pixelsPerInch = pixelsPerInch;
    job.Run();
    // The page is read back from the save path the job itself holds, after Run has written it.
    const std::string text = PageText(ReadBytes(std::wstring(job.options.savePath.String())));
    // The slice runs from the first "<style" up to "</head>", so it includes "</style>\n". If
    // either marker is missing, the answer is empty.
    const size_t start = text.find("<style");
    const size_t end = text.find("</head>");
    return start == std::string::npos || end == std::string::npos ? std::string() : text.substr(start, end - start);
}

// Answers the whole line holding the first match of part, without its newline, or "" when there is
// no match.
std::string LineWith(const std::string& text, const std::string& part)
{
    const size_t at = text.find(part);
    if (at == std::string::npos)
        return std::string();
    // When no newline comes before the match, rfind gives npos and npos + 1 wraps to 0, so a match
    // on the first line starts at 0. A match on the last line has no newline after it, and substr
    // then takes the rest.
    const size_t start = text.rfind('\n', at) + 1;
    return text.substr(start, text.find('\n', at) - start);
}

// The heading rule that ends the block rules outside Folder style with expandAll.
std::string plainHeadTail()
{
    return " .head { font-size:14pt; font-weight: bold;}\n";
}

// Each test gets a new scratch folder holding an empty "fav" folder, with options built to list it
// into page.htm.
class StyleSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.Folder(L"fav");
        options = BasicOptions(scratch.Path(L"fav"), scratch.Path(L"page.htm"));
    }
    // Builds a GDI font from a LOGFONTW and attaches the handle to options.font, replacing any
    // earlier font. A negative height is a character height and a positive one a cell height. The
    // face must fit in lfFaceName, which holds 32 characters including the terminator.
    void SetFont(const wchar_t* face, LONG height, LONG weight = FW_NORMAL, BYTE italic = FALSE)
    {
        LOGFONTW logFont{};
        logFont.lfHeight = height;
        logFont.lfWeight = weight;
        logFont.lfItalic = italic;
        logFont.lfCharSet = DEFAULT_CHARSET;
        wcscpy(logFont.lfFaceName, face);
        options.font.Attach(CreateFontIndirectW(&logFont));
    }
    // Picks out the one line of the style element that holds the page block rule.
    std::string BlockRule(int pixelsPerInch = 96)
    {
        return LineWith(StyleOf(options, pixelsPerInch), " #brambleleaf, .credits {");
    }

    ScratchFolder scratch;
    PageOptions options;
};

// No font is set here, yet the rule names Arial at 10pt. Past that, only padding and the two
// colours appear: there are no style, weight or background declarations.
TEST_F(StyleSheet, PlainBlockRuleHasFontSizeAndColoursOnly)
{
    options.textColour = RGB(0, 0, 0);
    options.bkColour = RGB(255, 255, 255);
    EXPECT_EQ(" #brambleleaf, .credits { padding: 0 1em; font-family: Arial, sans-serif; font-size: 10pt;"
              " color: #000000; background-color: #FFFFFF; }",
              BlockRule());
}

// The cases expect points = |height| × 72 / pixels per inch, rounded to nearest. 13 × 72 / 96 =
// 9.75 gives 10pt, 13 × 72 / 120 = 7.8 gives 8pt, and 14 × 72 / 96 = 10.5 gives 11pt. A height of
// 0 or a density of -1 falls back to 10pt.
TEST_F(StyleSheet, FontSizeFromHeightAndPixelsPerInch)
{
    struct Case {
        LONG height;
        int pixelsPerInch;
        const char* size;
    } cases[] = {
        {-13, 96, "font-size: 10pt;"},  {-13, 120, "font-size: 8pt;"}, {-14, 96, "font-size: 11pt;"},
        {-16, 96, "font-size: 12pt;"},  {16, 96, "font-size: 12pt;"},  // a cell height is never negative
        {-40, -1, "font-size: 10pt;"},  // no display to ask
        {0, 96, "font-size: 10pt;"},    // no height: never an invisible 0pt
    };
    for (const Case& c : cases) {
        SetFont(L"Arial", c.height);
        EXPECT_NE(BlockRule(c.pixelsPerInch).find(c.size), std::string::npos)
            << c.height << " at " << c.pixelsPerInch;
    }
}

TEST_F(StyleSheet, ItalicAndWeightDeclarationsFollowTheSize)
{
    // The declaration order is family, size, font-style, font-weight, then color.
    SetFont(L"Times New Roman", -13, FW_BOLD, TRUE);
    EXPECT_NE(BlockRule().find("font-family: Times New Roman, sans-serif; font-size: 10pt; font-style: italic;"
                               " font-weight: 700; color:"),
              std::string::npos);
    // Weights within what CSS takes (1 to 1000); 0 is the font's own, normal.
    const struct {
        LONG weight;
        const char* declaration;
    } weights[] = {{300, " font-weight: 300;"}, {1, " font-weight: 1;"}, {1000, " font-weight: 1000;"},
                   {1200, " font-weight: 1000;"}, {0, ""}, {-5, ""}, {FW_NORMAL, ""}};
    // A weight above 1000 is clamped to 1000. Weights of 0, below 0 and FW_NORMAL (400) write no
    // declaration, so "font-size: 10pt;" is followed directly by " color:".
    for (const auto& w : weights) {
        SetFont(L"Arial", -13, w.weight);
        EXPECT_NE(BlockRule().find(std::string("font-size: 10pt;") + w.declaration + " color:"), std::string::npos)
            << w.weight;
    }
    // An upright normal font leaves font-style out entirely, not "font-style: normal".
    SetFont(L"Arial", -13, FW_NORMAL);
    EXPECT_EQ(std::string::npos, BlockRule().find("font-style"));
}

TEST_F(StyleSheet, JobWithoutFontWritesTheDefaultFont)
{
    // Even with the font deleted, the Arial 10pt family and size are still written.
    options.font.Delete();
    EXPECT_NE(BlockRule().find("font-family: Arial, sans-serif; font-size: 10pt; color:"), std::string::npos);
}

TEST_F(StyleSheet, BackgroundDeclarations)
{
    struct Case {
        const wchar_t* iconPath;
        const wchar_t* bgImage;
        bool fixed;
        const wchar_t* repeat;
        const char* tail;
    } cases[] = {
        {L"icons", L"D:\\Pictures\\sky.jpg", false, L"", " background-image: url(\"icons/sky.jpg\"); }"},
        {L"icons", L"D:\\Pictures\\sky blue.jpg", true, L"  no-repeat  ",
         " background-image: url(\"icons/sky%20blue.jpg\"); background-attachment: fixed; background-repeat: "
         "no-repeat; }"},
        {L"icons", L"", true, L"no-repeat", "#FFFFFF; background-attachment: fixed; background-repeat: no-repeat; }"},
        {L"icons", L"D:\\Pictures\\noname", false, L"", " background-image: url(\"icons/\"); }"},
        {L"", L"D:\\Pictures\\sky.jpg", false, L"", " background-image: url(\"sky.jpg\"); }"},
        {L"Z:\\my pics", L"D:\\Pictures\\sky.jpg", false, L"",
         " background-image: url(\"file:///Z:/my%20pics/sky.jpg\"); }"},
        {L"icons", L"", false, L" \t ", "#FFFFFF; }"},
        // Nothing from outside can end the declaration, the rule or the element.
        {L"a\"b", L"D:\\x\\q\"<&>.jpg", false, L"repeat-x; } </style><p>",
         " background-image: url(\"a%22b/q%22%3C\\26 %3E.jpg\"); background-repeat: repeat-x  stylep; }"},
    };
    // Each case sets all four background options, so nothing carries over from the case before.
    for (const Case& c : cases) {
        options.iconPath = VString(c.iconPath);
        options.bgImage = VString(c.bgImage);
        options.fixBGImage = c.fixed;
        options.bgRepeat = VString(c.repeat);
        const std::string rule = BlockRule();
        // Checked first so that substr below never starts before the rule begins.
        ASSERT_GE(rule.size(), strlen(c.tail)) << rule;
        EXPECT_EQ(c.tail, rule.substr(rule.size() - strlen(c.tail))) << Utf8(c.bgImage);
    }
}

TEST_F(StyleSheet, FaceNameCannotEndTheRuleOrElement)
{
    // The characters ; } < / > { are dropped from the face, so "Evil;}</style>{x" becomes
    // "Evilstylex".
    SetFont(L"Evil;}</style>{x", -13);
    const std::string style = StyleOf(options);
    EXPECT_NE(style.find("font-family: Evilstylex, sans-serif;"), std::string::npos) << style;
    // Exactly one "</style>" may appear: the element's own end tag. The search steps by one past
    // each match.
    EXPECT_EQ(1u, [&] {
        size_t count = 0;
        for (size_t at = style.find("</style>"); at != std::string::npos; at = style.find("</style>", at + 1))
            ++count;
        return count;
    }());
}

// RGB stores red in the low byte, yet every colour is written red, green, blue. For example,
// RGB(0, 0, 0x0A) becomes #00000A.
TEST_F(StyleSheet, LevelAndLinkColoursAreRedGreenBlueInUpperCaseHex)
{
    options.textColour = RGB(0x12, 0x34, 0x56);
    options.linkColour = RGB(0xAB, 0xCD, 0xEF);
    options.visitColour = RGB(255, 0, 0);
    options.activeColour = RGB(0, 0, 0x0A);
    const std::string style = StyleOf(options);
    EXPECT_NE(style.find(" #brambleleaf .level1 { color: #123456; }\n"
                         " #brambleleaf .level2 { color: #123456; }\n"
                         " #brambleleaf a:link { color: #ABCDEF; }\n"
                         " #brambleleaf a:visited { color: #FF0000; }\n"
                         " #brambleleaf a:active { color: #00000A; }\n"),
              std::string::npos)
        << style;
    // Only two level rules are written, both in the text colour.
    EXPECT_EQ(std::string::npos, style.find(".level3"));
}

// The cases expect the column rule only in Folder style (any letter case) with twoColumn, and the
// pointer heading only in Folder style with expandAll. None and Menu get neither. The push rule is
// written in every case.
TEST_F(StyleSheet, ColumnAndHeadingRulesDependOnFolderStyle)
{
    const std::string columns = " #col_left, #col_right { width: 46%; overflow: auto; float: left; }\n";
    const std::string handHead = " .head { font-size:14pt; font-weight: bold; cursor: pointer; cursor: hand;}\n";
    const std::string plainHead = " .head { font-size:14pt; font-weight: bold;}\n";
    struct Case {
        const wchar_t* animation;
        bool twoColumn;
        bool expandAll;
        bool columnRule;
        bool handHeading;
    } cases[] = {
        {L"None", true, true, false, false},    {L"Menu", true, true, false, false},
        {L"FOLDER", true, false, true, false},  {L"Folder", false, true, false, true},
        {L"folder", true, true, true, true},
    };
    for (const Case& c : cases) {
        options.animation = VString(c.animation);
        options.twoColumn = c.twoColumn;
        options.expandAll = c.expandAll;
        const std::string style = StyleOf(options);
        // The trace names the style on each failed expectation, since the five cases share one set
        // of checks.
        SCOPED_TRACE(Utf8(c.animation));
        EXPECT_EQ(c.columnRule, style.find(columns) != std::string::npos);
        EXPECT_EQ(c.handHeading, style.find(handHead) != std::string::npos);
        EXPECT_EQ(!c.handHeading, style.find(plainHead) != std::string::npos);
        EXPECT_NE(style.find(" .push, .credits { clear: both; height: 4em; }\n"), std::string::npos);
    }
}

// The item rules follow the heading rule and end with the credits rule and "</style>". No style
// gives the list rule and picture alignment. Folder adds a pointer rule for menu items before
// these. Menu swaps the list rule for pop-up menu rules.
TEST_F(StyleSheet, ItemRulesOfEachStyle)
{
    const std::string listRule = " .menu {   margin-left: 24px; text-indent: 12px;   display: list-item; "
                                 "list-style-type: none; }\n";
    const std::string plainPictures = " .menuItem img, .head img {vertical-align : text-bottom;}\n";
    const std::string end = " .credits { font-size: xx-small; }\n</style>\n";

    // An empty style name gives the same rules as no style.
    options.animation = VString(L"");
    std::string style = StyleOf(options);
    EXPECT_NE(style.find(plainHeadTail() + listRule + plainPictures + end), std::string::npos) << style;

    options.animation = VString(L"Folder");
    style = StyleOf(options);
    EXPECT_NE(style.find(plainHeadTail() + " .menuItem { cursor: pointer; cursor: hand; }\n" + listRule +
                         plainPictures + end),
              std::string::npos)
        << style;

    options.animation = VString(L"MENU");
    // The pop-up menu takes the page background colour, so red shows up as #FF0000 inside the
    // .menu rule.
    options.bkColour = RGB(255, 0, 0);
    style = StyleOf(options);
    const std::string menuRules =
        " .menu {\tdisplay: none; \tposition: absolute;\tvisibility: hidden;\tmin-width: 150px;\tpadding:4px;"
        "\twhite-space: nowrap;\tbackground-color: #FF0000;\tborder-right: buttonhighlight thin outset;"
        "\tborder-top: buttonhighlight thin outset;\tborder-left: buttonhighlight thin outset;"
        "\tborder-bottom: buttonhighlight thin outset; }\n"
        " .ItemMouseOver { color: highlighttext; \tbackground-color: highlight; }\n"
        " .Arrow { float: right;   position: absolute;   text-align: right; }\n"
        " .menuBar { width: 20%;\twhite-space: nowrap; }\n"
        " .menuItem img, .head img, .ItemMouseOver img {vertical-align : text-bottom;}\n";
    EXPECT_NE(style.find(plainHeadTail() + menuRules + end), std::string::npos) << style;
    // In Menu style no margin-left appears anywhere, so the list rule is absent, not merely
    // overridden.
    EXPECT_EQ(std::string::npos, style.find("margin-left"));
}

}  // namespace
