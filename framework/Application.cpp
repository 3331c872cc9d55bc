/*
 * Keeps one current VApplication: it is created on demand by GetApplication and deleted at exit
 * when the library made it, or is any VApplication the program constructs itself. The rest are the
 * program's message loops and their helpers. RunMessageLoop drives the main window. VModalScope
 * pumps nested loops that disable an owner and restore focus afterwards. Key routing sends keys to
 * dialogs and property sheets, and VLibrary loads DLLs, where VCtl3DLibrary registers through
 * three named entries and unregisters on destruction.
 */
#include "Application.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "Dialog.h"
#include "FileUtils.h"
#include "Path.h"
#include "Window.h"

// Filled by RunMessageLoop; once the loop ends it holds the WM_QUIT, whose wParam the loop
// returns.
MSG currentMessage = {};

namespace {

VApplication* theApplication = nullptr;
bool applicationOwned = false;  // made by GetApplication, deleted by the library

// Registered with atexit by GetApplication; only an application the library made is deleted, and
// its destructor then clears theApplication.
void DestroyApplication()
{
    if (applicationOwned) {
        applicationOwned = false;
        delete theApplication;  // the destructor forgets it
    }
}

using Ctl3dProcedure = BOOL(WINAPI*)(HINSTANCE);

Ctl3dProcedure Ctl3dEntry(const VLibrary& library, const char* name)
{
    // Through void(*)() so the cast does not pretend the types match.
    return reinterpret_cast<Ctl3dProcedure>(reinterpret_cast<void (*)()>(library.GetProcedure(name)));
}

}  // namespace

// --- VApplication -------------------------------------------------------------------

VApplication::VApplication()
{
    // Any constructed application takes over at once, deleting a predecessor that GetApplication
    // made.
    MakeCurrent();
}

VApplication::~VApplication()
{
    if (theApplication == this) {
        theApplication = nullptr;
        applicationOwned = false;
    }
}

void VApplication::MakeCurrent()
{
    if (theApplication == this)
        return;
    // An application made on demand is deleted when another replaces it; one the program made is
    // only forgotten, because the program deletes it.
    if (theApplication && applicationOwned) {
        VApplication* previous = theApplication;
        applicationOwned = false;
        delete previous;
    }
    theApplication = this;
    applicationOwned = false;
}

// If no separate resource module was set, GetAppResources equals GetAppInstance, so both move to
// the new handle; a resource module set earlier is kept.
void VApplication::Init(HINSTANCE instanceHandle, int show)
{
    // Resources that were never set elsewhere follow the instance.
    const bool resourcesFollowInstance = GetAppResources() == GetAppInstance();
    SetAppInstance(instanceHandle);
    if (resourcesFollowInstance)
        SetAppResources(instanceHandle);
    instance = GetAppInstance();
    resourceInstance = GetAppResources();
    showCommand = show;
}

HINSTANCE VApplication::GetInstanceHandle()
{
    instance = GetAppInstance();
    return instance;
}

HINSTANCE VApplication::GetResourceHandle()
{
    resourceInstance = GetAppResources();
    return resourceInstance;
}

bool VApplication::SetDocumentTitle(const wchar_t* name, bool useUntitled)
{
    // Handing back the stored name changes nothing and leaves the caption as it is.
    if (name && name == documentName.Buffer())
        return true;
    documentName.Assign(name);

    // With title "Editor" and no name, the caption is "Editor - Untitled" when useUntitled is set
    // and plain "Editor" otherwise; an empty title gives an empty caption.
    VString caption(title);
    const wchar_t* shown = documentName.Buffer();
    if (!shown && useUntitled)
        shown = L"Untitled";
    if (!caption.IsEmpty() && shown) {
        caption.Append(L" - ");
        caption.Append(shown);
    }
    VMainDialog* main = GetMainWindow();
    if (main && main->hwnd)
        SetWindowTextW(main->hwnd, caption.String());
    return true;
}

// Argument 0 is skipped. An argument matches whole or with its first character dropped, so "/x"
// and "-x" both match "x". The argument is returned as written.
const char* VApplication::FindOption(const char* name, bool caseSensitive)
{
    if (!name)
        return nullptr;
    auto same = [&](const char* text) {
        return caseSensitive ? std::strcmp(text, name) == 0 : _stricmp(text, name) == 0;
    };
    const unsigned count = ArgumentCount();
    for (unsigned i = 1; i < count; ++i) {
        const char* argument = ArgumentAt(i);
        if (!argument)
            continue;
        if (same(argument) || (argument[0] && same(argument + 1)))
            return argument;
    }
    return nullptr;
}

VApplication* GetApplication()
{
    if (!theApplication) {
        auto* made = new VApplication;  // becomes current
        applicationOwned = true;
        // The static makes the atexit registration happen once, even if the application is made
        // again later.
        static const bool registered = (std::atexit(DestroyApplication), true);
        (void)registered;
        (void)made;
    }
    return theApplication;
}

const wchar_t* GetAppTitle()
{
    return GetApplication()->title.Buffer();
}

// --- message loop --------------------------------------------------------------------

int RunMessageLoop(VWindow* window)
{
    for (;;) {
        const BOOL got = GetMessageW(&currentMessage, nullptr, 0, 0);
        if (got == 0)
            break;
        if (got == -1)
            return -1;  // a failing GetMessageW would fail again at once
        // The loop outlives nothing it was given, but be sure before each use.
        VWindow* live = GetWindowList().Find(window) ? window : nullptr;
        if (live && live->accelerators && live->hwnd &&
            TranslateAcceleratorW(live->hwnd, live->accelerators, &currentMessage))
            continue;
        if (live && live->PreTranslateMessage(&currentMessage))
            continue;
        TranslateMessage(&currentMessage);
        DispatchMessageW(&currentMessage);
    }
    return static_cast<int>(currentMessage.wParam);
}

BOOL IsDialogMessageFor(MSG* message)
{
    if (!message)
        return FALSE;
    HWND top = message->hwnd;
    // Walks up past child windows to the top-level window, which gets the message if the framework
    // knows it.
    while (top && (GetWindowLongW(top, GWL_STYLE) & WS_CHILD))
        top = GetParent(top);
    if (!top)
        return FALSE;
    VWindow* object = FindWindowObject(top);
    if (!object)
        return FALSE;
    // A sheet first: it takes Ctrl+Tab and Ctrl+PgDn to change its page and
    // hands every other key to the dialog manager itself.
    if (object->GetKind() == WindowKind::PropertySheet)
        return static_cast<BOOL>(SendMessageW(top, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(message)));
    return IsDialogMessageW(top, message);
}

int PageKeyStep(const MSG& message)
{
    // GetKeyState is negative while a key is down. Ctrl+Tab or Ctrl+PgDn gives 1, Ctrl+Shift+Tab
    // or Ctrl+PgUp gives -1, and anything else gives 0.
    if (message.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0)
        return 0;
    if (message.wParam == VK_TAB)
        return GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
    return message.wParam == VK_NEXT ? 1 : message.wParam == VK_PRIOR ? -1 : 0;
}

bool FocusFirstControl(HWND dialog, HWND page, HWND otherwise)
{
    // The page's first tab stop is used, and `otherwise` only when the page has none or is null.
    HWND first = page ? GetNextDlgTabItem(page, nullptr, FALSE) : nullptr;
    if (!first)
        first = otherwise;
    // As the dialog manager moves the focus: an edit's text comes selected.
    if (first)
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
    return first != nullptr;
}

// --- VModalScope -----------------------------------------------------------------------

VModalScope::VModalScope(HWND ownerWindow)
    : focus(GetFocus()), owner(ownerWindow ? GetAncestor(ownerWindow, GA_ROOT) : nullptr)
{
}

VModalScope::~VModalScope()
{
    // Only a scope that called DisableOwner re-enables its owner and gives the focus back to the
    // window that had it at construction.
    if (!holding)
        return;
    EnableOwner();
    if (focus && IsWindow(focus))
        SetFocus(focus);
}

bool VModalScope::DisableOwner()
{
    holding = true;
    // EnableWindow answers whether the window was disabled before.
    disabled = owner && IsWindow(owner) && !EnableWindow(owner, FALSE);
    return disabled;
}

void VModalScope::EnableOwner()
{
    if (disabled && IsWindow(owner))
        EnableWindow(owner, TRUE);
    disabled = false;
}

// Handles one message. It answers false when none is waiting (wait false), when the queue fails,
// or on WM_QUIT; once ended it always answers false.
bool VModalScope::Step(bool wait)
{
    MSG message;
    if (ended)
        return false;
    if (wait) {
        if (GetMessageW(&message, nullptr, 0, 0) == -1) {
            ended = true;  // a failing queue would fail again at once
            return false;
        }
    } else if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        return false;
    }
    if (message.message == WM_QUIT) {
        // The program is ending: its own loop must see the quit too.
        ended = true;
        PostQuitMessage(static_cast<int>(message.wParam));
        return false;
    }
    if (!IsDialogMessageFor(&message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

// --- VWaitCursor -----------------------------------------------------------------------

VWaitCursor::VWaitCursor()
{
    // The cursor shown before is restored on destruction, or the arrow if there was none.
    savedCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

VWaitCursor::~VWaitCursor()
{
    SetCursor(savedCursor ? savedCursor : LoadCursorW(nullptr, IDC_ARROW));
}

// --- VLibrary ----------------------------------------------------------------------------

VLibrary::~VLibrary()
{
    Free();
}

void VLibrary::Free()
{
    if (module)
        FreeLibrary(module);
    module = nullptr;
}

bool VLibrary::Load(const wchar_t* name)
{
    Free();
    if (name)
        module = LoadLibraryW(name);
    return module != nullptr;
}

bool VLibrary::LoadSystem(const wchar_t* name)
{
    Free();
    // Only a bare file name: a path would lead out of the system folder.
    if (!name || !*name || std::wcspbrk(name, L"\\/:"))
        return false;
    module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
        // A system without the search flags: name the system folder itself.
        wchar_t folder[MAX_PATH] = {};
        const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
        // Zero means the call failed, and a result of MAX_PATH or more means the folder did not
        // fit in the buffer.
        if (length == 0 || length >= MAX_PATH)
            return false;
        const VString path = JoinPath(folder, name);
        module = LoadLibraryExW(path.String(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    return module != nullptr;
}

FARPROC VLibrary::GetProcedure(const char* name) const
{
    if (!module || !name)
        return nullptr;
    return GetProcAddress(module, name);
}

// --- VCtl3DLibrary -----------------------------------------------------------------

bool VCtl3DLibrary::Load(const wchar_t* name)
{
    // Both entries must exist, or else the library is unloaded again. They are called in order,
    // register first, with the application instance.
    if (!LoadSystem(name))
        return false;
    Ctl3dProcedure registerProcedure = Ctl3dEntry(*this, "Ctl3dRegister");
    Ctl3dProcedure subclassProcedure = Ctl3dEntry(*this, "Ctl3dAutoSubclass");
    if (!registerProcedure || !subclassProcedure) {
        Free();
        return false;
    }
    registerProcedure(GetAppInstance());
    subclassProcedure(GetAppInstance());
    return true;
}

VCtl3DLibrary::~VCtl3DLibrary()
{
    // Unregistering comes before Free, while the entry is still loaded.
    if (module) {
        if (Ctl3dProcedure unregisterProcedure = Ctl3dEntry(*this, "Ctl3dUnregister"))
            unregisterProcedure(GetAppInstance());
        Free();
    }
}
