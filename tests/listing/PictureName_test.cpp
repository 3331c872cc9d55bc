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
        {true, L"D:\\Pics\\My Folder.GIF", L"icons", L"My Folder.GIF", L"icons/My Folder.GIF"},
        {true, L"D:\\Pics\\My Folder.GIF", L"", L"My Folder.GIF", L"My Folder.GIF"},
        {false, L"D:\\Pics\\My Folder.GIF", L"icons", L"My Folder.GIF", L"icons/urlfldr.gif"},
        {true, L"", L"icons", L"", L"icons/urlfldr.gif"},
        {true, L"D:\\Pics\\", L"icons", L"", L"icons/urlfldr.gif"},
        {true, L"D:\\Pics\\folder", L"", L"", L"urlfldr.gif"},
        {true, L"D:\\Pics.old\\folder", L"icons", L"", L"icons/urlfldr.gif"},  // a dot above the name only
        {true, L"plain.gif", L"a&b", L"plain.gif", L"a&b/plain.gif"},
        {false, L"", L"", L"", L"urlfldr.gif"},
    };
    for (const Case& c : cases) {
        const VString picture(c.userPicture);
        EXPECT_EQ(Text(PictureName(c.userPicture)), c.name) << Utf8(c.userPicture);
        const VString chosen = ChoosePictureName(c.overrideImage, picture, L"urlfldr.gif");
        EXPECT_EQ(Text(PictureAddress(VString(c.folder), chosen)), c.address) << Utf8(c.userPicture);
    }
    EXPECT_EQ(Text(PictureName(nullptr)), L"");
}
