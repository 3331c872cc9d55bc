/*
 * Tests how the item for a channel file is written. They check which keys supply the link address
 * and logo, and that reading keeps only the deciding pair for each key. They also cover how each
 * style and option changes the item's div, and that every value taken from the file reaches the
 * page escaped. ChannelItem runs WriteChannelItem through ItemPage for one file path and answers
 * the markup it wrote.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ListItems.h"
#include "TestTree.h"

namespace {

std::string ChannelItem(const ListDirOptions& options, const std::wstring& path)
{
    return ItemPage(WriteChannelItem, options, path);
}

// Every logo is an img with fixed border and hspace. Its alt is "logo" unless alt text is turned
// on, in which case it is the escaped address.
std::string Picture(const std::string& src, const std::string& alt)
{
    return "<img src=\"" + src + "\" border=\"0\" hspace=\"4\" alt=\"" + alt + "\" />";
}

// Every expected item opens with this div; what follows depends on style and options.
const std::string kDiv = "<div id=\"item1_7\" class=\"menuItem\"";

}  // namespace

TEST(ChannelItem, AddressAndLogoChoice)
{
    TestTree tree;
    struct Case {
        const char* what;
        std::string contents;
        const char* address;  // escaped; null: nothing written
        const char* logo;     // escaped
    };
    // The cases expect cdfurl to win over url and widelogo over logo, with keys matched in any
    // case and blanks trimmed. A later cdfurl replaces an earlier one, even across a section
    // header. An empty cdfurl falls back to url, and a "const " prefix is dropped. With no
    // non-empty address nothing is written. A missing logo still gives an img with an empty src.
    const Case cases[] = {
        {"cdfurl before url, widelogo before logo",
         "[Channel]\r\nURL=http://u/\r\nCDFURL=http://c/?a&b\r\nLOGO=http://l/logo.gif\r\nWideLogo=http://l/w.gif\r\n",
         "http://c/?a&amp;b", "http://l/w.gif"},
        {"url alone, logo alone", "url=http://u/\r\nlogo = http://l/logo.gif \r\n", "http://u/", "http://l/logo.gif"},
        {"empty cdfurl falls back to url", "cdfurl=\r\nurl=http://u/\r\n", "http://u/", ""},
        {"last cdfurl counts", "CDFURL=http://c1/\r\n[x]\r\ncdfurl=http://c2/\r\n", "http://c2/", ""},
        {"last cdfurl empty", "cdfurl=http://c1/\r\ncdfurl=\r\nurl=http://u/\r\n", "http://u/", ""},
        {"const prefix", "url=const http://k/\r\n", "http://k/", ""},
        {"no address", "logo=http://l/logo.gif\r\n", nullptr, nullptr},
        {"only empty addresses", "cdfurl=\r\nurl=\r\n", nullptr, nullptr},
        {"empty file", "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Each case rewrites the same file, so each reading sees only that case's contents.
        const std::wstring path = tree.File(L"News.INI", c.contents);
        const std::string expected = c.address ? kDiv + "><a href=\"" + c.address + "\">" + Picture(c.logo, "logo") +
                                                     "</a></div>"
                                               : "";
        EXPECT_EQ(ChannelItem(ItemOptions(), path), expected) << c.what;
    }
    // A path that does not exist writes nothing.
    EXPECT_EQ(ChannelItem(ItemOptions(), tree.Path(L"gone.ini")), "");
}

// However many lines a channel file holds, its reading keeps one pair per
// key it uses: the definition that counts.
TEST(ChannelItem, ReadingKeepsOnlyTheValuesThatCount)
{
    TestTree tree;
    // The file holds 2000 repeats of five keys, ending with an empty cdfurl.
    std::string contents = "[Channel]\r\n";
    for (int i = 0; i < 2000; ++i) {
        const std::string n = std::to_string(i);
        contents += "CDFURL=http://c" + n + "/\r\nurl=http://u" + n + "/\r\nLogo=l" + n + ".gif\r\nwidelogo=w" + n +
                    ".gif\r\nTitle=t" + n + "\r\n";
    }
    contents += "cdfurl=\r\n";
    VCommandParameterPairList pairs;
    ASSERT_TRUE(ReadChannelFile(tree.File(L"many.ini", contents).c_str(), pairs));
    // Four pairs are kept. Title is not a key an item uses, and the last cdfurl is kept even
    // though it is empty. The other three keep their values from repeat 1999.
    EXPECT_EQ(pairs.count, 4);
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"cdfurl", L""}, {L"url", L"http://u1999/"}, {L"logo", L"l1999.gif"}, {L"widelogo", L"w1999.gif"}};
    for (const auto& key : expected) {
        ASSERT_NE(pairs.Find(key.first), nullptr) << Utf8(key.first);
        EXPECT_STREQ(pairs.Find(key.first)->value.String(), key.second);
    }
}

TEST(ChannelItem, EachStyleAndOption)
{
    TestTree tree;
    const std::wstring path = tree.File(L"Chan.ini", "[Channel]\r\nCDFURL=http://c/?a&b\r\nLOGO=http://l/l.gif\r\n");
    const std::string href = "http://c/?a&amp;b";
    const std::string plain =
        kDiv + "><a href=\"" + href + "\">" + Picture("http://l/l.gif", "logo") + "</a></div>";

    // Only Menu style changes the div, by adding onmouseover. Alt text adds a title and uses the
    // address as alt, no-links drops the anchor but keeps the picture, and a target adds an
    // escaped attribute.
    const std::vector<OptionCase> cases = {
        {"None style", [](ListDirOptions&) {}, plain},
        {"Folder style", [](ListDirOptions& o) { o.animation = L"Folder"; }, plain},
        {"Menu style", [](ListDirOptions& o) { o.animation = L"MENU"; },
         kDiv + " onmouseover=\"highlight(this)\"><a href=\"" + href + "\">" + Picture("http://l/l.gif", "logo") +
             "</a></div>"},
        {"alt text", [](ListDirOptions& o) { o.incAltText = true; },
         kDiv + " title=\"" + href + "\"><a href=\"" + href + "\">" + Picture("http://l/l.gif", href) + "</a></div>"},
        {"no links", [](ListDirOptions& o) { o.suppressLinks = true; },
         kDiv + ">" + Picture("http://l/l.gif", "logo") + "</div>"},
        {"target frame", [](ListDirOptions& o) { o.target = L"_blank"; },
         kDiv + "><a href=\"" + href + "\" target=\"_blank\">" + Picture("http://l/l.gif", "logo") + "</a></div>"},
        {"text only, address, names and own pictures have no effect",
         [](ListDirOptions& o) {
             // None of these change a channel item, because its picture always comes from the
             // file's logo.
             o.textOnly = o.includeURL = o.showFileName = o.showFileDate = o.relativeLinks = o.overrideImage = true;
             o.images[3] = L"D:\\pics\\u.gif";
         },
         plain},
    };
    ExpectEachOption(ItemOptions(), cases, [&](const ListDirOptions& options) { return ChannelItem(options, path); });
}

// Quotes in the address become &quot;, the logo's markup becomes entities, and the target is
// escaped too. The item holds no script tag and stays well-formed XML.
TEST(ChannelItem, HostileValuesStayText)
{
    TestTree tree;
    const std::wstring path = tree.File(
        L"Evil.ini", "cdfurl=javascript:go(\"x\")\r\nwidelogo=\"><script>alert(1)</script>\r\n");
    ListDirOptions options = ItemOptions();
    options.incAltText = true;
    options.target = L"\"><b>";
    const std::string item = ChannelItem(options, path);
    const std::string href = "javascript:go(&quot;x&quot;)";
    EXPECT_EQ(item, kDiv + " title=\"" + href + "\"><a href=\"" + href + "\" target=\"&quot;&gt;&lt;b&gt;\">" +
                        Picture("&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;", href) + "</a></div>");
    EXPECT_EQ(item.find("<script"), std::string::npos);
    EXPECT_TRUE(IsWellFormedXml(item)) << item;
}
