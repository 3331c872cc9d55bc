// An input folder that is the root of a drive ("Q:\" or "Q:"): its search,
// the input folder prefix of relative links (one "\", never two) and the
// links themselves. Picture folders on a drive's root, taken from a drive's
// root or rooted on the page's drive or share: each address of the page
// leads to the picture the run wrote. The drives and the share are scratch
// folders given a letter or a share name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CiSkip.h"
#include "HostFiles.h"
#include "PageAddresses.h"
#include "PageFixture.h"

namespace {

// A page of every kind of local address (heading, badge, background, folder,
// shortcut, file picture, file link and the Folder script's five pictures)
// with the image path, written to pagePath from the input folder (scratch's
// fav when empty). Answers its addresses, each checked to lead to an
// existing file from the page.
std::vector<std::string> CheckEveryAddressLeadsToItsFile(ScratchFolder& scratch, const std::wstring& pagePath,
                                                         const std::wstring& imagePath,
                                                         const std::wstring& inputFolder = L"")
{
    PageOptions options = BasicOptions(inputFolder.empty() ? scratch.Path(L"fav") : inputFolder, pagePath);
    options.iconPath = VString(imagePath.c_str());
    options.animation = VString(L"Folder");
    options.expandAll = true;
    options.includeAllFiles = true;
    options.bgImage = VString(scratch.Path(L"art\\sky blue.jpg").c_str());
    options.overrideImage = true;
    options.images[1] = VString(scratch.Path(L"art\\Shut Folder.gif").c_str());
    options.images[3] = VString(scratch.Path(L"art\\link.gif").c_str());
    Process job(options);
    FixEnvironment(job);
    job.Run();
    EXPECT_TRUE(job.PageWritten());
    EXPECT_TRUE(job.PicturesWritten()) << Utf8(job.unwrittenFolder.String());
    const std::string page = PageText(ReadBytes(pagePath));
    const std::vector<std::string> addresses = LocalAddresses(page);
    EXPECT_EQ(addresses.size(), 12u) << page;
    for (const std::string& address : addresses)
        EXPECT_TRUE(FileExists(PathOfAddress(address, pagePath))) << address;
    return addresses;
}

void MakePageInputs(ScratchFolder& scratch)
{
    scratch.Shortcut(L"fav\\Tools\\Beta.url", "http://example.com/beta");
    scratch.File(L"fav\\notes.txt", "notes");
    scratch.File(L"art\\sky blue.jpg", "jpg");
    scratch.File(L"art\\Shut Folder.gif", "gif");
    scratch.File(L"art\\link.gif", "gif");
}

}  // namespace

TEST(DriveRoot, IsListedWithRelativeLinksBelowIt)
{
    ScratchFolder scratch;
    scratch.File(L"drive\\Top Doc.pdf", "pdf");
    scratch.Shortcut(L"drive\\Sub\\Link.url", "http://example.com/link");
    scratch.File(L"drive\\Sub\\a#b.txt", "x");
    scratch.Folder(L"site");
    MappedDrive drive(scratch.Path(L"drive"));
    if (drive.Letter().empty())
        SKIP_OR_FAIL_UNDER_CI("no drive letter can be given to a folder here");

    for (const std::wstring& input : {drive.Letter() + L"\\", drive.Letter()}) {
        SCOPED_TRACE(Utf8(input));
        PageOptions options = BasicOptions(input, scratch.Path(L"site\\links.htm"));
        options.includeAllFiles = true;
        options.relativeLinks = true;
        options.includeURL = true;
        options.textOnly = true;
        bool written = false;
        const std::string page = PageText(RunJob(options, &written));
        ASSERT_TRUE(written);

        EXPECT_NE(page.find(">Sub</div>"), std::string::npos) << page;
        EXPECT_NE(page.find("<a href=\"Top%20Doc.pdf\">Top Doc</a> [Top Doc.pdf]"), std::string::npos) << page;
        EXPECT_NE(page.find("<a href=\"Sub\\a%23b.txt\">a#b</a> [Sub\\a#b.txt]"), std::string::npos) << page;
        EXPECT_NE(page.find("<a href=\"http://example.com/link\">Link</a>"), std::string::npos) << page;
        EXPECT_EQ(page.find("href=\"" + Utf8(drive.Letter())), std::string::npos) << "no link keeps the drive";
        EXPECT_EQ(page.find("href=\"\\"), std::string::npos) << "nor a second \\";
    }
}

// The page lies on one drive, the current folder on another: "Y:" and "Y:\\"
// are Y's root, "Y:pics" is taken from Y's root, "\\pics" lies on the page's
// drive, where a browser resolves "/pics", and "\\" or "/" is its root. The
// page path is given plain and in the "\\\\?\\" form.
TEST(DriveRoot, PictureFoldersOnADriveRootOrRootedLeadToTheirPictures)
{
    ScratchFolder scratch;
    MakePageInputs(scratch);
    scratch.Folder(L"page drive\\site");
    scratch.Folder(L"picture drive");
    scratch.Folder(L"current drive");
    MappedDrive pageDrive(scratch.Path(L"page drive"));
    MappedDrive pictureDrive(scratch.Path(L"picture drive"));
    MappedDrive currentDrive(scratch.Path(L"current drive"));
    if (pageDrive.Letter().empty() || pictureDrive.Letter().empty() || currentDrive.Letter().empty())
        SKIP_OR_FAIL_UNDER_CI("no drive letters can be given to folders here");
    // A rooted folder resolved on the current drive would land in scratch.
    CurrentFolder current(currentDrive.Letter() + L"\\");
    ASSERT_TRUE(current.entered);
    const std::wstring plainPage = pageDrive.Letter() + L"\\site\\links.htm";

    const std::wstring y = pictureDrive.Letter();
    const struct {
        std::wstring imagePath;
        std::wstring folder;  // in scratch
        std::string start;    // of every address but the file link
    } cases[] = {
        {y, L"picture drive", "file:///" + Utf8(y) + "/"},
        {y + L"\\", L"picture drive", "file:///" + Utf8(y) + "/"},
        {y + L"/", L"picture drive", "file:///" + Utf8(y) + "/"},
        {y + L"pics", L"picture drive\\pics", "file:///" + Utf8(y) + "/pics/"},
        {L"\\pics", L"page drive\\pics", "/pics/"},
        {L"/pics", L"page drive\\pics", "/pics/"},
        {L"\\\\", L"page drive", "/"},
        {L"/", L"page drive", "/"},
    };
    for (const std::wstring& page : {plainPage, L"\\\\?\\" + plainPage}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(Utf8(c.imagePath) + " from " + Utf8(page));
            const std::vector<std::string> addresses = CheckEveryAddressLeadsToItsFile(scratch, page, c.imagePath);
            size_t started = 0;
            for (const std::string& address : addresses)
                started += address.compare(0, c.start.size(), c.start) == 0;
            EXPECT_EQ(started, addresses.size() - 1);
            EXPECT_TRUE(FileExists(scratch.Path(c.folder + L"\\folder.gif")));
            EXPECT_TRUE(FileExists(scratch.Path(c.folder + L"\\sky blue.jpg")));
            EXPECT_EQ(FilesIn(scratch.Path(L"page drive\\site")), std::vector<std::wstring>{L"links.htm"});
            EXPECT_FALSE(PathExists(scratch.Path(L"current drive\\pics")));
            EXPECT_FALSE(PathExists(scratch.Path(L"current drive\\folder.gif")));
            RemoveTree(scratch.Path(c.folder));
            scratch.Folder(L"picture drive");
            scratch.Folder(L"page drive\\site");
        }
    }
}

// Other files are linked by file URLs made from the input folder's full
// path, whether it is typed in the "\\\\?\\" or "\\\\.\\" form or relative to
// the current folder.
TEST(DriveRoot, InputFoldersInTheLongOrARelativeFormLinkTheirFiles)
{
    ScratchFolder scratch;
    MakePageInputs(scratch);
    scratch.Folder(L"site");
    CurrentFolder current(scratch.Root());
    ASSERT_TRUE(current.entered);
    for (const std::wstring& input :
         {L"\\\\?\\" + scratch.Path(L"fav"), L"\\\\.\\" + scratch.Path(L"fav"), std::wstring(L"fav")}) {
        SCOPED_TRACE(Utf8(input));
        const std::vector<std::string> addresses =
            CheckEveryAddressLeadsToItsFile(scratch, scratch.Path(L"site\\links.htm"), L"icons", input);
        const std::wstring notes = scratch.Path(L"fav\\notes.txt");
        size_t linked = 0;
        for (const std::string& address : addresses)
            linked += CompareStringOrdinal(PathOfAddress(address, scratch.Path(L"site\\links.htm")).c_str(), -1,
                                           notes.c_str(), -1, TRUE) == CSTR_EQUAL;
        EXPECT_EQ(linked, 1u);
    }
}

// For a page on a share a browser resolves "/pics" on the server, not on the
// share: the pictures are written to the share's folder and addressed there
// by file URL.
TEST(DriveRoot, RootedPictureFolderOfAPageOnAShareLeadsToItsPictures)
{
    ScratchFolder scratch;
    MakePageInputs(scratch);
    scratch.Folder(L"shared\\site");
    MappedShare shared(scratch.Path(L"shared"));
    if (shared.Path().empty())
        SKIP_OR_FAIL_UNDER_CI("no share can be made here");

    // Also from the share's "\\\\?\\UNC\\" form.
    for (const std::wstring& share : {shared.Path(), L"\\\\?\\UNC\\" + shared.Path().substr(2)}) {
        for (const wchar_t* imagePath : {L"\\pics", L"/pics"}) {
            SCOPED_TRACE(Utf8(imagePath) + " from " + Utf8(share));
            const std::vector<std::string> addresses =
                CheckEveryAddressLeadsToItsFile(scratch, share + L"\\site\\links.htm", imagePath);
            EXPECT_TRUE(FileExists(scratch.Path(L"shared\\pics\\folder.gif")));
            for (const std::string& address : addresses)
                EXPECT_EQ(address.compare(0, 7, "file://"), 0) << address;
            RemoveTree(scratch.Path(L"shared\\pics"));
        }
    }
}

// The page, the input folder and a rooted pictures folder on a share named
// in the "\\?\unc\" form, the prefix in lower case as the system also takes
// it: the pictures go to the share's root folder, and every local address,
// the file link among them, leads to its file on the share.
TEST(DriveRoot, AShareInTheLowerCaseLongFormLeadsToItsFiles)
{
    ScratchFolder scratch;
    MakePageInputs(scratch);
    scratch.Folder(L"site");
    MappedShare shared(scratch.Root());
    if (shared.Path().empty())
        SKIP_OR_FAIL_UNDER_CI("no share can be made here");
    const std::wstring share = L"\\\\?\\unc\\" + shared.Path().substr(2);
    const std::vector<std::string> addresses =
        CheckEveryAddressLeadsToItsFile(scratch, share + L"\\site\\links.htm", L"\\pics", share + L"\\fav");
    EXPECT_TRUE(FileExists(scratch.Path(L"pics\\folder.gif")));
    std::string start = "file:" + Utf8(shared.Path()) + "/";
    for (char& unit : start)
        unit = unit == '\\' ? '/' : unit;
    for (const std::string& address : addresses)
        EXPECT_EQ(address.compare(0, start.size(), start), 0) << address;
}
