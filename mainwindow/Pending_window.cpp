// TEMPORARY: empty stand-ins for the main window's code while it is being
// written, so the other parts link. Each definition is deleted here when its
// real one is written; this file goes once it is empty.
#include "MainDialog.h"

// Null means no run is in progress. OnCancel depends on this.
Process* currentProcess = nullptr;

// Sets the registry key path when the object is built, before any window exists.
MainDialog::MainDialog() { registryKeyPath = VString(kRegistryKeyPath); }
// Called on destruction, so whatever DeleteSheets releases goes with the window object.
MainDialog::~MainDialog() { DeleteSheets(); }
bool MainDialog::PreTranslateMessage(MSG*) { return false; }
// Every message goes to the base main-dialog procedure, with nothing handled here first.
LRESULT MainDialog::WindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return VMainDialog::WindowProc(w, m, wp, lp); }
LRESULT MainDialog::OnCommand(UINT n, UINT id, HWND c) { return VDialog::OnCommand(n, id, c); }
bool MainDialog::OnInitialUpdate() { return VMainDialog::OnInitialUpdate(); }
// Cancel is refused while a run is in progress, and allowed once currentProcess is null.
bool MainDialog::OnCancel() { return currentProcess == nullptr; }
bool MainDialog::Close(bool endSession) { return VMainDialog::Close(endSession); }
void MainDialog::OnRunFinished(Process*) {}
void MainDialog::ReadPages() {}
void MainDialog::RefreshPages() {}
void MainDialog::UpdateDetailsChecks() {}
void MainDialog::UpdatePictureButtons() {}
void MainDialog::FinishRun(Process*) {}
LRESULT MainDialog::OnSave(UINT, HWND) { return 0; }
LRESULT MainDialog::OnExit(UINT, HWND) { return 0; }
LRESULT MainDialog::OnBrowseFavPath(UINT, HWND) { return 0; }
LRESULT MainDialog::OnBrowseSavePath(UINT, HWND) { return 0; }
LRESULT MainDialog::OnBrowseIconPath(UINT, HWND) { return 0; }
LRESULT MainDialog::OnBrowseBgImage(UINT, HWND) { return 0; }
LRESULT MainDialog::OnLaunch(UINT, HWND) { return 0; }
LRESULT MainDialog::OnPopupMenu(UINT, HWND) { return 0; }
LRESULT MainDialog::OnHelp(UINT, HWND) { return 0; }
LRESULT MainDialog::OnDetailsItem(UINT, HWND) { return 0; }
LRESULT MainDialog::OnColour(UINT, HWND) { return 0; }
LRESULT MainDialog::OnPageFont(UINT, HWND) { return 0; }
LRESULT MainDialog::OnOverrideImages(UINT, HWND) { return 0; }
LRESULT MainDialog::OnChoosePicture(UINT, HWND) { return 0; }
LRESULT MainDialog::OnResetPicture(UINT, HWND) { return 0; }

bool mPage::PreTranslateMessage(MSG*) { return false; }
// Returns NotHandled for every command, so commands from the pages do not reach the main window
// here.
LRESULT mPage::OnCommand(UINT, UINT, HWND) { return NotHandled; }
bool Page_Basic::OnInitialUpdate() { return VDialog::OnInitialUpdate(); }
bool Page_Colour::OnInitialUpdate() { return VDialog::OnInitialUpdate(); }
bool Page_Advanced::OnInitialUpdate() { return VDialog::OnInitialUpdate(); }
bool Page_Images::OnInitialUpdate() { return VDialog::OnInitialUpdate(); }
bool mTabWindow::OnInitialUpdate() { return VTabWindow::OnInitialUpdate(); }
void mTabWindow::OnPageChanged() {}
// Returns an empty string for any font, so a label described through this definition shows no
// text.
VString FontDescription(const LOGFONTW&, int) { return VString(); }
void DescribeFont(HWND, LOGFONTW) {}
