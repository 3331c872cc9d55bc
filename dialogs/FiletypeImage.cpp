#include "FiletypeImage.h"

#include "CommonDialogs.h"
#include "DialogSupport.h"
#include "Path.h"
#include "resource.h"

FiletypeImage::FiletypeImage() = default;

FiletypeImage::~FiletypeImage() = default;

bool FiletypeImage::OnInitialUpdate()
{
    if (toolTip.CreateFor(this)) {
        for (int control : {IDC_FILETYPE, IDC_FILETYPE_IMAGE, IDC_IMAGE_BROWSE})
            toolTip.AddTool(GetDlgItem(hwnd, control), static_cast<UINT>(control));
    }
    AddDialogData(GetDlgItem(hwnd, IDC_FILETYPE), DdxDataType::String, &fileType);
    AddDialogData(GetDlgItem(hwnd, IDC_FILETYPE_IMAGE), DdxDataType::String, &imagePath);
    return VDialog::OnInitialUpdate();
}

LRESULT FiletypeImage::OnCommand(UINT notifyCode, UINT commandId, HWND control)
{
    if (commandId == IDC_IMAGE_BROWSE) {
        ChoosePicture();
        // Back to the field the chooser fills, as the dialog manager moves
        // the focus: OK is the default button again, so Enter confirms the
        // row instead of opening the chooser once more.
        SendMessageW(hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hwnd, IDC_FILETYPE_IMAGE)), TRUE);
        return 0;
    }
    return VDialog::OnCommand(notifyCode, commandId, control);
}

void FiletypeImage::ChoosePicture()
{
    // A type typed so far survives the rewrite of both edits below.
    ReadDialogData();
    VPathParser parts;
    parts.Parse(imagePath.Buffer());
    VString name;
    if (!parts.name.IsEmpty()) {
        name.Assign(parts.name);
        name.Append(parts.extension.Buffer());
    }
    VString folder(parts.root.Buffer());
    folder.Append(parts.folder.Buffer());

    VFileDialog chooser;
    SetPictureFilter(chooser);
    if (!chooser.Run(this, true, OFN_HIDEREADONLY, name.Buffer(), folder.Buffer(), L"gif"))
        return;
    if (chooser.initialName.IsEmpty())
        return;
    imagePath.Assign(chooser.initialName);
    WriteDialogData();
}

bool FiletypeImage::OnOK()
{
    ReadDialogData();
    imagePath = WithoutQuotes(imagePath.Buffer());
    // The table stores the type trimmed: blanks alone would make an empty
    // type, which no file's type ever matches.
    VString type(fileType);
    type.TrimLeft();
    type.TrimRight();
    if (type.IsEmpty() || imagePath.IsEmpty()) {
        ShowNotice(hwnd, L"Please enter file type and image");
        return false;
    }
    // The table is stored as type;picture and read back cut at the first
    // ";": such a type would come back as another type and picture.
    if (type.Find(L";") >= 0) {
        ShowNotice(hwnd, L"A file type cannot contain \";\".");
        return false;
    }
    return true;
}
