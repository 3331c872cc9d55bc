// The system's file, folder, colour and font choosers. Each wrapper is made on
// the caller's stack for one question: preset its members, call Run, read the
// answer back. While the system dialog is open its window is bound to the
// object, so the dialog's notifications reach the object's handlers.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "Dialog.h"
#include "LinkedList.h"
#include "VString.h"

class VCommonDialog : public VDialog {
public:
    explicit VCommonDialog(WindowKind windowKind);
    ~VCommonDialog() override;

    // Every command keeps the system dialog's own behaviour (VDialog would end
    // the dialog underneath the system on IDOK and IDCANCEL).
    LRESULT OnCommand(UINT notifyCode, UINT commandId, HWND control) override;

    // Binds the system dialog's window to this object without OnInitialUpdate.
    bool BindSystemDialog(HWND window);
    // Forgets a window that went away without telling the object.
    void ForgetDeadWindow();
};

class VFileDialog : public VCommonDialog {
public:
    VFileDialog();
    ~VFileDialog() override;

    // CDN_* notifications of the Explorer-style hook window.
    LRESULT OnNotify(WPARAM wParam, NMHDR* header) override;

    virtual void OnInitDone();
    virtual void OnSelChange();
    // False keeps the dialog open.
    virtual bool OnFileOK(const wchar_t* file);
    virtual void OnFolderChange();
    virtual void OnHelp();
    // The answer of CDN_SHAREVIOLATION; 0 gives the system's standard warning.
    virtual LRESULT OnShareViolation(const wchar_t* file);
    virtual void OnTypeChange(DWORD filterIndex);
    // Last chance to change the structure before the dialog runs.
    virtual void PreRun(OPENFILENAMEW& structure);

    // open: GetOpenFileNameW, else GetSaveFileNameW. fileName, folder,
    // defaultExtension and title may be null. True when the user confirmed
    // and the answer (initialName, or fileName for a multiple selection)
    // and folder are set.
    bool Run(VWindow* owner, bool open, DWORD flags = 0, const wchar_t* fileName = nullptr,
             const wchar_t* folder = nullptr, const wchar_t* defaultExtension = nullptr,
             const wchar_t* title = nullptr);

    // Characters of the file-name buffer handed to the system.
    static constexpr DWORD kFileBufferChars = 16384;

    VString filter;       // "description\npatterns\n..." pairs; empty: no filter
    VString initialName;  // proposal before Run; the chosen full path after a single selection
    VString fileName;     // after a multiple selection: the names, each followed by a TAB
    VString folder;       // start folder before Run; the chosen file's folder after it
    VDelimitedString selectedNames;  // TAB tokenizer over fileName after a multiple selection

private:
    void ReadAnswer(const wchar_t* buffer, size_t limit, DWORD returnedFlags, WORD fileOffset);

    std::vector<wchar_t> selectedNamesText;  // the tokenizer's own writable copy
};

class VBrowseForFolderDialog : public VCommonDialog {
public:
    VBrowseForFolderDialog();
    ~VBrowseForFolderDialog() override;

    virtual void OnSelChanged(PCIDLIST_ABSOLUTE item);
    // True keeps the browser open after an invalid typed name.
    virtual bool OnValidateFailed(const wchar_t* typedName);
    virtual void PreRun(BROWSEINFOW& structure);

    // True when a folder with a file-system path was chosen.
    bool Run(VWindow* owner, const wchar_t* title = nullptr, UINT flags = 0);

    VString displayName;  // after OK: the chosen item's display name
    VString folder;       // selected when the browser opens; the chosen path after OK
};

class VColorDialog : public VCommonDialog {
public:
    VColorDialog();
    ~VColorDialog() override;

    virtual void PreRun(CHOOSECOLORW& structure);

    bool Run(VWindow* owner, COLORREF initialColour, DWORD flags = 0);

    COLORREF colour = 0;  // the chosen colour after OK
};

// The number of the registered message "commdlg_SetRGBColor"; 0 until the
// first VColorDialog has been constructed.
UINT GetSetRgbColorMessage();

// The colour dialogs' 16 custom colours, kept for the run of the program.
extern COLORREF customColours[16];

class VFontDialog : public VCommonDialog {
public:
    VFontDialog();
    ~VFontDialog() override;

    virtual void PreRun(CHOOSEFONTW& structure);

    // font: the description to start from and to receive the answer; null
    // uses logFont. Cancel leaves it untouched.
    bool Run(VWindow* owner, LOGFONTW* font = nullptr, DWORD flags = 0);

    LOGFONTW logFont;
    COLORREF colour = 0;
};

// Hook procedures and the browser callback; they bind the system dialog to
// the object that Run handed over as custom data.
UINT_PTR CALLBACK FileHookProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR CALLBACK ColorHookProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR CALLBACK FontHookProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
int CALLBACK BrowseCallback(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);
