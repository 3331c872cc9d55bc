// Screenshots of the program's windows for people to look at: what the
// window shows on the test display, saved as a PNG file when BG_SCREENSHOTS
// names a folder (tools/screenshots.sh sets it). Every run takes them and
// checks that they show the window, so a test that takes one can fail.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The folder named by BG_SCREENSHOTS (created when missing); "" when unset.
std::wstring ScreenshotFolder();

// What the screen shows of the window's client area (or of part of it, in
// client coordinates), once the window is in front and painted: colours row
// by row, top first; empty when nothing could be read. Tests compare what a
// user sees with it.
std::vector<COLORREF> ClientPixels(HWND window, const RECT* part = nullptr);

// Brings the window's top-level window to the front, repaints it and
// answers what the screen shows in the window's rectangle (as
// ClientPixels). The running test fails unless that is the window, painted:
// it lies on top at its centre and shows more than one colour. When
// screenshots are wanted the picture is saved as <folder>\<name>.png, and a
// file that cannot be written fails the test too.
std::vector<COLORREF> TakeScreenshot(HWND window, const wchar_t* name);
