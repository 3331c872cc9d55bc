/*
 * Runs dialogs from resource templates through CommonDialogProc, passing the object's VWindow
 * address as the creation parameter. DoModal and CreateModeless set isModal, which decides whether
 * Close ends the dialog through Cancel or destroys it. The OK and Cancel commands pass through
 * OnOK and OnCancel before EndDialog, and the default OnOK reads the bound data. A dialog created
 * as a child forwards closing and focus moves to its top-level window. VMainDialog registers
 * itself as the process-wide main window when constructed, clears that on destruction, posts
 * WM_QUIT when closed and supplies the minimised icon.
 */
#include "Dialog.h"

#include <cwchar>

#include "AppModule.h"
#include "Drawing.h"

namespace {

// Shared by GetMainWindow, SetMainWindow and ClearMainWindow. Each VMainDialog constructor
// overwrites it, so the most recently constructed one wins.
VMainDialog* mainWindow = nullptr;

LPARAM CreationParameter(VDialog* dialog)
{
    // CommonWindowProc recognises the object by its VWindow address.
    return reinterpret_cast<LPARAM>(static_cast<VWindow*>(dialog));
}

}  // namespace

// --- VDialog -------------------------------------------------------------------------

VDialog::VDialog() : VWindow(WindowKind::Dialog) {}

VDialog::VDialog(WindowKind windowKind) : VWindow(windowKind) {}

VDialog::~VDialog() = default;

bool VDialog::Close(Closing)
{
    if (!hwnd || !IsWindow(hwnd))
        return false;
    // WS_CHILD marks a dialog embedded in another window, such as a page.
    if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) {
        // A page never closes itself. A request to close it (a multi-line
        // edit's answer to Esc) is Esc for the window that holds the page:
        // Cancel, as the dialog manager gives it.
        HWND top = GetAncestor(hwnd, GA_ROOT);
        // The top-level window may have no Cancel control, in which case the command carries a
        // null control handle.
        if (top && top != hwnd)
            PostMessageW(top, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(top, IDCANCEL)));
        return false;
    }
    if (IsModal()) {
        // Through the Cancel command, so that OnCancel has its say.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (cancel)
            PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        else
            EndDialog(IDCANCEL);
    } else {
        // A modeless dialog is destroyed directly; OnCancel is not consulted.
        DestroyWindow(hwnd);
    }
    return true;
}

LRESULT VDialog::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Forwarded only when the top-level window has the standard dialog class "#32770"; otherwise
    // normal processing applies.
    if (message == WM_NEXTDLGCTL && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) {
        HWND top = GetAncestor(window, GA_ROOT);
        wchar_t className[8] = {};
        if (top && top != window && GetClassNameW(top, className, 8) && std::wcscmp(className, L"#32770") == 0)
            return SendMessageW(top, WM_NEXTDLGCTL, wParam, lParam);
    }
    return VWindow::WindowProc(window, message, wParam, lParam);
}

LRESULT VDialog::OnCommand(UINT, UINT commandId, HWND)
{
    if (commandId == IDOK) {
        // When OnOK answers false (for example, a check fails), the dialog stays open, but the
        // command still counts as handled.
        if (OnOK())
            EndDialog(IDOK);
        return 0;
    }
    if (commandId == IDCANCEL) {
        if (OnCancel())
            EndDialog(IDCANCEL);
        return 0;
    }
    return NotHandled;
}

int VDialog::GetDefaultResult()
{
    return 0;
}

int VDialog::GetCancelResult()
{
    return IDCANCEL;
}

bool VDialog::IsModal()
{
    return isModal;
}

void VDialog::EndDialog(int result)
{
    // Ending a page would end the whole sheet's dialog.
    if (GetKind() == WindowKind::PropertyPage)
        return;  // the sheet ends, never one of its pages
    if (hwnd && IsWindow(hwnd))
        ::EndDialog(hwnd, result);
}

bool VDialog::OnCancel()
{
    return true;
}

bool VDialog::OnOK()
{
    // Copies the controls into the bound variables while the controls still exist.
    ReadDialogData();
    return true;
}

int VDialog::DoModal(VWindow* owner, int templateId)
{
    return DoModal(owner, MAKEINTRESOURCEW(templateId));
}

int VDialog::DoModal(VWindow* owner, const wchar_t* templateName)
{
    // Set before creation, so that Close calls made during initialisation already see the mode.
    isModal = true;
    // The focus is saved because it moves into the dialog while it runs.
    HWND focus = GetFocus();
    // Blocks until EndDialog; DialogBoxParamW answers -1 when the dialog cannot be created.
    const INT_PTR result = DialogBoxParamW(GetAppResources(), templateName, owner ? owner->hwnd : nullptr,
                                           CommonDialogProc(), CreationParameter(this));
    if (focus && IsWindow(focus))
        SetFocus(focus);
    if (owner && owner->hwnd && IsWindow(owner->hwnd))
        UpdateWindow(owner->hwnd);
    return static_cast<int>(result);
}

HWND VDialog::CreateModeless(VWindow* parent, int templateId)
{
    return CreateModeless(parent, MAKEINTRESOURCEW(templateId));
}

HWND VDialog::CreateModeless(VWindow* parent, const wchar_t* templateName)
{
    isModal = false;
    return CreateDialogParamW(GetAppResources(), templateName, parent ? parent->hwnd : nullptr, CommonDialogProc(),
                              CreationParameter(this));
}

// --- VMainDialog ---------------------------------------------------------------------

VMainDialog::VMainDialog() : VDialog(WindowKind::MainDialog)
{
    // The default icon; a derived window can replace it before OnInitialUpdate installs it.
    icon = LoadIconW(nullptr, IDI_APPLICATION);
    SetMainWindow(this);
}

VMainDialog::~VMainDialog()
{
    // Cleared only when the pointer still refers to this object, so a newer main window stays
    // registered.
    if (GetMainWindow() == this)
        ClearMainWindow();
}

bool VMainDialog::Close(Closing why)
{
    // The quit message is posted even when VDialog::Close answers false, such as when there is no
    // live window.
    VDialog::Close(why);
    PostQuitMessage(0);
    return true;
}

LRESULT VMainDialog::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_QUERYDRAGICON)
        return reinterpret_cast<LRESULT>(icon);
    return VDialog::WindowProc(window, message, wParam, lParam);
}

bool VMainDialog::OnPaint(VDC* dc)
{
    // Draws only while minimised. Answering true lets PaintWindowMessage also run the default
    // WM_PAINT with the same context.
    if (icon && dc && dc->hdc && hwnd && IsIconic(hwnd)) {
        SendMessageW(hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc->hdc), 0);
        RECT client{};
        GetClientRect(hwnd, &client);
        const int x = ((client.right - client.left) / 2 - GetSystemMetrics(SM_CXICON)) / 2;
        const int y = (client.bottom - client.top) / 2 - GetSystemMetrics(SM_CYICON) / 2;
        DrawIcon(dc->hdc, x, y, icon);
    }
    return true;
}

bool VMainDialog::OnInitialUpdate()
{
    if (icon && hwnd) {
        // wfCustomPaint makes PaintWindowMessage call OnPaint before the default painting.
        flags.bits |= wfCustomPaint;
        InstallPaintMessageRoutine();  // the icon is drawn through the painting contexts
        SetClassLongPtrW(hwnd, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
    }
    return VWindow::OnInitialUpdate();
}

// --- main window pointer -------------------------------------------------------------

VMainDialog* GetMainWindow()
{
    return mainWindow;
}

void SetMainWindow(VMainDialog* window)
{
    mainWindow = window;
}

void ClearMainWindow()
{
    mainWindow = nullptr;
}
