#include "Label.h"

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
    if (HBRUSH brush = CreateSolidBrush(backColour)) {
        FillRect(dc->hdc, &client, brush);
        DeleteObject(brush);
    }
    const int length = GetWindowTextLengthW(hwnd);
    if (length <= 0)
        return false;
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, &buffer[0], length + 1);
    if (got <= 0)
        return false;
    HGDIOBJ previous = font.handle ? SelectObject(dc->hdc, font.handle) : nullptr;
    SetTextColor(dc->hdc, textColour);
    SetBkMode(dc->hdc, TRANSPARENT);
    DrawTextW(dc->hdc, buffer.c_str(), got, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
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

void MakeLinkLabel(mText& label)
{
    label.SetTextColour(RGB(0, 0, 255));
    label.UseUnderlinedFont();
}
