// The program's pictures at the display's DPI. tools/make_program_art.py
// draws each picture once for every DPI it names, and the resources keep
// the drawings as PNG files under one name, the resource type telling which
// (kArtTypes: PNG96, PNG144, PNG192). A picture is shown from the smallest
// of them that covers the size wanted, scaled down to it.
#pragma once

#include <windows.h>
#include <commctrl.h>

// pixels (a length at 96 DPI) at the display's DPI (DisplayPixelsPerInch;
// left as they are when the display cannot be asked).
int ScaleToDisplay(int pixels);

// The picture as a 24-bit bitmap of width x height pixels, owned by the
// caller: the smallest drawing at least that large (one pixel in fifty
// short counts as large enough), scaled to the size when it differs
// (HALFTONE; with exactColours pixel by pixel, so that a mask colour stays
// exact); the largest drawing, scaled up, past 192 DPI. Null when the
// picture is missing or cannot be read.
HBITMAP LoadArtBitmap(const wchar_t* name, int width, int height, bool exactColours = false);

// The picture at the display's DPI: its 96-DPI size scaled.
HBITMAP LoadDisplayArt(const wchar_t* name);

// An image list of the square pictures that lie side by side in the
// picture (as many as its 96-DPI width holds), each ScaleToDisplay of its
// 96-DPI height; pixels of maskColour are transparent. Null when the
// picture is missing. The caller destroys the list.
HIMAGELIST LoadArtImageList(const wchar_t* name, COLORREF maskColour);

// Shows the picture on a picture control (an SS_BITMAP static without an
// image, given one picture once) at the control's own size. The control
// keeps the bitmap until it is destroyed. False, the control left empty,
// when the picture cannot be made.
bool ShowArt(HWND picture, const wchar_t* name);
