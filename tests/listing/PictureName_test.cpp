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
        {true, L"D:\\Pics\\.png", L"icons", L"", L"icons/urlfldr.gif"},         // an extension alone
        {true, L"D:\\Pics\\.top.png", L"icons", L".top.png", L"icons/.top.png"},  // a name after a dot
        {true, L"plain.gif", L"a&b", L"plain.gif", L"a&b/plain.gif"},
        {false, L"", L"", L"", L"urlfldr.gif"},
        // An absolute image folder: a browser would read "Z:" as a scheme.
        {true, L"D:\\Pics\\My Folder.GIF", L"Z:/my pics/icons", L"My Folder.GIF",
         L"file:///Z:/my%20pics/icons/My%20Folder.GIF"},
        {false, L"", L"Z:\\a#b\\icons", L"", L"file:///Z:/a%23b/icons/urlfldr.gif"},
        {false, L"", L"//server/share/icons", L"", L"file://server/share/icons/urlfldr.gif"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(PictureName(c.userPicture)), c.name) << Utf8(c.userPicture);
        PictureChoices choices;
        choices.overrideImage = c.overrideImage;
        choices.images[FolderPicture] = VString(c.userPicture);
        PictureNames names;
        names.Build(choices, nullptr);
        const VString& chosen = names.Role(FolderPicture);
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
        {L"eleven", L"D:\\pics\\eleven\\LINK.gif", L"LINK (2).gif"},  // a role picture's name
    };
    VCommandParameterPairList images;
    for (const Row& row : rows)
        ASSERT_NE(images.AddPair(row.type, row.picture), nullptr);
    PictureChoices choices;
    choices.overrideImage = true;
    choices.images[0] = VString(L"D:\\roles\\same (3).gif");
    choices.images[2] = VString(L"D:\\roles\\nine");
    choices.images[3] = VString(L"D:\\roles\\link.gif");
    PictureNames names;
    EXPECT_FALSE(names.BuiltFor(images));
    names.Build(choices, &images);
    EXPECT_TRUE(names.BuiltFor(images));
    const VLinkedListItem* item = images.head;
    for (const Row& row : rows) {
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Text(names.NameOf(*static_cast<const VCommandParameterPair*>(item))), row.name) << Utf8(row.type);
        item = item->next;
    }
    // A list that grew is worked out again.
    ASSERT_NE(images.AddPair(L"twelve", L"D:\\pics\\x.gif"), nullptr);
    EXPECT_FALSE(names.BuiltFor(images));
}

// A picture of the user's named like one of the program's own pictures that
// the run writes (the menu script too, which may share the folder) gets a
// number, whichever place it takes: background, role or file type. A role
// picture keeps the name of the standard picture it replaces, which the run
// then does not write; the names the run does not write stay free.
TEST(PictureName, PicturesOfTheUsersNamedLikeTheProgramsGetANameOfTheirOwn)
{
    struct Picture {
        const wchar_t* path;  // "" for none
        const wchar_t* name;  // the name the page uses
    };
    struct Scenario {
        const char* what;
        bool overrideImage;
        bool allFiles;
        bool menu;
        Picture background;
        Picture roles[4];  // heading, closed folder, open folder, link
        std::vector<Picture> fileTypes;
    };
    const Picture kHeading = {L"", L"urlfldr.top.gif"};
    const Picture kClosed = {L"", L"urlfldr.gif"};
    const Picture kOpen = {L"", L"urlfldro.gif"};
    const Picture kLink = {L"", L"url.gif"};
    const Scenario scenarios[] = {
        {"file types named like the standard pictures",
         true, false, false, {L"", L""}, {kHeading, kClosed, kOpen, kLink},
         {{L"D:\\p\\url.gif", L"url (2).gif"},
          {L"D:\\p\\FOLDER.GIF", L"FOLDER (2).GIF"},
          {L"D:\\p\\urlchg.gif", L"urlchg (2).gif"},
          {L"D:\\p\\URLFLDR.TOP.GIF", L"URLFLDR.TOP (2).GIF"},
          {L"D:\\p\\valid-xhtml10.gif", L"valid-xhtml10 (2).gif"},
          // Not written by this run.
          {L"D:\\p\\word.gif", L"word.gif"},
          {L"D:\\p\\CascadeMenu.js", L"CascadeMenu.js"},
          // The same file again is the same picture.
          {L"d:\\P\\Url.gif", L"url (2).gif"}}},
        {"file-type icons with all files listed, the menu script in the Menu style",
         true, true, true, {L"", L""}, {kHeading, kClosed, kOpen, kLink},
         {{L"D:\\p\\word.gif", L"word (2).gif"},
          {L"D:\\p\\Project.gif", L"Project (2).gif"},
          {L"D:\\p\\cascademenu.js", L"cascademenu (2).js"},
          // A number the user's own name takes is passed over.
          {L"D:\\p\\file.gif", L"file (3).gif"},
          {L"D:\\q\\file (2).gif", L"file (2).gif"}}},
        {"role pictures",
         true, false, false, {L"", L""},
         {{L"D:\\p\\urlchg.gif", L"urlchg (2).gif"},         // written for every page
          {L"D:\\p\\urlfldro.gif", L"urlfldro (2).gif"},     // the open folder's, written
          kOpen,
          {L"D:\\p\\url.gif", L"url.gif"}},                  // its own role's: in its place
         {{L"E:\\q\\url.gif", L"url (2).gif"},                // another file
          {L"D:\\P\\URL.GIF", L"url.gif"},                    // the link picture itself
          {L"E:\\q\\urlfldro.gif", L"urlfldro (3).gif"}}},
        {"roles swapped: neither standard picture is written",
         true, false, false, {L"", L""},
         {kHeading, {L"D:\\p\\urlfldro.gif", L"urlfldro.gif"}, {L"D:\\p\\urlfldr.gif", L"urlfldr.gif"}, kLink},
         {}},
        {"two roles, two files of one name",
         true, false, false, {L"", L""},
         {{L"D:\\a\\x.gif", L"x.gif"}, {L"D:\\b\\x.gif", L"x (2).gif"}, {L"D:\\a\\X.GIF", L"x.gif"}, kLink},
         {}},
        {"a background named like a standard picture",
         false, false, false, {L"D:\\p\\url.gif", L"url (2).gif"}, {kHeading, kClosed, kOpen, kLink},
         // Without override no file-type picture is copied or renamed.
         {{L"D:\\q\\url (2).gif", L"url (2).gif"}}},
        {"a background, a link picture and a file type of one name",
         true, false, false, {L"D:\\p\\url.gif", L"url.gif"},
         {kHeading, kClosed, kOpen, {L"E:\\q\\url.gif", L"url (2).gif"}},
         {{L"F:\\r\\url.gif", L"url (3).gif"}, {L"D:\\p\\url.gif", L"url.gif"}}},
        {"a picture without a name counts as not chosen",
         true, false, false, {L"D:\\p\\noname", L""},
         {kHeading, {L"D:\\p\\folder", L"urlfldr.gif"}, kOpen, kLink},
         {{L"D:\\p\\urlfldr.gif", L"urlfldr (2).gif"}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.what);
        PictureChoices choices;
        choices.overrideImage = s.overrideImage;
        choices.includeAllFiles = s.allFiles;
        choices.menuStyle = s.menu;
        choices.bgImage = VString(s.background.path);
        for (int role = 0; role < 4; ++role)
            choices.images[role] = VString(s.roles[role].path);
        VCommandParameterPairList fileImages;
        for (size_t i = 0; i < s.fileTypes.size(); ++i)
            ASSERT_NE(fileImages.AddPair((L"t" + std::to_wstring(i)).c_str(), s.fileTypes[i].path), nullptr);
        PictureNames names;
        names.Build(choices, &fileImages);
        EXPECT_EQ(Text(names.Background()), s.background.name);
        for (int role = 0; role < 4; ++role) {
            EXPECT_EQ(Text(names.Role(role)), s.roles[role].name) << role;
        }
        // The names of the background and the roles are the same without the list.
        PictureNames withoutList;
        withoutList.Build(choices, nullptr);
        EXPECT_EQ(Text(withoutList.Background()), s.background.name);
        for (int role = 0; role < 4; ++role) {
            EXPECT_EQ(Text(withoutList.Role(role)), s.roles[role].name) << role;
        }
        if (!s.overrideImage)
            continue;
        const VLinkedListItem* item = fileImages.head;
        for (const Picture& picture : s.fileTypes) {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(Text(names.NameOf(*static_cast<const VCommandParameterPair*>(item))), picture.name)
                << Utf8(picture.path);
            item = item->next;
        }
    }
}

// A picture is named as the file system names the file its path leads to:
// a name typed with a dot or blank at its end, by its short name, in
// another case or after "/" is the file's own; a path that finds no file
// keeps its typed name, as the system would write it. Wildcards name no
// one file and are not looked up; a stream (":" in the name) is refused,
// beside a drive-relative path, which is not one.
TEST(PictureName, APictureIsNamedAsTheFileSystemNamesItsFile)
{
    ScratchFolder scratch(L"bg-names");
    const std::wstring folder = scratch.Folder(L"p");
    scratch.File(L"p\\Url.gif", "GIF89a url");
    const std::wstring shortName = ShortNameOf(scratch.File(L"p\\urlfldr.top.gif", "GIF89a top"));
    scratch.File(L"p\\noext", "no extension");
    if (shortName.empty())
        SKIP_OR_FAIL_UNDER_CI("the volume gives no short names");
    const struct {
        std::wstring path;
        const wchar_t* name;  // "" for none
        bool refused;
    } cases[] = {
        {folder + L"\\url.gif.", L"Url.gif", false},
        {folder + L"\\url.gif ", L"Url.gif", false},
        {folder + L"\\URL.GIF . ", L"Url.gif", false},
        {folder + L"\\" + shortName, L"urlfldr.top.gif", false},
        {scratch.Root() + L"/p/URL.gif", L"Url.gif", false},
        {folder + L"\\missing.gif. ", L"missing.gif", false},
        {folder + L"\\noext.", L"", false},
        {folder + L"\\*.gif", L"*.gif", false},
        {folder + L"\\u?l.gif", L"u?l.gif", false},
        {folder + L"\\url.gif::$DATA", L"", true},
        {folder + L"\\url.gif:alt", L"", true},
        {L"C:url.gif", L"C:url.gif", false},  // not there: named as typed
        {L"", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.path));
        const UserPicture picture = ReadUserPicture(VString(c.path.c_str()));
        EXPECT_EQ(Text(picture.name), c.name);
        EXPECT_EQ(picture.refused, c.refused);
    }
    // The copy is made from the file the name was found for, by that name.
    EXPECT_EQ(Text(ReadUserPicture(VString((folder + L"\\URL.gif .").c_str())).source), folder + L"\\Url.gif");
    EXPECT_EQ(Text(ReadUserPicture(VString((folder + L"\\" + shortName).c_str())).source),
              folder + L"\\urlfldr.top.gif");
}

// A name the system could read as another file's short name (an 8.3 name
// holding "~") gets a number, as a taken name does; a longer name holding
// "~" does not. A name Windows reads as a device gets one where Windows reads
// the device's name, so that no number names it (and the naming ends). A
// refused picture is counted, and is not named.
TEST(PictureName, NamesThatLeadElsewhereGetANumber)
{
    const struct {
        const wchar_t* path;
        const wchar_t* name;
    } rows[] = {
        {L"D:\\p\\URLF~YKY.GIF", L"URLF~YKY (2).GIF"}, {L"D:\\p\\page~1.htm", L"page~1 (2).htm"},
        {L"D:\\p\\a~b", L""},  // no name at all
        {L"D:\\p\\longname~1.gif", L"longname~1.gif"},     {L"D:\\p\\a~b c.gif", L"a~b c.gif"},
        {L"D:\\p\\a~b.jpeg", L"a~b.jpeg"},                 {L"D:\\p\\a~b.c.gif", L"a~b.c.gif"},
        {L"D:\\p\\x.gif:alt", L""},
        {L"D:\\p\\nul.gif", L"nul (2).gif"},               {L"D:\\p\\con.txt.gif", L"con (2).txt.gif"},
        {L"D:\\p\\AUX .b.c.GIF", L"AUX  (2).b.c.GIF"},       {L"D:\\p\\com1.gif.gif", L"com1 (2).gif.gif"},
        {L"D:\\q\\con.txt.gif", L"con (3).txt.gif"},
    };
    VCommandParameterPairList images;
    for (const auto& row : rows)
        ASSERT_NE(images.AddPair(L"t", row.path), nullptr);
    PictureChoices choices;
    choices.overrideImage = true;
    PictureNames names;
    names.Build(choices, &images);
    const VLinkedListItem* item = images.head;
    for (const auto& row : rows) {
        EXPECT_EQ(Text(names.NameOf(*static_cast<const VCommandParameterPair*>(item))), row.name) << Utf8(row.path);
        item = item->next;
    }
    EXPECT_EQ(1u, names.Refused());
    EXPECT_EQ(Text(names.FirstRefused()), L"D:\\p\\x.gif:alt");
}

// The names Windows reads as devices in a plain path, each beside a name
// like it that is a file's: the device's name in any case, with or without
// an extension, with blanks before the extension and dots and blanks at
// the end, and the superscript digits that Windows takes for COM and LPT.
TEST(PictureName, NamesWindowsReadsAsDevices)
{
    const struct {
        const wchar_t* name;
        bool device;
    } cases[] = {
        {L"CON", true},           {L"con.gif", true},        {L"Con.tar.gz", true},    {L"CONS.gif", false},
        {L"ACON.gif", false},     {L"PRN.gif", true},        {L"prn1.gif", false},     {L"aux", true},
        {L"aux .gif", true},      {L"aux.gif. ", true},      {L" aux.gif", false},     {L"aux_.gif", false},
        {L"NUL.", true},          {L"nul.gif", true},        {L"null.gif", false},     {L"nu.gif", false},
        {L"COM1.gif", true},      {L"com9", true},           {L"COM0.gif", true},      {L"COM10.gif", false},
        {L"COM.gif", false},      {L"COMA.gif", false},      {L"com\u00B9.gif", true}, {L"COM\u00B2", true},
        {L"com\u00B3.gif", true}, {L"com\u2074.gif", false}, {L"LPT1.gif", true},      {L"lpt9.GIF", true},
        {L"LPT10.gif", false},    {L"lpt\u00B2.gif", true},  {L"LPTX.gif", false},     {L"CONIN$", true},
        {L"conin$.gif", true},    {L"CONOUT$.gif", true},    {L"CONIN.gif", false},    {L"CONOUT.gif", false},
        {L"CONIN$$.gif", false},  {L"url.gif", false},       {L"", false},             {L"NUL (2).gif", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamesDevice(c.name), c.device) << Utf8(c.name);
    EXPECT_FALSE(NamesDevice(nullptr));
}
