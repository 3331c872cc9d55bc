/*
 * Loads the program's pictures from PNG resources and turns them into GDI bitmaps, image lists and
 * picture-control images. FindDrawing locks the drawing of a name under one resource type and
 * reads its size from the PNG header. LoadArtBitmap walks kArtTypes in order and picks a drawing.
 * Decode has the imaging component turn that drawing into a top-down 24-bit DIB section. When the
 * size differs, Scaled stretches the result and gives up the decoded bitmap. LoadDisplayArt and
 * LoadArtImageList treat index 0 as the 96-DPI drawing and size everything from it through
 * ScaleToDisplay, and ShowArt hands the finished bitmap to a picture control.
 */
#include "Art.h"

#include <wincodec.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>

#include "Drawing.h"
#include "ModuleResources.h"
#include "art/program_art.h"

namespace {

// The imaging component's identifiers, defined here: its import library
// would bring every identifier it has into the program.
constexpr GUID kImagingFactory = {0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
constexpr GUID kImagingFactoryInterface = {0xec5ec8a9, 0xc395, 0x4314, {0x9c, 0x77, 0x54, 0xd7, 0xa9, 0x35, 0xff, 0x70}};
constexpr GUID kPixelFormat24bppBGR = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0c}};

// The loop in LoadArtBitmap walks the types in this order, and LoadDisplayArt and LoadArtImageList
// read index 0 as the 96-DPI drawing.
constexpr int kArtCount = static_cast<int>(std::size(kArtTypes));

// bytes points into the locked module resource and is never freed here; width and height come from
// the header, not from decoding.
struct Drawing {
    const BYTE* bytes = nullptr;
    DWORD size = 0;
    int width = 0;
    int height = 0;
};

// The drawing with its size, read from the PNG header; false when there is
// none or it is no PNG.
bool FindDrawing(const wchar_t* name, int index, Drawing& out)
{
    DWORD size = 0;
    const auto* bytes = static_cast<const BYTE*>(LockModuleResource(kArtTypes[index], name, &size));
    // The 16 bytes compared are the PNG signature followed by the length and type of the header
    // chunk, so the width and height lie big-endian at offsets 16 and 20. A size of at least 24
    // keeps both reads inside the resource.
    if (!bytes || size < 24 || std::memcmp(bytes, "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) != 0)
        return false;
    auto bigEndian = [bytes](int at) {
        return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
               bytes[at + 3];
    };
    const uint32_t width = bigEndian(16), height = bigEndian(20);
    // The 4096 cap keeps the later arithmetic in range: at most 4096 * 3 rounded to 12288 bytes a
    // row, times 4096 rows, is about 50 million, well within UINT and int.
    if (width == 0 || height == 0 || width > 4096 || height > 4096)
        return false;
    out = {bytes, size, static_cast<int>(width), static_cast<int>(height)};
    return true;
}

template <typename T>
void Release(T*& object)
{
    // The pointer is cleared as well, so a second call, or a call on a pointer never filled, does
    // nothing.
    if (object)
        object->Release();
    object = nullptr;
}

// A top-down 24-bit DIB section; bits receives its pixels.
HBITMAP NewBitmap(int width, int height, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so its rows lie in the order CopyPixels writes
    // them.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// The drawing decoded by the system's imaging component.
HBITMAP Decode(const Drawing& drawing)
{
    // Only a successful initialization (S_OK or S_FALSE) is balanced by CoUninitialize below; a
    // failure, such as a thread already in another apartment mode, is left alone.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    // The && chain stops at the first failure, leaving the later pointers null, which Release then
    // skips.
    bool decoded =
        SUCCEEDED(CoCreateInstance(kImagingFactory, nullptr, CLSCTX_INPROC_SERVER, kImagingFactoryInterface,
                                   reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromMemory(const_cast<BYTE*>(drawing.bytes), drawing.size)) &&
        SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, kPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom));
    HBITMAP bitmap = nullptr;
    if (decoded) {
        void* bits = nullptr;
        // DIB rows are padded to a multiple of four bytes: width 10 gives 30 bytes, rounded up to
        // 32.
        const UINT stride = (static_cast<UINT>(drawing.width) * 3 + 3) & ~3u;
        bitmap = NewBitmap(drawing.width, drawing.height, &bits);
        decoded = bitmap && SUCCEEDED(converter->CopyPixels(nullptr, stride, stride * static_cast<UINT>(drawing.height),
                                                             static_cast<BYTE*>(bits)));
    }
    Release(converter);
    Release(frame);
    Release(decoder);
    Release(stream);
    Release(factory);
    if (SUCCEEDED(com))
        CoUninitialize();
    // A bitmap made but not filled is deleted, so the caller gets a filled bitmap or null.
    if (!decoded && bitmap) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

// The decoded drawing at another size; the source bitmap is given up.
HBITMAP Scaled(HBITMAP source, const Drawing& drawing, int width, int height, bool exactColours)
{
    void* bits = nullptr;
    HBITMAP target = NewBitmap(width, height, &bits);
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    bool drawn = false;
    if (target && from && to) {
        HGDIOBJ oldFrom = SelectObject(from, source);
        HGDIOBJ oldTo = SelectObject(to, target);
        // COLORONCOLOR drops pixels without blending, so a mask colour keeps its exact value.
        // HALFTONE averages, and it needs the brush origin set after it is chosen.
        SetStretchBltMode(to, exactColours ? COLORONCOLOR : HALFTONE);
        SetBrushOrgEx(to, 0, 0, nullptr);
        drawn = StretchBlt(to, 0, 0, width, height, from, 0, 0, drawing.width, drawing.height, SRCCOPY) != FALSE;
        // Both DCs get their old bitmaps back before they and the source are deleted, because a
        // bitmap still selected into a DC cannot be deleted.
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
    }
    if (from)
        DeleteDC(from);
    if (to)
        DeleteDC(to);
    DeleteObject(source);
    if (!drawn && target) {
        DeleteObject(target);
        target = nullptr;
    }
    return target;
}

// A picture control's bitmap, deleted with the control.
class ArtPicture : public VWindow {
public:
    ArtPicture() { flags.bits |= wfAutoDelete | wfNoInitialUpdate; }

    VBitmap bitmap;
};

}  // namespace

int ScaleToDisplay(int pixels)
{
    const int dpi = DisplayPixelsPerInch();
    // MulDiv rounds: 16 pixels at 144 DPI give 16 * 144 / 96 = 24.
    return dpi > 0 ? MulDiv(pixels, dpi, USER_DEFAULT_SCREEN_DPI) : pixels;
}

HBITMAP LoadArtBitmap(const wchar_t* name, int width, int height, bool exactColours)
{
    if (!name || width <= 0 || height <= 0)
        return nullptr;
    Drawing chosen;
    // A type without this picture is skipped. When no drawing is large enough, chosen keeps the
    // last one found and it is scaled up.
    for (int index = 0; index < kArtCount; ++index) {
        Drawing drawing;
        if (!FindDrawing(name, index, drawing))
            continue;
        chosen = drawing;
        // A pixel short in 50 is not worth the blur of the next drawing
        // scaled down: it is stretched that little.
        if (drawing.width * 50 >= width * 49 && drawing.height * 50 >= height * 49)
            break;
    }
    if (!chosen.bytes)
        return nullptr;
    HBITMAP bitmap = Decode(chosen);
    if (bitmap && (chosen.width != width || chosen.height != height))
        bitmap = Scaled(bitmap, chosen, width, height, exactColours);
    return bitmap;
}

HBITMAP LoadDisplayArt(const wchar_t* name)
{
    Drawing at96;
    if (!FindDrawing(name, 0, at96))
        return nullptr;
    return LoadArtBitmap(name, ScaleToDisplay(at96.width), ScaleToDisplay(at96.height));
}

HIMAGELIST LoadArtImageList(const wchar_t* name, COLORREF maskColour)
{
    Drawing at96;
    // Rejecting a strip narrower than it is tall keeps count at least 1.
    if (!FindDrawing(name, 0, at96) || at96.width < at96.height)
        return nullptr;
    // The count is taken at 96 DPI: an 80x16 strip holds 5 images, and at 144 DPI the strip is
    // asked for at 120x24. exactColours is set so maskColour survives the scaling.
    const int count = at96.width / at96.height;
    const int size = ScaleToDisplay(at96.height);
    HBITMAP strip = LoadArtBitmap(name, size * count, size, true);
    if (!strip)
        return nullptr;
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, count, 0);
    if (list && ImageList_AddMasked(list, strip, maskColour) < 0) {
        ImageList_Destroy(list);
        list = nullptr;
    }
    // The strip is deleted on every path once the list has been filled or given up.
    DeleteObject(strip);
    return list;
}

bool ShowArt(HWND picture, const wchar_t* name)
{
    RECT area{};
    if (!picture || !GetClientRect(picture, &area))
        return false;
    auto* holder = new (std::nothrow) ArtPicture;
    if (!holder)
        return false;
    // The bitmap is loaded before the window is attached, so when either step fails the holder is
    // deleted and the control is left as it was.
    if (!holder->bitmap.Attach(LoadArtBitmap(name, area.right, area.bottom)) || !holder->Attach(picture, false)) {
        delete holder;
        return false;
    }
    // The handle sent is the one the holder owns, and the holder stays attached to the control.
    SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(holder->bitmap.handle));
    return true;
}
