// The "File Type Images" sheet: one page with a list of file types and their
// pictures, edited through a context menu and the FiletypeImage dialog. The
// sheet works on its own pair list; its OK rebuilds that list from the rows,
// so Cancel leaves the list as the caller filled it.
#pragma once

#include <windows.h>

#include "Controls.h"
#include "Menu.h"
#include "PairList.h"
#include "PropertySheet.h"

// Appends a copy of every pair of from to to, in order (keys and values
// trimmed, none constant).
void CopyPairs(const VCommandParameterPairList& from, VCommandParameterPairList& to);

// The list of the page (control 1301), with the context menu 1400. From the
// keyboard, Shift+F10 and the Menu key open the menu as a right click does,
// Enter edits the selected row and Delete removes it; a double-click edits
// the row clicked. Each sends its command to the list's parent as the menu
// does.
class MoreListView : public VListView {
public:
    MoreListView() = default;
    ~MoreListView() override = default;

    // Loads menu 1400; the list view's own initial update is not wanted.
    bool OnInitialUpdate() override;
    // The keys above; Enter is the list's, not the sheet's OK.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // ShowMenu. Answers 0.
    LRESULT OnRightClick(NMHDR* header, LRESULT* result) override;
    // Edit on a row. Answers 0.
    LRESULT OnDblClick(NMHDR* header, LRESULT* result) override;

    // The menu at the selected row, or at the list's centre without one;
    // its commands go to the list's parent.
    void ShowMenu();

    // Enables the menu's items for the current rows and answers where the
    // menu belongs, relative to the list's window rectangle.
    POINT PrepareMenu(HMENU popup, const RECT& frame);

    VMenu menu;
};

// "Images" (template 1300).
class MoreImagesPage : public VPropertyPage {
public:
    MoreImagesPage();
    ~MoreImagesPage() override;

    // Add, Edit, Delete and Remove All of the context menu.
    LRESULT OnCommand(UINT notifyCode, UINT commandId, HWND control) override;
    // The list, its two columns and the first rows (the first selected),
    // then the tooltips.
    bool OnInitialUpdate() override;

    // A new last row; the picture column is then sized to its contents.
    void AppendRow(const wchar_t* fileType, const wchar_t* imagePath);
    // One row per pair, after the rows there are; the picture column is
    // sized once, to all of them.
    void AppendRows(const VCommandParameterPairList& pairs);
    // The rows in order, each through AddPair (so trimmed, empty types left out).
    void ReadRows(VCommandParameterPairList& pairs);

    VToolTip toolTip;
    MoreListView listView;
    // The rows the page opens with (the sheet's list); none when null.
    const VCommandParameterPairList* firstRows = nullptr;

private:
    void AddRow();
    void EditRow(int row);
    // Row at (the row count); false when the list refused it.
    bool InsertRow(int at, const wchar_t* fileType, const wchar_t* imagePath);
    void SetRow(int row, const wchar_t* fileType, const wchar_t* imagePath);
    void FitImageColumn();
};

class ImagesPropertySheet : public VPropertySheet {
public:
    ImagesPropertySheet();
    ~ImagesPropertySheet() override;

    // OK: pairs := the rows; then the sheet's own handling.
    LRESULT OnCommand(UINT notifyCode, UINT commandId, HWND control) override;
    // Title; the page created, which shows one row per pair.
    bool OnInitialUpdate() override;

    VCommandParameterPairList pairs;  // in the order added
    MoreImagesPage page;
    int startPage = 0;
};
