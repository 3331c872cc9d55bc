/*
 * Routes Win32 messages to C++ window objects. Every VWindow links itself into one global list
 * when constructed, and CommonWindowProc becomes its procedure either by subclassing in Attach or
 * as the class procedure seen at WM_NCCREATE or WM_INITDIALOG. For each message, CommonWindowProc
 * finds the object for the handle, runs its message filters, then the typed handlers, then default
 * processing through WindowProc. It then returns the answer in the form a window procedure or a
 * dialog procedure needs. A thread-local stack of dispatch frames lets a dialog's default
 * processing mark its answer as raw. VDC wraps a device context that it may or may not own.
 */
#include "Window.h"

#include <prsht.h>

#include <cwchar>

#include "AppModule.h"
#include "Ddx.h"
#include "Dialog.h"

namespace {

// One-entry cache of CommonWindowProc's lookup.
VWindow* lastWindowObject = nullptr;

// Set by SetPaintMessageRoutine; WM_PAINT uses it only for windows whose flags pass the
// double-buffered or custom-paint test, otherwise painting falls to default processing.
PaintMessageRoutine paintRoutine = nullptr;

// One message being routed. The default processing of a dialog kind marks its
// frame, so that the dialog procedure passes that answer on unchanged instead
// of reporting it through DWLP_MSGRESULT.
struct DispatchFrame {
    // The frame of the message that was being routed when this one began, so a handler that sends
    // another message gets the outer frame back afterwards.
    DispatchFrame* outer;
    bool rawDialogResult;
};
// Each thread keeps its own stack of frames; the top belongs to the innermost CommonWindowProc
// call on that thread.
thread_local DispatchFrame* currentFrame = nullptr;

class FrameScope {
public:
    // Pushes on construction and pops on destruction, so frames stay in step with CommonWindowProc
    // even on its early returns.
    FrameScope() : frame{currentFrame, false} { currentFrame = &frame; }
    ~FrameScope() { currentFrame = frame.outer; }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
    DispatchFrame frame;
};

// Does nothing when no message is being routed on this thread.
void MarkRawDialogResult()
{
    if (currentFrame)
        currentFrame->rawDialogResult = true;
}

// Messages whose dialog-procedure answer is the result itself.
bool DialogAnswersDirectly(UINT message)
{
    // For these messages, step 8 of CommonWindowProc returns the value itself instead of storing
    // it in DWLP_MSGRESULT.
    return message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
           message == WM_COMPAREITEM || message == WM_VKEYTOITEM || message == WM_CHARTOITEM ||
           message == WM_QUERYDRAGICON;
}

bool IsLiveObject(const VWindow* window)
{
    // A pointer counts only when it is linked into the window list, so a pointer read from lParam,
    // or one to a destroyed object, is rejected. The search is linear.
    return window && GetWindowList().Find(window) != nullptr;
}

bool IsDialogClass(HWND hwnd)
{
    // Class names longer than 32 characters come back truncated, and a truncated name cannot equal
    // the dialog class name "#32770".
    wchar_t className[33] = {};
    return GetClassNameW(hwnd, className, 33) > 0 && std::wcscmp(className, L"#32770") == 0;
}

VWindow* ObjectFromNode(VLinkedListItem* node)
{
    // Every node in the window list is a VWindow, so this downcast is only applied to nodes taken
    // from that list.
    return static_cast<VWindow*>(node);
}

void MoveOverClientArea(HWND child, HWND parent)
{
    // The child covers the parent's whole client area; nothing moves if GetClientRect fails.
    RECT client{};
    if (GetClientRect(parent, &client))
        MoveWindow(child, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
}

}  // namespace

// --- VDC -------------------------------------------------------------------------

VDC::~VDC()
{
    // The saved state is restored before releasing, so a DC that is not owned goes back to its
    // caller as it was.
    if (hdc) {
        if (savedState)
            RestoreDC(hdc, savedState);
        VDC::Release();
    }
}

void VDC::Flush() {}

void VDC::Release()
{
    // Only an owned DC is deleted and cleared; a borrowed handle stays in hdc.
    if (owns) {
        if (hdc)
            DeleteDC(hdc);
        hdc = nullptr;
    }
}

bool VDC::IsBuffered()
{
    return false;
}

// The previous DC is restored and released first. savedState is reset so the new DC is never
// restored to a level saved on the old one.
HDC VDC::Attach(HDC newDC, bool ownsDC)
{
    if (hdc) {
        if (savedState)
            RestoreDC(hdc, savedState);
        Release();
    }
    hdc = newDC;
    owns = ownsDC;
    savedState = 0;
    return hdc;
}

// --- kinds -----------------------------------------------------------------------

bool IsDialogKind(WindowKind kind)
{
    // The kinds bound through DWLP_DLGPROC and answered by dialog rules in CommonWindowProc.
    switch (kind) {
    case WindowKind::Dialog:
    case WindowKind::MainDialog:
    case WindowKind::PropertySheet:
    case WindowKind::PropertyPage:
    case WindowKind::BrowseForFolderDialog:
    case WindowKind::ColorDialog:
    case WindowKind::FileDialog:
    case WindowKind::FontDialog:
        return true;
    default:
        return false;
    }
}

bool IsListHeadKind(WindowKind kind)
{
    // Passed as the second argument of AddNode in InitWindow.
    return kind == WindowKind::MainDialog;
}

WindowKind GetControlKind(HWND hwnd)
{
    // A null or dead handle gives Window, while a live window whose class cannot be read gives
    // Unknown.
    if (!hwnd || !IsWindow(hwnd))
        return WindowKind::Window;
    wchar_t className[256] = {};
    if (GetClassNameW(hwnd, className, 256) <= 0)
        return WindowKind::Unknown;

    if (_wcsicmp(className, L"Button") == 0) {
        // The low four bits of a button style hold its type; push buttons, owner-draw and every
        // other type map to Button.
        switch (GetWindowLongW(hwnd, GWL_STYLE) & 0xF) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return WindowKind::CheckBox;
        case BS_GROUPBOX:
            return WindowKind::GroupBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return WindowKind::RadioButton;
        default:
            return WindowKind::Button;
        }
    }

    // Compared without regard to case; any class not listed gives Unknown.
    static const struct {
        const wchar_t* name;
        WindowKind kind;
    } classes[] = {
        {L"ComboBox", WindowKind::ComboBox},
        {L"#32770", WindowKind::Dialog},
        {L"Edit", WindowKind::Edit},
        {L"ListBox", WindowKind::ListBox},
        {L"SysListView32", WindowKind::ListView},
        {L"ScrollBar", WindowKind::ScrollBar},
        {L"Static", WindowKind::Static},
        {L"msctls_statusbar32", WindowKind::StatusBar},
        {L"SysTabControl32", WindowKind::Tab},
        {L"ToolbarWindow32", WindowKind::ToolBar},
        {L"SysTreeView32", WindowKind::TreeView},
        {L"msctls_progress32", WindowKind::Progress},
        {L"ReBarWindow32", WindowKind::ReBar},
        {L"SysDateTimePick32", WindowKind::DateTimePicker},
        {L"SysMonthCal32", WindowKind::MonthCalendar},
        {L"msctls_updown32", WindowKind::UpDown},
        {L"SysHeader32", WindowKind::Header},
    };
    for (const auto& entry : classes) {
        if (_wcsicmp(className, entry.name) == 0)
            return entry.kind;
    }
    return WindowKind::Unknown;
}

// --- window list -------------------------------------------------------------------

VLinkedListItem* vwindow_WindowList::Find(const void* pointer) const
{
    if (!pointer)
        return nullptr;
    for (VLinkedListItem* node = head; node; node = node->next) {
        // Matches by the VWindow address, so the pointer searched for must be that address itself.
        if (static_cast<const void*>(ObjectFromNode(node)) == pointer)
            return node;
    }
    return nullptr;
}

vwindow_WindowList& GetWindowList()
{
    // Built on first use, so before any window object that needs it; being
    // built first, it is also destroyed after every static window object.
    static vwindow_WindowList list;
    return list;
}

// A linear scan in which the first object holding the handle wins; a null handle never matches.
VWindow* FindWindowObject(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    for (VLinkedListItem* node = GetWindowList().head; node; node = node->next) {
        VWindow* window = ObjectFromNode(node);
        if (window->hwnd == hwnd)
            return window;
    }
    return nullptr;
}

void SetPaintMessageRoutine(PaintMessageRoutine routine)
{
    paintRoutine = routine;
}

DLGPROC CommonDialogProc()
{
    // The same procedure serves dialogs; step 8 of CommonWindowProc turns its answers into
    // dialog-procedure form.
    return reinterpret_cast<DLGPROC>(CommonWindowProc);
}

BOOL CALLBACK EnumChildProc(HWND child, LPARAM request)
{
    // Returning FALSE stops EnumChildWindows, which happens at once for a null request.
    auto* r = reinterpret_cast<EnumChildRequest*>(request);
    if (!r)
        return FALSE;
    switch (r->mode) {
    case EnumChildRequest::FindClass:
    case EnumChildRequest::FindStyledClass: {
        // Without a class name to look for, nothing matches.
        if (!r->text)
            return TRUE;
        wchar_t className[256] = {};
        if (GetClassNameW(child, className, 256) <= 0 || _wcsicmp(className, r->text) != 0)
            return TRUE;
        // Also skips buttons whose low three style bits are zero, such as BS_PUSHBUTTON, so only
        // buttons of other types are found.
        if (r->mode == EnumChildRequest::FindStyledClass && (GetWindowLongW(child, GWL_STYLE) & 0x7) == 0)
            return TRUE;
        // The first match is kept, and the enumeration stops there.
        r->found = child;
        return FALSE;
    }
    case EnumChildRequest::EnableAll:
        // EnumChildWindows also visits grandchildren, so every descendant is enabled, disabled,
        // shown or hidden.
        EnableWindow(child, r->flag);
        return TRUE;
    case EnumChildRequest::ShowAll:
        ShowWindow(child, r->flag ? SW_SHOWNORMAL : SW_HIDE);
        return TRUE;
    default:
        return TRUE;
    }
}

// --- VWindow ----------------------------------------------------------------------------

VWindow::VWindow()
{
    InitWindow(WindowKind::Window);
}

VWindow::VWindow(WindowKind windowKind)
{
    InitWindow(windowKind);
}

void VWindow::InitWindow(WindowKind windowKind)
{
    vwindow_WindowList& list = GetWindowList();
    // Calling it twice must not link the object into the list twice.
    list.RemoveNode(this, false);
    hwnd = nullptr;
    id = 0;
    accelerators = nullptr;
    oldWindowProc = nullptr;
    flags.bits = 0;
    filters.reset();
    clientWindow = nullptr;
    ddxList.DeleteAll();
    kind.kind = static_cast<int32_t>(windowKind);
    // Linked last, so the object only becomes findable after every field has been reset.
    list.AddNode(this, IsListHeadKind(windowKind));
}

VWindow::~VWindow()
{
    // Read before anything changes. Clearing wfAutoDelete keeps OnNcDestroy, reached through
    // Close, from deleting an object already being destroyed, and resetting filters keeps them
    // away from the closing messages.
    const bool bound = IsBound();
    flags.bits &= ~static_cast<uint32_t>(wfAutoDelete);
    filters.reset();
    if (bound)
        VWindow::Close();
    // Keeps CommonWindowProc's cache from handing out a deleted object.
    if (lastWindowObject == this)
        lastWindowObject = nullptr;
    GetWindowList().RemoveNode(this, false);
    ddxList.DeleteAll();
}

int VWindow::ProcedureIndex()
{
    // Dialogs are subclassed in the dialog-procedure slot, every other kind in the
    // window-procedure slot.
    return IsDialog() ? DWLP_DLGPROC : GWLP_WNDPROC;
}

WNDPROC VWindow::CurrentProcedure()
{
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, ProcedureIndex()));
}

bool VWindow::IsBound()
{
    if (!hwnd || !IsWindow(hwnd))
        return false;
    // Bound means Attach subclassed the window, or the window already runs CommonWindowProc.
    return oldWindowProc != nullptr || CurrentProcedure() == CommonWindowProc;
}

bool VWindow::Close(Closing)
{
    if (!hwnd || !IsWindow(hwnd))
        return false;
    // True only when DestroyWindow succeeds; CommonWindowProc then stops using the object.
    return DestroyWindow(hwnd) != FALSE;
}

void VWindow::GetCaptionRect(VRect& out)
{
    // Stays empty unless both bits of WS_CAPTION are set.
    SetRectEmpty(&out);
    if (!hwnd)
        return;
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    if ((style & WS_CAPTION) != WS_CAPTION)
        return;
    RECT window{};
    if (!GetWindowRect(hwnd, &window))
        return;
    // Window coordinates are made relative to the window's own corner. With a thick frame 4 pixels
    // wide, a window 300 wide gives left 4 and right 296.
    OffsetRect(&window, -window.left, -window.top);
    const bool thick = (style & WS_THICKFRAME) != 0;
    const int frameX = GetSystemMetrics(thick ? SM_CXFRAME : SM_CXDLGFRAME);
    const int frameY = GetSystemMetrics(thick ? SM_CYFRAME : SM_CYDLGFRAME);
    out.left = window.left + frameX;
    out.right = window.right - frameX;
    out.top = window.top + frameY;
    out.bottom = out.top + GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
}

bool VWindow::IsDialog()
{
    return IsDialogKind(GetKind());
}

BOOL VWindow::Maximize()
{
    return Show(SW_MAXIMIZE);
}

void VWindow::Minimize()
{
    Show(SW_SHOWMINIMIZED);
}

bool VWindow::PreTranslateMessage(MSG*)
{
    return false;
}

void VWindow::Restore()
{
    Show(SW_RESTORE);
}

BOOL VWindow::Show(int showCommand)
{
    return ShowWindow(hwnd, showCommand);
}

LRESULT VWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // With a client window, focus passes on to that client when it is visible. WM_SETFOCUS is
    // answered 0 even when it is not, and background erasing is skipped while the client shows.
    if (clientWindow) {
        HWND client = IsLiveObject(clientWindow) ? clientWindow->hwnd : nullptr;
        const bool shown = client && IsWindow(client) && IsWindowVisible(client);
        if (message == WM_SETFOCUS) {
            if (shown)
                SetFocus(client);
            return 0;
        }
        if (message == WM_ERASEBKGND && shown)
            return 1;
    }
    // A subclassed window's original procedure answers. The comparison keeps CommonWindowProc from
    // calling itself, and a dialog's answer is marked raw because it comes from that dialog
    // procedure.
    if (oldWindowProc && oldWindowProc != CommonWindowProc) {
        const LRESULT result = CallWindowProcW(oldWindowProc, window, message, wParam, lParam);
        if (IsDialog())
            MarkRawDialogResult();
        return result;
    }
    if (IsDialog()) {
        // FALSE: the dialog manager's default processing follows.
        MarkRawDialogResult();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT VWindow::OnCommand(UINT, UINT, HWND)
{
    return NotHandled;
}

void VWindow::OnDestroy() {}

bool VWindow::OnPaint(VDC*)
{
    return true;
}

LRESULT VWindow::OnSize(UINT, int width, int height)
{
    // Width and height of zero, as for a minimized window, fall back to the client rectangle.
    // Returning NotHandled lets default processing still run.
    HWND client = IsLiveObject(clientWindow) ? clientWindow->hwnd : nullptr;
    if (client && IsWindow(client)) {
        RECT area{0, 0, width, height};
        if (IsRectEmpty(&area))
            GetClientRect(hwnd, &area);
        MoveWindow(client, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    }
    return NotHandled;
}

LRESULT VWindow::OnNotify(WPARAM, NMHDR*)
{
    return NotHandled;
}

LRESULT VWindow::OnReflectedNotify(NMHDR*, LRESULT*)
{
    return NotHandled;
}

void VWindow::OnNcDestroy()
{
    ddxList.DeleteAll();
    // Deleting must come last; CommonWindowProc drops its pointer right after this call.
    if (flags.IsSet(wfAutoDelete))
        delete this;
}

bool VWindow::PreCreateWindow(CREATESTRUCTW&)
{
    return true;
}

bool VWindow::OnInitialUpdate()
{
    if (hwnd && IsWindow(hwnd)) {
        LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        style &= ~(WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
        // Child windows clip only their siblings.
        if (style & WS_CHILD) {
            style |= WS_CLIPSIBLINGS;
        } else {
            // Clipping the children would leave holes in the group boxes
            // and the other painted-through buttons of a dialog.
            bool paintedThroughButton = false;
            if (IsDialog()) {
                EnumChildRequest request;
                request.mode = EnumChildRequest::FindStyledClass;
                request.text = L"BUTTON";
                EnumChildWindows(hwnd, EnumChildProc, reinterpret_cast<LPARAM>(&request));
                paintedThroughButton = request.found != nullptr;
            }
            if (!paintedThroughButton)
                style |= WS_CLIPCHILDREN;
            // Top-level windows also clip siblings.
            if (!GetParent(hwnd))
                style |= WS_CLIPSIBLINGS;
        }
        SetWindowLongW(hwnd, GWL_STYLE, style);

        if (IsLiveObject(clientWindow) && clientWindow->hwnd && IsWindow(clientWindow->hwnd))
            MoveOverClientArea(clientWindow->hwnd, hwnd);
    }
    // Runs even when the handle is dead. Returning false here would make Attach undo its
    // subclassing and fail.
    WriteDialogData();
    return true;
}

bool VWindow::Attach(HWND window, bool callInit)
{
    if (!window || !IsWindow(window))
        return false;
    bool initDue = callInit;
    // Already bound to this handle: no second subclassing, and the initial update runs only when
    // callInit asks.
    const bool alreadyBound = hwnd == window && (oldWindowProc || CurrentProcedure() == CommonWindowProc);
    if (!alreadyBound) {
        hwnd = window;
        // Subclasses only when the window does not already run CommonWindowProc. The old procedure
        // is kept for WindowProc and Unsubclass.
        if (!oldWindowProc && CurrentProcedure() != CommonWindowProc) {
            oldWindowProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(hwnd, ProcedureIndex(), reinterpret_cast<LONG_PTR>(CommonWindowProc)));
        }
        // A new handle always gets the initial update, whatever callInit says.
        initDue = true;
    }
    if (initDue && !flags.IsSet(wfNoInitialUpdate)) {
        if (!OnInitialUpdate()) {
            // A failed update undoes the subclassing, but hwnd keeps the handle.
            Unsubclass();
            return false;
        }
    }
    return true;
}

bool VWindow::AttachOnCreate(HWND window)
{
    // On failure a dialog is ended or destroyed here; for other kinds CommonWindowProc returns 0
    // from WM_NCCREATE, which makes CreateWindowExW fail.
    if (Attach(window, true))
        return true;
    if (IsDialog()) {
        // Dialog kinds are taken to be VDialog objects.
        if (static_cast<VDialog*>(this)->IsModal())
            ::EndDialog(window, IDCANCEL);
        else
            DestroyWindow(window);
    }
    return false;
}

bool VWindow::Create(VWindow* parent, const VRect& rect, DWORD style, const wchar_t* className,
                     const wchar_t* title, int childId)
{
    CREATESTRUCTW params{};
    params.dwExStyle = 0;
    params.lpszClass = className;
    params.lpszName = title;
    params.style = static_cast<LONG>(style);
    params.hwndParent = parent ? parent->hwnd : nullptr;
    params.hMenu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(childId));
    // An empty rectangle gives top-level windows default placement, while child windows keep zero
    // position and size.
    if (!IsRectEmpty(&rect)) {
        params.x = rect.left;
        params.y = rect.top;
        params.cx = rect.right - rect.left;
        params.cy = rect.bottom - rect.top;
    } else if (!(style & WS_CHILD)) {
        params.x = params.y = params.cx = params.cy = CW_USEDEFAULT;
    }
    params.hInstance = GetAppInstance();
    // Lets CommonWindowProc bind this object at WM_NCCREATE when the class procedure is
    // CommonWindowProc.
    params.lpCreateParams = static_cast<VWindow*>(this);

    // May edit the parameters or refuse creation.
    if (!PreCreateWindow(params))
        return false;

    HWND window = CreateWindowExW(params.dwExStyle, params.lpszClass, params.lpszName,
                                  static_cast<DWORD>(params.style), params.x, params.y, params.cx, params.cy,
                                  params.hwndParent, params.hMenu, params.hInstance, params.lpCreateParams);
    if (!window)
        return false;
    hwnd = window;
    id = childId;
    // When the class procedure is CommonWindowProc, Attach already ran during WM_NCCREATE;
    // otherwise the new window is subclassed now.
    if (CurrentProcedure() == CommonWindowProc || oldWindowProc)
        return true;
    return AttachOnCreate(window);
}

void VWindow::Unsubclass()
{
    // Restores only a procedure this object replaced itself.
    if (!oldWindowProc)
        return;
    if (hwnd && IsWindow(hwnd))
        SetWindowLongPtrW(hwnd, ProcedureIndex(), reinterpret_cast<LONG_PTR>(oldWindowProc));
    oldWindowProc = nullptr;
}

void VWindow::SetClientWindow(VWindow* child)
{
    if (child == clientWindow)
        return;
    const bool childLive = child && child->hwnd && IsWindow(child->hwnd);
    if (clientWindow) {
        clientWindow = nullptr;
        // When no live window takes the old client's place, the parent is redrawn over the area it
        // covered.
        if (!childLive && hwnd && IsWindow(hwnd)) {
            InvalidateRect(hwnd, nullptr, TRUE);
            UpdateWindow(hwnd);
        }
    }
    clientWindow = child;
    if (childLive && hwnd && IsWindow(hwnd))
        MoveOverClientArea(child->hwnd, hwnd);
}

// --- CommonWindowProc ------------------------------------------------------------------

namespace {

// The object a WM_NCCREATE or WM_INITDIALOG is for, or null.
VWindow* CreationObject(UINT message, LPARAM lParam)
{
    if (!lParam)
        return nullptr;
    if (message == WM_NCCREATE) {
        auto* params = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* window = static_cast<VWindow*>(params->lpCreateParams);
        return IsLiveObject(window) ? window : nullptr;
    }
    // WM_INITDIALOG's lParam is tried first as the object itself; a pointer not in the list is
    // read as a property page descriptor instead.
    auto* direct = reinterpret_cast<VWindow*>(lParam);
    if (IsLiveObject(direct))
        return direct;
    // A property page: the descriptor carries the object.
    auto* page = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
    auto* window = reinterpret_cast<VWindow*>(page->lParam);
    return IsLiveObject(window) ? window : nullptr;
}

LRESULT AnswerWithoutObject(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A dialog's messages before WM_INITDIALOG: left to the dialog manager.
    if (IsDialogClass(hwnd))
        return 0;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK CommonWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // 1. The object.
    VWindow* window = nullptr;
    // Creation messages bind the object before anything else; returning 0 when that fails stops
    // WM_NCCREATE from creating the window.
    if (message == WM_NCCREATE || message == WM_INITDIALOG) {
        window = CreationObject(message, lParam);
        if (window && !window->AttachOnCreate(hwnd))
            return 0;
    } else if (lastWindowObject && lastWindowObject->hwnd == hwnd) {
        window = lastWindowObject;
    } else {
        window = FindWindowObject(hwnd);
        // Even a null result is cached; the next call compares handles before using it.
        lastWindowObject = window;
    }

    // 2. No object, or one without a window.
    if (!window || !window->hwnd)
        return AnswerWithoutObject(hwnd, message, wParam, lParam);

    // Pushes this message's frame for WindowProc to mark.
    FrameScope scope;
    // Bound through the dialog-procedure slot: answers go through DWLP_MSGRESULT.
    const bool dialogProcedure = window->IsDialog();
    bool forgotten = false;
    bool ranDefault = false;
    bool answered = false;
    LRESULT result = NotHandled;

    // 3. Message filters.
    bool dispatch = true;
    if (window->filters) {
        // The next node is saved first, so a filter may unlink itself, and the loop ends if
        // filters are reset during a call. A filter that stops the message sets the result (its
        // value if handled, else 0). One that handles it but goes on only skips later filters; its
        // value is not used and handlers still run.
        for (VLinkedListItem* node = window->filters->head; node && window->filters;) {
            VLinkedListItem* following = node->next;
            LRESULT value = 0;
            bool handled = false;
            const bool goOn = static_cast<VMessageFilter*>(node)->FilterMessage(hwnd, message, wParam, lParam,
                                                                                &value, &handled);
            if (!goOn) {
                result = handled ? value : 0;
                dispatch = false;
                break;
            }
            if (handled)
                break;
            node = following;
        }
    }

    // 4. Handlers.
    if (dispatch) {
        switch (message) {
        case WM_DESTROY:
            window->OnDestroy();
            result = 0;
            break;
        case WM_SIZE:
            // LOWORD and HIWORD of lParam are the new client width and height.
            result = window->OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
            break;
        case WM_PAINT:
            if (paintRoutine && window->flags.IsSet(VWindow::wfDoubleBuffered | VWindow::wfCustomPaint))
                result = paintRoutine(*window, hwnd, wParam);
            break;
        case WM_CLOSE:
            // True means the window was destroyed, so the object is no longer used.
            forgotten = window->Close(Closing::Asked);
            result = 0;
            break;
        // WM_QUERYENDSESSION only asks: default processing answers yes, and a
        // window that must refuse does so in a filter. Nothing closes before
        // WM_ENDSESSION says the session really ends, since another program
        // may still cancel it.
        case WM_ENDSESSION:
            if (wParam)
                forgotten = window->Close(Closing::SessionEnds);
            result = 0;
            break;
        case WM_ERASEBKGND:
            // Answering 1 tells Windows the background is erased, so double-buffered windows skip
            // erasing.
            if (window->flags.IsSet(VWindow::wfDoubleBuffered))
                result = 1;
            break;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header) {
                VWindow* sender = FindWindowObject(header->hwndFrom);
                if (sender) {
                    // The sender gets the first say; a return of -1 makes its answer final,
                    // skipping the parent's OnNotify and default processing.
                    LRESULT answer = 1;
                    if (sender->OnReflectedNotify(header, &answer) == -1) {
                        result = answer;
                        answered = true;
                        break;
                    }
                }
            }
            result = window->OnNotify(wParam, header);
            break;
        }
        case WM_COMMAND:
            // HIWORD is the notification code and LOWORD the control identifier.
            result = window->OnCommand(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam));
            break;
        default:
            break;
        }
    }

    if (forgotten) {
        lastWindowObject = nullptr;
        window = nullptr;
    } else if (!answered && !IsWindow(hwnd) && !IsLiveObject(window)) {
        // A handler destroyed the window and, with it, the object.
        window = nullptr;
    }

    if (window && !answered) {
        // 5. Default processing.
        if (window->hwnd && result == NotHandled) {
            scope.frame.rawDialogResult = false;
            result = window->WindowProc(hwnd, message, wParam, lParam);
            ranDefault = true;
        }
        // 6. A modal dialog lets the dialog manager focus its first control.
        if (message == WM_INITDIALOG && window->IsDialog() && static_cast<VDialog*>(window)->IsModal()) {
            result = 1;
            ranDefault = false;
        }
        // 7. The window is gone.
        if (message == WM_NCDESTROY) {
            window->Unsubclass();
            window->hwnd = nullptr;
            window->id = 0;
            if (lastWindowObject == window)
                lastWindowObject = nullptr;
            window->OnNcDestroy();  // may delete the object
            window = nullptr;
        }
    }

    // 8. The answer; NotHandled never leaves the procedure.
    if (dialogProcedure) {
        // A raw answer from the original dialog procedure or dialog default passes through
        // unchanged.
        if (ranDefault && scope.frame.rawDialogResult)
            return result;
        if (result == NotHandled)
            return FALSE;
        if (DialogAnswersDirectly(message))
            return result;
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    // Window procedures turn NotHandled into 0.
    return result == NotHandled ? 0 : result;
}
