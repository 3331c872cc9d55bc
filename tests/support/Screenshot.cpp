/*
 * Reads what the screen shows of a window and, when a screenshot folder is set, saves it as a PNG.
 * ShowPainted first raises and repaints the window, then ScreenArea copies the screen rectangle
 * into a top-down 32-bit bitmap. ClientPixels returns that copy as COLORREFs. TakeScreenshot also
 * checks that the window is really on screen and not one flat colour before EncodePng writes the
 * file.
 */
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

void PutBig32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void PutChunk(std::string& png, const char* type, const std::string& data)
{
    // A chunk is its big-endian length, then type and data, then a CRC over type and data only,
    // hence the joined string.
    PutBig32(png, static_cast<uint32_t>(data.size()));
    std::string typed(type, 4);
    typed += data;
    png += typed;
    PutBig32(png, Crc32(typed.data(), typed.size()));
}

// A PNG of 8-bit RGB rows (top first). The image data is deflated in stored
// blocks: larger files, but no compressor needed.
std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgb)
{
    // Each row gets a leading filter byte, so a row of width w takes 3w+1 bytes; rgb must hold
    // width*height*3 bytes.
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');  // filter: none
        raw.append(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(y) * width * 3]), static_cast<size_t>(width) * 3);
    }
    std::string zlib("\x78\x01", 2);
    // Adler-32 of the uncompressed rows: a sums the bytes plus one and b sums the successive a
    // values, both modulo 65521. The result is stored big-endian after the blocks.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // Stored blocks hold at most 65535 bytes: a header byte 1 on the last block, then the length
    // and its complement, low byte first. For width 100 and height 300, the 90300 raw bytes make
    // blocks of 65535 and 24765; when raw is empty, at == 0 still gives one empty last block.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t size = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + size >= raw.size();
        zlib.push_back(last ? '\x01' : '\x00');
        zlib.push_back(static_cast<char>(size & 0xFF));
        zlib.push_back(static_cast<char>(size >> 8));
        zlib.push_back(static_cast<char>(~size & 0xFF));
        zlib.push_back(static_cast<char>((~size >> 8) & 0xFF));
        zlib.append(raw, at, size);
        if (last)
            break;
    }
    PutBig32(zlib, (b << 16) | a);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBig32(header, static_cast<uint32_t>(width));
    PutBig32(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", std::string());
    return png;
}

}  // namespace

std::wstring ScreenshotFolder()
{
    // Empty when BG_SCREENSHOTS is unset, which turns saving off; a failed or redundant
    // CreateDirectoryW is not reported.
    std::wstring folder = EnvironmentText(L"BG_SCREENSHOTS");
    if (!folder.empty())
        CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

namespace {

// Brings the window's top-level window to the front and lets everything
// waiting be painted.
void ShowPainted(HWND window)
{
    HWND top = GetAncestor(window, GA_ROOT);
    if (top == nullptr)
        return;
    // Raises without moving or resizing and repaints frame and children at once. It then pumps the
    // queue 20 times with 10 ms pauses, about 200 ms, so later paint messages are handled too.
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    MSG message;
    for (int i = 0; i < 20; ++i) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

// What the screen shows in the area (screen coordinates), as 0x00RRGGBB
// values row by row, top first; empty when it could not be read.
std::vector<uint32_t> ScreenArea(const RECT& area)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    std::vector<uint32_t> pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && memory) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT)) {
            GdiFlush();
            const auto* pixel = static_cast<const uint32_t*>(bits);
            pixels.assign(pixel, pixel + static_cast<size_t>(width) * height);
            for (uint32_t& value : pixels)
                value &= 0xFFFFFF;
        }
        SelectObject(memory, previous);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memory)
        DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

}  // namespace

std::vector<COLORREF> ClientPixels(HWND window, const RECT* part)
{
    std::vector<COLORREF> colours;
    if (GetAncestor(window, GA_ROOT) == nullptr)
        return colours;
    ShowPainted(window);
    RECT area{};
    // part is in client coordinates, as GetClientRect gives; MapWindowPoints turns its two corners
    // into screen coordinates.
    if (part)
        area = *part;
    else
        GetClientRect(window, &area);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    // COLORREF keeps red in the low byte, the reverse of 0x00RRGGBB, so the channels are swapped
    // through RGB.
    for (uint32_t pixel : ScreenArea(area))
        colours.push_back(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
    return colours;
}

std::vector<COLORREF> TakeScreenshot(HWND window, const wchar_t* name)
{
    std::vector<COLORREF> colours;
    HWND top = GetAncestor(window, GA_ROOT);
    if (top == nullptr) {
        ADD_FAILURE() << "screenshot " << Utf8(name) << ": no window";
        return colours;
    }
    ShowPainted(window);
    RECT area{};
    // The whole window, frame included, is captured; the window at its centre must belong to the
    // same top-level window, or something covers it.
    GetWindowRect(window, &area);
    const std::vector<uint32_t> pixels = ScreenArea(area);
    const POINT centre{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    EXPECT_EQ(GetAncestor(WindowFromPoint(centre), GA_ROOT), top)
        << "screenshot " << Utf8(name) << ": the window is not what the screen shows there";
    EXPECT_GT(std::set<uint32_t>(pixels.begin(), pixels.end()).size(), 1u)
        << "screenshot " << Utf8(name) << ": " << pixels.size() << " pixels of one colour, or none";
    const std::wstring folder = ScreenshotFolder();
    // The file is written only when a folder is set and pixels were read; the colours are returned
    // either way.
    if (!folder.empty() && !pixels.empty()) {
        std::vector<uint8_t> rgb(pixels.size() * 3);
        for (size_t i = 0; i < pixels.size(); ++i) {
            rgb[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
            rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
            rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
        }
        const std::wstring path = folder + L"\\" + name + L".png";
        EXPECT_TRUE(WriteBytes(path, EncodePng(area.right - area.left, area.bottom - area.top, rgb)))
            << "screenshot " << Utf8(path);
    }
    for (uint32_t pixel : pixels)
        colours.push_back(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
    return colours;
}
