// "Select Filetype Image" (template 1500): edits one row of the file-type
// images table, a file type as typed and a picture chosen with "...".
#pragma once

#include "Controls.h"
#include "Dialog.h"
#include "VString.h"

class FiletypeImage : public VDialog {
public:
    FiletypeImage();
    ~FiletypeImage() override;

    // "..." (1304) chooses the picture, then the focus goes to the picture
    // field and OK is the default button; other ids as any dialog.
    LRESULT OnCommand(UINT notifyCode, UINT commandId, HWND control) override;
    // Tooltips, then both strings bound to their edits and shown.
    bool OnInitialUpdate() override;
    // Refuses, with a message, while the type (blanks aside) or the picture
    // is empty, or while the type holds ";". The type is kept as typed.
    bool OnOK() override;

    VString fileType;   // as typed
    VString imagePath;  // full path of the picture
    VToolTip toolTip;

private:
    void ChoosePicture();
};
