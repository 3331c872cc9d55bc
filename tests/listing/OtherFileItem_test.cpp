/*
 * Tests of the markup written for a file that is neither a folder nor a shortcut, in each style
 * and option, and of the encoding its links use. Each case builds a ListDir from options and a
 * TestEntry for a scratch file, then runs the writer inside CapturePage. The page it collects is
 * compared with markup assembled from Picture, Escaped and FileUrlOf. A final test writes a whole
 * folder level holding every item kind and checks that it parses as XML.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FolderLevel.h"
#include "ListItems.h"
#include "TestTree.h"

namespace {

// Writes the other-file item as the level writer does: details and picture
// first (only when files are listed), then the item.
std::string OtherFileItem(const ListDirOptions& options, const std::wstring& path, const std::wstring& rootPrefix)
{
    const ListDir listDir(options);
    const TestEntry test(path, rootPrefix);
    VString details;
    VString picture;
    // Without includeAllFiles the details and picture stay empty, so the writer gets the same
    // inputs the level writer would give it.
    if (listDir.includeAllFiles) {
        details = MakeFileDetails(listDir, test.entry);
        picture = MakeFilePicture(listDir, test.entry);
    }
    // The writer's output goes to the page, so only CapturePage sees what was written.
    return CapturePage([&] { WriteOtherFileItem(listDir, test.entry, details, picture); });
}

ListDirOptions BaseOptions()
{
    // Files are listed by default so that details and picture are made; tests that turn this off
    // reach the comment-only path.
    ListDirOptions options = ItemOptions();
    options.includeAllFiles = true;
    return options;
}

std::string Picture(const std::string& alt, const std::string& src = "icons/acrobat.gif")
{
    // The default icon is the one the .pdf test file gets; other kinds pass their own, such as
    // icons/file.gif. Cases without alt text expect "url" as the alt.
    return "<img src=\"" + src + "\" border=\"0\" hspace=\"4\" alt=\"" + alt + "\" />";
}

// UTF-8 of the text with the four markup characters escaped.
std::string Escaped(const std::wstring& text)
{
    // Works on UTF-8 bytes, so multi-byte characters pass through unchanged, their bytes all being
    // 0x80 or above; "Tom & Jerry" becomes "Tom &amp; Jerry".
    std::string out;
    for (char c : Utf8(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// The file URL of a scratch path (which holds no unit that needs
// percent-encoding): "file:///", then the path with "/" for "\".
std::string FileUrlOf(const std::wstring& path)
{
    std::string url = "file:///" + Escaped(path);
    for (char& c : url) {
        if (c == '\\')
            c = '/';
    }
    return url;
}

// Left open so that cases can add title or onmouseover attributes before the closing ">".
const std::string kDiv = "<div id=\"item1_7\" class=\"menuItem\"";
const std::string kName = "Tom &amp; Jerry";

}  // namespace

TEST(OtherFileItem, EachStyleAndOption)
{
    TestTree tree;
    const std::wstring rootPrefix = tree.Root() + L"\\";
    // The three bytes written are what the tooltip cases show as "Size: 03 Bytes".
    const std::wstring path = tree.File(L"Tom & Jerry.pdf", "pdf");
    // The link is the file's URL, percent-encoded; the address shown keeps
    // the path as it is.
    const std::string href = FileUrlOf(tree.Root()) + "/Tom%20&amp;%20Jerry.pdf";
    // The shown address keeps backslashes and blanks; only markup characters are escaped.
    const std::string shown = "file://" + Escaped(path);
    const std::string link = "<a href=\"" + href + "\">";
    const std::string plain = kDiv + ">" + link + Picture("url") + kName + "</a></div>\n";

    // Each case holds a label, a change to the options and the markup expected.
    const std::vector<OptionCase> cases = {
        {"None style", [](ListDirOptions&) {}, plain},
        {"Folder style", [](ListDirOptions& o) { o.animation = L"folder"; }, plain},
        {"Menu style, before the title",
         [](ListDirOptions& o) {
             // The Menu style puts onmouseover and the title on the div, and the alt text becomes
             // the name.
             o.animation = L"Menu";
             o.incAltText = o.showFileName = true;
         },
         kDiv + " onmouseover=\"highlight(this)\" title=\"" + kName + "\">" + link + Picture(kName) + kName +
             "</a></div>\n"},
        {"no alt text: name and details are not shown",
         [](ListDirOptions& o) { o.showFileName = o.showFileSize = o.showFileDate = true; }, plain},
        {"alt text with nothing in it", [](ListDirOptions& o) { o.incAltText = true; },
         kDiv + " title=\"\">" + link + Picture("") + kName + "</a></div>\n"},
        {"extension shown, but not in the empty tooltip",
         [](ListDirOptions& o) { o.incAltText = o.showExtension = true; },
         kDiv + " title=\"\">" + link + Picture("") + kName + ".pdf</a></div>\n"},
        {"name, extension and size in the tooltip",
         [](ListDirOptions& o) { o.incAltText = o.showFileName = o.showExtension = o.showFileSize = true; },
         kDiv + " title=\"" + kName + ".pdf\nSize: 03 Bytes\">" + link + Picture(kName + ".pdf\nSize: 03 Bytes") +
             kName + ".pdf</a></div>\n"},
        {"size without the name", [](ListDirOptions& o) { o.incAltText = o.showFileSize = true; },
         kDiv + " title=\"Size: 03 Bytes\">" + link + Picture("Size: 03 Bytes") + kName + "</a></div>\n"},
        {"text only", [](ListDirOptions& o) { o.textOnly = true; }, kDiv + ">" + link + kName + "</a></div>\n"},
        {"no links, address shown",
         [](ListDirOptions& o) { o.suppressLinks = o.includeURL = true; },
         kDiv + ">" + Picture("url") + " " + kName + " [" + shown + "]</div>\n"},
        {"no links, text only", [](ListDirOptions& o) { o.suppressLinks = o.textOnly = true; },
         kDiv + ">" + kName + "</div>\n"},
        {"target frame", [](ListDirOptions& o) { o.target = L"_blank"; },
         kDiv + "><a href=\"" + href + "\" target=\"_blank\">" + Picture("url") + kName + "</a></div>\n"},
        {"hostile target frame", [](ListDirOptions& o) { o.target = L"\"><script>"; },
         kDiv + "><a href=\"" + href + "\" target=\"&quot;&gt;&lt;script&gt;\">" + Picture("url") + kName +
             "</a></div>\n"},
        {"relative link with address shown",
         [](ListDirOptions& o) {
             // The href is the file name percent-encoded relative to rootPrefix, and the shown
             // address is that relative name with its extension.
             o.relativeLinks = true;
             o.includeURL = true;
         },
         kDiv + "><a href=\"Tom%20&amp;%20Jerry.pdf\">" + Picture("url") + kName + "</a> [" + kName +
             ".pdf]</div>\n"},
    };
    ExpectEachOption(BaseOptions(), cases,
                     [&](const ListDirOptions& options) { return OtherFileItem(options, path, rootPrefix); });
}

TEST(OtherFileItem, NotListedFilesLeaveOnlyAComment)
{
    TestTree tree;
    const std::wstring path = tree.File(L"a--b.pdf", "x");
    for (bool relative : {false, true}) {
        ListDirOptions options = BaseOptions();
        options.includeAllFiles = false;
        options.relativeLinks = relative;
        // Not listed, the file leaves an HTML comment holding its full path.
        const std::string comment = OtherFileItem(options, path, tree.Root() + L"\\");
        // "--" is not allowed inside an XML comment, so "a--b" is written as "a- -b".
        EXPECT_EQ(comment, "<!-- " + Utf8(tree.Root()) + "\\a- -b.pdf -->\n");
        options.animation = L"menu";
        // In the Menu style a file that is not listed writes nothing at all.
        EXPECT_EQ(OtherFileItem(options, path, tree.Root() + L"\\"), "");
    }
}

TEST(OtherFileItem, NamesAndRelativeAddresses)
{
    TestTree tree;
    const std::wstring makefile = tree.File(L"sub\\Makefile", "x");
    const std::wstring profile = tree.File(L"sub\\.profile", "x");
    // An upper-case prefix still counts as the path's prefix, so hrefs stay relative.
    std::wstring upperRoot = tree.Root() + L"\\";
    for (wchar_t& c : upperRoot)
        c = static_cast<wchar_t>(towupper(c));

    struct Case {
        const char* what;
        std::wstring path;
        bool showExtension;
        std::wstring rootPrefix;
        std::string label, href, picture;
    };
    // Makefile has no extension and .profile is an extension alone; in both the whole name is the
    // label, shown once.
    const Case cases[] = {
        {"no extension", makefile, false, upperRoot, "Makefile", "sub\\Makefile", "icons/file.gif"},
        {"no extension, extension shown", makefile, true, upperRoot, "Makefile", "sub\\Makefile", "icons/file.gif"},
        {"only an extension", profile, false, upperRoot, ".profile", "sub\\.profile", "icons/file.gif"},
        {"only an extension, shown once", profile, true, upperRoot, ".profile", "sub\\.profile", "icons/file.gif"},
        // A browser would read "C:" as a scheme.
        {"prefix not in the path: the whole path as a file URL", makefile, false, L"Q:\\elsewhere\\", "Makefile",
         FileUrlOf(makefile), "icons/file.gif"},
    };
    for (const Case& c : cases) {
        ListDirOptions options = BaseOptions();
        options.relativeLinks = true;
        options.showExtension = c.showExtension;
        EXPECT_EQ(OtherFileItem(options, c.path, c.rootPrefix),
                  kDiv + "><a href=\"" + c.href + "\">" + Picture("url", c.picture) + c.label + "</a></div>\n")
            << c.what;
    }
}

TEST(OtherFileItem, LevelWithEveryItemKindIsWellFormedInEveryStyle)
{
    TestTree tree;
    // Names and contents carry markup characters, quotes, control characters and a javascript
    // address, to check that each kind's output stays well formed.
    tree.File(L"A & B.pdf", "pdf");
    tree.File(L"x--y.txt", "txt");
    tree.Shortcut(L"News.url", "http://x/?a=1&b=<2>");
    tree.File(L"Broken.url", "");
    tree.File(L"Chan.ini", "cdfurl=http://c/\"x\"\r\nlogo=l&o.gif\r\n");
    tree.File(L"Sub\\Inner.url", "URL=javascript:alert('\"')\r\n");
    tree.File(L"Controls.url", "URL=http://c/\x01" "a\x1F\r\n");
    tree.File(L"Controls.ini", "cdfurl=http://d/\x02\r\nlogo=l\x03" ".gif\r\n");
    // Two listing modes by three styles give six pages.
    for (bool allFiles : {false, true}) {
        for (const wchar_t* style : {L"None", L"Folder", L"Menu"}) {
            ListDirOptions options = BaseOptions();
            options.animation = style;
            options.includeAllFiles = allFiles;
            options.incSubFolders = options.sortedOutput = options.includeURL = true;
            options.incAltText = options.showFileName = options.showExtension = true;
            options.showFileSize = options.showFileDate = options.showFileTime = true;
            options.target = L"_blank";
            ListDir listDir(options);
            VString folder(tree.Root().c_str());
            VString rootPrefix((tree.Root() + L"\\").c_str());
            VCommandParameterPairList images;
            // Level 0 with an empty images list.
            const std::string page = CapturePage([&] { WriteFolderLevel(listDir, folder, rootPrefix, images, 0); });
            // The Menu style writes its sub-menus after the top container.
            std::string error;
            // The page can hold several top elements, so it is wrapped in one root before parsing.
            EXPECT_TRUE(IsWellFormedXml("<body>" + page + "</body>", &error)) << Utf8(style) << ": " << error << "\n" << page;
            // In every run the shortcut's address appears exactly once, with "&", "<" and ">"
            // escaped.
            EXPECT_EQ(CountOf(page, "<a href=\"http://x/?a=1&amp;b=&lt;2&gt;\" target=\"_blank\">"), 1u) << page;
        }
    }
}

TEST(FileLinkAddress, PercentEncodesWhatWouldLeadElsewhere)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    };
    // "#", "%", "?", blanks, controls and the listed punctuation are encoded; non-ASCII goes as
    // UTF-8 bytes and a lone surrogate as EF BF BD, U+FFFD; backslashes, letters, digits and the
    // other punctuation stay.
    const Case cases[] = {
        {L"C:\\Links\\a#b.pdf", L"C:\\Links\\a%23b.pdf"},
        {L"100%.txt", L"100%25.txt"},
        {L"why?.txt", L"why%3F.txt"},
        {L"a b.txt", L"a%20b.txt"},
        {L"caf\u00E9 \u20AC.txt", L"caf%C3%A9%20%E2%82%AC.txt"},
        {L"\U0001F600", L"%F0%9F%98%80"},
        {L"lone\xD800" L"x\xDC00", L"lone%EF%BF%BDx%EF%BF%BD"},
        {L"tab\tctl\x01", L"tab%09ctl%01"},
        {L"[x]{y}|^`\"<>", L"%5Bx%5D%7By%7D%7C%5E%60%22%3C%3E"},
        {L"\\\\server\\share\\A-Z_a.z~!$&'()*+,;=:@/0", L"\\\\server\\share\\A-Z_a.z~!$&'()*+,;=:@/0"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(PercentEncodePath(c.path)), c.expected) << Utf8(c.path);
    // A null path gives an empty result.
    EXPECT_EQ(Text(PercentEncodePath(nullptr)), L"");
}

TEST(OtherFileItem, LinksToNamesWithHashPercentAndBlankLeadToThatFile)
{
    TestTree tree;
    // "#" would end the address and "%c" could be read as a code, so both must be encoded.
    const std::wstring path = tree.File(L"sub\\a#b %c.txt", "x");
    for (bool relative : {false, true}) {
        ListDirOptions options = BaseOptions();
        options.relativeLinks = relative;
        options.includeURL = true;
        // "%" becomes "%25"; the relative form keeps backslashes, the absolute one uses
        // FileUrlOf's slashes.
        const std::string address =
            relative ? "sub\\a%23b%20%25c.txt" : FileUrlOf(tree.Root()) + "/sub/a%23b%20%25c.txt";
        EXPECT_EQ(OtherFileItem(options, path, tree.Root() + L"\\"),
                  kDiv + "><a href=\"" + address + "\">" + Picture("url", "icons/file.gif") +
                      "a#b %c</a> [" + (relative ? "" : "file://" + Escaped(tree.Root()) + "\\") +
                      "sub\\a#b %c.txt]</div>\n")
            << relative;
    }
}
