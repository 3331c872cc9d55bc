// TEMPORARY: empty stand-ins for the auxiliary dialogs' commands while they
// are being written, so the other parts link. Each definition is deleted
// here when its real one is written; this file goes once it is empty.
#include "MainDialog.h"

LRESULT MainDialog::OnOmitPaths(UINT, HWND) { return 0; }
LRESULT MainDialog::OnMoreImages(UINT, HWND) { return 0; }
LRESULT MainDialog::OnInfo(UINT, HWND) { return 0; }
LRESULT MainDialog::OnCheckUpdates(UINT, HWND) { return 0; }
void MainDialog::DeleteSheets() {}
