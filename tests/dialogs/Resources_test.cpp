// Every template, menu and picture the auxiliary dialogs load is in the
// program's resources.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <utility>

#include "AppModule.h"
#include "resource.h"

namespace {

TEST(DialogResources, EveryTemplateMenuAndPictureIsThere)
{
    const struct {
        const wchar_t* type;
        const wchar_t* name;
    } resources[] = {
        {RT_DIALOG, MAKEINTRESOURCEW(IDD_OMIT_FOLDERS)},   {RT_DIALOG, MAKEINTRESOURCEW(IDD_OMIT_PATTERN)},
        {RT_DIALOG, MAKEINTRESOURCEW(IDD_ABOUT)},          {RT_DIALOG, MAKEINTRESOURCEW(IDD_UPDATE)},
        {RT_DIALOG, MAKEINTRESOURCEW(IDD_IMAGES_PAGE)},    {RT_DIALOG, MAKEINTRESOURCEW(IDD_FILETYPE_IMAGE)},
        {RT_MENU, MAKEINTRESOURCEW(IDR_IMAGES_MENU)},      {RT_BITMAP, MAKEINTRESOURCEW(IDB_TREE_IMAGES)},
        {RT_BITMAP, MAKEINTRESOURCEW(IDB_TREE_STATES)},    {RT_BITMAP, L"SPLASHB"},
    };
    for (const auto& resource : resources)
        EXPECT_NE(FindResourceW(GetAppResources(), resource.name, resource.type), nullptr)
            << reinterpret_cast<uintptr_t>(resource.name);
    // The tree's pictures: 16 pixels wide each, eight of them and three states.
    for (const auto& bitmap : {std::make_pair(IDB_TREE_IMAGES, 8), std::make_pair(IDB_TREE_STATES, 3)}) {
        HIMAGELIST images = ImageList_LoadImageW(GetAppResources(), MAKEINTRESOURCEW(bitmap.first), 16, 0,
                                                 RGB(0, 128, 128), IMAGE_BITMAP, LR_DEFAULTCOLOR);
        ASSERT_NE(images, nullptr);
        EXPECT_EQ(ImageList_GetImageCount(images), bitmap.second);
        ImageList_Destroy(images);
    }
}

}  // namespace
