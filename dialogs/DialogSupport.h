// What the auxiliary dialogs share (and the main window may use too): the
// program's information box, the preparation and modal run of a property
// sheet, the link labels of the information and update boxes, and the
// filter list of every open dialog for pictures.
#pragma once

#include <windows.h>

#include "CommonDialogs.h"
#include "Label.h"
#include "PropertySheet.h"

// A message box after which the window that had the keyboard focus gets it
// back. Answers the box's result.
int ShowMessage(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style);
// The same with the application title as caption and the information icon.
int ShowNotice(HWND owner, const wchar_t* text);

// For a sheet's OnInitialUpdate: the title from string titleId of the
// resource module, no "?" button, every page created (so every page takes
// part in OK), then startPage shown.
void PrepareSheet(VPropertySheet& sheet, UINT titleId, int startPage);

// Runs the sheet modally over owner, without an Apply button and with no
// header flags left from before.
bool RunModalSheet(VPropertySheet& sheet, VWindow* owner);

// A modal box with one link label: an owner-drawn push button adopted as
// mKeyText (blue, underlined, on the box's own background, with the hand
// cursor), reached by Tab and pressed by a click, Space or Enter; each
// press arrives as a command with its id.
class mLinkDialog : public VDialog {
public:
    explicit mLinkDialog(int linkLabelId);
    ~mLinkDialog() override;

    bool PreTranslateMessage(MSG* message) override;
    // A press of the link label (BN_CLICKED) goes to OnLinkClicked; its
    // other notifications (the BN_DOUBLECLICKED that follows the click of a
    // double click) are passed over, so that one double click opens one
    // window. Other ids as any dialog.
    LRESULT OnCommand(UINT notifyCode, UINT commandId, HWND control) override;
    // Adopts the link label.
    bool OnInitialUpdate() override;

    mKeyText link;

protected:
    virtual void OnLinkClicked() = 0;

private:
    int linkId;
};

// Opens the address in the user's browser; the outcome is not reported.
void OpenLinkAddress(const wchar_t* address);

// The picture filters: "Web Graphics (*.jpg,*.gif)", "Web Graphics (*.gif)",
// "Web Graphics (*.jpg)" and "All files", in this order.
void SetPictureFilter(VFileDialog& dialog);
