// An image folder, pictures and listed files named by absolute paths: a
// browser reads "C:" at the start of an address as a scheme and loads
// nothing, so every local address of the page must be a file URL, and each
// must lead to the file that the run wrote or listed.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PageFixture.h"

namespace {

// The values that follow each marker up to the end mark: attribute values,
// the background's url("...") and the Folder script's picture strings.
std::vector<std::string> ValuesAfter(const std::string& page, const std::string& marker, const std::string& end)
{
    std::vector<std::string> values;
    for (size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at + 1)) {
        const size_t start = at + marker.size();
        values.push_back(page.substr(start, page.find(end, start) - start));
    }
    return values;
}

// The Windows path of a "file:///C:/..." address: percent-decoded, "\" for
// "/" (the fixture's paths are ASCII). Empty for any other address.
std::wstring PathOfFileUrl(const std::string& address)
{
    const std::string scheme = "file:///";
    if (address.compare(0, scheme.size(), scheme) != 0)
        return L"";
    std::string bytes;
    for (size_t i = scheme.size(); i < address.size(); ++i) {
        if (address[i] == '%' && i + 2 < address.size()) {
            bytes += static_cast<char>(std::stoi(address.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            bytes += address[i] == '/' ? '\\' : address[i];
        }
    }
    return std::wstring(bytes.begin(), bytes.end());
}

}  // namespace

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

    std::vector<std::string> addresses;
    for (const auto& [marker, end] : std::vector<std::pair<std::string, std::string>>{
             {"src=\"", "\""}, {"href=\"", "\""}, {"url(\"", "\""}, {".src = \"", "\";"}}) {
        for (const std::string& value : ValuesAfter(page, marker, end)) {
            if (value.compare(0, 7, "http://") != 0 && value != "#0")
                addresses.push_back(value);
        }
    }
    // Heading, badge, background, folder, shortcut, file picture and file
    // link, and the five picture strings of the script.
    EXPECT_EQ(addresses.size(), 12u) << page;
    bool linksTheFile = false;
    for (const std::string& address : addresses) {
        const std::wstring path = PathOfFileUrl(address);
        EXPECT_FALSE(path.empty()) << address;
        EXPECT_TRUE(FileExists(path)) << address;
        linksTheFile = linksTheFile || path == listedFile;
    }
    EXPECT_TRUE(linksTheFile) << page;
}
