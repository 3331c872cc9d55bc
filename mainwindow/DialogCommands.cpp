// The main window's commands that open the auxiliary dialogs: the omit-folders
// sheet (111), the file-type images sheet (1115), the information box (307)
// and the update check (1043).
#include "About.h"
#include "DialogSupport.h"
#include "ImagesSheet.h"
#include "MainDialog.h"
#include "ModuleResources.h"
#include "OmitSheet.h"
#include "Path.h"
#include "UpdateCheck.h"
#include "resource.h"

namespace {

// The program's internal name: the version list's key of this program.
constexpr wchar_t kVersionListKey[] = L"bleafgold";

// The running version and internal name from the program's own file.
void ReadRunningVersion(CheckUpdate& check)
{
    VString programPath;
    if (!VPathString(programPath).SetModulePath(false, false, nullptr, false))
        return;
    VVersionInfo version;
    if (!version.Load(programPath.Buffer()))
        return;
    check.Assign(version.GetString(L"ProductVersion"));
    check.internalName.Assign(version.GetString(L"InternalName"));
}

}  // namespace

LRESULT MainDialog::OnOmitPaths(UINT, HWND)
{
    // A folder typed into the input-folder box counts.
    ReadPages();
    omitSheet = new MyPropertySheet(options.favPath);
    omitSheet->pattern.Assign(options.omitPattern);
    omitSheet->startPage = 0;
    RunModalSheet(*omitSheet, this);
    // Only OK writes the sheet's pattern, so Cancel gives the old one back.
    options.omitPattern.Assign(omitSheet->pattern);
    delete omitSheet;
    omitSheet = nullptr;
    return 0;
}

LRESULT MainDialog::OnMoreImages(UINT, HWND)
{
    imagesSheet = new ImagesPropertySheet();
    CopyPairs(fileTypeImages, imagesSheet->pairs);
    RunModalSheet(*imagesSheet, this);
    // After Cancel the sheet still holds the copy made above.
    fileTypeImages.DeleteAll();
    CopyPairs(imagesSheet->pairs, fileTypeImages);
    delete imagesSheet;
    imagesSheet = nullptr;
    return 0;
}

LRESULT MainDialog::OnInfo(UINT, HWND)
{
    mAbout box;
    box.DoModal(this, IDD_ABOUT);
    return 0;
}

LRESULT MainDialog::OnCheckUpdates(UINT, HWND)
{
    CheckUpdate check;
    ReadRunningVersion(check);
    // The window goes on painting, but takes no command, while the list comes.
    HWND window = hwnd;
    check.waitingWindow = window;
    if (updateCheckTimeLimit != 0)
        check.timeLimit = updateCheckTimeLimit;
    checkingForUpdates = true;
    const bool newer = check.IsNewer(versionListAddress, kVersionListKey);
    checkingForUpdates = false;
    // The program is ending (or the window is gone): nothing to report.
    if (check.interrupted || (window && !IsWindow(window)))
        return 0;
    if (newer) {
        mDlgUpdate box;
        if (box.DoModal(this, IDD_UPDATE) == IDR_UPDATE_LINK_CLICKED)
            Close();
        return 0;
    }
    if (check.failureReason.IsEmpty()) {
        ShowNotice(hwnd, L"You have the latest Version.");
        return 0;
    }
    VString message(L"Could not check for updates.\n");
    message.Append(check.failureReason.Buffer());
    ShowNotice(hwnd, message.Buffer());
    return 0;
}

void MainDialog::DeleteSheets()
{
    delete omitSheet;
    omitSheet = nullptr;
    delete imagesSheet;
    imagesSheet = nullptr;
}
