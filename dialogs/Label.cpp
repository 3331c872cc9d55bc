#include "Label.h"

#include <uxtheme.h>

#include <algorithm>
#include <string>

#include "AppModule.h"

mText::mText()
{
    InitWindow(WindowKind::Window);
    flags.bits |= wfCustomPaint;
}

mText::~mText()
{
    font.Delete();
}

LRESULT mText::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETCURSOR) {
        SetCursor(cursor);
        return 1;
    }
    return VWindow::WindowProc(window, message, wParam, lParam);
}

bool mText::OnPaint(VDC* dc)
{
    if (!dc || !dc->hdc)
        return false;
    RECT client{};
    GetClientRect(hwnd, &client);
    textArea = RECT{};
    // Transparent as Windows documents it: the parent paints the area behind
    // the label, a themed tab page its texture, a dialog its own colour.
    if (!parentBackground || FAILED(DrawThemeParentBackground(hwnd, dc->hdc, &client))) {
        if (HBRUSH brush = CreateSolidBrush(parentBackground ? GetSysColor(COLOR_BTNFACE) : backColour)) {
            FillRect(dc->hdc, &client, brush);
            DeleteObject(brush);
        }
    }
    const int length = textShown ? GetWindowTextLengthW(hwnd) : 0;
    if (length <= 0)
        return false;
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, &buffer[0], length + 1);
    if (got <= 0)
        return false;
    HGDIOBJ previous = font.handle ? SelectObject(dc->hdc, font.handle) : nullptr;
    SetTextColor(dc->hdc, textColour);
    SetBkMode(dc->hdc, TRANSPARENT);
    // The mnemonic is underlined as a button underlines it: only while the
    // window shows keyboard cues.
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    if (SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL)
        format |= DT_HIDEPREFIX;
    DrawTextW(dc->hdc, buffer.c_str(), got, &client, format);
    RECT measured = client;
    DrawTextW(dc->hdc, buffer.c_str(), got, &measured, (format & ~DT_END_ELLIPSIS) | DT_CALCRECT);
    const LONG width = std::min(measured.right - measured.left, client.right - client.left);
    const LONG height = std::min(measured.bottom - measured.top, client.bottom - client.top);
    textArea.left = client.left + (client.right - client.left - width) / 2;
    textArea.top = client.top + (client.bottom - client.top - height) / 2;
    textArea.right = textArea.left + width;
    textArea.bottom = textArea.top + height;
    if (previous)
        SelectObject(dc->hdc, previous);
    return false;
}

bool mText::OnInitialUpdate()
{
    cursor = LoadCursorW(GetAppResources(), L"H_HAND");
    if (HFONT controlFont = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)))
        font.CopyFrom(controlFont);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return VWindow::OnInitialUpdate();
}

void mText::SetBackColour(COLORREF colour)
{
    backColour = colour;
    Repaint();
}

void mText::SetTextColour(COLORREF colour)
{
    textColour = colour;
    Repaint();
}

void mText::UseUnderlinedFont()
{
    UseChangedFont(true, 0);
}

void mText::UseBoldFont()
{
    UseChangedFont(false, FW_BOLD);
}

void mText::UseChangedFont(bool underline, LONG weight)
{
    LOGFONTW description{};
    if (font.handle)
        GetObjectW(font.handle, sizeof description, &description);
    if (underline)
        description.lfUnderline = TRUE;
    if (weight)
        description.lfWeight = weight;
    HFONT changed = CreateFontIndirectW(&description);
    if (!changed)
        return;
    font.Attach(changed);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(changed), TRUE);
}

void mText::Repaint()
{
    if (!hwnd)
        return;
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
}

// --- labels that are buttons ------------------------------------------------------------

LRESULT mKeyText::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        // A push button; with the focus the default one, so that Enter
        // presses it, whatever way the focus came (a click, too).
        return DLGC_BUTTON | (isDefault || GetFocus() == window ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_SETSTYLE:
        // The dialog manager moves the default push button so. The control
        // itself stays owner-drawn: the message would make it a plain button.
        isDefault = (wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE: {
        // The button draws its focus through its parent, which leaves an
        // owner-drawn one to itself: drawn again whole.
        const LRESULT result = mText::WindowProc(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, FALSE);
        return result;
    }
    default:
        return mText::WindowProc(window, message, wParam, lParam);
    }
}

bool mKeyText::OnPaint(VDC* dc)
{
    const bool answer = mText::OnPaint(dc);
    if (!dc || !dc->hdc || GetFocus() != hwnd || (SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS))
        return answer;
    RECT client{};
    GetClientRect(hwnd, &client);
    RECT area = client;
    if (!IsRectEmpty(&textArea)) {
        // Round the text, as a push button draws it round its caption.
        area = textArea;
        InflateRect(&area, 2, 1);
        IntersectRect(&area, &area, &client);
    } else {
        InflateRect(&area, -2, -2);
    }
    SetTextColor(dc->hdc, RGB(0, 0, 0));
    SetBkColor(dc->hdc, RGB(255, 255, 255));
    DrawFocusRect(dc->hdc, &area);
    return answer;
}

void MakeLinkLabel(mText& label)
{
    label.parentBackground = true;
    label.SetTextColour(RGB(0, 0, 255));
    label.UseUnderlinedFont();
}
