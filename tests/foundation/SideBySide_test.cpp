// Test programs run side by side in one Wine prefix and share its drive
// letters: a letter that another program holds is never mapped again.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "CiSkip.h"
#include "HostFiles.h"
#include "TestSupport.h"

TEST(SideBySide, ADriveLetterThatAnotherProgramHoldsIsPassedOver)
{
    ScratchFolder scratch;
    const std::wstring empty = scratch.Folder(L"empty");
    scratch.File(L"full\\marker.txt", "x");
    // Held as another program holds the letter it is about to link.
    const FreeDriveLetter held;
    ASSERT_FALSE(held.Letter().empty());
    MappedDrive emptyDrive(empty);
    MappedDrive fullDrive(scratch.Path(L"full"));
    if (emptyDrive.Letter().empty() || fullDrive.Letter().empty())
        SKIP_OR_FAIL_UNDER_CI("no drive letter can be mapped here");
    EXPECT_NE(emptyDrive.Letter(), held.Letter());
    EXPECT_NE(fullDrive.Letter(), held.Letter());
    EXPECT_NE(emptyDrive.Letter(), fullDrive.Letter());
    // Each root is its own folder.
    EXPECT_TRUE(FileExists(fullDrive.Letter() + L"\\marker.txt"));
    EXPECT_FALSE(PathExists(emptyDrive.Letter() + L"\\marker.txt"));
    EXPECT_FALSE(PathExists(held.Letter() + L"\\"));
}
