// An input folder that is the root of a drive ("Q:\" or "Q:"): its search,
// the input folder prefix of relative links (one "\", never two) and the
// links themselves. The drive is a scratch folder given a letter.

#include <gtest/gtest.h>

#include <string>

#include "CiSkip.h"
#include "HostFiles.h"
#include "PageFixture.h"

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
