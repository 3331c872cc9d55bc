// An image folder, pictures and listed files named by absolute paths: a
// browser reads "C:" at the start of an address as a scheme and loads
// nothing, so every local address of the page must be a file URL, and each
// must lead to the file that the run wrote or listed. A relative address
// must lead there too: "#" would end it, "%" begin a code.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageAddresses.h"
#include "PageFixture.h"

// The image path in every form, with "/" as the Save command stores it:
// absolute, in the "\\?\" and "\??\" forms (the pictures are written to
// the folder each names, and the page must address them there), and
// relative, whose addresses stay relative but are encoded as file URLs are.
TEST(AbsolutePaths, EveryLocalAddressIsAFileUrlThatLeadsToItsFile)
{
    ScratchFolder scratch;
    scratch.Shortcut(L"Favourites\\Tools\\Beta.url", "http://example.com/beta");
    const std::wstring listedFile = scratch.File(L"Favourites\\notes #1.txt", "notes");
    scratch.Folder(L"site");
    // Blank, "#" and "%" must be percent-encoded to lead to the folder.
    const std::wstring absolute = scratch.Path(L"pictures #1\\my%20icons");
    const struct {
        std::wstring iconPath;
        bool fileUrls;
    } cases[] = {
        {absolute, true},
        {L"\\\\?\\" + absolute, true},
        {L"\\??\\" + absolute, true},
        {L"pictures #1\\my%20icons", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.iconPath));
        PageOptions options = BasicOptions(scratch.Path(L"Favourites"), scratch.Path(L"site\\links.htm"));
        std::wstring iconPath = c.iconPath;
        for (wchar_t& unit : iconPath) {
            if (unit == L'\\')
                unit = L'/';
        }
        options.iconPath = VString(iconPath.c_str());
        options.animation = VString(L"Folder");
        options.expandAll = true;
        options.includeAllFiles = true;
        options.bgImage = VString(scratch.File(L"art\\sky blue.jpg", "jpg").c_str());
        options.overrideImage = true;
        options.images[1] = VString(scratch.File(L"art\\Shut Folder.gif", "gif").c_str());
        options.images[3] = VString(scratch.File(L"art\\a#b%20c.gif", "gif").c_str());

        bool written = false;
        const std::string bytes = RunJob(options, &written);
        ASSERT_TRUE(written);
        KeepPageForChecks(L"absolute-paths.htm", bytes);
        const std::string page = PageText(bytes);

        const std::vector<std::string> addresses = LocalAddresses(page);
        // Heading, badge, background, folder, shortcut, file picture and file
        // link, and the five picture strings of the script.
        EXPECT_EQ(addresses.size(), 12u) << page;
        bool linksTheFile = false;
        for (const std::string& address : addresses) {
            const std::wstring path = PathOfAddress(address, scratch.Path(L"site\\links.htm"));
            EXPECT_EQ(address.compare(0, 8, "file:///") == 0, c.fileUrls || path == listedFile) << address;
            EXPECT_TRUE(FileExists(path)) << address;
            linksTheFile = linksTheFile || path == listedFile;
        }
        EXPECT_TRUE(linksTheFile) << page;
        // The next case finds no picture of this one.
        RemoveTree(scratch.Path(L"pictures #1"));
        RemoveTree(scratch.Path(L"site"));
        scratch.Folder(L"site");
    }
}
