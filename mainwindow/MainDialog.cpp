#include "MainDialog.h"

#include <ole2.h>

#include <iterator>

#include "AppModule.h"
#include "OptionTables.h"
#include "Path.h"
#include "StartUp.h"
#include "WebAddresses.h"
#include "resource.h"

Process* currentProcess = nullptr;

const MainDialog::Command MainDialog::kCommands[] = {
    {IDOK, IDOK, &MainDialog::OnSave},
    {IDCANCEL, IDCANCEL, &MainDialog::OnExit},
    {IDC_BROWSE_FAVPATH, IDC_BROWSE_FAVPATH, &MainDialog::OnBrowseFavPath},
    {IDC_BROWSE_SAVEPATH, IDC_BROWSE_SAVEPATH, &MainDialog::OnBrowseSavePath},
    {IDC_BROWSE_ICONPATH, IDC_BROWSE_ICONPATH, &MainDialog::OnBrowseIconPath},
    {IDC_OMIT_PATHS, IDC_OMIT_PATHS, &MainDialog::OnOmitPaths},
    {IDC_LAUNCH, IDC_LAUNCH, &MainDialog::OnLaunch},
    {IDC_OPTIONS_MENU, IDC_OPTIONS_MENU, &MainDialog::OnPopupMenu},
    {IDC_INFO, IDC_INFO, &MainDialog::OnInfo},
    {IDC_SWATCH_BACKGROUND, IDC_SWATCH_TEXT, &MainDialog::OnColour},
    {IDC_SWATCH_LINK, IDC_SWATCH_ACTIVE, &MainDialog::OnColour},
    {IDC_SWATCH_VISITED, IDC_SWATCH_VISITED, &MainDialog::OnColour},
    {IDC_BROWSE_BGIMAGE, IDC_BROWSE_BGIMAGE, &MainDialog::OnBrowseBgImage},
    {IDC_PAGE_FONT, IDC_PAGE_FONT, &MainDialog::OnPageFont},
    {IDC_DETAILS_MENU, IDC_DETAILS_MENU, &MainDialog::OnPopupMenu},
    {IDM_LOAD_SETTINGS, IDM_LOAD_SETTINGS, &MainDialog::OnLoadSettings},
    {IDM_SAVE_SETTINGS, IDM_SAVE_SETTINGS, &MainDialog::OnSaveSettings},
    {IDM_LOAD_DEFAULTS, IDM_LOAD_DEFAULTS, &MainDialog::OnLoadDefaults},
    {IDM_CHECK_UPDATES, IDM_CHECK_UPDATES, &MainDialog::OnCheckUpdates},
    {IDM_HELP, IDM_HELP, &MainDialog::OnHelp},
    {IDC_OVERRIDE_IMAGES, IDC_OVERRIDE_IMAGES, &MainDialog::OnOverrideImages},
    {IDC_IMAGE_TOP, IDC_IMAGE_TOP, &MainDialog::OnChoosePicture},
    {IDC_IMAGE_FOLDER, IDC_IMAGE_FOLDER, &MainDialog::OnChoosePicture},
    {IDC_IMAGE_FOLDER_OPEN, IDC_IMAGE_FOLDER_OPEN, &MainDialog::OnChoosePicture},
    {IDC_IMAGE_URL, IDC_IMAGE_URL, &MainDialog::OnChoosePicture},
    {IDC_RESET_TOP, IDC_RESET_URL, &MainDialog::OnResetPicture},
    {IDC_MORE_IMAGES, IDC_MORE_IMAGES, &MainDialog::OnMoreImages},
    {IDM_SHOW_EXTENSION, IDM_SHOW_TIME, &MainDialog::OnDetailsItem},
};

namespace {

// The buttons of "Image Override" that only work with override on.
const UINT kPictureButtons[] = {IDC_IMAGE_TOP,   IDC_IMAGE_FOLDER,      IDC_IMAGE_FOLDER_OPEN,
                                IDC_IMAGE_URL,   IDC_RESET_TOP,         IDC_RESET_FOLDER,
                                IDC_RESET_FOLDER_OPEN, IDC_RESET_URL,   IDC_MORE_IMAGES};

// Windows asks whether it may end the session: refused while a run is going
// or being finished, and nothing is kept for later (unlike a close request),
// since the shutdown may still be cancelled; one that goes ahead comes back
// as WM_ENDSESSION, which finishes the run first.
class ShutdownQuestionDuringRun : public VMessageFilter {
public:
    bool FilterMessage(HWND, UINT message, WPARAM, LPARAM, LRESULT* value, bool* handled) override
    {
        if (message != WM_QUERYENDSESSION || !currentProcess)
            return true;
        *value = FALSE;
        *handled = true;
        return false;
    }
};

}  // namespace

const MainDialog::DetailsItem MainDialog::kDetailsItems[5] = {
    {IDM_SHOW_EXTENSION, &PageOptions::showExtension},
    {IDM_SHOW_SIZE, &PageOptions::showFileSize},
    {IDM_SHOW_DATE, &PageOptions::showFileDate},
    {IDM_SHOW_TIME, &PageOptions::showFileTime},
    {IDM_SHOW_NAME, &PageOptions::showFileName},
};

// --- construction -------------------------------------------------------------------

MainDialog::MainDialog()
{
    if (HICON own = LoadIconW(GetAppResources(), MAKEINTRESOURCEW(IDI_MAIN)))
        icon = own;
    for (VSortedStringLinkedList* history :
         {&favHistory, &saveHistory, &iconHistory, &titleHistory, &targetHistory, &bgImageHistory})
        history->flags.bits = VSortedStringLinkedList::Unique | VSortedStringLinkedList::Unsorted;
    fileTypeImages.flags.bits = VSortedStringLinkedList::Unsorted;
    for (size_t i = 0; i < kColourOptionCount; ++i)
        options.*kColourOptions[i].field = kColourOptions[i].defaultColour;
    tabWindow.marginX = 3;
    tabWindow.marginY = 3;
    VPathString(settingsFilePath).SetModulePath(true, true);
    registryKeyPath.Assign(kRegistryKeyPath);
    versionListAddress.Assign(kVersionListAddress);
    filters.reset(new VLinkedListManager);
    filters->AddNode(new ShutdownQuestionDuringRun);
}

MainDialog::~MainDialog()
{
    DeleteSheets();
    waitCursor.reset();
    // Never leave a job behind whose thread still reads it.
    if (currentProcess && currentProcess->options.owner == this) {
        currentProcess->Wait();
        delete currentProcess;
        currentProcess = nullptr;
    }
}

// --- messages -----------------------------------------------------------------------

bool MainDialog::PreTranslateMessage(MSG* message)
{
    if (message && OnWindowKey(*message))
        return true;
    return IsDialogMessageFor(message) != FALSE;
}

bool MainDialog::OnWindowKey(const MSG& message)
{
    // Keys of this window and its pages only: a sheet or box has its own.
    if (message.message != WM_KEYDOWN || !hwnd || GetAncestor(message.hwnd, GA_ROOT) != hwnd)
        return false;
    if (const int step = PageKeyStep(message)) {
        StepPage(step);
        return true;
    }
    // F1 alone: with Shift or Ctrl the key is the focused control's.
    if (message.wParam != VK_F1 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0)
        return false;
    ShowPageHelp();
    return true;
}

LRESULT MainDialog::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == RunFinished) {
        FinishRun(reinterpret_cast<Process*>(lParam));
        return 0;
    }
    // Every modal box, sheet and chooser disables its owner while it is
    // open: a tip shown then would stand over it.
    if (message == WM_ENABLE)
        ActivateToolTips(wParam != FALSE);
    return VMainDialog::WindowProc(window, message, wParam, lParam);
}

void MainDialog::ActivateToolTips(bool active)
{
    mTabWindow& tabs = tabWindow;
    for (VToolTip* tip : {&toolTip, &tabs.basicPage.toolTip, &tabs.colourPage.toolTip, &tabs.advancedPage.toolTip,
                          &tabs.imagesPage.toolTip}) {
        if (!tip->hwnd)
            continue;
        if (!active)
            SendMessageW(tip->hwnd, TTM_POP, 0, 0);
        SendMessageW(tip->hwnd, TTM_ACTIVATE, active, 0);
    }
}

LRESULT MainDialog::OnCommand(UINT notifyCode, UINT commandId, HWND control)
{
    // Posted to the disabled window meanwhile (a Save, a second check): it
    // would run inside the check's wait.
    if (checkingForUpdates)
        return 0;
    for (const Command& command : kCommands) {
        if (commandId >= command.first && commandId <= command.last)
            return (this->*command.run)(commandId, control);
    }
    return VDialog::OnCommand(notifyCode, commandId, control);
}

bool MainDialog::OnCancel()
{
    return currentProcess == nullptr;
}

bool MainDialog::Close(Closing why)
{
    if (why == Closing::SessionEnds && currentProcess)
        FinishRunAtSessionEnd();
    if (!OnCancel()) {
        closePending = true;
        return false;
    }
    return VMainDialog::Close(why);
}

void MainDialog::OnRunFinished(Process* job)
{
    // The worker thread may only hand over: the rest is the window's thread's.
    if (hwnd)
        PostMessageW(hwnd, RunFinished, 0, reinterpret_cast<LPARAM>(job));
}

// --- fields and controls ------------------------------------------------------------

void MainDialog::ReadPages()
{
    for (mPage* page : Pages())
        page->ReadDialogData();
    // Paths pasted as Explorer copies them, in quotes.
    for (VString* path : {&options.favPath, &options.savePath, &options.iconPath, &options.bgImage,
                          &options.images[0], &options.images[1], &options.images[2], &options.images[3]})
        *path = WithoutQuotes(path->Buffer());
}

void MainDialog::RefreshPages()
{
    for (mPage* page : Pages())
        page->WriteDialogData();
}

std::array<mPage*, 4> MainDialog::Pages()
{
    return {&tabWindow.basicPage, &tabWindow.colourPage, &tabWindow.advancedPage, &tabWindow.imagesPage};
}

void MainDialog::ShowPage(int index)
{
    tabWindow.SelectPage(index);
    HWND page = tabWindow.GetPageWindow(tabWindow.GetCurrentPage());
    if (page && IsWindow(page))
        FocusFirstControl(hwnd, page);
}

void MainDialog::StepPage(int step)
{
    const int count = static_cast<int>(SendMessageW(tabWindow.hwnd, TCM_GETITEMCOUNT, 0, 0));
    if (count <= 0)
        return;
    const int current = tabWindow.GetCurrentPage() < 0 ? 0 : tabWindow.GetCurrentPage();
    ShowPage(((current + step) % count + count) % count);
}

void MainDialog::UpdateDetailsChecks()
{
    for (const DetailsItem& item : kDetailsItems)
        CheckMenuItem(detailsMenu.menu, item.id, MF_BYCOMMAND | (options.*item.option ? MF_CHECKED : MF_UNCHECKED));
}

void MainDialog::UpdatePictureButtons()
{
    for (UINT id : kPictureButtons)
        EnableWindow(GetDlgItem(tabWindow.imagesPage.hwnd, static_cast<int>(id)), options.overrideImage);
}

// --- the window of the program ----------------------------------------------------

HWND CreateMainWindow(MainDialog& dialog)
{
    return dialog.CreateModeless(nullptr, IDD_MAIN);
}

void ShowMainWindow(MainDialog& dialog, int showCommand, bool batch)
{
    HWND window = dialog.hwnd;
    if (batch) {
        ShowWindow(window, SW_SHOWMINNOACTIVE);
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    } else {
        ShowWindow(window, showCommand);
    }
    mTabWindow& tabs = dialog.tabWindow;
    dialog.ShowPage(0);
    InvalidateRect(tabs.hwnd, nullptr, TRUE);
    UpdateWindow(tabs.hwnd);
    tabs.LayoutPage();
}

namespace {

int RunMainDialog(const StartOptions& options, int showCommand, HWND (*createWindow)(MainDialog&))
{
    MainDialog dialog;
    if (options.readSettings)
        ReadStartupSettings(options.settingsPath);
    // A settings file that memory cannot hold: nothing of it applies, and a
    // batch run ends at once, without a page and without a word.
    if (settingsFileOutOfMemory && batchMode)
        return kStatusPageNotWritten;
    if (!createWindow(dialog)) {
        ShowNotice(nullptr, L"Sorry. Failed to create main window.");
        return kStatusPageNotWritten;
    }
    const bool outOfMemory = settingsFileOutOfMemory || dialog.settingsOutOfMemory;
    if (outOfMemory && batchMode)
        return kStatusPageNotWritten;
    ShowMainWindow(dialog, showCommand, batchMode);
    if (outOfMemory)
        ShowNotice(dialog.hwnd, OutOfMemoryReading(options.settingsPath.Buffer()).String());
    RunMessageLoop(&dialog);
    dialog.FinishRunAfterLoop();
    return dialog.ExitStatus();
}

}  // namespace

int RunMainWindow(const StartOptions& options, int showCommand, HWND (*createWindow)(MainDialog&))
{
    // The new-style folder browser needs OLE on the window's thread.
    const HRESULT ole = OleInitialize(nullptr);
    const int status = RunMainDialog(options, showCommand, createWindow);
    if (SUCCEEDED(ole))
        OleUninitialize();
    return status;
}
