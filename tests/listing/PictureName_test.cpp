#include <gtest/gtest.h>

#include <string>

#include "PictureName.h"
#include "TestTree.h"

// The rules that the listing and the page frame share: a picture is named by
// its file name and extension, a user's picture without a name counts as not
// chosen, and without an image folder the address is the bare name.
TEST(PictureName, NameChoiceAndAddress)
{
    struct Case {
        bool overrideImage;
        const wchar_t* userPicture;
        const wchar_t* folder;
        const wchar_t* name;     // PictureName of userPicture
        const wchar_t* address;  // PictureAddress of folder and the chosen name
    };
    const Case cases[] = {
        {true, L"D:\\Pics\\My Folder.GIF", L"icons", L"My Folder.GIF", L"icons/My%20Folder.GIF"},
        {true, L"D:\\Pics\\My Folder.GIF", L"", L"My Folder.GIF", L"My%20Folder.GIF"},
        // Encoded as file URLs are: "#" would end the address, "%" begin a code.
        {true, L"D:\\Pics\\a#b%20c.gif", L"icons", L"a#b%20c.gif", L"icons/a%23b%2520c.gif"},
        {false, L"", L"pics #1/caf\u00E9", L"", L"pics%20%231/caf%C3%A9/urlfldr.gif"},
        {false, L"", L"../pics", L"", L"../pics/urlfldr.gif"},
        {false, L"D:\\Pics\\My Folder.GIF", L"icons", L"My Folder.GIF", L"icons/urlfldr.gif"},
        {true, L"", L"icons", L"", L"icons/urlfldr.gif"},
        {true, L"D:\\Pics\\", L"icons", L"", L"icons/urlfldr.gif"},
        {true, L"D:\\Pics\\folder", L"", L"", L"urlfldr.gif"},
        {true, L"D:\\Pics.old\\folder", L"icons", L"", L"icons/urlfldr.gif"},  // a dot above the name only
        {true, L"plain.gif", L"a&b", L"plain.gif", L"a&b/plain.gif"},
        {false, L"", L"", L"", L"urlfldr.gif"},
        // An absolute image folder: a browser would read "Z:" as a scheme.
        {true, L"D:\\Pics\\My Folder.GIF", L"Z:/my pics/icons", L"My Folder.GIF",
         L"file:///Z:/my%20pics/icons/My%20Folder.GIF"},
        {false, L"", L"Z:\\a#b\\icons", L"", L"file:///Z:/a%23b/icons/urlfldr.gif"},
        {false, L"", L"//server/share/icons", L"", L"file://server/share/icons/urlfldr.gif"},
    };
    for (const Case& c : cases) {
        const VString picture(c.userPicture);
        EXPECT_EQ(Text(PictureName(c.userPicture)), c.name) << Utf8(c.userPicture);
        const VString chosen = ChoosePictureName(c.overrideImage, picture, L"urlfldr.gif");
        EXPECT_EQ(Text(PictureAddress(VString(c.folder), chosen)), c.address) << Utf8(c.userPicture);
    }
    EXPECT_EQ(Text(PictureName(nullptr)), L"");
}

// Paths that name their drive or server become file URLs; everything else
// is a relative address and stays as it is.
TEST(PictureName, AbsoluteWindowsPathsBecomeFileUrls)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* url;  // null: not absolute
    };
    const Case cases[] = {
        {L"C:\\Links\\a#b.pdf", L"file:///C:/Links/a%23b.pdf"},
        {L"z:/x y/100%/", L"file:///z:/x%20y/100%25/"},
        {L"C:\\", L"file:///C:/"},
        {L"D:\\caf\u00E9\\&.gif", L"file:///D:/caf%C3%A9/&.gif"},
        {L"\\\\server\\share\\a b.txt", L"file://server/share/a%20b.txt"},
        {L"//server/share/x", L"file://server/share/x"},
        // The "\\?\" form names the same drive or share.
        {L"\\\\?\\C:\\a b\\x.gif", L"file:///C:/a%20b/x.gif"},
        {L"\\\\?\\UNC\\server\\share\\x.gif", L"file://server/share/x.gif"},
        // So does the "\\.\" form of a drive or share.
        {L"\\\\.\\C:\\a b\\x.gif", L"file:///C:/a%20b/x.gif"},
        {L"\\\\.\\unc\\server\\share\\x.gif", L"file://server/share/x.gif"},
        // And the "\??\" form, in which the system stores a junction's target.
        {L"\\??\\C:\\a b\\x.gif", L"file:///C:/a%20b/x.gif"},
        {L"\\??\\UNC\\server\\share\\x.gif", L"file://server/share/x.gif"},
        {L"icons", nullptr},
        {L"C:icons", nullptr},
        {L"C:", nullptr},
        {L"1:\\x", nullptr},
        {L"\\icons", nullptr},
        {L"/icons", nullptr},
        {L"http://example.com/pics", nullptr},
        {L"", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAbsoluteWindowsPath(c.path), c.url != nullptr) << Utf8(c.path);
        if (c.url) {
            EXPECT_EQ(Text(FileUrl(c.path)), c.url) << Utf8(c.path);
        }
    }
    EXPECT_FALSE(IsAbsoluteWindowsPath(nullptr));
}

// A rooted image path is read from the page: the run writes its pictures
// into the folder and the page addresses them there. "X:" is the root of X,
// "X:rest" X:\rest, "\rest" lies on the page's own drive or share; a
// relative path stays below the page's folder.
TEST(PictureName, RootedImagePathsAreReadFromThePage)
{
    struct Case {
        const wchar_t* imagePath;
        const wchar_t* pagePath;
        const wchar_t* folder;   // RootedImageFolder; "" for a relative path
        const wchar_t* address;  // of url.gif
    };
    const Case cases[] = {
        {L"Y:", L"D:\\Web\\links.htm", L"Y:\\", L"file:///Y:/url.gif"},
        {L"Y:\\", L"D:\\Web\\links.htm", L"Y:\\", L"file:///Y:/url.gif"},
        {L"y:/", L"D:\\Web\\links.htm", L"y:\\", L"file:///y:/url.gif"},
        {L"Y:pics", L"D:\\Web\\links.htm", L"Y:\\pics\\", L"file:///Y:/pics/url.gif"},
        {L"Y:/my pics//", L"D:\\Web\\links.htm", L"Y:\\my pics\\", L"file:///Y:/my%20pics/url.gif"},
        {L"E:/Pictures/icons", L"D:\\Web\\links.htm", L"E:\\Pictures\\icons\\", L"file:///E:/Pictures/icons/url.gif"},
        // A browser resolves "/pics" on the page's drive, whichever separator was typed.
        {L"/pics", L"D:\\Web\\links.htm", L"D:\\pics\\", L"/pics/url.gif"},
        {L"\\pics", L"d:/Web/links.htm", L"d:\\pics\\", L"/pics/url.gif"},
        {L"/pics", L"\\Web\\links.htm", L"\\pics\\", L"/pics/url.gif"},
        {L"\\pics\\", L"\\\\?\\D:\\Web\\links.htm", L"D:\\pics\\", L"/pics/url.gif"},
        // The page's root: separators without a server count as one.
        {L"\\", L"D:\\Web\\links.htm", L"D:\\", L"/url.gif"},
        {L"\\\\", L"D:\\Web\\links.htm", L"D:\\", L"/url.gif"},
        {L"//", L"\\\\?\\D:\\Web\\links.htm", L"D:\\", L"/url.gif"},
        {L"\\\\\\pics", L"D:\\Web\\links.htm", L"D:\\pics\\", L"/pics/url.gif"},
        {L"\\", L"\\Web\\links.htm", L"\\", L"/url.gif"},
        // From file://server/share/... "/pics" would be on the server.
        {L"/pics", L"\\\\server\\share\\Web\\links.htm", L"\\\\server\\share\\pics\\",
         L"file://server/share/pics/url.gif"},
        {L"/a b", L"//server/share/links.htm", L"\\\\server\\share\\a b\\", L"file://server/share/a%20b/url.gif"},
        {L"\\pics", L"\\\\?\\UNC\\server\\share\\Web\\links.htm", L"\\\\server\\share\\pics\\",
         L"file://server/share/pics/url.gif"},
        {L"\\\\", L"\\\\server\\share\\links.htm", L"\\\\server\\share\\", L"file://server/share/url.gif"},
        {L"\\\\?\\Y:\\pics", L"D:\\Web\\links.htm", L"\\\\?\\Y:\\pics\\", L"file:///Y:/pics/url.gif"},
        {L"\\??\\Y:\\pics", L"D:\\Web\\links.htm", L"\\??\\Y:\\pics\\", L"file:///Y:/pics/url.gif"},
        // As the Save command stores them, with "/".
        {L"/\?\?/Y:/pics", L"D:\\Web\\links.htm", L"\\??\\Y:\\pics\\", L"file:///Y:/pics/url.gif"},
        {L"/\?\?/UNC/server/share/pics", L"D:\\Web\\links.htm", L"\\??\\UNC\\server\\share\\pics\\",
         L"file://server/share/pics/url.gif"},
        {L"//?/Y:/pics", L"D:\\Web\\links.htm", L"\\\\?\\Y:\\pics\\", L"file:///Y:/pics/url.gif"},
        {L"/pics #1", L"D:\\Web\\links.htm", L"D:\\pics #1\\", L"/pics%20%231/url.gif"},
        {L"\\\\.\\z:\\pics", L"D:\\Web\\links.htm", L"\\\\.\\z:\\pics\\", L"file:///z:/pics/url.gif"},
        {L"\\pics", L"\\??\\D:\\Web\\links.htm", L"D:\\pics\\", L"/pics/url.gif"},
        {L"//server/share/pics", L"D:\\Web\\links.htm", L"\\\\server\\share\\pics\\",
         L"file://server/share/pics/url.gif"},
        {L"pics", L"D:\\Web\\links.htm", L"", L"pics/url.gif"},
        {L"art/icons", L"\\\\server\\share\\links.htm", L"", L"art/icons/url.gif"},
        {L"../pics", L"D:\\Web\\links.htm", L"", L"../pics/url.gif"},
        {L"1:pics", L"D:\\Web\\links.htm", L"", L"1:pics/url.gif"},
        {L"", L"D:\\Web\\links.htm", L"", L"url.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.imagePath) + " from " + Utf8(c.pagePath));
        EXPECT_EQ(Text(RootedImageFolder(c.imagePath, c.pagePath)), c.folder);
        EXPECT_EQ(Text(PictureAddress(PictureFolder(c.imagePath, c.pagePath), VString(L"url.gif"))), c.address);
    }
}

// The user's file-type pictures each get a name of their own in the pictures
// folder: another file under a name taken gets the next number that no
// picture of the list, no name given before and no role picture bears; one
// file named by several types, in any case, is one picture.
TEST(PictureName, FileTypePicturesEachGetANameOfTheirOwn)
{
    struct Row {
        const wchar_t* type;
        const wchar_t* picture;
        const wchar_t* name;  // in the pictures folder
    };
    const Row rows[] = {
        {L"one", L"D:\\pics\\one\\same.gif", L"same.gif"},
        {L"two", L"D:\\pics\\two\\same.gif", L"same (4).gif"},      // (2) is a picture's own, (3) a role's
        {L"three", L"D:\\PICS\\ONE\\SAME.GIF", L"same.gif"},         // the first file in other case
        {L"four", L"D:\\pics\\two\\.\\same.gif", L"same (4).gif"},       // the second file, spelled otherwise
        {L"five", L"D:\\pics\\five\\same (2).gif", L"same (2).gif"},
        {L"six", L"D:\\pics\\six\\Same.gif", L"Same (5).gif"},
        {L"seven", L"D:\\pics\\\u00C9t\u00E9.gif", L"\u00C9t\u00E9.gif"},
        {L"eight", L"D:\\pics\\eight\\\u00E9T\u00C9.gif", L"\u00E9T\u00C9 (2).gif"},  // beyond a-z
        {L"nine", L"D:\\pics\\nine", L""},                              // no name: not copied
        {L"ten", L"D:\\pics\\ten\\other.gif", L"other.gif"},
    };
    VCommandParameterPairList images;
    for (const Row& row : rows)
        ASSERT_NE(images.AddPair(row.type, row.picture), nullptr);
    const VString roles[4] = {VString(L"D:\\roles\\same (3).gif"), VString(), VString(L"D:\\roles\\nine"),
                              VString(L"D:\\roles\\link.gif")};
    FileTypePictureNames names;
    EXPECT_FALSE(names.BuiltFor(images));
    names.Build(images, roles, 4);
    EXPECT_TRUE(names.BuiltFor(images));
    const VLinkedListItem* item = images.head;
    for (const Row& row : rows) {
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Text(names.NameOf(*static_cast<const VCommandParameterPair*>(item))), row.name) << Utf8(row.type);
        item = item->next;
    }
    // A list that grew is worked out again.
    ASSERT_NE(images.AddPair(L"eleven", L"D:\\pics\\x.gif"), nullptr);
    EXPECT_FALSE(names.BuiltFor(images));
}
