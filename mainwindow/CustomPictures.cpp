// The "Image Override" page: the override switch, the four picture buttons
// and their reset buttons.
#include "MainDialog.h"
#include "PathPresets.h"
#include "resource.h"

LRESULT MainDialog::OnOverrideImages(UINT, HWND control)
{
    VCheckBox box(control ? control : GetDlgItem(tabWindow.imagesPage.hwnd, IDC_OVERRIDE_IMAGES));
    options.overrideImage = SendMessageW(box.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
    UpdatePictureButtons();
    return 0;
}

LRESULT MainDialog::OnChoosePicture(UINT id, HWND)
{
    const UINT index = (id - IDC_IMAGE_TOP) / 2;
    ReadPages();
    // The file dialog wants the extension without its point.
    const VString extension = PresetsOf(options.images[index]).extension;
    const VString defaultExtension = extension.CharAt(0) == L'.' ? extension.Mid(1) : extension;
    VString chosen;
    if (ChoosePictureFile(options.images[index], defaultExtension.Buffer(), chosen)) {
        options.images[index].Assign(chosen);
        RefreshPages();
    }
    return 0;
}

LRESULT MainDialog::OnResetPicture(UINT id, HWND)
{
    ReadPages();
    options.images[id - IDC_RESET_TOP].Clear();
    RefreshPages();
    return 0;
}
