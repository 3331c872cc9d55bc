/*
 * Helpers shared by the auxiliary dialogs. ShowMessage and ShowNotice wrap a message box.
 * PrepareSheet and RunModalSheet set up and run a property sheet. mLinkDialog sends presses of its
 * one link label to OnLinkClicked, which can pass an address to OpenLinkAddress. The label is
 * adopted and placed after OK in the Tab order only when mLinkDialog's OnInitialUpdate runs.
 */
#include "DialogSupport.h"

#include "Application.h"
#include "ModuleResources.h"
#include "WebHyperLink.h"

int ShowMessage(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style)
{
    // Saved before the box opens, because the box moves the focus. IsWindow is checked afterwards
    // because the window may no longer exist once the box closes.
    HWND focus = GetFocus();
    const int answer = MessageBoxW(owner, text, caption, style);
    if (focus && IsWindow(focus))
        SetFocus(focus);
    return answer;
}

int ShowNotice(HWND owner, const wchar_t* text)
{
    return ShowMessage(owner, text, GetAppTitle(), MB_OK | MB_ICONINFORMATION);
}

void PrepareSheet(VPropertySheet& sheet, UINT titleId, int startPage)
{
    HWND window = sheet.hwnd;
    // The text itself, not its id: the sheet would look the id up in the
    // program's module, and every resource lives in the resource module.
    VResourceString title;
    if (title.Load(titleId))
        SendMessageW(window, PSM_SETTITLEW, 0, reinterpret_cast<LPARAM>(title.Text()));
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle & ~static_cast<LONG_PTR>(WS_EX_CONTEXTHELP));
    // Selecting each page in turn makes the sheet create that page; the last call then shows
    // startPage.
    for (int index = 0; index < sheet.pages.count; ++index)
        SendMessageW(window, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(window, PSM_SETCURSEL, static_cast<WPARAM>(startPage), 0);
}

bool RunModalSheet(VPropertySheet& sheet, VWindow* owner)
{
    sheet.header.dwFlags = 0;
    return sheet.Run(owner, true, 0, PSH_NOAPPLYNOW);
}

mLinkDialog::mLinkDialog(int linkLabelId) : linkId(linkLabelId) {}

mLinkDialog::~mLinkDialog() = default;

bool mLinkDialog::PreTranslateMessage(MSG* message)
{
    return IsDialogMessageFor(message) != FALSE;
}

LRESULT mLinkDialog::OnCommand(UINT notifyCode, UINT commandId, HWND control)
{
    // Ids other than the link's go to VDialog unchanged; the link's own notifications never reach
    // it and are always answered with 0.
    if (commandId != static_cast<UINT>(linkId))
        return VDialog::OnCommand(notifyCode, commandId, control);
    if (notifyCode == BN_CLICKED)
        OnLinkClicked();
    return 0;
}

bool mLinkDialog::OnInitialUpdate()
{
    if (link.Attach(GetDlgItem(hwnd, linkId), true)) {
        MakeLinkLabel(link);
        // The adoption put the link first; OK keeps the focus the box opens
        // with, and Tab goes on to the link.
        if (HWND ok = GetDlgItem(hwnd, IDOK))
            SetWindowPos(link.hwnd, ok, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return VDialog::OnInitialUpdate();
}

void OpenLinkAddress(const wchar_t* address)
{
    VWebHyperLink browser;
    browser.OpenUrl(address);
}

void SetPictureFilter(VFileDialog& dialog)
{
    // Each description is followed by its patterns, and every piece ends in \n, including the
    // last.
    dialog.filter.Assign(L"Web Graphics (*.jpg,*.gif)\n*.jpg;*.jpeg;*.gif\n"
                         L"Web Graphics (*.gif)\n*.gif\n"
                         L"Web Graphics (*.jpg)\n*.jpg;*.jpeg\n"
                         L"All files\n*.*\n");
}
