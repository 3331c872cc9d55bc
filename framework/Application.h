// The application object (title, module handles, show command, command-line
// options), the message loop with its dialog-message pre-translation, and
// small holders of a wait cursor and of loaded libraries.
#pragma once

#include <windows.h>

#include "AppModule.h"  // GetAppInstance, GetAppResources
#include "VString.h"

class VWindow;

// One object per process. The module handles live in the foundation's holder
// (GetAppInstance / GetAppResources); the object keeps them in step.
class VApplication {
public:
    // Becomes the current application object (MakeCurrent).
    VApplication();
    virtual ~VApplication();

    VApplication(const VApplication&) = delete;
    VApplication& operator=(const VApplication&) = delete;

    // The instance; the program's own module when none was given.
    virtual HINSTANCE GetInstanceHandle();
    // The module holding every resource; the instance when none was given.
    virtual HINSTANCE GetResourceHandle();
    // Main window caption: title + " - " + name ("Untitled" for no name with
    // useUntitled). Answers true.
    virtual bool SetDocumentTitle(const wchar_t* name, bool useUntitled);

    // Replaces the current object (deleting it when the library made it).
    void MakeCurrent();
    // Stores the instance (also as the resource module unless another one
    // was set) and the show command.
    void Init(HINSTANCE instanceHandle, int show);
    // The first command-line argument after the program name that equals
    // name, whole or from its second character on; null when none.
    const char* FindOption(const char* name, bool caseSensitive);

    HINSTANCE instance = nullptr;
    HINSTANCE resourceInstance = nullptr;
    int showCommand = SW_SHOWNORMAL;
    VString title;         // caption of the program's message boxes
    VString documentName;  // last given to SetDocumentTitle
};

// The current application object; made (and destroyed at exit) on first use.
VApplication* GetApplication();
// The application title, null when empty.
const wchar_t* GetAppTitle();

// The message the loop last fetched.
extern MSG currentMessage;

// Runs the thread's message loop until WM_QUIT and answers its wParam; -1
// when GetMessageW fails. window's accelerators and PreTranslateMessage see
// every message first.
int RunMessageLoop(VWindow* window);

// Keyboard navigation for dialogs: IsDialogMessageW for the top-level window
// of the message's window when that window has an object; a property sheet
// is asked with PSM_ISDIALOGMESSAGE instead (its page keys, then the dialog
// manager's).
BOOL IsDialogMessageFor(MSG* message);

// The keys that show another page of a tabbed window, as the system's sheets
// take them: Ctrl+Tab and Ctrl+PgDn the next page (1), Ctrl+Shift+Tab and
// Ctrl+PgUp the one before (-1); 0 for any other message.
int PageKeyStep(const MSG& message);
// After a change of page: the focus to the first control of `page` that
// takes it, else to `otherwise`, through `dialog`'s dialog manager. False
// when neither is there.
bool FocusFirstControl(HWND dialog, HWND page, HWND otherwise = nullptr);

// The frame of a modal loop run by the program itself (a held sheet, a wait
// that goes on dispatching): made before the modal window, so that the focus
// it saves is the control the user left; the owner disabled meanwhile, and
// enabled again before the modal window goes, so that the system activates
// the owner rather than another program; the focus given back at the end,
// which a plain window (unlike a dialog) would not do by itself.
class VModalScope {
public:
    // Saves the focus. owner: any window of the owner; its top-level window
    // is the one disabled.
    explicit VModalScope(HWND owner);
    // Once DisableOwner has held the owner: enables it (when it was enabled
    // before) and gives the focus back to the control that had it, when that
    // still exists. A scope never held changes nothing.
    ~VModalScope();

    VModalScope(const VModalScope&) = delete;
    VModalScope& operator=(const VModalScope&) = delete;

    // The modal loop begins: disables the owner when it is enabled; true
    // when it did.
    bool DisableOwner();
    void EnableOwner();
    // One message of the thread, handed to IsDialogMessageFor or else
    // translated and dispatched; waits for one when `wait`. False when none
    // was waiting or the loop has ended: a WM_QUIT came (posted again, so
    // that the program's own loop ends too) or the queue failed.
    bool Step(bool wait);

    bool ended = false;  // WM_QUIT came or GetMessageW failed

private:
    HWND focus = nullptr;
    HWND owner = nullptr;
    bool holding = false;   // DisableOwner was called
    bool disabled = false;  // and disabled the owner
};

// Shows the hourglass while it lives.
class VWaitCursor {
public:
    VWaitCursor();
    virtual ~VWaitCursor();

    VWaitCursor(const VWaitCursor&) = delete;
    VWaitCursor& operator=(const VWaitCursor&) = delete;

    HCURSOR savedCursor = nullptr;
};

// Holder of one loaded library, freed with the holder.
class VLibrary {
public:
    VLibrary() = default;
    virtual ~VLibrary();

    VLibrary(const VLibrary&) = delete;
    VLibrary& operator=(const VLibrary&) = delete;

    // Frees a held module, then LoadLibraryW(name). True when loaded.
    bool Load(const wchar_t* name);
    // As Load, but a system library: the bare file name is looked for in the
    // system folder only, never in the program's or the current folder.
    bool LoadSystem(const wchar_t* name);
    void Free();
    // An entry point of the held module, or null.
    FARPROC GetProcedure(const char* name) const;

    HMODULE module = nullptr;
};

// The optional 3-D controls library: registered with the program's instance
// once loaded, unregistered before it is freed.
class VCtl3DLibrary : public VLibrary {
public:
    VCtl3DLibrary() = default;
    ~VCtl3DLibrary() override;

    // Loads the library from the system folder. Without both entry points
    // "Ctl3dRegister" and "Ctl3dAutoSubclass" it is freed at once.
    bool Load(const wchar_t* name = L"CTL3D32.DLL");
};
