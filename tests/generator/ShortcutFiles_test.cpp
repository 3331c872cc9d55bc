// Shortcut files in every form a user's collection holds, read end to end
// into a page. The page goes to BG_PAGE_OUT too, where CTest has it checked
// as valid XHTML.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PageFixture.h"

namespace {

std::string Utf16(const std::wstring& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t unit : text) {
        const char high = static_cast<char>((unit >> 8) & 0xFF);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Half a kilobyte of controls and bytes above 0x7F (no key, no "="), then an
// address line with such bytes in it.
std::string BinaryShortcut()
{
    std::string bytes;
    for (int i = 0; i < 512; ++i) {
        const int value = (i * 37) % 256;
        bytes += static_cast<char>(value < 0x20 || value > 0x7E ? value : value | 0x80);
    }
    return bytes + "\r\nURL=http://example.com/bin\x01\x02\x7F\x80\xFF\x1F" "ary\r\n";
}

// The address of the link whose text is name; "" when there is none.
std::string LinkOf(const std::string& page, const std::string& name)
{
    const size_t text = page.find("\">" + name + "</a>");
    if (text == std::string::npos)
        return std::string();
    const size_t start = page.rfind("<a href=\"", text);
    return start == std::string::npos ? std::string() : page.substr(start + 9, text - start - 9);
}

bool HasOnlyXmlControls(const std::string& text)
{
    for (unsigned char byte : text) {
        if (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n')
            return false;
    }
    return true;
}

}  // namespace

TEST(ShortcutFiles, EveryEncodingReachesThePageAsItsAddress)
{
    ScratchFolder scratch;
    const std::string longAddress = "http://example.com/" + std::string(1 << 20, 'a');
    struct Case {
        const char* name;
        std::string bytes;
        std::string link;  // "" for none
    };
    const Case cases[] = {
        {"Bom Utf8", "\xEF\xBB\xBF[InternetShortcut]\r\nURL=http://example.com/caf\xC3\xA9?q=\xE2\x82\xAC\r\n",
         "http://example.com/caf\xC3\xA9?q=\xE2\x82\xAC"},
        {"Eight Bit", "[InternetShortcut]\r\nURL=http://example.com/caf\xE9\r\n", "http://example.com/caf\xC3\xA9"},
        {"Utf16 Big", Utf16(L"[InternetShortcut]\r\nURL=http://example.com/gro\u00DF\r\n", true),
         "http://example.com/gro\xC3\x9F"},
        {"Utf16 Odd", Utf16(L"URL=http://example.com/odd\r\n", false) + "x", "http://example.com/odd"},
        {"Empty", "", ""},
        {"Binary", BinaryShortcut(), "http://example.com/bin\x7F\xC2\x80\xC3\xBF" "ary"},
        // A line longer than the reader takes is left out whole: no address
        // cut short, and no piece of it read as a line of its own.
        {"Long Line", "URL=" + longAddress + "\r\n", ""},
    };
    for (const Case& c : cases)
        scratch.File(L"Favourites\\" + std::wstring(c.name, c.name + std::strlen(c.name)) + L".url", c.bytes);

    PageOptions options = BasicOptions(scratch.Path(L"Favourites"), scratch.Path(L"links.htm"));
    options.textOnly = true;
    bool written = false;
    const std::string page = RunJob(options, &written);
    ASSERT_TRUE(written);
    KeepPageForChecks(L"shortcut-files.htm", page);

    const std::string text = PageText(page);
    for (const Case& c : cases)
        EXPECT_EQ(LinkOf(text, c.name), c.link) << c.name;
    EXPECT_NE(text.find("<!-- Read Failed -->\n<!-- " + Utf8(scratch.Path(L"Favourites\\Empty.url")) + " -->\n"),
              std::string::npos);
    EXPECT_TRUE(HasOnlyXmlControls(text));
}
