// An image folder, pictures and listed files named by absolute paths: a
// browser reads "C:" at the start of an address as a scheme and loads
// nothing, so every local address of the page must be a file URL, and each
// must lead to the file that the run wrote or listed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageAddresses.h"
#include "PageFixture.h"

TEST(AbsolutePaths, EveryLocalAddressIsAFileUrlThatLeadsToItsFile)
{
    ScratchFolder scratch;
    scratch.Shortcut(L"Favourites\\Tools\\Beta.url", "http://example.com/beta");
    const std::wstring listedFile = scratch.File(L"Favourites\\notes #1.txt", "notes");
    scratch.Folder(L"site");
    PageOptions options = BasicOptions(scratch.Path(L"Favourites"), scratch.Path(L"site\\links.htm"));
    // Blank and "#" must be percent-encoded to lead to the folder; the
    // slashes are the Save command's.
    std::wstring iconPath = scratch.Path(L"pictures #1\\my icons");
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
    options.images[3] = VString(scratch.File(L"art\\link.gif", "gif").c_str());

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
        EXPECT_EQ(address.compare(0, 8, "file:///"), 0) << address;
        const std::wstring path = PathOfAddress(address, scratch.Path(L"site\\links.htm"));
        EXPECT_TRUE(FileExists(path)) << address;
        linksTheFile = linksTheFile || path == listedFile;
    }
    EXPECT_TRUE(linksTheFile) << page;
}
