// The windows at the display's DPI, as the program shows them: linked with
// the program's manifest. CTest runs this program twice: in the tests' own
// prefix at 96 DPI and in a prefix at 144 DPI (tools/run-at-dpi.sh), each
// with BG_EXPECT_DPI naming the DPI. The pictures are drawn for the DPI and
// fill their places, the glyphs, icons and image lists grow with it, and
// every page of the main window lies on its tab's background (the sheets'
// pages: tests/framework/PropertySheet_test.cpp). The drawing each DPI
// takes is compared with the files of resources/art, which the art script
// draws.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>
#include <wincodec.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "About.h"
#include "Art.h"
#include "CiSkip.h"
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
    if (expected.empty())
        SKIP_OR_FAIL_UNDER_CI("BG_EXPECT_DPI names no DPI to run at");
    EXPECT_EQ(DisplayPixelsPerInch(), std::stoi(expected));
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

// The pictures as the art script writes them into resources/art: each
// drawn for 96, 144 and 192 DPI, the last two in files named with _144 and
// _192.
const struct {
    const wchar_t* resource;
    const char* file;
    bool maskColour;  // shown in an image list, its mask colour kept exact
} kPictures[] = {
    {L"SPLASHVERT", "splashvert", false}, {L"SPLASHB", "splashb", false},
    {L"URLFLDR.TOP", "urlfldr_top", false}, {L"URLFLDR", "urlfldr", false},
    {L"URLFLDRO", "urlfldro", false}, {L"URL", "url", false},
    {L"RESET", "reset", false}, {MAKEINTRESOURCEW(IDB_TREE_IMAGES), "tree_images", true},
    {MAKEINTRESOURCEW(IDB_TREE_STATES), "tree_states", true},
};
const struct {
    int dpi;
    const wchar_t* type;
    const char* suffix;
} kDrawings[] = {{96, L"PNG96", ""}, {144, L"PNG144", "_144"}, {192, L"PNG192", "_192"}};

std::string ArtFile(const char* file, const char* suffix)
{
    return ReadBytes(WinePathOfHostPath(std::string(BG_ART_DIR) + "/" + file + suffix + ".png"));
}

std::string ResourceName(const wchar_t* resource)
{
    return IS_INTRESOURCE(resource) ? std::to_string(reinterpret_cast<uintptr_t>(resource)) : Utf8(resource);
}

// A PNG's size from its header; 0 x 0 for what is no PNG.
SIZE PngSize(const std::string& png)
{
    if (png.size() < 24 || png.compare(0, 16, std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16)) != 0)
        return SIZE{0, 0};
    auto at = [&png](size_t i) {
        return static_cast<LONG>((static_cast<uint8_t>(png[i]) << 24) | (static_cast<uint8_t>(png[i + 1]) << 16) |
                                 (static_cast<uint8_t>(png[i + 2]) << 8) | static_cast<uint8_t>(png[i + 3]));
    };
    return SIZE{at(16), at(20)};
}

// A top-down 32-bit bitmap of the size; bits receives its pixels.
HBITMAP NewBitmap(int width, int height, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(info.bmiHeader), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// A PNG file decoded by the system's imaging component.
HBITMAP DecodePng(const std::string& png)
{
    const SIZE size = PngSize(png);
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;
    if (size.cx > 0 &&
        SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                   reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(png.data())),
                                               static_cast<DWORD>(png.size()))) &&
        SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom)) &&
        (bitmap = NewBitmap(size.cx, size.cy, &bits)) != nullptr) {
        const UINT stride = static_cast<UINT>(size.cx) * 4;
        if (FAILED(converter->CopyPixels(nullptr, stride, stride * static_cast<UINT>(size.cy),
                                         static_cast<BYTE*>(bits)))) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    for (IUnknown* object : std::initializer_list<IUnknown*>{converter, frame, decoder, stream, factory}) {
        if (object)
            object->Release();
    }
    return bitmap;
}

// A bitmap's colours, top row first, at its own size or stretched to
// another in the mode given.
std::vector<COLORREF> PixelsOf(HBITMAP bitmap, int width = 0, int height = 0, int mode = COLORONCOLOR)
{
    const SIZE own = BitmapSize(bitmap);
    if (width == 0) {
        width = own.cx;
        height = own.cy;
    }
    std::vector<COLORREF> out;
    void* bits = nullptr;
    HBITMAP copy = NewBitmap(width, height, &bits);
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = SelectObject(from, bitmap);
    HGDIOBJ oldTo = SelectObject(to, copy);
    SetStretchBltMode(to, mode);
    SetBrushOrgEx(to, 0, 0, nullptr);
    if (StretchBlt(to, 0, 0, width, height, from, 0, 0, own.cx, own.cy, SRCCOPY)) {
        GdiFlush();
        const auto* pixel = static_cast<const uint32_t*>(bits);
        for (int i = 0; i < width * height; ++i)
            out.push_back(RGB((pixel[i] >> 16) & 0xFF, (pixel[i] >> 8) & 0xFF, pixel[i] & 0xFF));
    }
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    DeleteObject(copy);
    return out;
}

// How far two pictures of one size lie apart: the mean difference of their
// colour channels (0 to 255); 255 when their sizes differ.
double Distance(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b)
{
    if (a.empty() || a.size() != b.size())
        return 255.0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sum += std::abs(GetRValue(a[i]) - GetRValue(b[i])) + std::abs(GetGValue(a[i]) - GetGValue(b[i])) +
               std::abs(GetBValue(a[i]) - GetBValue(b[i]));
    }
    return sum / (3.0 * a.size());
}

// Each resource of a picture holds the drawing made for its DPI: the art
// script's file for it, d/96 times the size of the 96-DPI drawing.
TEST(DisplayArt, EachResourceHoldsTheDrawingForItsDpi)
{
    for (const auto& picture : kPictures) {
        const SIZE at96 = PngSize(ArtFile(picture.file, ""));
        ASSERT_GT(at96.cx, 0) << picture.file;
        for (const auto& drawing : kDrawings) {
            DWORD size = 0;
            const void* bytes = LockModuleResource(drawing.type, picture.resource, &size);
            ASSERT_NE(bytes, nullptr) << ResourceName(picture.resource) << " " << drawing.dpi;
            const std::string held(static_cast<const char*>(bytes), size);
            EXPECT_TRUE(held == ArtFile(picture.file, drawing.suffix))
                << ResourceName(picture.resource) << " " << Utf8(drawing.type) << " is not " << picture.file
                << drawing.suffix << ".png";
            const SIZE drawn = PngSize(held);
            // The script rounds each length to the nearest pixel.
            EXPECT_LE(std::abs(drawn.cx * 96 - at96.cx * drawing.dpi), 48) << picture.file << drawing.suffix;
            EXPECT_LE(std::abs(drawn.cy * 96 - at96.cy * drawing.dpi), 48) << picture.file << drawing.suffix;
        }
    }
}

// At the DPIs drawn for, a picture is its drawing for that DPI, pixel for
// pixel; between them (120 DPI) the next larger drawing scaled down: nearer
// to it than to any other drawing scaled to that size.
TEST(DisplayArt, EachDpiTakesTheDrawingMadeForIt)
{
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (const auto& picture : kPictures) {
        std::vector<HBITMAP> drawings;
        for (const auto& drawing : kDrawings) {
            drawings.push_back(DecodePng(ArtFile(picture.file, drawing.suffix)));
            ASSERT_NE(drawings.back(), nullptr) << picture.file << drawing.suffix;
        }
        const SIZE at96 = BitmapSize(drawings[0]);
        const int mode = picture.maskColour ? COLORONCOLOR : HALFTONE;
        for (int dpi : {96, 120, 144, 192}) {
            int expected = -1;
            SIZE wanted{MulDiv(at96.cx, dpi, 96), MulDiv(at96.cy, dpi, 96)};
            for (size_t i = 0; i < drawings.size(); ++i) {
                if (kDrawings[i].dpi == dpi) {
                    expected = static_cast<int>(i);
                    wanted = BitmapSize(drawings[i]);
                } else if (expected < 0 && kDrawings[i].dpi > dpi) {
                    expected = static_cast<int>(i);
                }
            }
            HBITMAP shown = LoadArtBitmap(picture.resource, wanted.cx, wanted.cy, picture.maskColour);
            ASSERT_NE(shown, nullptr) << picture.file << " at " << dpi;
            const std::vector<COLORREF> pixels = PixelsOf(shown);
            DeleteObject(shown);
            std::vector<double> apart;
            for (HBITMAP drawing : drawings)
                apart.push_back(Distance(pixels, PixelsOf(drawing, wanted.cx, wanted.cy, mode)));
            std::string distances;
            for (size_t i = 0; i < apart.size(); ++i)
                distances += " " + std::to_string(kDrawings[i].dpi) + ": " + std::to_string(apart[i]);
            if (BitmapSize(drawings[expected]).cx == wanted.cx) {
                EXPECT_TRUE(pixels == PixelsOf(drawings[expected])) << picture.file << " at " << dpi << distances;
            }
            for (size_t i = 0; i < apart.size(); ++i) {
                if (static_cast<int>(i) != expected) {
                    EXPECT_LT(apart[expected], apart[i]) << picture.file << " at " << dpi << distances;
                }
            }
        }
        for (HBITMAP drawing : drawings)
            DeleteObject(drawing);
    }
    if (SUCCEEDED(com))
        CoUninitialize();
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
