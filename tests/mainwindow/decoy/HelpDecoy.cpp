// A stand-in for the HTML Help control that Help must never load: the one
// entry Help calls (number 15), which opens nothing.
#include <windows.h>

extern "C" HWND WINAPI DecoyHtmlHelp(HWND, const wchar_t*, UINT, DWORD_PTR)
{
    return nullptr;
}
