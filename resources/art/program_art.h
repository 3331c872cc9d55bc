// Written by tools/make_program_art.py: run it again rather than edit this file.
#pragma once

#include <windows.h>

// The resource types of a picture's drawings, one per DPI drawn for,
// smallest first.
inline constexpr const wchar_t* kArtTypes[] = {L"PNG96", L"PNG144", L"PNG192"};

// The tree's state pictures (IDB_TREE_STATES) by their index.
constexpr int kArtStateNone = 0;  // nothing
constexpr int kArtStateListed = 1;  // an empty box
constexpr int kArtStateOmitted = 2;  // a box with a red cross
constexpr int kArtStateDimmed = 3;  // a dimmed box

// Pixels of this colour are see-through in the tree's pictures.
constexpr COLORREF kArtMaskColour = RGB(0, 128, 128);
