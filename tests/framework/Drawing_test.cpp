// Drawing objects and contexts: font creation and copies, GDI holders, the
// context kinds and their release, buffered painting read back pixel by
// pixel, and window backgrounds.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

#include "Dialog.h"
#include "Drawing.h"
#include "TestSupport.h"
#include "Window.h"

namespace {

// GetPixel results are compared with these values directly, so each check expects the display to
// give back exactly the colour that was drawn.
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);

// The class background is the stock white brush. The White pixel checks and the WindowBackgrounds
// expectation of GetStockObject(WHITE_BRUSH) both depend on it.
const wchar_t* WhiteClassName()
{
    return TestWindowClass(L"BrambleleafTestDrawingWhite", CommonWindowProc,
                           static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

// Reads the vertical logical DPI from an information context for the display. The font test turns
// points into the expected lfHeight with it; at 96 dpi a 10-point font expects -MulDiv(10, 96,
// 72), which is -13.
int DisplayPixelsPerInch()
{
    HDC info = CreateICW(L"DISPLAY", nullptr, nullptr, nullptr);
    const int dpi = GetDeviceCaps(info, LOGPIXELSY);
    // A context from CreateICW is released with DeleteDC, not ReleaseDC.
    DeleteDC(info);
    return dpi;
}

LOGFONTW Describe(HGDIOBJ font)
{
    // Zero-initialised, so if GetObjectW fills nothing (for example on a handle that is not a
    // font) every field reads as zero.
    LOGFONTW description{};
    GetObjectW(font, sizeof(description), &description);
    return description;
}

void PumpMessages()
{
    // Drains the queue without waiting, so paints still pending are dispatched before any pixel is
    // read back.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A visible top-level window with a white background at a fixed place.
bool MakeWhiteWindow(VWindow& window, int width = 120, int height = 80)
{
    // A WS_POPUP window has no frame, so its client area is the full width by height. With the
    // defaults that is 0..120 by 0..80, which the later fills rely on.
    if (!window.Create(nullptr, VRect(40, 40, 40 + width, 40 + height), WS_POPUP, WhiteClassName(), L"drawing", 0))
        return false;
    // UpdateWindow paints at once, and the pump dispatches anything still queued. The window is
    // therefore white before a test reads it.
    ShowWindow(window.hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(window.hwnd);
    PumpMessages();
    return true;
}

// Reads through a fresh window DC each time, so it sees only what has reached the window, never a
// buffer that has not been copied yet. Coordinates are client-relative.
COLORREF PixelOf(HWND window, int x, int y)
{
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

// Draws a blue square at (5,5)-(25,25) in OnPaint and records what it got.
class PaintingWindow : public VWindow {
public:
    // FillRect leaves out the right and bottom edges, so the square covers pixels 5..24. That is
    // why the tests expect Blue at (24,24) and White at (25,25). The return value comes from
    // paintAnswer.
    bool OnPaint(VDC* dc) override
    {
        ++paintCalls;
        buffered = dc->IsBuffered();
        paintedDC = dc->hdc;
        HBRUSH blue = CreateSolidBrush(Blue);
        RECT square{5, 5, 25, 25};
        FillRect(dc->hdc, &square, blue);
        DeleteObject(blue);
        return paintAnswer;
    }
    // Counts each WM_PAINT passing through this override and keeps its wParam as an HDC. The tests
    // compare that HDC with the one OnPaint drew into.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT) {
            ++defaultPaints;
            defaultPaintDC = reinterpret_cast<HDC>(wParam);
        }
        return VWindow::WindowProc(window, message, wParam, lParam);
    }

    int paintCalls = 0;
    int defaultPaints = 0;
    bool buffered = false;
    // When true, the paint tests expect one default paint after OnPaint; when false, none.
    bool paintAnswer = false;
    HDC paintedDC = nullptr;
    HDC defaultPaintDC = nullptr;
};

// Returns FALSE for every message, so the dialog's default handling, including WM_CTLCOLORDLG,
// decides its background.
INT_PTR CALLBACK NothingHandled(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

class DrawingTest : public ::testing::Test {
protected:
    // Other tests may replace the routine with their own.
    void SetUp() override { InstallPaintMessageRoutine(); }
};

TEST_F(DrawingTest, FontCreateSizesWeightsAndStyles)
{
    // The cases show the attribute bits: 1 is bold, 2 italic, 4 underline and 8 strike-out. A
    // nonzero weight overrides the bold bit.
    struct Case {
        uint32_t attributes;
        int weight;
        LONG expectWeight;
        bool italic, underline, strikeOut;
    };
    const Case cases[] = {
        {3, 0, FW_BOLD, true, false, false},    // bold italic
        {1, 400, 400, false, false, false},     // an explicit weight wins over the bold bit
        {0, 0, FW_DONTCARE, false, false, false},
        {4, 0, FW_DONTCARE, false, true, false},
        {8 | 1, 0, FW_BOLD, false, false, true},
        {2 | 4 | 8, 300, 300, true, true, true},
    };
    // The height is negative, so it is a character height. At 120 dpi this is -MulDiv(10, 120, 72)
    // = -17.
    const LONG expectHeight = -MulDiv(10, DisplayPixelsPerInch(), 72);
    for (const Case& c : cases) {
        // Tags each case in failure output. For example {2|4|8, 300} gives 14 * 1000 + 300 =
        // 14300.
        SCOPED_TRACE(c.attributes * 1000 + c.weight);
        VFont font;
        ASSERT_TRUE(font.Create(L"Arial", 10, c.attributes, c.weight));
        const LOGFONTW lf = Describe(font.handle);
        EXPECT_EQ(expectHeight, lf.lfHeight);
        EXPECT_EQ(c.expectWeight, lf.lfWeight);
        EXPECT_EQ(c.italic, lf.lfItalic != 0);
        EXPECT_EQ(c.underline, lf.lfUnderline != 0);
        EXPECT_EQ(c.strikeOut, lf.lfStrikeOut != 0);
        EXPECT_EQ(DEFAULT_CHARSET, lf.lfCharSet);
        EXPECT_STREQ(L"Arial", lf.lfFaceName);
        // Bold is never reported among the style flags.
        EXPECT_EQ(c.attributes & 0xEu, font.GetStyleFlags().bits);
    }
    // A font that was never created reports no style bits. Mask example for the case above: 8|1 =
    // 9, and 9 & 0xE = 8.
    VFont empty;
    EXPECT_EQ(0u, empty.GetStyleFlags().bits);
}

TEST_F(DrawingTest, FontCreateRefusalsAndLongFaces)
{
    VFont font;
    ASSERT_TRUE(font.Create(L"Arial", 12));
    HGDIOBJ held = font.handle;
    // A null or empty face name is refused before anything changes, so the font held before is
    // kept.
    EXPECT_FALSE(font.Create(nullptr, 12));
    EXPECT_FALSE(font.Create(L"", 12));
    EXPECT_EQ(held, font.handle);  // the previous font stays
    EXPECT_EQ(OBJ_FONT, static_cast<int>(GetObjectType(held)));

    // LOGFONTW's face name holds 32 characters including the terminator. Of these 40 characters,
    // only the first 31 are expected back.
    const std::wstring longFace(40, L'F');
    ASSERT_TRUE(font.Create(longFace.c_str(), 12));
    EXPECT_EQ(0u, GetObjectType(held));  // the replaced font was deleted
    EXPECT_EQ(longFace.substr(0, 31), Describe(font.handle).lfFaceName);
}

TEST_F(DrawingTest, FontCopiesOwnTheirHandles)
{
    VFont source;
    ASSERT_TRUE(source.Create(L"Arial", 14, VFont::Italic, 600));

    VFont copy;
    // Both a null handle and a handle to a brush are refused, and the copy stays empty.
    EXPECT_FALSE(copy.CopyFrom(nullptr));
    HBRUSH brush = CreateSolidBrush(Red);
    EXPECT_FALSE(copy.CopyFrom(reinterpret_cast<HFONT>(brush)));
    DeleteObject(brush);
    EXPECT_EQ(nullptr, copy.handle);

    // The copy is a new font object whose whole LOGFONTW matches the source byte for byte.
    ASSERT_TRUE(copy.CopyFrom(source.GetHandle()));
    EXPECT_NE(source.handle, copy.handle);
    const LOGFONTW original = Describe(source.handle);
    const LOGFONTW copied = Describe(copy.handle);
    EXPECT_EQ(0, std::memcmp(&original, &copied, sizeof(LOGFONTW)));

    // A record holding a font is copied by value: each copy holds a font of
    // its own, and each holder deletes only its own.
    struct Record {
        // Record declares no copy or move members of its own, so copying, assigning and moving it
        // go through VFont's members.
        int size = 0;
        VFont font;
    };
    HGDIOBJ first = nullptr;
    {
        Record original;
        ASSERT_TRUE(original.font.CopyFrom(source.GetHandle()));
        first = original.font.handle;
        // Copy construction makes a second font, not a shared handle.
        Record second = original;
        EXPECT_NE(first, second.font.handle);
        EXPECT_EQ(OBJ_FONT, static_cast<int>(GetObjectType(second.font.handle)));

        Record third;
        ASSERT_TRUE(third.font.Create(L"Arial", 8));
        HGDIOBJ replaced = third.font.handle;
        // Copy assignment deletes the font that is being replaced. Weight 600 comes from the
        // source's Create call.
        third = original;
        EXPECT_NE(first, third.font.handle);
        EXPECT_EQ(0u, GetObjectType(replaced));
        EXPECT_EQ(600, Describe(third.font.handle).lfWeight);

        Record& alias = third;
        HGDIOBJ before = third.font.handle;
        third = alias;  // self-assignment keeps the font
        EXPECT_EQ(before, third.font.handle);

        third = Record{};  // an empty record empties the copy
        EXPECT_EQ(nullptr, third.font.handle);
        EXPECT_EQ(0u, GetObjectType(before));

        // Moving takes the handle and leaves the moved-from record empty.
        Record moved = std::move(second);
        EXPECT_EQ(nullptr, second.font.handle);
        EXPECT_EQ(OBJ_FONT, static_cast<int>(GetObjectType(moved.font.handle)));
    }
    // Leaving the scope deleted the original record's font. The source font, which was only copied
    // from, is still alive.
    EXPECT_EQ(0u, GetObjectType(first));
    EXPECT_EQ(OBJ_FONT, static_cast<int>(GetObjectType(source.handle)));
}

TEST_F(DrawingTest, HoldersAttachAndDelete)
{
    VBrush brush;
    HBRUSH red = CreateSolidBrush(Red);
    ASSERT_TRUE(brush.Attach(red));
    // Attaching a handle that is already held does not delete it.
    EXPECT_TRUE(brush.Attach(red));  // attaching the held object keeps it
    EXPECT_EQ(OBJ_BRUSH, static_cast<int>(GetObjectType(red)));

    // Not a GDI object: the holder ends empty, the previous object deleted.
    EXPECT_FALSE(brush.Attach(reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(0x4321))));
    EXPECT_EQ(nullptr, brush.handle);
    EXPECT_EQ(0u, GetObjectType(red));

    // A holder that does not own its object leaves it alive.
    HBRUSH blue = CreateSolidBrush(Blue);
    {
        VBrush borrowed;
        // With owns cleared, destroying the holder leaves the brush alive, so the test deletes it
        // itself.
        borrowed.owns = false;
        ASSERT_TRUE(borrowed.Attach(blue));
    }
    EXPECT_EQ(OBJ_BRUSH, static_cast<int>(GetObjectType(blue)));
    DeleteObject(blue);

    VBitmap bitmap;
    HDC screen = GetDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(screen, 7, 5);
    ReleaseDC(nullptr, screen);
    // Attach fills info from the bitmap handle, which gives its 7 by 5 size.
    ASSERT_TRUE(bitmap.Attach(picture));
    EXPECT_EQ(7, bitmap.info.bmWidth);
    EXPECT_EQ(5, bitmap.info.bmHeight);
    // Attaching null fails, zeroes info and deletes the bitmap held before.
    EXPECT_FALSE(bitmap.Attach(nullptr));
    EXPECT_EQ(0, bitmap.info.bmWidth);
    EXPECT_EQ(0u, GetObjectType(picture));
}

TEST_F(DrawingTest, ContextsReleaseTheWayTheyWereObtained)
{
    HDC owned = CreateCompatibleDC(nullptr);
    {
        VDC dc;
        // The true argument makes the holder own the context, so it is deleted at the end of the
        // scope even with a saved state still pending.
        dc.Attach(owned, true);
        dc.savedState = SaveDC(owned);
    }
    EXPECT_EQ(0u, GetObjectType(owned));

    HDC memory = CreateCompatibleDC(nullptr);
    {
        // A context handed to VTempDC is borrowed, so it outlives the holder.
        VTempDC borrowed(memory);
        EXPECT_FALSE(borrowed.owns);
        HDC other = CreateCompatibleDC(nullptr);
        borrowed.Attach(other);  // the borrowed one before is not released
        EXPECT_EQ(OBJ_MEMDC, static_cast<int>(GetObjectType(memory)));
        // The borrowed memory context is put back, and the test deletes other itself.
        borrowed.Attach(memory);
        DeleteDC(other);
    }
    EXPECT_EQ(OBJ_MEMDC, static_cast<int>(GetObjectType(memory)));

    // Over a memory context the buffered context draws straight into it.
    HDC screen = GetDC(nullptr);
    // A memory context starts with a 1 by 1 monochrome bitmap. Selecting a screen-compatible 20 by
    // 20 bitmap gives it colour pixels to draw on.
    HBITMAP picture = CreateCompatibleBitmap(screen, 20, 20);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(memory, picture);
    {
        VTempDC target(memory);
        // Over a memory context no second buffer is made: no target is kept, the area stays empty
        // and drawing lands directly in memory.
        VBufferedDC buffered(&target, nullptr, true);
        EXPECT_TRUE(buffered.IsBuffered());
        EXPECT_EQ(memory, buffered.hdc);
        EXPECT_EQ(nullptr, buffered.target);
        EXPECT_TRUE(IsRectEmpty(&buffered.area));
        SetPixel(buffered.hdc, 3, 3, Red);
    }
    EXPECT_EQ(Red, GetPixel(memory, 3, 3));
    EXPECT_EQ(OBJ_MEMDC, static_cast<int>(GetObjectType(memory)));
    // A bitmap cannot be deleted while it is selected into a context, so the previous one is put
    // back first.
    SelectObject(memory, previous);
    DeleteObject(picture);
    DeleteDC(memory);

    VWindow window;
    ASSERT_TRUE(MakeWhiteWindow(window));
    VClientDC client(&window);
    EXPECT_NE(nullptr, client.hdc);
    EXPECT_EQ(window.hwnd, WindowFromDC(client.hdc));
}

TEST_F(DrawingTest, BufferedPartOfAWindowCopiesOnlyItsArea)
{
    VWindow window;
    ASSERT_TRUE(MakeWhiteWindow(window));
    RECT clientArea{};
    GetClientRect(window.hwnd, &clientArea);
    {
        VClientDC client(&window);
        const VRect area(10, 10, 30, 30);
        // Only 10..29 on each axis is to be copied back, because the right and bottom edges are
        // excluded.
        VBufferedDC buffered(&client, &area, true);
        ASSERT_NE(nullptr, buffered.target);
        EXPECT_NE(client.hdc, buffered.hdc);
        // The bitmap has the whole client size, whatever the area.
        EXPECT_EQ(clientArea.right, buffered.bitmap.info.bmWidth);
        EXPECT_EQ(clientArea.bottom, buffered.bitmap.info.bmHeight);
        // Erased with the window's background inside the area.
        EXPECT_EQ(White, GetPixel(buffered.hdc, 15, 15));
        HBRUSH red = CreateSolidBrush(Red);
        // The whole buffer is painted red, but only the area should reach the window.
        FillRect(buffered.hdc, &clientArea, red);
        DeleteObject(red);
        // Nothing reaches the window before the copy.
        EXPECT_EQ(White, PixelOf(window.hwnd, 15, 15));
    }
    // Red at (10,10) and (29,29), the area's corners. White at (30,30), just outside it, and at
    // points far from it.
    EXPECT_EQ(Red, PixelOf(window.hwnd, 10, 10));
    EXPECT_EQ(Red, PixelOf(window.hwnd, 29, 29));
    EXPECT_EQ(White, PixelOf(window.hwnd, 30, 30));
    EXPECT_EQ(White, PixelOf(window.hwnd, 5, 5));
    EXPECT_EQ(White, PixelOf(window.hwnd, 60, 40));
}

TEST_F(DrawingTest, PaintMessagesThroughTheContexts)
{
    struct Case {
        uint32_t flags;
        bool paintAnswer;
        bool expectBuffered;
    };
    const Case cases[] = {
        {VWindow::wfCustomPaint | VWindow::wfDoubleBuffered, false, true},
        {VWindow::wfCustomPaint | VWindow::wfDoubleBuffered, true, true},
        {VWindow::wfCustomPaint, true, false},
    };
    for (const Case& c : cases) {
        // Tags each case, for example flags * 10 + 1 for a case that asks for default painting.
        SCOPED_TRACE(c.flags * 10 + c.paintAnswer);
        PaintingWindow window;
        window.flags.bits |= c.flags;
        window.paintAnswer = c.paintAnswer;
        ASSERT_TRUE(MakeWhiteWindow(window));
        // MakeWhiteWindow already painted once, so the counters are reset to count only the
        // redraw.
        window.paintCalls = window.defaultPaints = 0;
        // With RDW_UPDATENOW the WM_PAINT is handled before RedrawWindow returns, so the checks
        // that follow see its effects.
        RedrawWindow(window.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);

        ASSERT_EQ(1, window.paintCalls);
        EXPECT_EQ(c.expectBuffered, window.buffered);
        // The default painting runs only when OnPaint asks for it, into the
        // very context OnPaint drew into.
        EXPECT_EQ(c.paintAnswer ? 1 : 0, window.defaultPaints);
        if (c.paintAnswer) {
            EXPECT_EQ(window.paintedDC, window.defaultPaintDC);
        }
        EXPECT_EQ(Blue, PixelOf(window.hwnd, 5, 5));
        EXPECT_EQ(Blue, PixelOf(window.hwnd, 24, 24));
        EXPECT_EQ(White, PixelOf(window.hwnd, 25, 25));
        EXPECT_EQ(White, PixelOf(window.hwnd, 80, 50));
    }
}

TEST_F(DrawingTest, PaintIntoAGivenContextAndEmptyWindows)
{
    PaintingWindow window;
    window.flags.bits |= VWindow::wfCustomPaint | VWindow::wfDoubleBuffered;
    ASSERT_TRUE(MakeWhiteWindow(window));

    // A context handed in with the message is drawn into and never released.
    HDC memory = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(memory, picture);
    window.paintCalls = 0;
    // The context travels in wParam. OnPaint draws into it, and the test reads the square back
    // from the memory bitmap at (10,10).
    EXPECT_EQ(0, SendMessageW(window.hwnd, WM_PAINT, reinterpret_cast<WPARAM>(memory), 0));
    EXPECT_EQ(1, window.paintCalls);
    EXPECT_EQ(memory, window.paintedDC);
    EXPECT_EQ(Blue, GetPixel(memory, 10, 10));
    EXPECT_EQ(OBJ_MEMDC, static_cast<int>(GetObjectType(memory)));
    SelectObject(memory, previous);
    DeleteObject(picture);
    DeleteDC(memory);

    // An empty client area: OnPaint is not called, the default paints.
    PaintingWindow empty;
    empty.flags.bits |= VWindow::wfCustomPaint;
    ASSERT_TRUE(empty.Create(nullptr, VRect(10, 10, 20, 20), WS_POPUP, WhiteClassName(), nullptr, 0));
    // No SWP_NOSIZE is given, so a width and height of 0 leave the window with an empty client
    // area.
    SetWindowPos(empty.hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    empty.defaultPaints = 0;
    SendMessageW(empty.hwnd, WM_PAINT, 0, 0);
    EXPECT_EQ(0, empty.paintCalls);
    EXPECT_EQ(1, empty.defaultPaints);
}

TEST_F(DrawingTest, WindowBackgrounds)
{
    // Without a window there is no brush.
    EXPECT_EQ(nullptr, GetWindowBackgroundBrush(nullptr));

    VWindow window;
    ASSERT_TRUE(MakeWhiteWindow(window));
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), GetWindowBackgroundBrush(window.hwnd));

    // A dialog answers the brush of its WM_CTLCOLORDLG handling.
    struct {
        DLGTEMPLATE head;
        WORD menu, windowClass, title;
    } blank{};
    blank.head.style = WS_POPUP;
    blank.head.cx = 50;
    blank.head.cy = 30;
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &blank.head, nullptr,
                                             NothingHandled, 0);
    ASSERT_NE(nullptr, dialog);
    HBRUSH dialogBrush = GetWindowBackgroundBrush(dialog);
    ASSERT_NE(nullptr, dialogBrush);
    LOGBRUSH description{};
    ASSERT_NE(0, GetObjectW(dialogBrush, sizeof(description), &description));
    // The dialog procedure handles nothing, so the default background has the button-face colour.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), description.lbColor);
    DestroyWindow(dialog);

    // Filling the background: only with a window, a brush and an area.
    HDC memory = CreateCompatibleDC(nullptr);
    // A memory context belongs to no window, so there is no background to fill with.
    EXPECT_FALSE(FillWindowBackground(memory, nullptr));
    DeleteDC(memory);
    EXPECT_FALSE(FillWindowBackground(nullptr, nullptr));
    VClientDC client(&window);
    HBRUSH red = CreateSolidBrush(Red);
    RECT all{0, 0, 120, 80};
    // Red over the whole client area makes each background fill visible.
    FillRect(client.hdc, &all, red);
    DeleteObject(red);
    const RECT nothing{5, 5, 5, 5};
    // An empty rectangle is refused.
    EXPECT_FALSE(FillWindowBackground(client.hdc, &nothing));
    const RECT part{0, 0, 10, 10};
    // Only (0,0)-(10,10) turns white, so (15,15) stays red.
    EXPECT_TRUE(FillWindowBackground(client.hdc, &part));
    EXPECT_EQ(White, GetPixel(client.hdc, 5, 5));
    EXPECT_EQ(Red, GetPixel(client.hdc, 15, 15));
    // With no area given, the whole client area is filled, including (15,15).
    EXPECT_TRUE(FillWindowBackground(client.hdc, nullptr));
    EXPECT_EQ(White, GetPixel(client.hdc, 15, 15));
}

}  // namespace
