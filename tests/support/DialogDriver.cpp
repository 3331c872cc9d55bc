#include "DialogDriver.h"

#include <cwchar>

DialogDriver* DialogDriver::current_ = nullptr;

DialogDriver::DialogDriver(std::vector<Step> steps, std::function<bool()> ready, std::wstring caption)
    : steps_(std::move(steps)), ready_(std::move(ready)), caption_(std::move(caption))
{
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 40, Tick);
}

DialogDriver::~DialogDriver()
{
    KillTimer(nullptr, timer_);
    current_ = nullptr;
}

BOOL CALLBACK DialogDriver::FindDialog(HWND window, LPARAM selfParam)
{
    auto* self = reinterpret_cast<DialogDriver*>(selfParam);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wcscmp(name, L"#32770") != 0 || !IsWindowVisible(window))
        return TRUE;
    if (!self->caption_.empty() && WindowText(window) != self->caption_)
        return TRUE;
    self->found_ = window;
    return FALSE;
}

void CALLBACK DialogDriver::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    DialogDriver* self = current_;
    if (self == nullptr || self->busy_)
        return;
    self->found_ = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(self));
    HWND dialog = self->found_;
    if (dialog == nullptr)
        return;
    if (self->ready_ && !self->ready_() && ++self->waitTicks_ < 100)
        return;
    ++self->ticks_;
    self->busy_ = true;
    if (self->stepsRun < self->steps_.size()) {
        if (self->ticks_ % 3 == 0) {
            self->seenCaption = WindowText(dialog);
            self->seenText = WindowText(GetDlgItem(dialog, 0xFFFF));
            self->steps_[self->stepsRun++](dialog);
        }
    } else if (self->ticks_ > 3 * self->steps_.size() + 100) {
        self->timedOut = true;
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    self->busy_ = false;
}

void Press(HWND dialog, int id)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::wstring WindowText(HWND window)
{
    if (window == nullptr)
        return std::wstring();
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], length + 1)));
    return text;
}
