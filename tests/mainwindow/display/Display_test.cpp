// The windows at the display's DPI, as the program shows them: linked with
// the program's manifest. CTest runs this program twice: in the tests' own
// prefix at 96 DPI and in a prefix at 144 DPI (tools/run-at-dpi.sh, with
// BG_EXPECT_DPI=144). The pictures are drawn for the DPI and fill their
// places, the glyphs, icons and image lists grow with it, and every page of
// the main window lies on its tab's background (the sheets' pages:
// tests/framework/PropertySheet_test.cpp).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "About.h"
#include "Art.h"
#include "DialogDriver.h"
#include "Drawing.h"
#include "MainWindowTest.h"
#include "ModuleResources.h"
#include "resource.h"

namespace {

int Scaled(int pixels)
{
    return MulDiv(pixels, DisplayPixelsPerInch(), 96);
}

// What the screen shows in a window's rectangle (client coordinates of
// window), top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> colours;

    COLORREF At(int x, int y) const { return colours[static_cast<size_t>(y) * width + x]; }

    // Rows at the bottom, and columns at the right, of one colour each.
    int PlainRowsAtBottom() const
    {
        int rows = 0;
        for (int y = height - 1; y >= 0; --y, ++rows) {
            for (int x = 1; x < width; ++x) {
                if (At(x, y) != At(0, y))
                    return rows;
            }
        }
        return rows;
    }
    int PlainColumnsAtRight() const
    {
        int columns = 0;
        for (int x = width - 1; x >= 0; --x, ++columns) {
            for (int y = 1; y < height; ++y) {
                if (At(x, y) != At(x, 0))
                    return columns;
            }
        }
        return columns;
    }
};

void Pump(int milliseconds)
{
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    } while (GetTickCount() - start < static_cast<DWORD>(milliseconds));
}

Pixels Capture(HWND window, RECT area)
{
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(200);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    Pixels out;
    out.width = area.right - area.left;
    out.height = area.bottom - area.top;
    if (out.width <= 0 || out.height <= 0)
        return Pixels();
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, out.width, out.height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, out.width, out.height, screen, area.left, area.top, SRCCOPY);
    out.colours.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x)
            out.colours[static_cast<size_t>(y) * out.width + x] = GetPixel(memory, x, y);
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return out;
}

// A place of a dialog template in the dialog's client pixels, worked out as
// the dialog manager does it: the corner and the size each on its own.
RECT TemplatePlace(HWND dialog, int x, int y, int width, int height)
{
    RECT units{x, y, width, height};
    MapDialogRect(dialog, &units);
    return RECT{units.left, units.top, units.left + units.right, units.top + units.bottom};
}

SIZE BitmapSize(HANDLE bitmap)
{
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info))
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

// Every colour of a bitmap.
std::set<COLORREF> Colours(HBITMAP bitmap)
{
    std::set<COLORREF> out;
    const SIZE size = BitmapSize(bitmap);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x)
            out.insert(GetPixel(memory, x, y));
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    return out;
}

class DisplayTest : public MainWindowTest {};

TEST_F(DisplayTest, RunsAtTheDpiAskedFor)
{
    const std::wstring expected = EnvironmentText(L"BG_EXPECT_DPI");
    if (!expected.empty()) {
        EXPECT_EQ(DisplayPixelsPerInch(), std::stoi(expected));
    }
}

TEST_F(DisplayTest, TheMainWindowsPictureFillsItsColumn)
{
    MainDialog& window = Open();
    const RECT column = TemplatePlace(window.hwnd, 4, 4, 69, 196);
    HWND picture = GetDlgItem(window.hwnd, IDC_MAIN_ART);
    RECT shown{};
    GetWindowRect(picture, &shown);
    MapWindowPoints(nullptr, window.hwnd, reinterpret_cast<POINT*>(&shown), 2);
    EXPECT_TRUE(EqualRect(&shown, &column));
    const SIZE bitmap = BitmapSize(reinterpret_cast<HANDLE>(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0)));
    EXPECT_EQ(bitmap.cx, column.right - column.left);
    EXPECT_EQ(bitmap.cy, column.bottom - column.top);
    // No band of the dialog's colour under or beside the picture: only its
    // own dark edge, a pixel or two after scaling.
    const Pixels pixels = Capture(window.hwnd, column);
    ASSERT_GT(pixels.height, 0);
    EXPECT_LE(pixels.PlainRowsAtBottom(), 2);
    EXPECT_LE(pixels.PlainColumnsAtRight(), 2);
}

TEST_F(DisplayTest, TheInformationBoxsPictureFillsItsPlace)
{
    mAbout box;
    VWindow owner;
    RECT place{};
    Pixels shown;
    DialogDriver driver({[&](HWND dialog) {
                            place = TemplatePlace(dialog, 0, 0, 168, 69);
                            shown = Capture(dialog, place);
                            Press(dialog, IDOK);
                        }},
                        nullptr, L"");
    box.DoModal(&owner, IDD_ABOUT);
    ASSERT_EQ(driver.stepsRun, 1u);
    ASSERT_GT(shown.height, 0);
    EXPECT_LE(shown.PlainRowsAtBottom(), 2);
    EXPECT_LE(shown.PlainColumnsAtRight(), 2);
}

TEST_F(DisplayTest, GlyphsAndTheInfoIconGrowWithTheDpi)
{
    MainDialog& window = Open();
    Page_Images& images = window.tabWindow.imagesPage;
    for (int id : {IDC_IMAGE_TOP, IDC_IMAGE_FOLDER, IDC_IMAGE_FOLDER_OPEN, IDC_IMAGE_URL, IDC_RESET_TOP,
                   IDC_RESET_FOLDER, IDC_RESET_FOLDER_OPEN, IDC_RESET_URL}) {
        const SIZE glyph =
            BitmapSize(reinterpret_cast<HANDLE>(SendMessageW(PageControl(images, id), BM_GETIMAGE, IMAGE_BITMAP, 0)));
        EXPECT_EQ(glyph.cx, Scaled(16)) << id;
        EXPECT_EQ(glyph.cy, Scaled(16)) << id;
    }
    ICONINFO icon{};
    ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(
                                SendMessageW(GetDlgItem(window.hwnd, IDC_INFO), BM_GETIMAGE, IMAGE_ICON, 0)),
                            &icon));
    const SIZE drawn = BitmapSize(icon.hbmColor);
    DeleteObject(icon.hbmColor);
    DeleteObject(icon.hbmMask);
    EXPECT_EQ(drawn.cx, Scaled(32));
}

// The program's icon and the Info icon are drawn for the sizes Windows asks
// for at 96 to 192 DPI (small icons at 16 to 24 pixels, large at 32 and 48).
TEST(DisplayArt, IconsAreDrawnForEverySizeTheWindowsUse)
{
    for (int group : {IDI_MAIN, IDI_INFO}) {
        DWORD size = 0;
        auto* directory = static_cast<BYTE*>(
            const_cast<void*>(LockModuleResource(RT_GROUP_ICON, MAKEINTRESOURCEW(group), &size)));
        ASSERT_NE(directory, nullptr) << group;
        for (int pixels : {16, 20, 24, 32, 48}) {
            const int icon = LookupIconIdFromDirectoryEx(directory, TRUE, pixels, pixels, LR_DEFAULTCOLOR);
            const auto* image =
                static_cast<const BITMAPINFOHEADER*>(LockModuleResource(RT_ICON, MAKEINTRESOURCEW(icon), &size));
            ASSERT_NE(image, nullptr) << group << " " << pixels;
            EXPECT_EQ(image->biWidth, pixels) << group;
        }
    }
}

TEST(DisplayArt, TreeImageListsHoldTheirPicturesAtTheDpi)
{
    const struct {
        int id;
        int count;
    } lists[] = {{IDB_TREE_IMAGES, 8}, {IDB_TREE_STATES, 4}};
    for (const auto& list : lists) {
        HIMAGELIST images = LoadArtImageList(MAKEINTRESOURCEW(list.id), RGB(0, 128, 128));
        ASSERT_NE(images, nullptr) << list.id;
        int width = 0, height = 0;
        ImageList_GetIconSize(images, &width, &height);
        EXPECT_EQ(width, Scaled(16));
        EXPECT_EQ(height, Scaled(16));
        EXPECT_EQ(ImageList_GetImageCount(images), list.count);
        // The mask colour is see-through: the folder's corner shows the ground.
        HDC memory = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(info.bmiHeader), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        HBITMAP ground = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ previous = SelectObject(memory, ground);
        RECT all{0, 0, width, height};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(memory, &all, red);
        DeleteObject(red);
        ImageList_Draw(images, list.count - 1, memory, 0, 0, ILD_TRANSPARENT);
        EXPECT_EQ(GetPixel(memory, 0, 0), RGB(255, 0, 0)) << list.id;
        EXPECT_NE(GetPixel(memory, width / 2, height / 2), RGB(255, 0, 0)) << list.id;
        SelectObject(memory, previous);
        DeleteObject(ground);
        DeleteDC(memory);
        ImageList_Destroy(images);
    }
}

// Between the sizes drawn: the next larger drawing scaled down, smoothly,
// or, for pictures with a mask colour, without new colours.
TEST(DisplayArt, SizesBetweenTheDrawingsAreScaledDownFromTheNextLarger)
{
    HBITMAP drawn = LoadArtBitmap(MAKEINTRESOURCEW(IDB_TREE_STATES), 96, 24, true);
    const std::set<COLORREF> drawnColours = Colours(drawn);
    for (bool exact : {true, false}) {
        HBITMAP scaled = LoadArtBitmap(MAKEINTRESOURCEW(IDB_TREE_STATES), 80, 20, exact);
        ASSERT_NE(scaled, nullptr);
        EXPECT_EQ(BitmapSize(scaled).cx, 80);
        EXPECT_EQ(BitmapSize(scaled).cy, 20);
        size_t foreign = 0;
        for (COLORREF colour : Colours(scaled))
            foreign += drawnColours.count(colour) == 0;
        // HALFTONE blends neighbours into new colours.
        EXPECT_EQ(foreign == 0, exact);
        DeleteObject(scaled);
    }
    DeleteObject(drawn);
    EXPECT_EQ(LoadArtBitmap(L"NO SUCH PICTURE", 16, 16), nullptr);
}

// What EnableThemeDialogTexture asked for a dialog. IsThemeDialogTextureEnabled
// cannot tell the tab's texture from the plain themed background, which
// Wine gives every dialog; Wine's uxtheme keeps the flags in this property.
DWORD TextureFlags(HWND dialog)
{
    return HandleToUlong(GetPropW(dialog, L"ux_dialogtheme"));
}

TEST_F(DisplayTest, EveryPageOfTheMainWindowLiesOnTheTabsBackground)
{
    MainDialog& window = Open();
    mTabWindow& tabs = window.tabWindow;
    for (mPage* page : std::initializer_list<mPage*>{&tabs.basicPage, &tabs.colourPage, &tabs.advancedPage,
                                                      &tabs.imagesPage})
        EXPECT_EQ(TextureFlags(page->hwnd), static_cast<DWORD>(ETDT_ENABLETAB)) << Utf8(TextOf(page->hwnd));
    EXPECT_NE(TextureFlags(window.hwnd), static_cast<DWORD>(ETDT_ENABLETAB));
}

}  // namespace
