// Dialogs from resource templates: modal (DoModal) and modeless
// (CreateModeless), and the one main window whose closing ends the program.
#pragma once

#include "Ddx.h"
#include "Window.h"

class VDialog : public VWindow {
public:
    VDialog();
    explicit VDialog(WindowKind windowKind);
    ~VDialog() override;

    // Modal: posts IDCANCEL when the dialog has such a control (so OnCancel
    // runs), else ends it with IDCANCEL. Modeless: destroys it. A child
    // dialog (a page) stays and posts IDCANCEL to its top-level window
    // instead, answering false. False without a live window.
    bool Close(Closing why = Closing::Asked) override;
    // IDOK -> OnOK, IDCANCEL -> OnCancel; each ends the dialog when its
    // handler allows it and answers 0. Other ids: NotHandled.
    LRESULT OnCommand(UINT notifyCode, UINT commandId, HWND control) override;
    // A child dialog (a page) hands WM_NEXTDLGCTL to its top-level dialog,
    // so that a control moving the focus on (a multi-line edit's Tab) moves
    // it through the whole window, as the dialog manager's Tab does.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual int GetDefaultResult();
    virtual int GetCancelResult();
    virtual bool IsModal();
    // Ends the dialog (a property page never ends itself).
    virtual void EndDialog(int result);
    // True: the dialog may be cancelled.
    virtual bool OnCancel();
    // ReadDialogData, then true (the dialog may close).
    virtual bool OnOK();

    // Runs the dialog of the template from the resource module; answers the
    // value given to EndDialog, -1 when it cannot be created. The focus goes
    // back to the window that had it, and the owner is repainted.
    int DoModal(VWindow* owner, int templateId);
    int DoModal(VWindow* owner, const wchar_t* templateName);
    // Creates the dialog modeless; answers its window or null.
    HWND CreateModeless(VWindow* parent, int templateId);
    HWND CreateModeless(VWindow* parent, const wchar_t* templateName);

    bool isModal = false;
};

// The program's main window: closing it posts WM_QUIT (0).
class VMainDialog : public VDialog {
public:
    VMainDialog();
    ~VMainDialog() override;

    // VDialog::Close, then PostQuitMessage(0) in every case; answers true.
    bool Close(Closing why = Closing::Asked) override;
    // WM_QUERYDRAGICON answers icon.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Minimised: draws icon over the erased background.
    bool OnPaint(VDC* dc) override;
    // With an icon: wfCustomPaint and the class icon; then VWindow's.
    bool OnInitialUpdate() override;

    HICON icon = nullptr;  // IDI_APPLICATION unless a derived window loads its own
};

// The process-wide main window object, null when none.
VMainDialog* GetMainWindow();
void SetMainWindow(VMainDialog* window);
void ClearMainWindow();
