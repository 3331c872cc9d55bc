/*
 * Both constructors store the object in the static current_, so only one driver works at a time.
 * They start a 40 ms thread timer with no window. Tick therefore runs from any message loop of the
 * test thread, a modal dialog's included. Each Tick looks for a dialog of class "#32770" with one
 * of the captions and waits for ready_. It then runs one step on every third counted tick. Once
 * the steps are used up, it cancels a dialog that stays open too long.
 */
#include "DialogDriver.h"

#include <cwchar>

#include "Keys.h"

DialogDriver* DialogDriver::current_ = nullptr;

namespace {

// How long the steps wait for a dialog to be ready (ticks of 40 ms): a
// folder browser fills itself slowly on a loaded machine.
constexpr size_t kReadyTicks = 300;

}  // namespace

DialogDriver::DialogDriver(std::vector<Step> steps, std::function<bool()> ready, std::wstring caption)
    : steps_(std::move(steps)), ready_(std::move(ready)), captions_{std::move(caption)}
{
    current_ = this;
    // The timer fires only while this thread pumps messages.
    timer_ = SetTimer(nullptr, 0, 40, Tick);
}

DialogDriver::DialogDriver(std::vector<Step> steps, std::vector<std::wstring> captions)
    : steps_(std::move(steps)), captions_(std::move(captions))
{
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 40, Tick);
}

DialogDriver::~DialogDriver()
{
    KillTimer(nullptr, timer_);
    current_ = nullptr;
}

namespace {

struct WindowSearch {
    const wchar_t* className;
    const std::wstring* caption;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM searchParam)
{
    auto* search = reinterpret_cast<WindowSearch*>(searchParam);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wcscmp(name, search->className) != 0 || !IsWindowVisible(window))
        return TRUE;
    // The caption must match exactly, case included.
    if (!search->caption->empty() && WindowText(window) != *search->caption)
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND FindThreadWindow(const wchar_t* className, const std::wstring& caption)
{
    WindowSearch search{className, &caption, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void CALLBACK DialogDriver::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    DialogDriver* self = current_;
    // A step acts on what the keys of the step before have done.
    if (self == nullptr || self->busy_ || KeysInFlight())
        return;
    HWND dialog = nullptr;
    // An empty caption matches any visible dialog. An empty caption list never finds one.
    for (size_t i = 0; dialog == nullptr && i < self->captions_.size(); ++i)
        dialog = FindThreadWindow(L"#32770", self->captions_[i]);
    if (dialog == nullptr)
        return;
    // waitTicks_ is never reset. After 300 unready ticks, about twelve seconds, the steps go ahead
    // regardless.
    if (self->ready_ && !self->ready_() && ++self->waitTicks_ < kReadyTicks)
        return;
    ++self->ticks_;
    self->busy_ = true;
    if (self->stepsRun < self->steps_.size()) {
        // Steps run on counted ticks 3, 6, 9 and so on. Caption and text are read first, because
        // the step may close the dialog.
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
    // The lParam carries the button's own handle, as a real click would.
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
    // The count returned excludes the terminator. The resize drops the extra character and any
    // overestimate of the length.
    text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], length + 1)));
    return text;
}
