// Works the system and program dialogs that a command opens modally, like a
// user would: a thread timer on the test's own thread finds the dialog while
// its modal loop runs and performs one step every few ticks (type a name,
// press OK or Cancel). Message boxes and common dialogs are found by their
// window class "#32770", optionally by caption as well.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class DialogDriver {
public:
    using Step = std::function<void(HWND dialog)>;

    // ready: the steps wait until it answers true (a dialog that fills itself
    // in after it is shown, such as the folder browser in a new Wine prefix),
    // but not longer than about twelve seconds. caption: when not empty, only a
    // dialog with exactly this caption counts. When the steps are used up and
    // the dialog is still open after a while, it is cancelled (timedOut).
    explicit DialogDriver(std::vector<Step> steps, std::function<bool()> ready = nullptr,
                          std::wstring caption = std::wstring());
    // The same for a command that opens one dialog after another: a dialog
    // counts when it has one of these captions.
    DialogDriver(std::vector<Step> steps, std::vector<std::wstring> captions);
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    size_t stepsRun = 0;
    bool timedOut = false;
    // Caption and text of the last dialog a step ran on (message boxes: the
    // message itself, read from its static control 0xFFFF).
    std::wstring seenCaption;
    std::wstring seenText;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);

    static DialogDriver* current_;
    std::vector<Step> steps_;
    std::function<bool()> ready_;
    std::vector<std::wstring> captions_;
    size_t waitTicks_ = 0;
    UINT_PTR timer_ = 0;
    size_t ticks_ = 0;
    bool busy_ = false;
};

// The first visible window of this thread with the class name (and, when
// caption is not empty, exactly this caption); null when none. Other test
// programs share the display, so a search by FindWindowW could find theirs.
HWND FindThreadWindow(const wchar_t* className, const std::wstring& caption = std::wstring());

// Posts a button click (BN_CLICKED from the control) to a dialog.
void Press(HWND dialog, int id);

// The caption or text of a window; "" for none.
std::wstring WindowText(HWND window);
