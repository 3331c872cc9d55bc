/*
 * Wraps GDI objects and device contexts, and handles WM_PAINT for windows that ask for custom or
 * buffered painting. VGDIObject holds a handle with an ownership flag that decides whether the
 * handle is deleted; VFont makes fresh fonts by creating or copying them, and VBitmap caches its
 * bitmap description. The context classes acquire and release a context with GetDC/ReleaseDC or
 * BeginPaint/EndPaint, borrow one without releasing it, or draw into an off-screen bitmap that is
 * copied back on destruction. PaintWindowMessage, installed during static initialisation, picks
 * the context, optionally wraps it in a buffer, calls OnPaint and then the default painting.
 */
#include "Drawing.h"

#include <uxtheme.h>

#include <cwchar>
#include <optional>

namespace {

LONG Width(const RECT& r)
{
    return r.right - r.left;
}

LONG Height(const RECT& r)
{
    return r.bottom - r.top;
}

// WM_PAINT of a window with wfCustomPaint or wfDoubleBuffered.
LRESULT PaintWindowMessage(VWindow& window, HWND hwnd, WPARAM wParam)
{
    // An empty client area leaves the message to normal processing.
    RECT client{};
    if (!GetClientRect(hwnd, &client) || IsRectEmpty(&client))
        return NotHandled;

    // A context handed in with the message is only borrowed.
    std::optional<VTempDC> borrowed;
    std::optional<VPaintDC> painting;
    VDC* first = nullptr;
    // A non-zero wParam is a context supplied by the sender; VTempDC never releases it.
    if (wParam) {
        borrowed.emplace(reinterpret_cast<HDC>(wParam));
        first = &*borrowed;
    } else {
        painting.emplace(&window);
        first = &*painting;
    }
    if (!first->hdc)
        return NotHandled;

    // Copies its image before the paint context ends the painting.
    std::optional<VBufferedDC> buffered;
    // The buffer covers the whole client area, and erase=true fills it with the window's
    // background first.
    if (window.flags.IsSet(VWindow::wfDoubleBuffered)) {
        const VRect area(client.left, client.top, client.right, client.bottom);
        buffered.emplace(first, &area, true);
    }
    VDC* dc = buffered ? static_cast<VDC*>(&*buffered) : first;
    // Without wfCustomPaint, or when OnPaint answers true, the window procedure paints into the
    // same (possibly buffered) context, which is passed as wParam.
    if (!window.flags.IsSet(VWindow::wfCustomPaint) || window.OnPaint(dc))
        window.WindowProc(hwnd, WM_PAINT, reinterpret_cast<WPARAM>(dc->hdc), 0);
    buffered.reset();
    return 0;
}

// Installed as soon as this module is part of the program.
[[maybe_unused]] const bool paintRoutineInstalled = (InstallPaintMessageRoutine(), true);

}  // namespace

void InstallPaintMessageRoutine()
{
    // Installing again just sets the same routine once more, as VMainDialog::OnInitialUpdate does.
    SetPaintMessageRoutine(&PaintWindowMessage);
}

// --- VGDIObject --------------------------------------------------------------------

VGDIObject::~VGDIObject()
{
    VGDIObject::Delete();
}

void VGDIObject::Delete()
{
    // A handle that is not owned is only forgotten, never deleted.
    if (handle && owns)
        DeleteObject(handle);
    handle = nullptr;
}

bool VGDIObject::Attach(HGDIOBJ newHandle)
{
    // Deleting first would destroy the very object to be held.
    if (newHandle && newHandle == handle)
        return true;
    Delete();
    // GetObjectType gives 0 for a handle that is not a GDI object; the holder then stays empty and
    // Attach answers false. owns keeps its previous value, so Create and CopyFrom set it
    // afterwards.
    if (newHandle && GetObjectType(newHandle) != 0)
        handle = newHandle;
    return handle != nullptr;
}

// --- VFont ---------------------------------------------------------------------------

VFont::VFont(const VFont& other) : VGDIObject()
{
    // Copying builds a new font from the other's description, so each object deletes only its own
    // handle.
    if (other.handle)
        CopyFrom(other.GetHandle());
}

VFont& VFont::operator=(const VFont& other)
{
    if (this != &other) {
        // A failed copy leaves this object empty rather than holding its previous font.
        if (!other.handle || !CopyFrom(other.GetHandle()))
            Delete();
    }
    return *this;
}

VFont::VFont(VFont&& other) noexcept : VGDIObject()
{
    // Takes both the handle and the ownership; the source is left empty and owning, like a newly
    // constructed object.
    handle = other.handle;
    owns = other.owns;
    other.handle = nullptr;
    other.owns = true;
}

VFont& VFont::operator=(VFont&& other) noexcept
{
    if (this != &other) {
        Delete();
        handle = other.handle;
        owns = other.owns;
        other.handle = nullptr;
        other.owns = true;
    }
    return *this;
}

void UseTabBackground(HWND page)
{
    if (page)
        EnableThemeDialogTexture(page, ETDT_ENABLETAB);
}

int DisplayPixelsPerInch()
{
    // An information context for the display; LOGPIXELSY is, for example, 96 at 100% scaling.
    HDC info = CreateICW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (!info)
        return 0;
    const int pixelsPerInch = GetDeviceCaps(info, LOGPIXELSY);
    DeleteDC(info);
    return pixelsPerInch;
}

bool VFont::Create(const wchar_t* face, int points, uint32_t attributes, int weight)
{
    if (!face || !*face)
        return false;
    const int pixelsPerInch = DisplayPixelsPerInch();
    if (pixelsPerInch == 0)
        return false;

    LOGFONTW description{};
    // A negative height asks for character height. For example, 9 points at 96 pixels per inch
    // gives MulDiv(9, 96, 72) = 12, so -12.
    description.lfHeight = -MulDiv(points, pixelsPerInch, 72);
    // An explicit weight takes precedence over the Bold attribute.
    description.lfWeight = weight != 0 ? weight : ((attributes & Bold) ? FW_BOLD : FW_DONTCARE);
    description.lfItalic = (attributes & Italic) ? 1 : 0;
    description.lfUnderline = (attributes & Underline) ? 1 : 0;
    description.lfStrikeOut = (attributes & StrikeOut) ? 1 : 0;
    description.lfCharSet = DEFAULT_CHARSET;
    // Longer face names are cut to LF_FACESIZE - 1 characters and always terminated.
    wcsncpy(description.lfFaceName, face, LF_FACESIZE - 1);
    description.lfFaceName[LF_FACESIZE - 1] = L'\0';

    const bool held = Attach(CreateFontIndirectW(&description));
    // The font was made here: it is ours whatever the holder held before.
    if (held)
        owns = true;
    return held;
}

bool VFont::CopyFrom(HFONT font)
{
    if (!font || GetObjectType(font) != OBJ_FONT)
        return false;
    LOGFONTW description{};
    if (GetObjectW(font, sizeof(description), &description) == 0)
        return false;
    const bool held = Attach(CreateFontIndirectW(&description));
    if (held)
        owns = true;
    return held;
}

VBitmask VFont::GetStyleFlags() const
{
    VBitmask style;
    LOGFONTW description{};
    if (!handle || GetObjectW(handle, sizeof(description), &description) == 0)
        return style;
    if (description.lfItalic)
        style.bits |= Italic;
    if (description.lfUnderline)
        style.bits |= Underline;
    if (description.lfStrikeOut)
        style.bits |= StrikeOut;
    return style;
}

// --- VBitmap -------------------------------------------------------------------------

bool VBitmap::Attach(HGDIOBJ newHandle)
{
    const bool held = VGDIObject::Attach(newHandle);
    // Reset so that a failed attach, or a failed query, leaves a zeroed description.
    info = BITMAP{};
    if (held && GetObjectW(handle, sizeof(info), &info) == 0)
        info = BITMAP{};
    return held;
}

// --- window contexts ---------------------------------------------------------------

VDCWithWindow::~VDCWithWindow()
{
    VDC::Attach(nullptr, owns);
}

void VDCWithWindow::Release()
{
    if (owns && hdc) {
        // Prefers the window the context was obtained for, which is the one ReleaseDC must be
        // given.
        ReleaseDC(contextWindow ? contextWindow : (window ? window->hwnd : nullptr), hdc);
        hdc = nullptr;
    }
}

VClientDC::VClientDC(VWindow* ofWindow)
{
    window = ofWindow;
    contextWindow = ofWindow ? ofWindow->hwnd : nullptr;
    VDC::Attach(GetDC(contextWindow), true);
}

VPaintDC::VPaintDC(VWindow* ofWindow)
{
    window = ofWindow;
    contextWindow = ofWindow ? ofWindow->hwnd : nullptr;
    paint = PAINTSTRUCT{};
    // Without a window there is no BeginPaint, and the null context makes PaintWindowMessage
    // answer NotHandled.
    VDC::Attach(contextWindow ? BeginPaint(contextWindow, &paint) : nullptr, true);
}

VPaintDC::~VPaintDC()
{
    VDC::Attach(nullptr, owns);
}

void VPaintDC::Release()
{
    if (owns && hdc) {
        EndPaint(contextWindow, &paint);
        paint = PAINTSTRUCT{};
        hdc = nullptr;
    }
}

// --- VTempDC ---------------------------------------------------------------------------

VTempDC::~VTempDC()
{
    // Restores any saved state, so the borrowed context goes back to its owner as received.
    if (hdc && savedState)
        RestoreDC(hdc, savedState);
    savedState = 0;
    hdc = nullptr;
}

HDC VTempDC::Attach(HDC newDC, bool)
{
    // Never takes ownership, whatever the flag says.
    hdc = newDC;
    owns = false;
    savedState = 0;
    return hdc;
}

void VTempDC::Release() {}

// --- VBufferedDC -------------------------------------------------------------------------

VBufferedDC::VBufferedDC(VDC* targetDC, const VRect* drawArea, bool erase)
{
    hdc = nullptr;
    owns = true;
    HDC targetContext = targetDC ? targetDC->hdc : nullptr;
    target = targetContext;

    HWND window = nullptr;
    // A memory context has no window, so a buffer is made only for window contexts; otherwise
    // drawing goes straight to the target.
    if (targetContext && GetObjectType(targetContext) != OBJ_MEMDC)
        window = WindowFromDC(targetContext);
    if (window) {
        RECT client{};
        GetClientRect(window, &client);
        const RECT& chosen = drawArea ? static_cast<const RECT&>(*drawArea) : client;
        area.left = chosen.left;
        area.top = chosen.top;
        area.right = chosen.right;
        area.bottom = chosen.bottom;
        if (!IsRectEmpty(&area)) {
            HDC memory = CreateCompatibleDC(targetContext);
            if (memory) {
                // The whole client size, whatever the area, so that drawing
                // keeps the window's client coordinates.
                bitmap.Attach(CreateCompatibleBitmap(targetContext, Width(client), Height(client)));
                if (bitmap.handle) {
                    VDC::Attach(memory, true);
                    // Saved before the bitmap and objects are selected, so the destructor's
                    // RestoreDC deselects them before the memory context is released.
                    memorySavedState = SaveDC(memory);
                    SetTextColor(memory, GetTextColor(targetContext));
                    SetBkMode(memory, GetBkMode(targetContext));
                    SetMapMode(memory, GetMapMode(targetContext));
                    // The objects selected in the target are only found by
                    // selecting something else in their place for a moment.
                    const int stockObjects[] = {BLACK_BRUSH, BLACK_PEN, ANSI_FIXED_FONT};
                    for (int stock : stockObjects) {
                        // SelectObject answers the object it replaced. That object is copied into
                        // the memory context and put back, so the target ends with its original
                        // selection.
                        HGDIOBJ current = SelectObject(targetContext, GetStockObject(stock));
                        if (current) {
                            SelectObject(memory, current);
                            SelectObject(targetContext, current);
                        }
                    }
                    SelectObject(memory, bitmap.handle);
                    if (erase) {
                        HBRUSH background = GetWindowBackgroundBrush(window);
                        if (background)
                            FillRect(memory, &area, background);
                    }
                    return;
                }
                DeleteDC(memory);
            }
        }
    }
    // Drawing goes straight into the target.
    SetRectEmpty(&area);
    // target is cleared so Flush copies nothing when drawing went straight into the target.
    VDC::Attach(targetContext, false);
    target = nullptr;
}

VBufferedDC::~VBufferedDC()
{
    // Copies out first, while the memory context still holds the drawing.
    Flush();
    if (hdc && savedState)
        RestoreDC(hdc, savedState);
    savedState = 0;
    // Deselects the bitmap before the memory context goes.
    if (hdc && memorySavedState)
        RestoreDC(hdc, memorySavedState);
    VDC::Release();
    hdc = nullptr;
    SetRectEmpty(&area);
    target = nullptr;
    memorySavedState = 0;
    bitmap.Delete();
}

void VBufferedDC::Flush()
{
    // The same coordinates serve in both contexts because the bitmap is client-sized. For example,
    // an area of (10,10)-(50,30) copies 40 by 20 pixels from (10,10) to (10,10).
    if (target && hdc)
        BitBlt(target, area.left, area.top, Width(area), Height(area), hdc, area.left, area.top, SRCCOPY);
}

bool VBufferedDC::IsBuffered()
{
    return true;
}

// --- background --------------------------------------------------------------------------

HBRUSH GetWindowBackgroundBrush(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    wchar_t className[33] = {};
    // For the standard dialog class, the brush comes from the dialog's WM_CTLCOLORDLG answer,
    // which needs a context; a temporary one is obtained and released.
    if (GetClassNameW(hwnd, className, 33) > 0 && std::wcscmp(className, L"#32770") == 0) {
        HDC dc = GetDC(hwnd);
        if (!dc)
            return nullptr;
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessageW(hwnd, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
        ReleaseDC(hwnd, dc);
        return brush;
    }
    // Other windows use their class background brush, which may be null.
    return reinterpret_cast<HBRUSH>(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND));
}

bool FillWindowBackground(HDC hdc, const RECT* rect)
{
    // Only contexts that belong to a window can be filled, because the brush is chosen by the
    // window.
    HWND window = hdc ? WindowFromDC(hdc) : nullptr;
    if (!window)
        return false;
    HBRUSH background = GetWindowBackgroundBrush(window);
    if (!background)
        return false;
    RECT area{};
    if (rect)
        area = *rect;
    else
        GetClientRect(window, &area);
    // Nothing is drawn for an empty area, and the answer is false.
    if (IsRectEmpty(&area))
        return false;
    FillRect(hdc, &area, background);
    return true;
}
