// Screenshots of the program's windows for people to look at: what the
// window shows on the test display, saved as a PNG file. Tests take them
// only when BG_SCREENSHOTS names a folder (tools/screenshots.sh sets it).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The folder named by BG_SCREENSHOTS (created when missing); "" when unset.
std::wstring ScreenshotFolder();

// Brings the top-level window to the front, repaints it and saves what the
// screen shows in its rectangle. False when nothing could be captured or
// the file could not be written.
bool SaveWindowPng(HWND window, const std::wstring& path);

// What the screen shows of the window's client area, once the window is in
// front and painted: colours row by row, top first; empty when nothing
// could be read. Tests compare what a user sees with it.
std::vector<COLORREF> ClientPixels(HWND window);
// The same as a user sees it now: only what was due to be painted is
// painted first, nothing is asked to paint again (a control that fails to
// redraw itself shows its old pixels).
std::vector<COLORREF> ShownPixels(HWND window);

// When screenshots are wanted: saves the window as <folder>\<name>.png and
// fails the running test when that does not work. Otherwise does nothing.
void TakeScreenshot(HWND window, const wchar_t* name);
