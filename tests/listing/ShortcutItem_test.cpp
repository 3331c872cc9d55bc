/*
 * Tests how WriteShortcutItem renders a shortcut file as one page item. Each test writes a
 * shortcut into a scratch TestTree, renders it through ItemPage as item 1_7, and compares the
 * captured text with an expected string built from the small builders below. The tests cover the
 * styles and options, the date and time tooltip, and how the address is read: last definition,
 * sections, encodings, over-long lines, and empty or missing files. They also cover the Unicode
 * section, the pairs ReadShortcutFile keeps, the path comment of a dashed name, and the escaping
 * of hostile text.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ItemDetails.h"
#include "ListItems.h"
#include "TestTree.h"

namespace {

// Writes the shortcut item of the file as the level writer would, with the
// id 1_7, and answers the page text.
std::string ShortcutItem(const ListDirOptions& options, const std::wstring& path)
{
    // ItemPage captures pageStream with the byte-order mark dropped and CR LF folded to LF, so
    // every expected string here ends its lines with a bare newline.
    return ItemPage(WriteShortcutItem, options, path);
}

// The image tag the writer emits for a shortcut. src defaults to the standard picture under the
// "icons" folder that ItemOptions sets, and alt is "url" unless alt text is asked for.
std::string Picture(const std::string& alt, const std::string& src = "icons/url.gif")
{
    return "<img src=\"" + src + "\" border=\"0\" hspace=\"4\" alt=\"" + alt + "\" />";
}

// The comment written for a shortcut that yields no address. It names the file by its UTF-8 path
// and is expected only outside the Menu style.
std::string PathComment(const std::wstring& path)
{
    return "<!-- " + Utf8(path) + " -->\n";
}

// The text as a UTF-16 little-endian file with its byte-order mark, each
// byte the character of its value.
std::string Utf16(const std::string& ascii)
{
    // Each input byte becomes the low byte of one UTF-16 unit with a zero high byte, so "ab" gives
    // FF FE 61 00 62 00.
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// The raw address holds an ampersand, so every expected link shows it as &amp; in kHref. kName is
// the file name without its extension, escaped the same way.
const char* const kUrl = "http://x/?a=1&b=2";
const std::string kHref = "http://x/?a=1&amp;b=2";
const std::string kName = "News &amp; Co";
// The item's opening div as every case expects it. The id joins "item" with the entry id 1_7, and
// the tag is left open so cases can add onmouseover and title before its ">".
const std::string kDiv = "<div id=\"item1_7\" class=\"menuItem\"";

}  // namespace

TEST(ShortcutItem, EachStyleAndOption)
{
    TestTree tree;
    const std::wstring path = tree.File(L"News & Co.url", std::string("[InternetShortcut]\r\nURL=") + kUrl + "\r\n");
    const std::string link = "<a href=\"" + kHref + "\">";
    // plain is the item expected when an option changes nothing: a link wrapping the standard
    // picture and the escaped name.
    const std::string plain = kDiv + ">" + link + Picture("url") + kName + "</a></div>\n";

    // Case is ignored in the style name, as "FOLDER" and "menu" show, and only the Menu style adds
    // the onmouseover handler. Alt text fills title and alt alike, even when nothing is chosen to
    // show in it.
    const std::vector<OptionCase> cases = {
        {"None style", [](ListDirOptions&) {}, plain},
        {"Folder style", [](ListDirOptions& o) { o.animation = L"FOLDER"; }, plain},
        {"Menu style", [](ListDirOptions& o) { o.animation = L"Menu"; },
         kDiv + " onmouseover=\"highlight(this)\">" + link + Picture("url") + kName + "</a></div>\n"},
        {"options of other items have no effect",
         [](ListDirOptions& o) {
             // Options that shape other kinds of items, including images[1] and showExtension,
             // leave the shortcut item as plain.
             o.showExtension = o.showFileSize = o.relativeLinks = o.includeAllFiles = true;
             o.images[1] = L"D:\\pics\\folder.gif";
         },
         plain},
        {"no alt text: name and dates are not shown",
         [](ListDirOptions& o) { o.showFileName = o.showFileDate = o.showFileTime = true; }, plain},
        {"alt text with the name",
         [](ListDirOptions& o) { o.incAltText = o.showFileName = true; },
         kDiv + " title=\"" + kName + "\">" + link + Picture(kName) + kName + "</a></div>\n"},
        {"alt text with nothing in it", [](ListDirOptions& o) { o.incAltText = true; },
         kDiv + " title=\"\">" + link + Picture("") + kName + "</a></div>\n"},
        {"alt text in the Menu style",
         [](ListDirOptions& o) {
             o.incAltText = o.showFileName = true;
             o.animation = L"menu";
         },
         kDiv + " onmouseover=\"highlight(this)\" title=\"" + kName + "\">" + link + Picture(kName) + kName +
             "</a></div>\n"},
        {"text only", [](ListDirOptions& o) { o.textOnly = true; }, kDiv + ">" + link + kName + "</a></div>\n"},
        {"no links", [](ListDirOptions& o) { o.suppressLinks = true; }, kDiv + ">" + Picture("url") + " " + kName + "</div>\n"},
        {"no links, text only, address shown",
         [](ListDirOptions& o) { o.suppressLinks = o.textOnly = o.includeURL = true; },
         kDiv + ">" + kName + " [" + kHref + "]</div>\n"},
        {"target frame and address shown",
         [](ListDirOptions& o) {
             // With a target, the link gets a target attribute; with includeURL, the escaped
             // address follows the link in brackets.
             o.target = L"_blank";
             o.includeURL = true;
         },
         kDiv + "><a href=\"" + kHref + "\" target=\"_blank\">" + Picture("url") + kName + "</a> [" + kHref +
             "]</div>\n"},
        {"empty target frame", [](ListDirOptions& o) { o.target = L""; }, plain},
        {"own link picture",
         [](ListDirOptions& o) {
             // The picture's own file name goes into src with its space percent-encoded: "My
             // Link.GIF" gives "My%20Link.GIF". The folder part "D:\pics" does not appear.
             o.overrideImage = true;
             o.images[3] = L"D:\\pics\\My Link.GIF";
         },
         kDiv + ">" + link + Picture("url", "icons/My%20Link.GIF") + kName + "</a></div>\n"},
        {"override without a link picture", [](ListDirOptions& o) { o.overrideImage = true; }, plain},
        // A picture without a name is never copied: the standard one stands.
        {"own link picture without a file name",
         [](ListDirOptions& o) {
             o.overrideImage = true;
             o.images[3] = L"D:\\pics\\";
         },
         plain},
        {"own link picture without a dot",
         [](ListDirOptions& o) {
             // A name without a dot is refused like a missing name, so the standard picture
             // stands.
             o.overrideImage = true;
             o.images[3] = L"D:\\pics\\link";
         },
         plain},
        {"own link picture without override", [](ListDirOptions& o) { o.images[3] = L"D:\\pics\\x.gif"; }, plain},
        // Without an image folder the pictures lie beside the page.
        {"no image folder", [](ListDirOptions& o) { o.iconPath = L""; },
         kDiv + ">" + link + Picture("url", "url.gif") + kName + "</a></div>\n"},
        {"no image folder, own link picture",
         [](ListDirOptions& o) {
             // With iconPath empty, src has no folder part, so the override shows just the encoded
             // file name.
             o.iconPath = L"";
             o.overrideImage = true;
             o.images[3] = L"D:\\pics\\My Link.GIF";
         },
         kDiv + ">" + link + Picture("url", "My%20Link.GIF") + kName + "</a></div>\n"},
    };
    // Each case is applied to a fresh copy of ItemOptions, and every item is also checked for
    // well-formed XML.
    ExpectEachOption(ItemOptions(), cases, [&](const ListDirOptions& options) { return ShortcutItem(options, path); });
}

TEST(ShortcutItem, UpdatedDateAndTimeOfTheShortcutFile)
{
    TestTree tree;
    const std::wstring path = tree.File(L"News.url", "[InternetShortcut]\r\nURL=http://x/\r\n");
    // A local wall-clock time is turned into find data and stamped on the file. The writer thus
    // reads the same last-write time that FormatFileDateTime formats for the expectations.
    SYSTEMTIME local{};
    local.wYear = 2019;
    local.wMonth = 2;
    local.wDay = 28;
    local.wHour = 23;
    local.wMinute = 30;
    const WIN32_FIND_DATAW stamp = FindDataAtLocal(local);
    // FindDataAtLocal reports conversion failures with EXPECT, so this stops the test before a bad
    // stamp is written.
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(SetLastWriteTime(path, stamp.ftLastWriteTime));
    const std::string date = Utf8(FormatFileDateTime(stamp, true, false).String());
    const std::string both = Utf8(FormatFileDateTime(stamp, true, true).String());
    ASSERT_FALSE(date.empty());
    // The combined text must carry the hour set above, which keeps it different from the date
    // alone.
    ASSERT_NE(both.find("23"), std::string::npos);

    struct Case {
        bool name, date, time;
        std::string tooltip;
    };
    // The tooltip joins the name and an "Updated: " line with a newline, giving either the date
    // alone or the date and time. The same text fills title and alt, and the raw newline stays
    // inside the attribute.
    const Case cases[] = {
        {true, true, true, "News\nUpdated: " + both},
        {false, true, false, "Updated: " + date},
        {true, false, false, "News"},
    };
    for (const Case& c : cases) {
        ListDirOptions options = ItemOptions();
        options.incAltText = true;
        options.showFileName = c.name;
        options.showFileDate = c.date;
        options.showFileTime = c.time;
        EXPECT_EQ(ShortcutItem(options, path), kDiv + " title=\"" + c.tooltip + "\"><a href=\"http://x/\">" +
                                                   Picture(c.tooltip) + "News</a></div>\n");
    }
}

TEST(ShortcutItem, ReadingTheAddress)
{
    TestTree tree;
    struct Case {
        const char* what;
        std::string contents;
        const char* url;  // null: no item
        bool readFailed;
    };
    // The last url definition in any section wins, with key case and blanks ignored. An address
    // inside a line over 65,500 characters, or on one, is not taken, so the earlier one stands. An
    // empty last definition leaves no address. Empty or blank-only files fail to read, while
    // garbage reads without an address.
    const Case cases[] = {
        {"last definition wins, any case", "URL=http://a/\r\nurl=http://b/\r\n", "http://b/", false},
        {"any section, blanks trimmed", "[Other]\r\n  \r\nuRl =  http://c/  \r\n", "http://c/", false},
        {"UTF-16 file", Utf16("url=http://w/\r\n"), "http://w/", false},
        {"UTF-8 file without a mark", "url=http://w/\xE6\x94\xB6\r\n", "http://w/\xE6\x94\xB6", false},
        {"address at the end of an over-long line",
         "URL=http://a/\r\nComment=" + std::string(65520, 'c') + "URL=http://tail/\r\n", "http://a/", false},
        {"an over-long address line", "URL=http://a/\r\nURL=http://" + std::string(65530, 'x') + "\r\n",
         "http://a/", false},
        {"empty last definition", "URL=http://a/\r\nURL=\r\n", nullptr, false},
        {"no url key", "[InternetShortcut]\r\nIconIndex=1\r\n", nullptr, false},
        {"comment only", "# URL=http://a/\r\n", nullptr, false},
        {"empty file", "", nullptr, true},
        {"empty lines only", "\r\n\r\n\n", nullptr, true},
        {"binary garbage", std::string("\x01\x80\x00\xC3(\x1A=\xFF\r\n\x00\x00", 12), nullptr, false},
    };
    // Every case runs in both styles. For a shortcut without an address, the Menu style writes
    // only the Read Failed comment if any, while None adds the path comment too.
    for (const char* style : {"None", "Menu"}) {
        const bool menu = std::string(style) == "Menu";
        for (const Case& c : cases) {
            // Each case writes s.url again, so the item's name is "s" throughout.
            const std::wstring path = tree.File(L"s.url", c.contents);
            ListDirOptions options = ItemOptions();
            options.animation = menu ? L"Menu" : L"None";
            std::string expected;
            if (c.url) {
                expected = kDiv + (menu ? " onmouseover=\"highlight(this)\"" : "") + "><a href=\"" + c.url + "\">" +
                           Picture("url") + "s</a></div>\n";
            } else {
                expected = std::string(c.readFailed ? "<!-- Read Failed -->\n" : "") + (menu ? "" : PathComment(path));
            }
            EXPECT_EQ(ShortcutItem(options, path), expected) << style << ": " << c.what;
        }
    }

    // A file that vanished after the scan.
    const std::wstring gone = tree.Path(L"gone.url");
    // A path that was never created stands for a file removed after the scan. The read fails, and
    // in the default style the path comment follows.
    EXPECT_EQ(ShortcutItem(ItemOptions(), gone), "<!-- Read Failed -->\n" + PathComment(gone));
}

// An address with characters outside the ANSI code page, as Windows
// writes it: "?" for them in the url of [InternetShortcut] and
// [InternetShortcut.A], the address in UTF-7 in [InternetShortcut.W]. The
// page links the address; the Unicode section counts wherever it stands,
// its name compared as the system's profile reader takes it (checked
// under Wine), and a shortcut without it reads
// as before.
TEST(ShortcutItem, AUnicodeAddressIsReadFromItsOwnSection)
{
    TestTree tree;
    const std::string ansi = "[InternetShortcut]\r\nURL=http://example.com/caf?\r\n"
                             "[InternetShortcut.A]\r\nURL=http://example.com/caf?\r\n";
    // The UTF-7 form of the address lies in the .W section, while ansi holds the two sections with
    // "?" in place of the character.
    const std::string unicode = "[InternetShortcut.W]\r\nURL=http://example.com/caf+AOk-\r\n";
    // The UTF-8 text the item must link whenever the .W section counts.
    const std::string cafe = "http://example.com/caf\xC3\xA9";
    // The .W name matches ignoring case and blanks around it, even inside the brackets. A line
    // lacking "]" does not end the section. When the name is not recognised, its url counts as a
    // plain last definition and is linked undecoded. A decoded address that is empty, blank or
    // begins with a NUL is ignored, and blanks around one are trimmed.
    const struct {
        const char* what;
        std::string contents;
        std::string url;
    } cases[] = {
        {"as Windows writes it", "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,11\r\n" + ansi + unicode,
         cafe},
        {"without the Unicode section", "[InternetShortcut]\r\nURL=http://example.com/cafe\r\n",
         "http://example.com/cafe"},
        {"the Unicode section first", unicode + ansi, cafe},
        {"name and key in other case, blanks around", ansi + "  [internetshortcut.w] \t\r\nurl = http://example.com/caf+AOk- \r\n",
         cafe},
        {"another section after it", unicode + "[Other]\r\nURL=http://example.com/other\r\n", cafe},
        {"a plus sign", ansi + "[InternetShortcut.W]\r\nURL=http://example.com/a+-b+AOk-\r\n",
         "http://example.com/a+b\xC3\xA9"},
        {"an empty Unicode address", ansi + "[InternetShortcut.W]\r\nURL=\r\n", "http://example.com/caf?"},
        {"no url in the Unicode section", ansi + "[InternetShortcut.W]\r\nIconIndex=0\r\n", "http://example.com/caf?"},
        {"another name", ansi + "[InternetShortcut.Wide]\r\nURL=http://example.com/caf+AOk-\r\n",
         "http://example.com/caf+AOk-"},
        {"a line without its \"]\" inside it", ansi + "[InternetShortcut.W]\r\n[Other\r\nURL=http://example.com/caf+AOk-\r\n",
         cafe},
        {"blanks inside the brackets", ansi + "[ InternetShortcut.W ]\r\nURL=http://example.com/caf+AOk-\r\n", cafe},
        // Decoded to nothing usable, the Unicode address displaces no other.
        {"a Unicode address of a NUL first", ansi + "[InternetShortcut.W]\r\nURL=+AAA-http://example.com/x\r\n",
         "http://example.com/caf?"},
        {"a Unicode address of blanks only", ansi + "[InternetShortcut.W]\r\nURL=+ACAACQ-\r\n",
         "http://example.com/caf?"},
        {"a Unicode address of a blank and a NUL, first",
         "[InternetShortcut.W]\r\nURL=+ACAAAA-http://example.com/x\r\n" + ansi,
         "http://example.com/caf?"},
        {"a Unicode address with blanks around it",
         ansi + "[InternetShortcut.W]\r\nURL=+ACA-http://example.com/caf+AOkACQ-\r\n", cafe},
        // The name runs to the last "]".
        {"a second \"]\"", ansi + "[InternetShortcut.W]]\r\nURL=http://example.com/caf+AOk-\r\n",
         "http://example.com/caf+AOk-"},
        {"a note after it", ansi + "[InternetShortcut.W] ; copy]\r\nURL=http://example.com/caf+AOk-\r\n",
         "http://example.com/caf+AOk-"},
        {"another section's name before it", ansi + "[Other]InternetShortcut.W]\r\nURL=http://example.com/caf+AOk-\r\n",
         "http://example.com/caf+AOk-"},
        // A UTF-16 file holds the address itself.
        {"a UTF-16 file", Utf16(ansi + "[InternetShortcut.W]\r\nURL=http://example.com/caf\xE9\r\n"), cafe},
    };
    // Every case uses the default options, so only the href differs between expectations.
    for (const auto& c : cases) {
        const std::wstring path = tree.File(L"s.url", c.contents);
        EXPECT_EQ(ShortcutItem(ItemOptions(), path), kDiv + "><a href=\"" + c.url + "\">" + Picture("url") + "s</a></div>\n")
            << c.what;
    }
}

// However many lines a shortcut file holds, its reading keeps one pair:
// the address that counts.
TEST(ShortcutItem, ReadingKeepsOnlyTheAddressThatCounts)
{
    TestTree tree;
    // Ten thousand definitions are followed by a lowercase url, to show the kept pairs do not grow
    // with the file.
    std::string contents = "[InternetShortcut]\r\n";
    for (int i = 0; i < 5000; ++i)
        contents += "URL=http://" + std::to_string(i) + "/\r\nIconIndex=" + std::to_string(i) + "\r\n";
    contents += "url=http://last/\r\n";
    VCommandParameterPairList pairs;
    ASSERT_TRUE(ReadShortcutFile(tree.File(L"many.url", contents).c_str(), pairs));
    // Only the URL pair survives. The IconIndex lines and every earlier URL leave nothing behind,
    // and the last lowercase definition is found under "URL".
    ASSERT_EQ(pairs.count, 1);
    EXPECT_STREQ(pairs.Find(L"URL")->value.String(), L"http://last/");
}

TEST(ShortcutItem, CommentForADashedNameHasNoDoubleDash)
{
    TestTree tree;
    // A file with no url key gives only the path comment, whose dashes must be split because XML
    // forbids "--" in a comment.
    const std::wstring path = tree.File(L"a--b---c.url", "IconFile=x\r\n");
    const std::string text = ShortcutItem(ItemOptions(), path);
    ASSERT_EQ(text.rfind("<!-- ", 0), 0u) << text;
    ASSERT_GE(text.size(), 10u);
    // inside drops the five characters of "<!-- " at the start and the five of " -->\n" at the
    // end.
    const std::string inside = text.substr(5, text.size() - 5 - 5);
    EXPECT_EQ(text.substr(text.size() - 5), " -->\n");
    EXPECT_EQ(inside.find("--"), std::string::npos) << text;
    // A blank goes between each pair of adjacent dashes, so "a--b---c" becomes "a- -b- - -c".
    EXPECT_NE(inside.find("a- -b- - -c.url"), std::string::npos) << text;
}

TEST(ShortcutItem, HostileAddressStaysText)
{
    TestTree tree;
    // The address tries to close the href and open a script element, and the target, image folder
    // and picture name carry quotes and angle brackets too.
    const std::wstring path =
        tree.File(L"Evil.url", "[InternetShortcut]\r\nURL=\"><script>alert(1)</script><a x=\"\r\n");
    ListDirOptions options = ItemOptions();
    options.includeURL = true;
    options.incAltText = options.showFileName = true;
    options.target = L"_x\"><i>";
    options.iconPath = L"ic\"ons";
    options.overrideImage = true;
    options.images[3] = L"D:\\pics\\a&b<c>.gif";
    const std::string item = ShortcutItem(options, path);
    // In attributes and bracketed text the address is entity-escaped. In the picture src, the
    // quote and angle brackets of the folder and name are percent-encoded, and "&" becomes &amp;.
    const std::string escapedUrl = "&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;a x=&quot;";
    EXPECT_EQ(item, kDiv + " title=\"Evil\"><a href=\"" + escapedUrl + "\" target=\"_x&quot;&gt;&lt;i&gt;\">" +
                        Picture("Evil", "ic%22ons/a&amp;b%3Cc%3E.gif") + "Evil</a> [" + escapedUrl + "]</div>\n");
    EXPECT_EQ(item.find("<script"), std::string::npos);
    EXPECT_TRUE(IsWellFormedXml(item)) << item;

    // Controls in the address (XML allows none but tab, line feed and
    // carriage return) are dropped in the link and in the brackets.
    const std::wstring controls = tree.File(L"Ctl.url", "URL=http://x/\x01" "a\x0B" "b\x1B" "c\td\r\n");
    ListDirOptions shown = ItemOptions();
    shown.includeURL = true;
    EXPECT_EQ(ShortcutItem(shown, controls),
              kDiv + "><a href=\"http://x/abc\td\">" + Picture("url") + "Ctl</a> [http://x/abc\td]</div>\n");

    // A bookmarklet stays a link, escaped for the attribute.
    const std::wstring bookmarklet = tree.File(L"Mark.url", "URL=javascript:alert(\"hi & bye\")\r\n");
    EXPECT_EQ(ShortcutItem(ItemOptions(), bookmarklet),
              kDiv + "><a href=\"javascript:alert(&quot;hi &amp; bye&quot;)\">" + Picture("url") + "Mark</a></div>\n");
}
