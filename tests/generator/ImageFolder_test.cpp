// The files beside the page: image folder, background and own pictures,
// standard pictures, file-type icons, menu script; and the extractor that
// writes the program's own files.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "CiSkip.h"
#include "HostFiles.h"
#include "PageAddresses.h"
#include "PageFixture.h"
#include "PageSections.h"
#include "ReplacingFile.h"
#include "ResourceExtractor.h"
#include "WindowsPathLimit.h"

namespace {

const wchar_t* const kStandardPictures[] = {L"folder.gif", L"url.gif", L"urlchg.gif", L"urlfldr.gif",
                                            L"urlfldr.top.gif", L"urlfldro.gif", L"valid-xhtml10.gif"};
const wchar_t* const kFileTypeIcons[] = {L"acrobat.gif", L"excel.gif", L"exe.gif",   L"file.gif",
                                         L"help.gif",    L"image.gif", L"powerpoint.gif", L"project.gif",
                                         L"sound.gif",   L"video.gif", L"web.gif",   L"php.gif",
                                         L"word.gif",    L"zip.gif"};

// A small picture of the user's, with recognisable bytes.
std::string UserPictureBytes(const std::wstring& tag)
{
    return "GIF89a user " + Utf8(tag);
}

struct FolderCase {
    const char* name;
    // Adjusts the options; pictures the case needs are made in scratch.
    std::function<void(ScratchFolder&, PageOptions&)> setUp;
    // Files (relative to the scratch folder) and the bytes they must hold:
    // a resource name for a standard file, "user:<tag>" for a user picture.
    std::vector<std::pair<const wchar_t*, const wchar_t*>> present;
    std::vector<const wchar_t*> absent;
};

std::string ExpectedBytes(const std::wstring& source)
{
    if (source.compare(0, 5, L"user:") == 0)
        return UserPictureBytes(source.substr(5));
    return ResourceBytes(source.c_str());
}

std::wstring UserPicture(ScratchFolder& scratch, const std::wstring& relative, const std::wstring& tag)
{
    return scratch.File(relative, UserPictureBytes(tag));
}

const FolderCase kFolderCases[] = {
    {"DefaultFolderStyle",
     [](ScratchFolder&, PageOptions& o) { o.animation = VString(L"Folder"); },
     {{L"site\\icons\\folder.gif", L"FOLDER.GIF"},
      {L"site\\icons\\url.gif", L"URL.GIF"},
      {L"site\\icons\\urlchg.gif", L"URLCHG.GIF"},
      {L"site\\icons\\urlfldr.gif", L"URLFLDR.GIF"},
      {L"site\\icons\\urlfldr.top.gif", L"URLFLDR.TOP.GIF"},
      {L"site\\icons\\urlfldro.gif", L"URLFLDRO.GIF"},
      {L"site\\icons\\valid-xhtml10.gif", L"VALID-XHTML10.GIF"}},
     {L"site\\CascadeMenu.js", L"site\\icons\\CascadeMenu.js", L"site\\icons\\acrobat.gif", L"site\\icons\\zip.gif"}},
    {"MenuScriptBesideThePage",
     [](ScratchFolder&, PageOptions& o) { o.animation = VString(L"MENU"); },
     {{L"site\\CascadeMenu.js", L"CASCADEMENU.JS"}, {L"site\\icons\\url.gif", L"URL.GIF"}},
     {L"site\\icons\\CascadeMenu.js"}},
    {"NoMenuScriptForAnotherText",
     [](ScratchFolder&, PageOptions& o) { o.animation = VString(L"Menu "); },
     {{L"site\\icons\\url.gif", L"URL.GIF"}},
     {L"site\\CascadeMenu.js"}},
    {"AllFilesListedWritesTheFileTypeIcons",
     [](ScratchFolder&, PageOptions& o) { o.includeAllFiles = true; },
     {{L"site\\icons\\acrobat.gif", L"ACROBAT.GIF"},
      {L"site\\icons\\powerpoint.gif", L"POWERPOINT.GIF"},
      {L"site\\icons\\project.gif", L"PROJECT.GIF"},
      {L"site\\icons\\zip.gif", L"ZIP.GIF"},
      {L"site\\icons\\folder.gif", L"FOLDER.GIF"}},
     {}},
    {"AbsoluteImagePathWithSlashes",
     [](ScratchFolder& s, PageOptions& o) {
         std::wstring path = s.Path(L"elsewhere\\pics");
         for (wchar_t& ch : path)
             if (ch == L'\\')
                 ch = L'/';
         o.iconPath = VString(path.c_str());
     },
     {{L"elsewhere\\pics\\url.gif", L"URL.GIF"}, {L"elsewhere\\pics\\valid-xhtml10.gif", L"VALID-XHTML10.GIF"}},
     {L"site\\icons\\url.gif"}},
    {"RelativeImagePathMadeWithItsParents",
     [](ScratchFolder&, PageOptions& o) { o.iconPath = VString(L"art/icons"); },
     {{L"site\\art\\icons\\urlfldro.gif", L"URLFLDRO.GIF"}},
     {L"site\\icons\\urlfldro.gif"}},
    {"EmptyImagePathPutsThePicturesBesideThePage",
     [](ScratchFolder&, PageOptions& o) { o.iconPath = VString(L""); },
     {{L"site\\url.gif", L"URL.GIF"}, {L"site\\valid-xhtml10.gif", L"VALID-XHTML10.GIF"}},
     {L"site\\icons\\url.gif"}},
    {"TextOnlyPageStillGetsThePictures",
     [](ScratchFolder&, PageOptions& o) { o.textOnly = true; },
     {{L"site\\icons\\urlfldr.gif", L"URLFLDR.GIF"}},
     {}},
    {"OwnPicturesReplaceTheStandardOnes",
     [](ScratchFolder& s, PageOptions& o) {
         o.overrideImage = true;
         o.images[0] = VString(UserPicture(s, L"pics\\Top.PNG", L"top").c_str());
         o.images[1] = VString(UserPicture(s, L"pics\\closed.gif", L"closed").c_str());
         o.images[2] = VString(UserPicture(s, L"pics\\Open Folder.gif", L"open").c_str());
         o.images[3] = VString(UserPicture(s, L"pics\\link.png", L"link").c_str());
     },
     {{L"site\\icons\\Top.PNG", L"user:top"},
      {L"site\\icons\\closed.gif", L"user:closed"},
      {L"site\\icons\\Open Folder.gif", L"user:open"},
      {L"site\\icons\\link.png", L"user:link"},
      {L"site\\icons\\folder.gif", L"FOLDER.GIF"},
      {L"site\\icons\\urlchg.gif", L"URLCHG.GIF"}},
     {L"site\\icons\\url.gif", L"site\\icons\\urlfldr.gif", L"site\\icons\\urlfldro.gif",
      L"site\\icons\\urlfldr.top.gif"}},
    {"OwnPicturesIgnoredWithoutOverride",
     [](ScratchFolder& s, PageOptions& o) {
         o.images[3] = VString(UserPicture(s, L"pics\\link.png", L"link").c_str());
     },
     {{L"site\\icons\\url.gif", L"URL.GIF"}},
     {L"site\\icons\\link.png"}},
    {"OwnPictureWithoutNameCountsAsNotChosen",
     [](ScratchFolder& s, PageOptions& o) {
         o.overrideImage = true;
         o.images[1] = VString(UserPicture(s, L"pics\\folder", L"noname").c_str());
         o.images[2] = VString(L"C:\\Pics\\");
     },
     {{L"site\\icons\\urlfldr.gif", L"URLFLDR.GIF"}, {L"site\\icons\\urlfldro.gif", L"URLFLDRO.GIF"}},
     {}},
    {"OwnPictureThatCannotBeCopied",
     [](ScratchFolder& s, PageOptions& o) {
         o.overrideImage = true;
         o.images[3] = VString(s.Path(L"pics\\missing.png").c_str());
     },
     {},
     {L"site\\icons\\missing.png", L"site\\icons\\url.gif"}},
    {"BackgroundPictureUnderItsOwnName",
     [](ScratchFolder& s, PageOptions& o) { o.bgImage = VString(UserPicture(s, L"pics\\sky blue.jpg", L"sky").c_str()); },
     {{L"site\\icons\\sky blue.jpg", L"user:sky"}},
     {}},
    {"BackgroundPictureNamedLikeAStandardOneBesideIt",
     [](ScratchFolder& s, PageOptions& o) { o.bgImage = VString(UserPicture(s, L"pics\\url.gif", L"bg").c_str()); },
     {{L"site\\icons\\url.gif", L"URL.GIF"}, {L"site\\icons\\url (2).gif", L"user:bg"}},
     {}},
};

class ImageFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ImageFolder, WritesTheFilesOfItsCase)
{
    const FolderCase& c = GetParam();
    ScratchFolder scratch;
    scratch.Folder(L"fav");
    scratch.Folder(L"site");
    PageOptions options = BasicOptions(scratch.Path(L"fav"), scratch.Path(L"site\\links.htm"));
    c.setUp(scratch, options);
    RunJob(options);
    for (const auto& file : c.present) {
        const std::wstring path = scratch.Path(file.first);
        ASSERT_TRUE(FileExists(path)) << Utf8(file.first);
        const std::string expected = ExpectedBytes(file.second);
        ASSERT_FALSE(expected.empty()) << Utf8(file.second);
        EXPECT_TRUE(ReadBytes(path) == expected) << Utf8(file.first);
    }
    for (const wchar_t* file : c.absent)
        EXPECT_FALSE(FileExists(scratch.Path(file))) << Utf8(file);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageFolder, ::testing::ValuesIn(kFolderCases),
                         [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST(ImageFolderFiles, StandardSetAndTheFileTypeIconsNothingElse)
{
    for (bool allFiles : {false, true}) {
        ScratchFolder scratch;
        scratch.Folder(L"fav");
        scratch.Folder(L"site");
        PageOptions options = BasicOptions(scratch.Path(L"fav"), scratch.Path(L"site\\links.htm"));
        options.includeAllFiles = allFiles;
        RunJob(options);
        const size_t standard = sizeof kStandardPictures / sizeof kStandardPictures[0];
        const size_t icons = sizeof kFileTypeIcons / sizeof kFileTypeIcons[0];
        EXPECT_EQ(allFiles ? standard + icons : standard, FilesIn(scratch.Path(L"site\\icons")).size());
        for (const wchar_t* name : kStandardPictures)
            EXPECT_TRUE(FileExists(scratch.Path(std::wstring(L"site\\icons\\") + name))) << Utf8(name);
        for (const wchar_t* name : kFileTypeIcons)
            EXPECT_EQ(allFiles, FileExists(scratch.Path(std::wstring(L"site\\icons\\") + name))) << Utf8(name);
        // The page and nothing else beside it.
        EXPECT_EQ(1u, FilesIn(scratch.Path(L"site")).size());
    }
}

// The path of the picture the page shows for the listed file of that name
// (as its link's text), from the page at pagePath.
std::wstring PictureShownFor(const std::string& page, const std::string& name, const std::wstring& pagePath)
{
    const size_t item = page.find("\" />" + name + "</a>");
    const size_t src = page.rfind("src=\"", item);
    if (item == std::string::npos || src == std::string::npos)
        return L"";
    const std::string address = page.substr(src + 5, page.find('"', src + 5) - src - 5);
    return PathOfAddress(address, pagePath);
}

// The user's file-type pictures are copied only with override, each under
// the name by which the page shows it: two files of one name, in any case,
// are two pictures, and each type shows its own; one file named by two
// types, in another case, is one.
TEST(ImageFolderFiles, FileTypePicturesCopiedOnlyWithOverrideEachUnderTheNameThePageShows)
{
    for (bool overrideImage : {true, false}) {
        SCOPED_TRACE(overrideImage);
        ScratchFolder scratch;
        for (const wchar_t* file : {L"fav\\a.doc", L"fav\\b.docx", L"fav\\c.pdf", L"fav\\d.dot"})
            scratch.File(file, "listed");
        const std::wstring pagePath = scratch.Folder(L"site") + L"\\links.htm";
        const std::wstring first = UserPicture(scratch, L"one\\doc.gif", L"first");
        const std::wstring second = UserPicture(scratch, L"two\\Doc.gif", L"second");
        const std::wstring pdf = UserPicture(scratch, L"one\\pdf.png", L"pdf");
        PageOptions options = BasicOptions(scratch.Path(L"fav"), pagePath);
        options.overrideImage = overrideImage;
        options.includeAllFiles = true;
        Process job(options);
        FixEnvironment(job);
        job.fileImages.AddPair(L"doc", first.c_str());
        job.fileImages.AddPair(L"pdf", pdf.c_str());
        job.fileImages.AddPair(L"docx", second.c_str());
        job.fileImages.AddPair(L"dot", scratch.Path(L"ONE\\DOC.GIF").c_str());
        job.fileImages.AddPair(L"none", scratch.Path(L"one\\noextension").c_str());
        job.Run();
        EXPECT_TRUE(job.PicturesWritten());

        const std::string page = PageText(ReadBytes(pagePath));
        const struct {
            const char* item;
            std::string shows;
        } items[] = {
            {"a", overrideImage ? UserPictureBytes(L"first") : ResourceBytes(L"WORD.GIF")},
            {"b", overrideImage ? UserPictureBytes(L"second") : ResourceBytes(L"FILE.GIF")},
            {"c", overrideImage ? UserPictureBytes(L"pdf") : ResourceBytes(L"ACROBAT.GIF")},
            {"d", overrideImage ? UserPictureBytes(L"first") : ResourceBytes(L"FILE.GIF")},
        };
        for (const auto& item : items) {
            const std::wstring shown = PictureShownFor(page, item.item, pagePath);
            EXPECT_TRUE(!shown.empty() && ReadBytes(shown) == item.shows) << item.item << "\n" << page;
        }
        // The standard pictures and file-type icons, and three of the user's.
        EXPECT_EQ((overrideImage ? 3u : 0u) + 21u, FilesIn(scratch.Path(L"site\\icons")).size());
        EXPECT_EQ(overrideImage, FileExists(scratch.Path(L"site\\icons\\Doc (2).gif")));
    }
}

// A picture of the page and the bytes it must lead to.
struct Shown {
    const char* what;
    std::string address;
    std::string bytes;
};

// Each picture leads from the page at pagePath to its bytes, and every
// local address of the page to a file.
void ExpectEachLeadsToItsBytes(const std::vector<Shown>& shown, const std::string& page, const std::wstring& pagePath)
{
    for (const Shown& item : shown) {
        SCOPED_TRACE(item.what);
        ASSERT_FALSE(item.address.empty()) << page;
        EXPECT_TRUE(ReadBytes(PathOfAddress(item.address, pagePath)) == item.bytes) << item.address;
    }
    for (const std::string& address : LocalAddresses(page)) {
        const std::wstring path = PathOfAddress(address, pagePath);
        EXPECT_TRUE(!path.empty() && FileExists(path)) << address;
    }
}

// Pictures of the user's named like the program's own, or like each other,
// each get a name of their own in the pictures folder: every item shows
// the picture that belongs to it, the program's where it is the program's,
// and every address of the page leads to a file of the run. The run names
// its pictures once, for the page and for the pictures folder alike: a
// file-type picture whose own name is "url (2).gif" beside a closed-folder
// picture "url.gif" (which the link picture's name pushes to a number)
// leaves every address leading to the bytes it should. And a picture of the
// user's named like the short name that a program picture gets in the
// folder is no way into that picture.
TEST(ImageFolderFiles, PicturesOfTheUsersShowBesideTheProgramsUnderOneNaming)
{
    // The short name the system gives a file named like the heading picture.
    ScratchFolder probe;
    const std::wstring shortName = ShortNameOf(UserPicture(probe, L"urlfldr.top.gif", L"probe"));

    // A picture of the page (before its marker, or after it for the
    // heading) and its bytes: "user:<tag>" or a resource.
    struct Item {
        const char* what;
        const char* marker;
        const wchar_t* bytes;
    };
    struct Case {
        const char* name;
        std::vector<const wchar_t*> styles;
        std::vector<const wchar_t*> listed;  // other files of fav
        // The pictures; each of the user's made in scratch with its tag.
        std::function<void(ScratchFolder&, PageOptions&)> options;
        std::function<void(ScratchFolder&, Process&)> fileImages;
        std::vector<Item> shown;
        const wchar_t* background;  // its tag, or null
        const char* openAddress;    // in the Folder style's script, or null
        const wchar_t* openTag;
        // Files of site\icons and the bytes they hold ("" for none there).
        std::vector<std::pair<const wchar_t*, const wchar_t*>> files;
        size_t count;  // files in site\icons; 0: not counted
        bool needsShortNames;
    };
    const Case cases[] = {
        {"named like the program's pictures",
         {L"None", L"Folder", L"Menu"},
         {L"fav\\a.doc", L"fav\\b.pdf", L"fav\\c.zip", L"fav\\d.txt"},
         [](ScratchFolder& s, PageOptions& o) {
             o.bgImage = VString(UserPicture(s, L"bg\\valid-xhtml10.gif", L"background").c_str());
             o.images[1] = VString(UserPicture(s, L"role\\url.gif", L"closed").c_str());
             o.images[2] = VString(UserPicture(s, L"role\\word.gif", L"open").c_str());
         },
         [](ScratchFolder& s, Process& j) {
             j.fileImages.AddPair(L"doc", UserPicture(s, L"types\\word.gif", L"doc").c_str());
             j.fileImages.AddPair(L"pdf", UserPicture(s, L"types\\url.gif", L"pdf").c_str());
             j.fileImages.AddPair(L"zip", UserPicture(s, L"types\\folder.gif", L"zip").c_str());
         },
         {{"link", "\" />Link</a>", L"URL.GIF"},
          {"closed folder", "\" /> Sub<", L"user:closed"},
          {"doc", "\" />a</a>", L"user:doc"},
          {"pdf", "\" />b</a>", L"user:pdf"},
          {"zip", "\" />c</a>", L"user:zip"},
          {"txt", "\" />d</a>", L"FILE.GIF"},
          {"heading", "<div class=\"head\"", L"URLFLDR.TOP.GIF"},
          {"badge", "alt=\"Valid XHTML 1.0!\"", L"VALID-XHTML10.GIF"}},
         L"background",
         "icons/word%20(2).gif",
         L"open",
         // The program's own pictures whole under their names, the user's beside them.
         {{L"url.gif", L"URL.GIF"},
          {L"word.gif", L"WORD.GIF"},
          {L"folder.gif", L"FOLDER.GIF"},
          {L"urlfldro.gif", L""},  // the open folder's own picture stands for it
          {L"urlfldr.gif", L""},
          {L"valid-xhtml10.gif", L"VALID-XHTML10.GIF"},
          {L"valid-xhtml10 (2).gif", L"user:background"},
          {L"url (2).gif", L"user:closed"},
          {L"word (2).gif", L"user:open"},
          {L"word (3).gif", L"user:doc"},
          {L"url (3).gif", L"user:pdf"},
          {L"folder (2).gif", L"user:zip"}},
         // 14 icons, folder, url, urlchg, the heading, the badge and six of the user's.
         25,
         false},
        {"one naming for the page and the folder",
         {L"None", L"Folder"},
         {L"fav\\a.pdf", L"fav\\b.zip"},
         [](ScratchFolder& s, PageOptions& o) {
             o.images[FolderPicture] = VString(UserPicture(s, L"role\\url.gif", L"closed").c_str());
         },
         [shortName](ScratchFolder& s, Process& j) {
             j.fileImages.AddPair(L"pdf", UserPicture(s, L"types\\url (2).gif", L"pdf").c_str());
             j.fileImages.AddPair(L"zip", UserPicture(s, L"types\\" + shortName, L"zip").c_str());
         },
         {{"link", "\" />Link</a>", L"URL.GIF"},
          {"closed folder", "\" /> Sub<", L"user:closed"},
          {"pdf", "\" />a</a>", L"user:pdf"},
          {"zip", "\" />b</a>", L"user:zip"},
          {"heading", "<div class=\"head\"", L"URLFLDR.TOP.GIF"}},
         nullptr,
         nullptr,
         nullptr,
         {{L"urlfldr.top.gif", L"URLFLDR.TOP.GIF"}, {L"url.gif", L"URL.GIF"}},
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsShortNames && shortName.empty())
            SKIP_OR_FAIL_UNDER_CI("the volume gives no short names");
        for (const wchar_t* style : c.styles) {
            SCOPED_TRACE(Utf8(style));
            ScratchFolder scratch;
            scratch.File(L"fav\\Link.url", "[InternetShortcut]\r\nURL=http://example.com/\r\n");
            scratch.File(L"fav\\Sub\\Inner.url", "[InternetShortcut]\r\nURL=http://example.com/inner\r\n");
            for (const wchar_t* file : c.listed)
                scratch.File(file, "listed");
            const std::wstring pagePath = scratch.Folder(L"site") + L"\\links.htm";
            PageOptions options = BasicOptions(scratch.Path(L"fav"), pagePath);
            options.animation = VString(style);
            options.includeAllFiles = true;
            options.overrideImage = true;
            c.options(scratch, options);
            Process job(options);
            FixEnvironment(job);
            c.fileImages(scratch, job);
            job.Run();
            EXPECT_TRUE(job.PicturesWritten());
            EXPECT_STREQ(L"", job.pageNamedFile.String());

            const std::string page = PageText(ReadBytes(pagePath));
            std::vector<Shown> shown;
            for (const Item& item : c.shown) {
                const bool before = std::string(item.what) != "heading";
                shown.push_back({item.what, PictureAddressNear(page, item.marker, before), ExpectedBytes(item.bytes)});
            }
            ExpectEachLeadsToItsBytes(shown, page, pagePath);
            // The background, in the style sheet.
            if (c.background != nullptr) {
                const size_t background = page.find("background-image: url(\"");
                ASSERT_NE(background, std::string::npos);
                const size_t start = background + std::string("background-image: url(\"").size();
                const std::string backgroundAddress = page.substr(start, page.find('"', start) - start);
                EXPECT_TRUE(ReadBytes(PathOfAddress(backgroundAddress, pagePath)) == UserPictureBytes(c.background))
                    << backgroundAddress;
            }
            // The open folder, in the Folder style's script.
            if (c.openAddress != nullptr && std::wstring(style) == L"Folder") {
                const std::string open = c.openAddress;
                EXPECT_NE(page.find("\"" + open + "\""), std::string::npos);
                EXPECT_TRUE(ReadBytes(PathOfAddress(open, pagePath)) == UserPictureBytes(c.openTag));
            }
            for (const auto& file : c.files) {
                const std::wstring path = scratch.Path(std::wstring(L"site\\icons\\") + file.first);
                const bool there = *file.second != 0;
                EXPECT_EQ(FileExists(path), there) << Utf8(file.first);
                if (there) {
                    EXPECT_TRUE(ReadBytes(path) == ExpectedBytes(file.second)) << Utf8(file.first);
                }
            }
            if (c.count != 0) {
                EXPECT_EQ(c.count, FilesIn(scratch.Path(L"site\\icons")).size());
            }
            // The menu script beside the page in the Menu style.
            EXPECT_EQ(std::wstring(style) == L"Menu", FileExists(scratch.Path(L"site\\CascadeMenu.js")));
        }
    }
}

// A file of the user's in the pictures folder that the options name as a
// picture is never written over, whether the run uses it (it is used where
// it lies) or not (override off: the window keeps the paths): a program
// picture of its name is written under a number where the page refers to
// it, and not at all where it never does. Also where the options reach the
// folder through another drive letter; a picture named like a device is
// copied under another name all the same; beside a Menu page, a file named
// like the menu script keeps it too; one file named twice, by two drive
// letters, is used in place once. Every address leads to its bytes.
TEST(ImageFolderFiles, AUsersPictureWhereTheRunWritesIsNeverWrittenOver)
{
    struct Case {
        const char* name;
        std::vector<const wchar_t*> files;  // the user's, in site (icons: the pictures folder)
        // Sets the options; drive maps site\icons where the case asks for one.
        std::function<void(ScratchFolder&, const std::wstring& drive, Process&)> setUp;
        std::vector<std::pair<const char*, const wchar_t*>> shown;  // marker -> user's file, or a resource
        std::vector<const wchar_t*> written;  // program files the run writes, as named in site\icons
        std::vector<const wchar_t*> notWritten;
        bool throughDrive = false;
    };
    auto inSite = [](ScratchFolder& scratch, const wchar_t* file) {
        return scratch.Path(std::wstring(L"site\\") + file);
    };
    const Case cases[] = {
        {"link picture, override off",
         {L"icons\\url.gif"},
         [&](ScratchFolder& s, const std::wstring&, Process& j) {
             j.options.images[LinkPicture] = VString(inSite(s, L"icons\\url.gif").c_str());
         },
         {{"\" />Link</a>", L"URL.GIF"}},
         {L"url (2).gif"},
         {}},
        {"file-type picture, override off",
         {L"icons\\acrobat.gif"},
         [&](ScratchFolder& s, const std::wstring&, Process& j) {
             j.options.includeAllFiles = true;
             j.fileImages.AddPair(L"pdf", inSite(s, L"icons\\acrobat.gif").c_str());
         },
         {{"\" />a</a>", L"ACROBAT.GIF"}},
         {L"acrobat (2).gif"},
         {}},
        {"background as the badge",
         {L"icons\\valid-xhtml10.gif"},
         [&](ScratchFolder& s, const std::wstring&, Process& j) {
             j.options.bgImage = VString(inSite(s, L"icons\\valid-xhtml10.gif").c_str());
         },
         {{"alt=\"Valid XHTML 1.0!\"", L"VALID-XHTML10.GIF"}},
         {L"valid-xhtml10 (2).gif"},
         {}},
        {"closed folder as folder.gif through another drive",
         {L"icons\\folder.gif"},
         [&](ScratchFolder&, const std::wstring& drive, Process& j) {
             j.options.overrideImage = true;
             j.options.images[FolderPicture] = VString((drive + L"\\folder.gif").c_str());
         },
         {{"\" /> Sub<", L"icons\\folder.gif"}},
         {L"urlchg.gif"},
         {L"folder (2).gif"},
         true},
        {"open folder as urlchg.gif, heading as urlfldr.top.gif",
         {L"icons\\urlchg.gif", L"icons\\urlfldr.top.gif"},
         [&](ScratchFolder& s, const std::wstring&, Process& j) {
             j.options.overrideImage = true;
             j.options.images[OpenFolderPicture] = VString(inSite(s, L"icons\\urlchg.gif").c_str());
             j.options.images[HeadingPicture] = VString(inSite(s, L"icons\\urlfldr.top.gif").c_str());
         },
         {{"<div class=\"head\"", L"icons\\urlfldr.top.gif"}},
         {L"folder.gif", L"urlfldr.gif"},
         {L"urlchg (2).gif", L"urlfldro.gif", L"urlfldr.top (2).gif"}},
        // Named twice, the second time under another name: copied under that one.
        {"one file as background and heading, the heading through another drive",
         {L"icons\\sky.gif"},
         [&](ScratchFolder& s, const std::wstring& drive, Process& j) {
             j.options.bgImage = VString(inSite(s, L"icons\\sky.gif").c_str());
             j.options.overrideImage = true;
             j.options.images[HeadingPicture] = VString((drive + L"\\sky.gif").c_str());
         },
         {{"<div class=\"head\"", L"icons\\sky.gif"}},
         {L"urlfldr.gif"},
         {L"urlfldr.top.gif"},
         true},
        {"a name like a short name in the pictures folder",
         {L"icons\\ab~12.gif"},
         [&](ScratchFolder& s, const std::wstring&, Process& j) {
             j.options.overrideImage = true;
             j.options.images[FolderPicture] = VString(inSite(s, L"icons\\ab~12.gif").c_str());
         },
         {{"\" /> Sub<", L"icons\\ab~12.gif"}},
         {},
         {L"ab~12 (2).gif"}},
        {"a device's name in the pictures folder",
         {L"icons\\nul.gif"},
         [&](ScratchFolder& s, const std::wstring&, Process& j) {
             j.options.overrideImage = true;
             j.options.images[FolderPicture] = VString((L"\\\\?\\" + inSite(s, L"icons\\nul.gif")).c_str());
         },
         {{"\" /> Sub<", L"icons\\nul.gif"}},
         {L"nul (2).gif"},
         {}},
        {"the menu script's name beside a Menu page",
         {L"CascadeMenu.js"},
         [&](ScratchFolder& s, const std::wstring&, Process& j) {
             j.options.animation = VString(L"Menu");
             j.options.bgImage = VString(inSite(s, L"CascadeMenu.js").c_str());
         },
         {},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        scratch.File(L"fav\\Link.url", "[InternetShortcut]\r\nURL=http://example.com/\r\n");
        scratch.File(L"fav\\Sub\\Inner.url", "[InternetShortcut]\r\nURL=http://example.com/inner\r\n");
        scratch.File(L"fav\\a.pdf", "listed");
        scratch.Folder(L"site\\icons");
        for (const wchar_t* file : c.files)
            ASSERT_TRUE(WriteBytes(L"\\\\?\\" + inSite(scratch, file), UserPictureBytes(file))) << Utf8(file);
        std::unique_ptr<MappedDrive> drive;
        if (c.throughDrive) {
            drive.reset(new MappedDrive(scratch.Path(L"site\\icons")));
            if (drive->Letter().empty())
                SKIP_OR_FAIL_UNDER_CI("no drive letter can be given to a folder here");
        }
        const std::wstring pagePath = inSite(scratch, L"links.htm");
        Process job(BasicOptions(scratch.Path(L"fav"), pagePath));
        FixEnvironment(job);
        c.setUp(scratch, drive ? drive->Letter() : L"", job);
        job.Run();
        EXPECT_TRUE(job.PageWritten());
        EXPECT_TRUE(job.PicturesWritten());
        for (const wchar_t* file : c.files)
            EXPECT_TRUE(ReadBytes(L"\\\\?\\" + inSite(scratch, file)) == UserPictureBytes(file))
                << Utf8(file) << " was written over";

        const std::string page = PageText(ReadBytes(pagePath));
        std::vector<Shown> shown;
        for (const auto& item : c.shown) {
            const std::wstring source = item.second;
            const bool before = std::string(item.first) != "<div class=\"head\"";
            const bool users = source.find(L'\\') != std::wstring::npos;
            shown.push_back({item.first, PictureAddressNear(page, item.first, before),
                             users ? UserPictureBytes(source) : ResourceBytes(source.c_str())});
        }
        ExpectEachLeadsToItsBytes(shown, page, pagePath);
        for (const wchar_t* file : c.written)
            EXPECT_TRUE(FileExists(inSite(scratch, (std::wstring(L"icons\\") + file).c_str()))) << Utf8(file);
        for (const wchar_t* file : c.notWritten)
            EXPECT_FALSE(FileExists(inSite(scratch, (std::wstring(L"icons\\") + file).c_str()))) << Utf8(file);
        if (job.options.animation.Find(L"Menu", true) == 0) {
            EXPECT_NE(page.find("src=\"CascadeMenu%20(2).js\""), std::string::npos);
            EXPECT_TRUE(ReadBytes(inSite(scratch, L"CascadeMenu (2).js")) == ResourceBytes(L"CASCADEMENU.JS"));
        }
    }
}

// The one step through which the run writes beside the page never writes
// onto a file the settings name, whatever the naming made of it: a file of
// the pictures folder that became one of the user's (a hard link to the
// heading picture) after the names were worked out keeps the user's bytes,
// whether the run's copy of the background or the program's menu script
// beside the page would have gone there, and the run counts those files as
// not written.
TEST(ImageFolderFiles, TheRunNeverWritesOntoAFileTheSettingsName)
{
    ScratchFolder scratch;
    scratch.File(L"fav\\Link.url", "[InternetShortcut]\r\nURL=http://example.com/\r\n");
    const std::wstring top = UserPicture(scratch, L"pics\\top.gif", L"top");
    scratch.Folder(L"site\\icons");
    PageOptions options = BasicOptions(scratch.Path(L"fav"), scratch.Path(L"site\\links.htm"));
    options.animation = VString(L"Menu");
    options.overrideImage = true;
    options.images[HeadingPicture] = VString(top.c_str());
    options.bgImage = VString(UserPicture(scratch, L"pics\\sky.gif", L"sky").c_str());
    Process job(options);
    FixEnvironment(job);
    job.NamePictures();
    ASSERT_STREQ(L"sky.gif", job.pictureNames.Background().String());
    ASSERT_STREQ(L"CascadeMenu.js", job.pictureNames.MenuScript().String());
    for (const wchar_t* file : {L"site\\icons\\sky.gif", L"site\\CascadeMenu.js"}) {
        if (!CreateHardLinkW(scratch.Path(file).c_str(), top.c_str(), nullptr))
            SKIP_OR_FAIL_UNDER_CI("no hard link can be made here");
    }
    WriteImageFolder(job);
    EXPECT_FALSE(job.PicturesWritten());
    for (const wchar_t* file : {L"pics\\top.gif", L"site\\icons\\sky.gif", L"site\\CascadeMenu.js"})
        EXPECT_TRUE(ReadBytes(scratch.Path(file)) == UserPictureBytes(L"top")) << Utf8(file);
    EXPECT_TRUE(ReadBytes(scratch.Path(L"site\\icons\\url.gif")) == ResourceBytes(L"URL.GIF"));
}

// The user's pictures in a folder past MAX_PATH, with Windows' limit on
// plain paths in force (copying, moving, deleting and setting attributes
// too): each is copied into the pictures folder and shown, and no plain
// path past the limit was handed to the system.
TEST(ImageFolderFiles, PicturesInAFolderPastMaxPathAreCopied)
{
    ScratchFolder scratch;
    scratch.File(L"fav\\Link.url", "[InternetShortcut]\r\nURL=http://example.com/\r\n");
    scratch.File(L"fav\\a.pdf", "listed");
    std::wstring deep = scratch.Path(L"pics");
    for (wchar_t letter : {L'a', L'b', L'c', L'd', L'e'})
        deep += L"\\" + std::wstring(50, letter);
    ASSERT_TRUE(MakeLongFolder(deep));
    for (const wchar_t* name : {L"sky.gif", L"link.gif", L"pdf.gif"})
        ASSERT_TRUE(WriteLongFile(deep + L"\\" + name, UserPictureBytes(name)));
    const std::wstring pagePath = scratch.Folder(L"site") + L"\\links.htm";
    PageOptions options = BasicOptions(scratch.Path(L"fav"), pagePath);
    options.includeAllFiles = true;
    options.overrideImage = true;
    options.bgImage = VString((deep + L"\\sky.gif").c_str());
    options.images[LinkPicture] = VString((deep + L"\\link.gif").c_str());
    {
        WindowsPathLimit limit;
        ASSERT_TRUE(limit.Active());
        Process job(options);
        FixEnvironment(job);
        job.fileImages.AddPair(L"pdf", (deep + L"\\pdf.gif").c_str());
        job.Run();
        EXPECT_TRUE(job.PageWritten());
        EXPECT_TRUE(job.PicturesWritten()) << Utf8(job.unwrittenFolder.String());
        EXPECT_TRUE(WindowsPathLimit::Refused().empty()) << Utf8(WindowsPathLimit::Refused().front());
    }
    const std::string page = PageText(ReadBytes(pagePath));
    ExpectEachLeadsToItsBytes({
        {"link", PictureAddressNear(page, "\" />Link</a>", true), UserPictureBytes(L"link.gif")},
        {"pdf", PictureAddressNear(page, "\" />a</a>", true), UserPictureBytes(L"pdf.gif")},
    }, page, pagePath);
    EXPECT_TRUE(ReadBytes(scratch.Path(L"site\\icons\\sky.gif")) == UserPictureBytes(L"sky.gif"));
}

TEST(ImageFolderFiles, ReadOnlyPictureStaysAndTheOthersAreWritten)
{
    ScratchFolder scratch;
    scratch.Folder(L"fav");
    const std::wstring locked = scratch.File(L"site\\icons\\url.gif", "old picture");
    const std::wstring oldBadge = scratch.File(L"site\\icons\\valid-xhtml10.gif", "old badge");
    LockedFile lock(locked);
    RunJob(BasicOptions(scratch.Path(L"fav"), scratch.Path(L"site\\links.htm")));
    lock.Release();
    EXPECT_EQ("old picture", ReadBytes(locked));
    EXPECT_TRUE(ReadBytes(oldBadge) == ResourceBytes(L"VALID-XHTML10.GIF"));
    EXPECT_TRUE(ReadBytes(scratch.Path(L"site\\icons\\urlfldro.gif")) == ResourceBytes(L"URLFLDRO.GIF"));
}

TEST(ImageFolderFiles, PathsUseBackslashesAfterTheRun)
{
    ScratchFolder scratch;
    scratch.Folder(L"fav");
    scratch.Folder(L"site");
    std::wstring save = scratch.Path(L"site\\links.htm");
    for (wchar_t& ch : save)
        if (ch == L'\\')
            ch = L'/';
    PageOptions options = BasicOptions(scratch.Path(L"fav"), save);
    options.iconPath = VString(L"art/small/icons");
    Process job(options);
    FixEnvironment(job);
    job.Run();
    EXPECT_EQ(std::wstring::npos, std::wstring(job.options.savePath.String()).find(L'/'));
    EXPECT_STREQ(L"art\\small\\icons", job.options.iconPath.String());
    EXPECT_TRUE(job.PageWritten());
    EXPECT_TRUE(FileExists(scratch.Path(L"site\\art\\small\\icons\\url.gif")));
}

// In the "\\?\" and "\??\" forms "/" is part of a name, which no file may
// hold: such a page is not written, and neither are its pictures, neither
// beside the folders the "/" would separate nor anywhere else; the page path
// stays as it was typed. The same page path in the plain and "\\.\" forms,
// where "/" separates, gives the page and its pictures there, and so does
// the "\??\" form with "\" alone.
TEST(ImageFolderFiles, APagePathThatNamesNoFileGetsNoPictures)
{
    ScratchFolder scratch;
    scratch.Folder(L"fav");
    scratch.Folder(L"out\\real");
    const struct {
        std::wstring page;
        bool written;
    } cases[] = {
        {L"\\\\?\\" + scratch.Path(L"out/real/links.htm"), false},
        {L"\\\\?\\" + scratch.Path(L"out/real") + L"\\links.htm", false},
        {L"\\??\\" + scratch.Path(L"out/real") + L"\\links.htm", false},
        {scratch.Path(L"out/real/links.htm"), true},
        {L"\\\\.\\" + scratch.Path(L"out/real/links.htm"), true},
        {L"\\??\\" + scratch.Path(L"out\\real\\links.htm"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.page));
        PageOptions options = BasicOptions(scratch.Path(L"fav"), c.page);
        options.animation = VString(L"Menu");
        Process job(options);
        FixEnvironment(job);
        job.Run();
        EXPECT_EQ(job.PageWritten(), c.written);
        EXPECT_EQ(job.PicturesWritten(), c.written);
        EXPECT_EQ(FileExists(scratch.Path(L"out\\real\\links.htm")), c.written);
        EXPECT_EQ(FileExists(scratch.Path(L"out\\real\\icons\\url.gif")), c.written);
        EXPECT_EQ(FileExists(scratch.Path(L"out\\real\\CascadeMenu.js")), c.written);
        EXPECT_TRUE(FilesIn(scratch.Path(L"out")).empty());
        EXPECT_FALSE(FolderExists(scratch.Path(L"out\\icons")));
        EXPECT_FALSE(FolderExists(scratch.Path(L"icons")));
        if (!c.written) {
            EXPECT_EQ(std::wstring(job.options.savePath.String()), c.page);
        }
        RemoveTree(scratch.Path(L"out\\real"));
        scratch.Folder(L"out\\real");
    }
}

TEST(ImageFolderFiles, PageWithoutExtensionKeepsItsFolder)
{
    ScratchFolder scratch;
    scratch.Folder(L"fav");
    scratch.Folder(L"site");
    PageOptions options = BasicOptions(scratch.Path(L"fav"), scratch.Path(L"site\\links"));
    options.animation = VString(L"Menu");
    RunJob(options);
    EXPECT_TRUE(FileExists(scratch.Path(L"site\\links")));
    EXPECT_TRUE(FileExists(scratch.Path(L"site\\CascadeMenu.js")));
    EXPECT_TRUE(FileExists(scratch.Path(L"site\\icons\\url.gif")));
}

// A picture chosen from the pictures folder itself is in place already: the
// run has written every picture. One that is not there is still missing,
// whatever path names it.
TEST(ImageFolderFiles, APictureAlreadyInThePicturesFolderIsNoFailure)
{
    struct Case {
        const char* name;
        // The picture's path, given the scratch folder's root as the
        // file system names it and as the case spells it, and a drive
        // letter that maps site\icons.
        std::function<std::wstring(const std::wstring& root, const std::wstring& drive)> picture;
        enum { Picture, Folder, Nothing } there;  // in site\icons under the picture's name
        bool written;                              // PicturesWritten
        bool throughDrive = false;
    };
    auto upper = [](std::wstring text) {
        for (wchar_t& unit : text)
            unit = static_cast<wchar_t>(towupper(unit));
        return text;
    };
    auto slashes = [](std::wstring text) {
        for (wchar_t& unit : text)
            if (unit == L'\\')
                unit = L'/';
        return text;
    };
    using Path = const std::wstring&;
    const Case cases[] = {
        {"SamePath", [](Path r, Path) { return r + L"\\site\\icons\\sky.gif"; }, Case::Picture, true},
        // The picture's name ends at the last "\\" (its name is "SKY.GIF").
        {"OtherCaseAndSlashes", [&](Path r, Path) { return slashes(upper(r + L"\\site\\icons")) + L"\\SKY.GIF"; },
         Case::Picture, true},
        {"DotsBetween", [](Path r, Path) { return r + L"\\site\\.\\art\\..\\icons\\sky.gif"; }, Case::Picture, true},
        {"RelativeToTheCurrentFolder", [](Path, Path) { return std::wstring(L"icons\\sky.gif"); }, Case::Picture,
         true},
        // The same file by another path: a drive letter for the folder.
        {"ThroughAnotherDrive", [](Path, Path d) { return d + L"\\sky.gif"; }, Case::Picture, true, true},
        {"MissingThere", [](Path r, Path) { return r + L"\\site\\icons\\sky.gif"; }, Case::Nothing, false},
        {"MissingElsewhere", [](Path r, Path) { return r + L"\\art\\sky.gif"; }, Case::Nothing, false},
        {"MissingThroughAnotherDrive", [](Path, Path d) { return d + L"\\sky.gif"; }, Case::Nothing, false, true},
        // A folder of that name is no picture.
        {"AFolderThere", [](Path r, Path) { return r + L"\\site\\icons\\sky.gif"; }, Case::Folder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each place that takes a user's picture: background, own picture
        // for a role, file-type picture.
        for (int place = 0; place < 3; ++place) {
            SCOPED_TRACE(place);
            ScratchFolder scratch;
            scratch.Folder(L"fav");
            const std::wstring site = scratch.Folder(L"site");
            const std::wstring inPlace = scratch.Path(L"site\\icons\\sky.gif");
            if (c.there == Case::Picture)
                scratch.File(L"site\\icons\\sky.gif", UserPictureBytes(L"sky"));
            if (c.there == Case::Folder)
                scratch.Folder(L"site\\icons\\sky.gif");
            std::unique_ptr<MappedDrive> drive;
            if (c.throughDrive) {
                drive.reset(new MappedDrive(scratch.Folder(L"site\\icons")));
                if (drive->Letter().empty())
                    SKIP_OR_FAIL_UNDER_CI("no drive letter can be given to a folder here");
            }
            const std::wstring picture = c.picture(scratch.Root(), drive ? drive->Letter() : L"");
            PageOptions options = BasicOptions(scratch.Path(L"fav"), site + L"\\links.htm");
            options.overrideImage = place > 0;
            if (place == 0)
                options.bgImage = VString(picture.c_str());
            if (place == 1)
                options.images[3] = VString(picture.c_str());
            Process job(options);
            FixEnvironment(job);
            if (place == 2)
                job.fileImages.AddPair(L"pdf", picture.c_str());

            wchar_t current[MAX_PATH];
            GetCurrentDirectoryW(MAX_PATH, current);
            ASSERT_TRUE(SetCurrentDirectoryW(site.c_str()));
            job.Run();
            SetCurrentDirectoryW(current);

            EXPECT_EQ(c.written, job.PicturesWritten());
            EXPECT_STREQ(c.written ? L"" : scratch.Path(L"site\\icons").c_str(), job.unwrittenFolder.String());
            EXPECT_EQ(c.there == Case::Picture, ReadBytes(inPlace) == UserPictureBytes(L"sky"));
            EXPECT_TRUE(FileExists(scratch.Path(L"site\\icons\\valid-xhtml10.gif")));
        }
    }
}

// A file of the run whose target is the page itself (one of the program's
// files named like the page, or a picture of the user's reaching the page's
// folder by another path) would replace the page: it is not written, and
// the run names it. A picture of the user's named like the page in the
// page's own folder gets a name of its own. A page beside its pictures
// under another name keeps every picture.
TEST(ImageFolderFiles, AFileWhoseTargetIsThePageIsNotWritten)
{
    struct Case {
        const char* name;
        const wchar_t* page;  // in scratch; with throughDrive, on a drive for site\icons
        std::function<void(ScratchFolder&, Process&)> setUp;
        const wchar_t* kept;  // pageNamedFile; "" for none
        bool throughDrive = false;
        // The user's picture beside the page, under a name of its own.
        const wchar_t* beside = nullptr;
        const wchar_t* tag = nullptr;
    };
    const Case cases[] = {
        {"StandardPicture", L"site\\url.gif", [](ScratchFolder&, Process& j) { j.options.iconPath = VString(L"."); },
         L"url.gif"},
        {"MenuScript", L"site\\CascadeMenu.js",
         [](ScratchFolder&, Process& j) { j.options.animation = VString(L"Menu"); }, L"CascadeMenu.js"},
        {"MenuScriptInOtherCase", L"site\\cascademenu.JS",
         [](ScratchFolder&, Process& j) { j.options.animation = VString(L"menu"); }, L"CascadeMenu.js"},
        {"Background", L"site\\icons\\sky.gif",
         [](ScratchFolder& s, Process& j) {
             j.options.iconPath = VString(L".");
             j.options.bgImage = VString(UserPicture(s, L"art\\sky.gif", L"sky").c_str());
         },
         L"", false, L"site\\icons\\sky (2).gif", L"sky"},
        {"OwnRolePicture", L"site\\link.gif",
         [](ScratchFolder& s, Process& j) {
             j.options.iconPath = VString(L"");
             j.options.overrideImage = true;
             j.options.images[3] = VString(UserPicture(s, L"art\\link.gif", L"link").c_str());
         },
         L"", false, L"site\\link (2).gif", L"link"},
        {"FileTypePicture", L"site\\pdf.gif",
         [](ScratchFolder& s, Process& j) {
             j.options.iconPath = VString(L".\\");
             j.options.overrideImage = true;
             j.fileImages.AddPair(L"pdf", UserPicture(s, L"art\\PDF.GIF", L"pdf").c_str());
         },
         L"", false, L"site\\PDF (2).GIF", L"pdf"},
        {"ThroughAnotherDrive", L"url.gif",
         [](ScratchFolder& s, Process& j) { j.options.iconPath = VString(s.Path(L"site\\icons").c_str()); }, L"url.gif",
         true},
        // Its last name in another case of a letter beyond ASCII.
        {"ThroughAnotherDriveInAnotherCase", L"\u00C4.gif",
         [](ScratchFolder& s, Process& j) {
             j.options.iconPath = VString(s.Path(L"site\\icons").c_str());
             j.options.overrideImage = true;
             j.fileImages.AddPair(L"pdf", UserPicture(s, L"art\\\u00E4.gif", L"a").c_str());
         },
         L"\u00E4.gif", true},
        {"AnotherNameBesideThePictures", L"site\\links.htm",
         [](ScratchFolder&, Process& j) { j.options.iconPath = VString(L"."); }, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        scratch.Folder(L"fav");
        scratch.Folder(L"site\\icons");
        std::unique_ptr<MappedDrive> drive;
        std::wstring page = scratch.Path(c.page);
        if (c.throughDrive) {
            drive.reset(new MappedDrive(scratch.Path(L"site\\icons")));
            if (drive->Letter().empty())
                SKIP_OR_FAIL_UNDER_CI("no drive letter can be given to a folder here");
            page = drive->Letter() + L"\\" + c.page;
        }
        Process job(BasicOptions(scratch.Path(L"fav"), page));
        FixEnvironment(job);
        c.setUp(scratch, job);
        job.Run();

        EXPECT_TRUE(job.PageWritten());
        EXPECT_STREQ(c.kept, job.pageNamedFile.String());
        EXPECT_EQ(*c.kept == 0, job.PicturesWritten());
        EXPECT_STREQ(L"", job.unwrittenFolder.String());
        const std::string text = PageText(ReadBytes(page));
        EXPECT_EQ(0u, text.find("<!DOCTYPE html")) << text.substr(0, 40);
        EXPECT_NE(std::string::npos, text.find("</html>"));
        EXPECT_TRUE(FileExists(scratch.Path(L"site\\icons\\valid-xhtml10.gif")) ||
                    FileExists(scratch.Path(L"site\\valid-xhtml10.gif")));
        if (c.beside != nullptr) {
            EXPECT_TRUE(ReadBytes(scratch.Path(c.beside)) == UserPictureBytes(c.tag)) << Utf8(c.beside);
            ExpectEachLeadsToItsBytes({}, text, page);
        }
    }
}

// A run on a page whose pictures are there already opens neither the page
// nor a picture it replaces (while a file is open, another run cannot put
// its own in its place): only a file of the page's own name could be the
// page. It opens only the new files it writes beside them, and the folders
// it lists.
TEST(ImageFolderFiles, TheRunOpensNeitherThePageNorThePicturesItReplaces)
{
    ScratchFolder scratch;
    scratch.Folder(L"fav");
    const std::wstring site = scratch.Folder(L"site");
    PageOptions options = BasicOptions(scratch.Path(L"fav"), site + L"\\links.htm");
    options.animation = VString(L"Menu");
    options.includeAllFiles = true;
    RunJob(options);
    ASSERT_TRUE(FileExists(site + L"\\icons\\url.gif"));

    Process job(options);
    FixEnvironment(job);
    OpenedFiles opened;
    if (!opened.Active())
        SKIP_OR_FAIL_UNDER_CI("CreateFileW cannot be watched here");
    job.Run();
    EXPECT_TRUE(job.PageWritten());
    EXPECT_TRUE(job.PicturesWritten());
    size_t newFiles = 0;
    for (const std::wstring& path : OpenedFiles::Paths()) {
        if (_wcsnicmp(path.c_str(), site.c_str(), site.size()) != 0)
            continue;
        if (FolderExists(path))
            continue;
        const std::wstring name = path.substr(path.rfind(L'\\') + 1);
        EXPECT_TRUE(IsReplacingFileTemporaryName(name.c_str())) << Utf8(path);
        ++newFiles;
    }
    EXPECT_GT(newFiles, 20u);
}

// The files from the program are put in place whole or not at all: a write
// refused part way (as on a full disk), by the extractor holding the old file
// or by another one beside it, leaves the old file as it was.
TEST(ResourceExtractor, AFailedExtractionLeavesTheOldFileWhole)
{
    const std::string badge = ResourceBytes(L"VALID-XHTML10.GIF");
    ASSERT_GT(badge.size(), 100u);
    for (bool competing : {false, true}) {
        for (uint64_t limit : {uint64_t{0}, uint64_t{1}, uint64_t{badge.size() / 2}, uint64_t{badge.size() - 1}}) {
            SCOPED_TRACE(competing ? "another extractor holds the old file" : "the user's old file");
            SCOPED_TRACE(limit);
            ScratchFolder scratch;
            const std::wstring target = scratch.Path(L"url.gif");
            VResourceToFileExtractor other;
            if (competing)
                other.Extract(target.c_str(), L"URL.GIF");
            else
                scratch.File(L"url.gif", "an older picture of the user's");
            const std::string old = ReadBytes(target);
            ASSERT_FALSE(old.empty());

            VResourceToFileExtractor extractor;
            VReplacingFile refusing;
            refusing.refuseAfterBytes = limit;
            extractor.Extract(target.c_str(), L"VALID-XHTML10.GIF", refusing);
            EXPECT_TRUE(extractor.path.IsEmpty());
            EXPECT_TRUE(ReadBytes(target) == old);
            EXPECT_EQ(FilesIn(scratch.Root()), std::vector<std::wstring>{L"url.gif"});
            other.Detach();

            // The same extraction allowed to finish replaces the file whole.
            VReplacingFile whole;
            extractor.Extract(target.c_str(), L"VALID-XHTML10.GIF", whole);
            extractor.Detach();
            EXPECT_TRUE(ReadBytes(target) == badge);
        }
    }
}

TEST(ResourceExtractor, WritesHoldsDetachesAndDeletes)
{
    ScratchFolder scratch;
    const std::wstring target = scratch.Path(L"url.gif");
    {
        VResourceToFileExtractor extractor;
        extractor.Extract(target.c_str(), L"url.gif");  // names compare without case
        EXPECT_STREQ(target.c_str(), extractor.path.String());
        EXPECT_TRUE(ReadBytes(target) == ResourceBytes(L"URL.GIF"));
        extractor.Detach();
        EXPECT_TRUE(extractor.path.IsEmpty());
    }
    EXPECT_TRUE(FileExists(target));

    const std::wstring held = scratch.Path(L"held.js");
    {
        VResourceToFileExtractor extractor;
        extractor.Extract(held.c_str(), L"CascadeMenu.js");
        EXPECT_TRUE(FileExists(held));
        // A second extraction lets go of the first file by deleting it.
        extractor.Extract(scratch.Path(L"second.gif").c_str(), L"FOLDER.GIF");
        EXPECT_FALSE(FileExists(held));
    }
    EXPECT_FALSE(FileExists(scratch.Path(L"second.gif")));
}

TEST(ResourceExtractor, MissingResourceOrUnwritableTargetLeavesTheFileAlone)
{
    ScratchFolder scratch;
    const std::wstring existing = scratch.File(L"keep.gif", "keep");
    VResourceToFileExtractor extractor;
    extractor.Extract(existing.c_str(), L"NO-SUCH.GIF");
    EXPECT_TRUE(extractor.path.IsEmpty());
    EXPECT_EQ("keep", ReadBytes(existing));

    LockedFile lock(existing);
    extractor.Extract(existing.c_str(), L"URL.GIF");
    EXPECT_TRUE(extractor.path.IsEmpty());
    lock.Release();
    EXPECT_EQ("keep", ReadBytes(existing));

    extractor.Extract(scratch.Path(L"no folder\\url.gif").c_str(), L"URL.GIF");
    EXPECT_TRUE(extractor.path.IsEmpty());
}

}  // namespace
