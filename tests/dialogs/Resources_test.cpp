// Every template, menu and picture the auxiliary dialogs load is in the
// program's resources, and the sheets take their titles from there.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "AppModule.h"
#include "Art.h"
#include "DialogSupport.h"
#include "DialogsTestSupport.h"
#include "ImagesSheet.h"
#include "OmitSheet.h"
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
        {RT_MENU, MAKEINTRESOURCEW(IDR_IMAGES_MENU)},
    };
    for (const auto& resource : resources)
        EXPECT_NE(FindResourceW(GetAppResources(), resource.name, resource.type), nullptr)
            << reinterpret_cast<uintptr_t>(resource.name);
    // Every picture drawn for 96, 144 and 192 DPI.
    for (const wchar_t* type : {L"PNG96", L"PNG144", L"PNG192"}) {
        for (const wchar_t* name : std::initializer_list<const wchar_t*>{
                 MAKEINTRESOURCEW(IDB_TREE_IMAGES), MAKEINTRESOURCEW(IDB_TREE_STATES), L"SPLASHB"})
            EXPECT_NE(FindResourceW(GetAppResources(), name, type), nullptr) << Utf8(type);
    }
    // The tree's pictures at the display's DPI: eight of them and four states.
    for (const auto& bitmap : {std::make_pair(IDB_TREE_IMAGES, 8), std::make_pair(IDB_TREE_STATES, 4)}) {
        HIMAGELIST images = LoadArtImageList(MAKEINTRESOURCEW(bitmap.first), RGB(0, 128, 128));
        ASSERT_NE(images, nullptr);
        EXPECT_EQ(ImageList_GetImageCount(images), bitmap.second);
        int width = 0, height = 0;
        ImageList_GetIconSize(images, &width, &height);
        EXPECT_EQ(width, ScaleToDisplay(16));
        ImageList_Destroy(images);
    }
}

// Runs with another module as the program's instance, the resources staying
// where they are.
class ForeignInstance {
public:
    explicit ForeignInstance(HINSTANCE other) : program_(GetAppInstance())
    {
        SetAppResources(GetAppResources());
        SetAppInstance(other);
    }
    ~ForeignInstance() { SetAppInstance(program_); }

private:
    HINSTANCE program_;
};

class SheetTitles : public DialogsTest {};

TEST_F(SheetTitles, ComeFromTheResourceModuleNotTheInstance)
{
    // A module without those strings: given the id, the system would look
    // the title up there.
    HINSTANCE other = GetModuleHandleW(L"kernel32.dll");
    wchar_t text[64] = {};
    ASSERT_EQ(LoadStringW(other, IDS_OMIT_SHEET_TITLE, text, 64), 0);
    ASSERT_EQ(LoadStringW(other, IDS_IMAGES_SHEET_TITLE, text, 64), 0);
    ForeignInstance instance(other);

    VWindow owner;
    MyPropertySheet omitSheet{VString()};
    ImagesPropertySheet imagesSheet;
    const struct {
        VPropertySheet* sheet;
        const wchar_t* caption;
    } cases[] = {{&omitSheet, L"Select Folders to Omit"}, {&imagesSheet, L"File Type Images"}};
    for (const auto& c : cases) {
        Script script({{c.caption, [](HWND sheet) { Press(sheet, IDCANCEL); }}});
        EXPECT_TRUE(RunModalSheet(*c.sheet, &owner));
        EXPECT_TRUE(script.Done()) << Utf8(c.caption);
    }
}

}  // namespace
