/*
 * Tests how a listed file's picture is chosen. Without overriding, the picture comes from the
 * built-in extension table. When images are overridden, the user's type-to-picture pairs are
 * consulted first. Either way the address starts with the escaped image folder. The last test
 * walks a real folder to show that a file matched by several patterns is listed and numbered once.
 * PictureFor builds a ListEntry for a path and answers the start of the img element that
 * MakeFilePicture writes.
 */
#include <gtest/gtest.h>

#include <string>

#include "FileTypePicture.h"
#include "FolderLevel.h"
#include "ListItems.h"
#include "TestTree.h"

namespace {

void AddMapping(VCommandParameterPairList& images, const wchar_t* type, const wchar_t* picture)
{
    // An ASSERT inside a void helper ends only this helper, not the test that called it.
    ASSERT_NE(images.AddPair(type, picture), nullptr);
}

// The picture text that the other-file branch makes for a file path.
std::wstring PictureFor(const ListDir& listDir, VCommandParameterPairList& images, const wchar_t* path)
{
    VString root(L"D:\\Links\\");
    ListEntry entry(root, images);
    entry.entryPath = path;
    entry.itemId = L"1_1";
    entry.entryParts.Parse(path);
    return Text(MakeFilePicture(listDir, entry));
}

ListDirOptions PictureOptions(const wchar_t* iconPath, bool overrideImage)
{
    ListDirOptions options;
    options.includeAllFiles = true;
    options.iconPath = iconPath;
    options.overrideImage = overrideImage;
    return options;
}

}  // namespace

TEST(FileTypePicture, BuiltInTableIgnoresCaseAndKnowsOnlyItsExtensions)
{
    EXPECT_EQ(builtInFileImageCount, 24u);
    const ListDir listDir(PictureOptions(L"icons", false));
    VCommandParameterPairList images;
    struct Case {
        const wchar_t* path;
        const wchar_t* picture;
    };
    const Case cases[] = {
        {L"D:\\Links\\REPORT.PDF", L"acrobat.gif"},
        {L"D:\\Links\\song.Mp3", L"sound.gif"},
        {L"D:\\Links\\a.gif", L"image.gif"},
        {L"D:\\Links\\a.png", L"image.gif"},
        {L"D:\\Links\\a.csv", L"excel.gif"},
        {L"D:\\Links\\a.doc", L"word.gif"},
        {L"D:\\Links\\a.txt", L"file.gif"},
        {L"D:\\Links\\a.hlp", L"help.gif"},
        {L"D:\\Links\\a.exe", L"exe.gif"},
        {L"D:\\Links\\a.ppt", L"powerpoint.gif"},
        {L"D:\\Links\\a.wma", L"sound.gif"},
        {L"D:\\Links\\a.MPEG", L"video.gif"},
        {L"D:\\Links\\a.cab", L"zip.gif"},
        {L"D:\\Links\\a.html", L"web.gif"},
        {L"D:\\Links\\a.php", L"php.gif"},
        {L"D:\\Links\\photo.jpeg", L"file.gif"},
        {L"D:\\Links\\letter.docx", L"file.gif"},
        {L"D:\\Links\\archive.tar.gz", L"file.gif"},
        {L"D:\\Links\\Makefile", L"file.gif"},
        {L"D:\\Links\\name.", L"file.gif"},
        {L"D:\\Links.pdf\\Makefile", L"file.gif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureFor(listDir, images, c.path), std::wstring(L"<img src=\"icons/") + c.picture) << Utf8(c.path);

    // Every row of the table answers its own picture.
    for (size_t i = 0; i < builtInFileImageCount; ++i)
        EXPECT_STREQ(FindBuiltInFileImage(builtInFileImages[i].extension), builtInFileImages[i].picture);
    // An empty or null extension also answers file.gif.
    EXPECT_STREQ(FindBuiltInFileImage(L""), L"file.gif");
    EXPECT_STREQ(FindBuiltInFileImage(nullptr), L"file.gif");
}

TEST(FileTypePicture, UserTableComesFirstWhenImagesAreOverridden)
{
    VCommandParameterPairList images;
    AddMapping(images, L"PDF", L"D:\\pictures\\My Pdf.PNG");
    AddMapping(images, L"pdf", L"D:\\pictures\\second.gif");
    AddMapping(images, L".doc", L"D:\\pictures\\dotted.gif");
    AddMapping(images, L"txt", L"");
    AddMapping(images, L"xls", L"D:\\pictures\\");
    AddMapping(images, L"bin", L"plain.gif");
    AddMapping(images, L"csv", L"D:\\pictures\\sheet");
    AddMapping(images, L"csv", L"D:\\pictures\\later.gif");
    // Two files of one name: the second gets a name of its own.
    AddMapping(images, L"one", L"D:\\pictures\\one\\same.gif");
    // This name differs from the one before only in letter case, so it is given " (2)" before its
    // extension.
    AddMapping(images, L"two", L"D:\\pictures\\two\\Same.gif");

    // The first pair for a type wins. A type written with a dot, an empty path, a folder path and
    // a path without a dot all fall back to the built-in picture. A bare name is used as it
    // stands.
    const ListDir overriding(PictureOptions(L"icons", true));
    struct Case {
        const wchar_t* path;
        const wchar_t* address;
    };
    const Case cases[] = {
        {L"D:\\Links\\a.pdf", L"icons/My%20Pdf.PNG"},      // first pair wins, case kept, blank encoded
        {L"D:\\Links\\a.doc", L"icons/word.gif"},          // a type written with its dot never matches
        {L"D:\\Links\\a.txt", L"icons/file.gif"},          // mapped to an empty path: standard
        {L"D:\\Links\\a.xls", L"icons/excel.gif"},         // mapped to a folder: standard
        {L"D:\\Links\\a.csv", L"icons/excel.gif"},         // mapped to a path without a dot
        {L"D:\\Links\\a.bin", L"icons/plain.gif"},         // a bare file name
        {L"D:\\Links\\a.zip", L"icons/zip.gif"},           // not mapped
        {L"D:\\Links\\Makefile", L"icons/file.gif"},       // no extension: no mapping applies
        {L"D:\\Links\\a.one", L"icons/same.gif"},
        {L"D:\\Links\\a.TWO", L"icons/Same%20(2).gif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureFor(overriding, images, c.path), std::wstring(L"<img src=\"") + c.address) << Utf8(c.path);

    // Without overriding, the same user pairs are ignored and the table's acrobat.gif is used.
    const ListDir standard(PictureOptions(L"icons", false));
    EXPECT_EQ(PictureFor(standard, images, L"D:\\Links\\a.pdf"), L"<img src=\"icons/acrobat.gif");
}

TEST(FileTypePicture, AddressStartsWithTheImageFolderAndIsEscaped)
{
    VCommandParameterPairList images;
    AddMapping(images, L"pdf", L"D:\\pictures\\a\"b&c.gif");
    // An empty image folder leaves the picture name with no folder and no slash in front.
    const ListDir emptyFolder(PictureOptions(L"", false));
    EXPECT_EQ(PictureFor(emptyFolder, images, L"D:\\Links\\x.qqq"), L"<img src=\"file.gif");

    // The folder's quote and angle brackets are percent-encoded, while the picture name's quote
    // becomes %22 and its & becomes &amp;.
    const ListDir hostileFolder(PictureOptions(L"ic\"><b>ons", true));
    EXPECT_EQ(PictureFor(hostileFolder, images, L"D:\\Links\\x.pdf"),
              L"<img src=\"ic%22%3E%3Cb%3Eons/a%22b&amp;c.gif");
}

TEST(FileTypePicture, FileMatchingTwoPatternsIsListedOnce)
{
    TestTree tree;
    tree.File(L"report.pdf", "pdf");
    tree.File(L"notes.txt", "txt");
    VString folder(tree.Root().c_str());
    // The prefix ends in a backslash, and the walk starts at level 0.
    VString rootPrefix((tree.Root() + L"\\").c_str());
    VCommandParameterPairList images;
    // Unsorted, the file stays where its first pattern found it (the
    // patterns run in ascending order: *.PDF, *.pdf, *.txt, r*).
    for (const bool sorted : {true, false}) {
        ListDirOptions options = PictureOptions(L"icons", false);
        // report.pdf matches three of these patterns (*.pdf, r* and *.PDF), and notes.txt matches
        // only *.txt.
        options.fileTypes = L"*.pdf;r*;*.PDF;*.txt";
        options.sortedOutput = sorted;
        ListDir listDir(options);
        const std::string page = CapturePage([&] { WriteFolderLevel(listDir, folder, rootPrefix, images, 0); });
        EXPECT_EQ(CountOf(page, "acrobat.gif"), 1u) << page;
        EXPECT_EQ(CountOf(page, "/>notes</a>"), 1u) << page;
        // The second and third matches of report.pdf take no item number, so the count is 2.
        EXPECT_EQ(listDir.itemCounter, 2) << "a repeated report takes no number";
        const size_t report = page.find("/>report</a>");
        const size_t notes = page.find("/>notes</a>");
        ASSERT_NE(report, std::string::npos);
        // Sorted, notes comes before report. Unsorted, report comes first, because *.PDF runs
        // before *.txt.
        EXPECT_EQ(sorted, notes < report) << page;
        EXPECT_TRUE(IsWellFormedXml(page)) << page;
    }
}
