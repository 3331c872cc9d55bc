// Property sheets: dialog pages under tabs with OK and Cancel. The sheet
// binds itself to the system's sheet window as soon as that exists and
// decides OK, Apply and Cancel itself by asking every page that was created.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <memory>

#include "Dialog.h"
#include "LinkedList.h"  // VPtrArray

class VModalScope;

// One dialog page; bound at its WM_INITDIALOG through its descriptor, whose
// dialog procedure is CommonWindowProc and whose lParam is the page object.
class VPropertyPage : public VDialog {
public:
    VPropertyPage();
    ~VPropertyPage() override;

    // PSN_SETACTIVE, PSN_KILLACTIVE, PSN_HELP and the wizard buttons go to
    // the handlers below; their answer is the page's dialog message result.
    // Every other notification is left to default processing.
    LRESULT OnNotify(WPARAM wParam, NMHDR* header) override;
    // The tab's background for the page, then VDialog's.
    bool OnInitialUpdate() override;

    virtual void OnHelp();
    // True keeps the page active.
    virtual bool OnKillActive();
    // 0 accepts the activation, -1 refuses it, another value is the
    // resource id of the page to show instead.
    virtual int OnSetActive();
    // False stays on the page.
    virtual bool OnWizardBack();
    virtual bool OnWizardNext();
    // True prevents finishing.
    virtual bool OnWizardFinish();

    // The derived page sets hInstance, pszTemplate and any flags or title.
    PROPSHEETPAGEW pageDescriptor;
};

class VPropertySheet : public VDialog {
public:
    enum : UINT { ApplyButtonId = 0x3021 };

    VPropertySheet();
    // Frees the descriptors and the page array (not the pages).
    ~VPropertySheet() override;

    // Cancels through OnCommand (the pages' OnCancel decide); answers true
    // when the sheet window exists.
    bool Close(Closing why = Closing::Asked) override;
    // The close box of a modeless sheet closes it through Close. The page
    // keys (PageKeyStep) are the sheet's before any control's. Once a page
    // is selected (PSM_SETCURSEL), a focus in the sheet but not on that page
    // goes to its first control that takes it (else to the tabs).
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // IDOK, Apply and IDCANCEL: asks every created page in order; a page
    // that refuses becomes the current page and the sheet stays open. Apply
    // never closes the sheet.
    LRESULT OnCommand(UINT notifyCode, UINT commandId, HWND control) override;

    // Runs the sheet with the pages added so far, owned by owner's window.
    // A modal sheet has ended when Run returns (its owner disabled until
    // then, the keys going through IsDialogMessageFor); a modeless one is
    // running. False when the sheet cannot be made.
    bool Run(VWindow* owner, bool modal, int startPage, DWORD extraFlags);
    // Appends a page (not owned).
    void AddPage(VPropertyPage* page) { pages.Add(page); }
    // The page object at a tab index, or null.
    VPropertyPage* GetPage(int index) const;

    void FreePageDescriptors();

private:
    // A page key (Ctrl+Tab and the like) for a control of this sheet: shows
    // the next or the previous page, round the ends. False for any other
    // message.
    bool TakePageKey(const MSG* message);
    // The page shown; null once OK or Cancel has ended the sheet.
    HWND CurrentPage();
    // The modal part of Run: a message loop until OK or Cancel, then the
    // sheet's window destroyed.
    void HoldModalSheet(HWND sheet, VModalScope& scope);

public:

    // The owner may set the caption, icon and flags before Run.
    PROPSHEETHEADERW header;
    // Copies of the pages' descriptors, one after another, each as long as
    // its dwSize says. Null when none.
    std::unique_ptr<PROPSHEETPAGEW[]> pageDescriptors;
    VPtrArray pages;  // VPropertyPage*, in tab order, not owned
};

// The sheet header's callback: binds the sheet being started to its window
// at PSCB_INITIALIZED.
int CALLBACK PropertySheetCallback(HWND sheetWindow, UINT message, LPARAM lParam);
