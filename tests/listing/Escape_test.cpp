/*
 * Tests the text escaping shared by every page writer. All forms of EscapeHtml must agree with
 * WriteEscaped: a VString, a copy, a pointer, and a pointer with a count. The tests also cover
 * comment text made from paths, picture addresses, the start of a link, and the XML checker that
 * the other tests rely on to judge pages.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "HTMLStream.h"
#include "ListItems.h"
#include "TestTree.h"

namespace {

// Builds options with only the image folder, the picture override and the link target set.
ListDirOptions PictureOptions(const wchar_t* iconPath, bool overrideImage, const wchar_t* target = L"")
{
    ListDirOptions options;
    options.iconPath = iconPath;
    options.overrideImage = overrideImage;
    options.target = target;
    return options;
}

}  // namespace

// Only & < > and " are replaced, and an apostrophe is kept. An existing entity is escaped again:
// "&amp;" becomes "&amp;amp;". Controls other than tab, LF and CR are dropped, as are U+FFFE and
// U+FFFF. A surrogate pair passes through unchanged.
TEST(EscapeHtml, ReplacesTheFourMarkupCharactersOnlyOnce)
{
    struct Case {
        const wchar_t* input;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"", L""},
        {L"Plain name 123", L"Plain name 123"},
        {L"Tom & Jerry & Co", L"Tom &amp; Jerry &amp; Co"},
        {L"http://x/?a=1&b=2&c=3", L"http://x/?a=1&amp;b=2&amp;c=3"},
        {L"already &amp;", L"already &amp;amp;"},
        {L"<b>", L"&lt;b&gt;"},
        {L"\"", L"&quot;"},
        {L"say \"hi\"", L"say &quot;hi&quot;"},
        {L"it's", L"it's"},
        {L"&<>\"", L"&amp;&lt;&gt;&quot;"},
        {L"\x00e9t\x00e9 \x20ac", L"\x00e9t\x00e9 \x20ac"},
        // Characters XML does not allow are dropped, the rest is kept.
        {L"a\x01" L"b\x08" L"c\x0B\x0C\x1F", L"abc"},
        {L"tab\tlf\ncr\r", L"tab\tlf\ncr\r"},
        {L"\xFFFE\xFFFF" L"z\xFFFD", L"z\xFFFD"},
        {L"\x01&\x02", L"&amp;"},
        {L"\x01\x02", L""},
        {L"\xD83D\xDE00", L"\xD83D\xDE00"},
    };
    for (const Case& c : cases) {
        const VString input(c.input);
        EXPECT_EQ(Text(EscapeHtml(input)), c.expected) << "input: " << Utf8(c.input);
        EXPECT_EQ(Text(input), c.input) << "the argument is not changed";
        EXPECT_EQ(Text(EscapeHtmlCopy(VString(c.input))), c.expected);
        EXPECT_EQ(Text(EscapeHtml(c.input)), c.expected);
        // Written straight into the page, and from a piece of a longer text.
        EXPECT_EQ(CapturePage([&] { pageStream->WriteEscaped(c.input); }), Utf8(c.expected));
        // Appending "&<tail>" shows up any count-limited escape that reads past its count, because
        // the output would then carry "&amp;&lt;tail&gt;".
        const std::wstring longer = std::wstring(c.input) + L"&<tail>";
        const uint32_t count = static_cast<uint32_t>(std::wcslen(c.input));
        EXPECT_EQ(Text(EscapeHtml(longer.c_str(), count)), c.expected);
        // A count of 0 is tried only through EscapeHtml, below.
        if (count > 0) {
            EXPECT_EQ(CapturePage([&] { pageStream->WriteEscaped(longer.c_str(), count); }), Utf8(c.expected));
        }
    }
    // A null pointer and a zero count both answer empty text.
    EXPECT_EQ(Text(EscapeHtml(static_cast<const wchar_t*>(nullptr))), L"");
    EXPECT_EQ(Text(EscapeHtml(L"abc", 0)), L"");
}

TEST(EscapeHtml, LongTextIsEscapedWhole)
{
    std::wstring input;
    std::wstring expected;
    // 5000 repeats make 15000 characters in and 35000 out. The length is checked on its own, apart
    // from the content.
    for (int i = 0; i < 5000; ++i) {
        input += L"a&b";
        expected += L"a&amp;b";
    }
    const VString escaped = EscapeHtml(VString(input.c_str()));
    EXPECT_EQ(escaped.GetLength(), expected.size());
    EXPECT_EQ(Text(escaped), expected);
}

// A comment may not hold "--", so a space is put between each pair of hyphens: "---" becomes "- -
// -". A single trailing hyphen is kept, because the writer puts a space before "-->". In the last
// row the controls are dropped before the hyphens are split, so "-\x02-" becomes "- -".
TEST(PathComment, StaysAWellFormedComment)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"C:\\Links\\a.txt", L"C:\\Links\\a.txt"},
        {L"C:\\a-b\\c", L"C:\\a-b\\c"},
        {L"C:\\a--b\\c", L"C:\\a- -b\\c"},
        {L"C:\\x---y", L"C:\\x- - -y"},
        {L"C:\\end-", L"C:\\end-"},
        {L"--", L"- -"},
        {L"", L""},
        {L"C:\\a\x01-\x02-b\x1F", L"C:\\a- -b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(MakeCommentText(VString(c.path))), c.expected) << Utf8(c.path);
        const std::string page = CapturePage([&] { WritePathComment(VString(c.path)); });
        EXPECT_EQ(page, "<!-- " + Utf8(c.expected) + " -->\n");
        EXPECT_TRUE(IsWellFormedXml("<r>" + page + "</r>")) << page;
    }
}

// The address is the image folder, a slash and a picture name, or the name alone when the folder
// is empty. The user's picture is used only when overriding and only when its file name has a dot;
// otherwise the built-in urlfldr.gif is used. Blanks and quotes are percent-encoded and & becomes
// &amp;.
TEST(PictureAddress, ImageFolderAndPictureNameAreEscaped)
{
    struct Case {
        const wchar_t* iconPath;
        bool overrideImage;
        const wchar_t* userPicture;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"icons", false, L"", L"icons/urlfldr.gif"},
        {L"", false, L"", L"urlfldr.gif"},
        {L"", true, L"D:\\pics\\Mine.GIF", L"Mine.GIF"},
        {L"icons", true, L"", L"icons/urlfldr.gif"},
        {L"icons", false, L"D:\\pics\\Mine.GIF", L"icons/urlfldr.gif"},
        {L"icons", true, L"D:\\pics\\My Folder.GIF", L"icons/My%20Folder.GIF"},
        {L"icons", true, L"D:\\pics\\", L"icons/urlfldr.gif"},
        {L"icons", true, L"D:\\pics\\folder", L"icons/urlfldr.gif"},
        {L"R&D \"pics\"", false, L"", L"R&amp;D%20%22pics%22/urlfldr.gif"},
        {L"icons", true, L"D:\\pics\\a&b.png", L"icons/a&amp;b.png"},
    };
    for (const Case& c : cases) {
        ListDirOptions options = PictureOptions(c.iconPath, c.overrideImage);
        options.images[FolderPicture] = VString(c.userPicture);
        const ListDir listDir(options);
        EXPECT_EQ(Text(MakePictureAddress(listDir, FolderPicture)), c.expected)
            << Utf8(c.iconPath) << " / " << Utf8(c.userPicture);
    }
}

// The target attribute is written only when set. Its quotes are escaped, so it cannot end the
// attribute early.
TEST(LinkStart, TargetIsWrittenOnlyWhenSetAndIsEscaped)
{
    struct Case {
        const wchar_t* target;
        const char* expected;
    };
    const Case cases[] = {
        {L"", "<a href=\"http://x/?a=1&amp;b=2\">"},
        {L"_blank", "<a href=\"http://x/?a=1&amp;b=2\" target=\"_blank\">"},
        {L"a\" onclick=\"evil()", "<a href=\"http://x/?a=1&amp;b=2\" target=\"a&quot; onclick=&quot;evil()\">"},
    };
    for (const Case& c : cases) {
        const ListDir listDir(PictureOptions(L"icons", false, c.target));
        const std::string page =
            CapturePage([&] { WriteLinkStart(listDir, VString(L"http://x/?a=1&b=2")); });
        EXPECT_EQ(page, c.expected);
        EXPECT_TRUE(IsWellFormedXml(page + "</a>"));
    }
}

// The checker accepts tab, CR, LF, U+FFFD and é. It rejects these, in order: an unclosed element,
// a stray end tag, a bare &, "--" inside a comment, a duplicate attribute, < in an attribute, two
// roots, an unquoted value, an unknown entity, a comment ending "--->", text before the root,
// control characters, and encoded U+FFFF.
TEST(WellFormedChecker, RejectsWhatABrowserParserWould)
{
    EXPECT_TRUE(IsWellFormedXml("<r><div id=\"a\" class='b'>x &amp; y<img src=\"s\" /></div><!-- c - d --></r>"));
    EXPECT_TRUE(IsWellFormedXml("<r>\t\r\n\xEF\xBF\xBD\xC3\xA9</r>"));
    const char* const bad[] = {
        "<r><div></r>",       "<r></div>",           "<r>a & b</r>",          "<r><!-- a--b --></r>",
        "<r a=\"1\" a=\"2\"/>", "<r a=\"<\"/>",         "<r/><r/>",              "<r><img src=x /></r>",
        "<r>&bogus;</r>",      "<r><!-- x ---></r>",  "text<r/>",              "<r>a\x01" "b</r>",
        "<r a=\"\x1F\"/>",      "<r>\xEF\xBF\xBF</r>",
    };
    for (const char* text : bad)
        EXPECT_FALSE(IsWellFormedXml(text)) << text;
}
