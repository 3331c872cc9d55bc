// Launch, Help, the two popup menus and the Details items.
#include <iterator>

#include "FileUtils.h"
#include "MainDialog.h"
#include "Path.h"
#include "WebHyperLink.h"
#include "resource.h"

namespace {

// HtmlHelpW, exported by number only.
using HtmlHelpProcedure = HWND(WINAPI*)(HWND owner, const wchar_t* file, UINT command, DWORD_PTR data);
constexpr UINT kHtmlHelpEntry = 15;
constexpr UINT kDisplayTopic = 0;            // HH_DISPLAY_TOPIC
constexpr UINT kDisplayTableOfContents = 1;  // HH_DISPLAY_TOC

// The help's page of each option page, in the order of the tabs.
const wchar_t* const kPageTopics[] = {L"basic.htm", L"colours.htm", L"advanced.htm", L"images.htm"};

}  // namespace

LRESULT MainDialog::OnLaunch(UINT, HWND)
{
    ReadPages();
    // The file Save writes for this path, by its full path: a browser takes
    // a relative one that begins with "-" for a switch, and over DDE reads
    // it in its own folder.
    const VString page = FullPathAsRead(options.savePath.Buffer());
    if (!IsRegularFile(page.Buffer())) {
        ShowMessage(hwnd, L"Please use Save before trying to view the generated output.", kErrorCaption,
                    MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    VWebHyperLink browser;
    browser.OpenUrl(page.Buffer());
    return 0;
}

LRESULT MainDialog::OnHelp(UINT, HWND)
{
    ShowHelp(nullptr);
    return 0;
}

void MainDialog::ShowPageHelp()
{
    const int page = tabWindow.GetCurrentPage();
    const bool known = page >= 0 && page < static_cast<int>(std::size(kPageTopics));
    ShowHelp(known ? kPageTopics[page] : nullptr);
}

void MainDialog::ShowHelp(const wchar_t* topic)
{
    VString folder;
    VPathString(folder).SetModulePath(true, false);
    VString file = JoinPath(folder.String(), L"brambleleaf.chm");
    if (topic) {
        file.Append(L"::/");
        file.Append(topic);
    }
    CallHtmlHelp(file, topic ? kDisplayTopic : kDisplayTableOfContents);
}

void MainDialog::CallHtmlHelp(const VString& file, UINT command)
{
    // From the system folder only: a copy beside the program or in the
    // current folder is never loaded.
    if (!helpLibrary.module && !helpLibrary.LoadSystem(L"HHCTRL.OCX"))
        return;
    auto htmlHelp = reinterpret_cast<HtmlHelpProcedure>(reinterpret_cast<void (*)()>(
        helpLibrary.GetProcedure(reinterpret_cast<const char*>(static_cast<ULONG_PTR>(kHtmlHelpEntry)))));
    if (htmlHelp)
        htmlHelp(hwnd, file.String(), command, 0);
}

LRESULT MainDialog::OnPopupMenu(UINT id, HWND control)
{
    RECT button{};
    if (control)
        GetWindowRect(control, &button);
    const VMenu& menu = id == IDC_DETAILS_MENU ? detailsMenu : optionsMenu;
    HMENU popup = GetSubMenu(menu.menu, 0);
    if (popup) {
        TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_VCENTERALIGN | TPM_LEFTBUTTON, (button.left + button.right) / 2,
                       (button.top + button.bottom) / 2, 0, hwnd, nullptr);
    }
    return 0;
}

LRESULT MainDialog::OnDetailsItem(UINT id, HWND)
{
    for (const DetailsItem& item : kDetailsItems) {
        if (item.id != id)
            continue;
        const DWORD before = CheckMenuItem(detailsMenu.menu, id, MF_BYCOMMAND | MF_UNCHECKED);
        const bool wasChecked = before != static_cast<DWORD>(-1) && (before & MF_CHECKED);
        if (!wasChecked)
            CheckMenuItem(detailsMenu.menu, id, MF_BYCOMMAND | MF_CHECKED);
        options.*item.option = !wasChecked;
    }
    return 0;
}
