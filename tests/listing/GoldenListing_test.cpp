// Whole listings of one fixture tree, compared byte for byte with the files
// checked in under expected/. Set BG_UPDATE_GOLDEN=1 to rewrite the expected
// files (then read every changed line before checking them in).
//
// The parts of a listing that depend on the machine are put back to fixed
// words before the comparison: the fixture's folder (it lies in the
// temporary folder) becomes %ROOT%, and the date and time of the files
// (all set to one fixed moment) become %DATE% and %TIME%.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "HTMLStream.h"
#include "FolderLevel.h"
#include "ListDir.h"
#include "ListItems.h"
#include "OmitFolders.h"
#include "TestTree.h"

namespace {

// 2001-02-03 04:05:06 UTC, the last-write time of every fixture file.
FILETIME FixedTime()
{
    SYSTEMTIME utc{};
    utc.wYear = 2001;
    utc.wMonth = 2;
    utc.wDay = 3;
    utc.wHour = 4;
    utc.wMinute = 5;
    utc.wSecond = 6;
    FILETIME time{};
    SystemTimeToFileTime(&utc, &time);
    return time;
}

// The date and the time that the listing shows for FixedTime, made the way
// the user's clock shows that moment.
std::string DateOrTimeText(bool date)
{
    const FILETIME fixed = FixedTime();
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    FileTimeToSystemTime(&fixed, &utc);
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        local = utc;
    return Utf8(date ? ShortDate(local) : Time24(local));
}

// The fixture tree:
//   Alpha\Inner.url, Alpha\Nested\Deep.url, Alpha\Nested\plan.doc,
//   Alpha\Nested\Deeper\ (empty)
//   Empty\                        an empty folder
//   HiddenFolder\Secret.url       hidden folder
//   R&D\Lab & Co.url
//   Smile U+1F600\Grin U+1F600.url
//   SysFolder\Sys.url             folder with the system attribute
//   desktop.ini                   hidden and system: never listed
//   Empty Channel.ini             channel without an address
//   hidden.url                    hidden shortcut
//   locked.url                    held open without sharing while listed
//   Makefile, notes.txt (empty), report.pdf (1536 bytes), song.MP3 (5 bytes)
//   News Channel.ini              channel with cdfurl, logo and widelogo
//   nourl.url                     shortcut without an address
//   system.url                    system file: never listed
//   Tom & Jerry.url               address with & < > and double quotes
//   Zeta.URL
class GoldenTree {
public:
    GoldenTree()
    {
        tree.Shortcut(L"Alpha\\Inner.url", "http://example.com/inner");
        tree.Shortcut(L"Alpha\\Nested\\Deep.url", "http://example.com/deep");
        tree.File(L"Alpha\\Nested\\plan.doc", "plan");
        tree.Folder(L"Alpha\\Nested\\Deeper");
        tree.Folder(L"Empty");
        tree.Shortcut(L"HiddenFolder\\Secret.url", "http://example.com/secret");
        tree.Shortcut(L"R&D\\Lab & Co.url", "http://example.com/lab?a=1&b=2");
        tree.Shortcut(L"Smile \U0001F600\\Grin \U0001F600.url", "http://example.com/grin");
        tree.Shortcut(L"SysFolder\\Sys.url", "http://example.com/sys");
        tree.File(L"desktop.ini", "[.ShellClassInfo]\r\nURL=http://example.com/desktop\r\n");
        tree.File(L"Empty Channel.ini", "[Channel]\r\nTitle=nothing here\r\n");
        tree.Shortcut(L"hidden.url", "http://example.com/hidden");
        tree.Shortcut(L"locked.url", "http://example.com/locked");
        tree.File(L"Makefile", "all:\n\ttrue\n");
        tree.File(L"notes.txt", "");
        tree.File(L"report.pdf", std::string(1536, 'p'));
        tree.File(L"song.MP3", "ID3xx");
        tree.File(L"News Channel.ini",
                  "[Channel]\r\nCDFURL=http://example.com/news.cdf?a=1&b=2\r\nLOGO=logo.gif\r\n"
                  "WIDELOGO=http://example.com/wide<1>&\"2\".gif\r\n");
        tree.File(L"nourl.url", "[InternetShortcut]\r\nIconIndex=1\r\n");
        tree.Shortcut(L"system.url", "http://example.com/system");
        tree.Shortcut(L"Tom & Jerry.url", "http://example.com/?q=<tom>&who=\"jerry\"");
        tree.Shortcut(L"Zeta.URL", "http://example.com/zeta");

        const FILETIME fixed = FixedTime();
        SetTimes(tree.Root(), fixed);

        attributesKept = tree.SetAttributes(L"desktop.ini", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) &&
                         tree.SetAttributes(L"hidden.url", FILE_ATTRIBUTE_HIDDEN) &&
                         tree.SetAttributes(L"system.url", FILE_ATTRIBUTE_SYSTEM) &&
                         tree.SetAttributes(L"HiddenFolder", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY) &&
                         tree.SetAttributes(L"SysFolder", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY) &&
                         (GetFileAttributesW(tree.Path(L"hidden.url").c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0 &&
                         (GetFileAttributesW(tree.Path(L"SysFolder").c_str()) & FILE_ATTRIBUTE_SYSTEM) != 0;

        lock = CreateFileW(tree.Path(L"locked.url").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    ~GoldenTree()
    {
        if (lock != INVALID_HANDLE_VALUE)
            CloseHandle(lock);
    }

    GoldenTree(const GoldenTree&) = delete;
    GoldenTree& operator=(const GoldenTree&) = delete;

    const std::wstring& Root() const { return tree.Root(); }
    bool Ready() const { return attributesKept && lock != INVALID_HANDLE_VALUE; }

private:
    static void SetTimes(const std::wstring& folder, const FILETIME& time)
    {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return;
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                SetTimes(path, time);
            else
                EXPECT_TRUE(SetLastWriteTime(path, time)) << Utf8(path);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }

    TestTree tree;
    bool attributesKept = false;
    HANDLE lock = INVALID_HANDLE_VALUE;
};

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

struct GoldenCase {
    const char* name;
    const wchar_t* file;
    ListDirOptions (*options)();
    void (*fileImages)(VCommandParameterPairList&);
};

void NoFileImages(VCommandParameterPairList&) {}

void SomeFileImages(VCommandParameterPairList& images)
{
    images.AddPair(L"mp3", L"C:\\Pics\\Music Note.PNG");
    images.AddPair(L"PDF", L"D:\\x\\first.gif");
    images.AddPair(L"pdf", L"D:\\x\\second.gif");
    images.AddPair(L"txt", L"C:\\Pics\\noname");  // no picture name: the standard picture
}

const GoldenCase kCases[] = {
    {"None", L"none.htm", [] { return ListingOptions(L"None"); }, NoFileImages},
    {"Folder", L"folder.htm", [] { return ListingOptions(L"Folder"); }, NoFileImages},
    {"Menu", L"menu.htm", [] { return ListingOptions(L"Menu"); }, NoFileImages},
    {"FolderTwoColumns", L"folder-twocolumn.htm",
     [] {
         ListDirOptions options = ListingOptions(L"Folder");
         options.twoColumn = true;
         return options;
     },
     NoFileImages},
    {"AltTexts", L"none-alttext.htm",
     [] {
         ListDirOptions options = ListingOptions(L"None");
         options.incAltText = true;
         options.showFileName = true;
         options.showFileDate = true;
         options.showFileTime = true;
         options.includeURL = true;
         options.target = L"_blank";
         return options;
     },
     NoFileImages},
    {"TextOnly", L"menu-textonly.htm",
     [] {
         ListDirOptions options = ListingOptions(L"Menu");
         options.textOnly = true;
         options.includeAllFiles = true;
         return options;
     },
     NoFileImages},
    {"RelativeLinks", L"none-relative.htm",
     [] {
         ListDirOptions options = ListingOptions(L"None");
         options.includeAllFiles = true;
         options.relativeLinks = true;
         options.includeURL = true;
         options.iconPath = L"";
         return options;
     },
     NoFileImages},
    {"AllFiles", L"none-allfiles.htm",
     [] {
         ListDirOptions options = ListingOptions(L"None");
         options.foldersFirst = false;
         options.includeAllFiles = true;
         options.includeHidden = true;
         options.incAltText = true;
         options.showFileName = true;
         options.showExtension = true;
         options.showFileSize = true;
         options.overrideImage = true;
         options.images[1] = L"C:\\Pics\\Closed & Folder.GIF";
         options.images[3] = L"C:\\Pics\\";
         return options;
     },
     SomeFileImages},
};

class GoldenListing : public ::testing::TestWithParam<GoldenCase> {
protected:
    void SetUp() override { omitFolders.DeleteAll(); }
    void TearDown() override { omitFolders.DeleteAll(); }
};

TEST_P(GoldenListing, MatchesTheCheckedInListing)
{
    const GoldenCase& golden = GetParam();
    GoldenTree tree;
    if (!tree.Ready())
        SKIP_OR_FAIL_UNDER_CI("this file system keeps no hidden/system attributes or no exclusive opens");

    ListDir listDir(golden.options());
    VCommandParameterPairList fileImages;
    fileImages.flags.bits = VSortedStringLinkedList::Unsorted;
    golden.fileImages(fileImages);
    VString top(tree.Root().c_str());
    VString rootPrefix((tree.Root() + L"\\").c_str());
    std::string page =
        CapturePageBytes([&] { EXPECT_TRUE(WriteFolderLevel(listDir, top, rootPrefix, fileImages, 0)); });
    ASSERT_GT(page.size(), 3u);

    // The forms in which the fixture's folder can stand in the page.
    const VString root(tree.Root().c_str());
    ReplaceAll(page, Utf8(EscapeHtml(root).String()), "%ROOT%");
    ReplaceAll(page, Utf8(MakeCommentText(root).String()), "%ROOT%");
    ReplaceAll(page, Utf8(tree.Root()), "%ROOT%");
    std::wstring slashedRoot = tree.Root();  // in file URLs
    std::replace(slashedRoot.begin(), slashedRoot.end(), L'\\', L'/');
    ReplaceAll(page, Utf8(EscapeHtml(VString(slashedRoot.c_str())).String()), "%ROOT%");
    ReplaceAll(page, "Updated: " + DateOrTimeText(true) + " " + DateOrTimeText(false), "Updated: %DATE% %TIME%");

    // One element once wrapped: every tag closed, every entity known.
    std::string text = page.substr(3);
    ReplaceAll(text, "\r\n", "\n");
    std::string error;
    EXPECT_TRUE(IsWellFormedXml("<body>\n" + text + "</body>", &error)) << error;

    const std::wstring sources = TestSourceFolder();
    ASSERT_FALSE(sources.empty());
    const std::wstring expectedPath = sources + L"\\expected\\" + golden.file;
    if (_wgetenv(L"BG_UPDATE_GOLDEN")) {
        CreateDirectoryW((sources + L"\\expected").c_str(), nullptr);
        ASSERT_TRUE(WriteBytes(expectedPath, page));
        return;
    }
    const std::string expected = ReadBytes(expectedPath);
    ASSERT_FALSE(expected.empty()) << "missing " << Utf8(expectedPath);
    // Line by line first, so that a difference is shown where it is.
    size_t pageStart = 0;
    size_t expectedStart = 0;
    for (int line = 1; pageStart < page.size() || expectedStart < expected.size(); ++line) {
        const size_t pageEnd = page.find('\n', pageStart);
        const size_t expectedEnd = expected.find('\n', expectedStart);
        ASSERT_EQ(expected.substr(expectedStart, expectedEnd - expectedStart),
                  page.substr(pageStart, pageEnd - pageStart))
            << "line " << line;
        if (pageEnd == std::string::npos || expectedEnd == std::string::npos)
            break;
        pageStart = pageEnd + 1;
        expectedStart = expectedEnd + 1;
    }
    EXPECT_TRUE(page == expected) << "the listings differ in their bytes";
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenListing, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
