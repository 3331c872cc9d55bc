// Owners of graphics resources: GDI objects (fonts, bitmaps, brushes) that
// are deleted with their holder, and the drawing contexts beyond the VDC base
// (window, client, paint, borrowed and off-screen buffered contexts), each
// released the way it was obtained.
#pragma once

#include <windows.h>

#include <cstdint>

#include "LinkedList.h"  // VBitmask
#include "Path.h"        // VRect
#include "Window.h"      // VDC, VWindow

// Holder of one GDI object, deleted when the holder lets it go (unless owns
// was cleared, for a borrowed or stock object).
class VGDIObject {
public:
    VGDIObject() = default;
    // Deletes the held object like Delete.
    virtual ~VGDIObject();

    VGDIObject(const VGDIObject&) = delete;
    VGDIObject& operator=(const VGDIObject&) = delete;

    // DeleteObject when a handle is held and owned; the handle is cleared
    // in any case.
    virtual void Delete();
    // Deletes the held object, then holds newHandle when it is a GDI object
    // (a handle that is not one leaves the holder empty). owns is left as it
    // is. Answers whether a handle is held. Attaching the handle already held
    // keeps it.
    virtual bool Attach(HGDIOBJ newHandle);

    HGDIOBJ handle = nullptr;
    bool owns = true;
};

// A font. Copies are independent fonts made from the source's LOGFONTW, so a
// record holding a VFont can be copied by value without two holders ever
// deleting one handle.
class VFont : public VGDIObject {
public:
    // Attribute bits of Create (and of GetStyleFlags, without bold).
    enum : uint32_t { Bold = 0x1, Italic = 0x2, Underline = 0x4, StrikeOut = 0x8 };

    VFont() = default;
    ~VFont() override = default;
    // A new font from other's description; empty when other is empty or its
    // description cannot be read.
    VFont(const VFont& other);
    VFont& operator=(const VFont& other);
    // Takes over other's handle; other is left empty.
    VFont(VFont&& other) noexcept;
    VFont& operator=(VFont&& other) noexcept;

    // A display font of face (at most 31 characters are used) and size in
    // points. weight 0 takes FW_BOLD for the Bold bit, else FW_DONTCARE.
    // False, the held font unchanged, without a face or a display context;
    // otherwise the new font is attached and the answer is whether one is
    // held.
    bool Create(const wchar_t* face, int points, uint32_t attributes = 0, int weight = 0);
    // Holds an independent copy of font (made from its LOGFONTW). False, the
    // held font unchanged, for a null handle or one that is not a font.
    bool CopyFrom(HFONT font);
    // Italic, Underline and StrikeOut bits of the held font; 0 without one.
    VBitmask GetStyleFlags() const;

    HFONT GetHandle() const { return static_cast<HFONT>(handle); }
};

// A bitmap with its size and format.
class VBitmap : public VGDIObject {
public:
    VBitmap() = default;
    ~VBitmap() override = default;

    // As VGDIObject::Attach; info is read from the new bitmap, or zeroed
    // (answer false) without one.
    bool Attach(HGDIOBJ newHandle) override;

    HBITMAP GetHandle() const { return static_cast<HBITMAP>(handle); }

    BITMAP info{};
};

class VBrush : public VGDIObject {
public:
    VBrush() = default;
    ~VBrush() override = default;

    HBRUSH GetHandle() const { return static_cast<HBRUSH>(handle); }
};

// A context of a window, given back with ReleaseDC.
class VDCWithWindow : public VDC {
public:
    VDCWithWindow() = default;
    ~VDCWithWindow() override;

    // When owns and a context is held: ReleaseDC; hdc becomes null.
    void Release() override;

    VWindow* window = nullptr;  // not owned

protected:
    // The window the context came from, kept apart from the object, whose
    // handle is cleared when its window is destroyed.
    HWND contextWindow = nullptr;
};

// GetDC of a window's client area (null window: the screen).
class VClientDC : public VDCWithWindow {
public:
    explicit VClientDC(VWindow* ofWindow);
    ~VClientDC() override = default;
};

// BeginPaint ... EndPaint of one WM_PAINT.
class VPaintDC : public VDCWithWindow {
public:
    explicit VPaintDC(VWindow* ofWindow);
    ~VPaintDC() override;

    // When owns and a context is held: EndPaint; paint is zeroed.
    void Release() override;

    PAINTSTRUCT paint{};
};

// A borrowed context: never released by this object.
class VTempDC : public VDC {
public:
    VTempDC() { owns = false; }
    explicit VTempDC(HDC borrowed) { Attach(borrowed, false); }
    ~VTempDC() override;

    // Borrows newDC: owns false, savedState 0; a held context is not released.
    HDC Attach(HDC newDC, bool ownsDC = false) override;
    void Release() override;
};

// Flicker-free drawing: drawing goes into an off-screen bitmap of the
// window's client size (in the window's client coordinates) and the area is
// copied to the target in one step by Flush and on destruction. Over a
// memory context, or one that belongs to no window, it draws straight into
// the target.
class VBufferedDC : public VDC {
public:
    // area null: the whole client area. erase fills the area with the
    // window's background first.
    VBufferedDC(VDC* targetDC, const VRect* drawArea, bool erase);
    ~VBufferedDC() override;

    // Copies area from the off-screen bitmap to the target.
    void Flush() override;
    bool IsBuffered() override;

    VRect area;             // drawn and copied back; empty when drawing directly
    VBitmap bitmap;         // the off-screen bitmap
    HDC target = nullptr;   // receives the image; null when drawing directly
    int memorySavedState = 0;
};

// A point, (0, 0) from construction.
class VPoint : public POINT {
public:
    VPoint(LONG px = 0, LONG py = 0)
    {
        x = px;
        y = py;
    }
    virtual ~VPoint() = default;
};

// The display's pixels per inch (vertical, its DPI); 0 when it cannot be
// asked. The program's one reading of it: font sizes in points need the
// real figure, so each caller says what it does without one.
int DisplayPixelsPerInch();

// A dialog that is a tab's page takes the tab's background (with visual
// styles, white or the theme's texture, not the dialog's grey).
void UseTabBackground(HWND page);

// The brush a window's background is painted with: for a dialog ("#32770")
// its WM_CTLCOLORDLG answer, otherwise the class background brush. Null for
// a null window.
HBRUSH GetWindowBackgroundBrush(HWND hwnd);

// Fills rect (null: the client area) of the context's window with the
// window's background. False without a window, brush or non-empty area.
bool FillWindowBackground(HDC hdc, const RECT* rect);

// Makes CommonWindowProc paint windows with wfCustomPaint or
// wfDoubleBuffered through the contexts above. Done when this module is
// linked in; calling it again does no harm.
void InstallPaintMessageRoutine();
