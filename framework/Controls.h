// Objects for controls: the common-control base (class registration and the
// reflected NM_* notifications), light holders of push buttons, check boxes
// and combo boxes, tooltip windows, the tab control and its page host, and
// the list view with its column header.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "LinkedList.h"  // VBitmask
#include "VString.h"
#include "Window.h"

// The INITCOMMONCONTROLSEX class bits registered so far; all bits (-1, i.e.
// 0xFFFFFFFF) once the fallback has registered every class.
extern uint32_t initialisedControlClasses;

// The class bit of a kind's control family; 0 for kinds without one.
uint32_t CommonControlClassBit(WindowKind kind);

// Registers the family of a kind once per process. A failed registration is
// not recorded, so the next control of the family tries again.
void EnsureCommonControls(WindowKind kind);

// Base of every common control. The notification handlers see the NM_*
// notifications that CommonWindowProc reflects to the sending control; an
// answer of -1 (after writing the message's result into *result) consumes
// the notification, any other answer lets the parent's OnNotify run too.
class VCommonControl : public VWindow {
public:
    explicit VCommonControl(WindowKind windowKind);
    ~VCommonControl() override;

    LRESULT OnReflectedNotify(NMHDR* header, LRESULT* result) override;

    virtual LRESULT OnClick(NMHDR* header, LRESULT* result);
    virtual LRESULT OnDblClick(NMHDR* header, LRESULT* result);
    virtual LRESULT OnKillFocus(NMHDR* header, LRESULT* result);
    virtual LRESULT OnOutOfMemory(NMHDR* header, LRESULT* result);
    virtual LRESULT OnSetFocus(NMHDR* header, LRESULT* result);
    virtual LRESULT OnReturn(NMHDR* header, LRESULT* result);
    virtual LRESULT OnRightClick(NMHDR* header, LRESULT* result);
    virtual LRESULT OnRightDblClick(NMHDR* header, LRESULT* result);
};

// Holder of a push button of a dialog template: the handle is stored
// directly (not bound), and the holder lets it go without touching it.
class VButton : public VWindow {
public:
    VButton();
    explicit VButton(HWND control);
    ~VButton() override;

    // BST_FOCUS of BM_GETSTATE.
    virtual bool HasFocus();
    // BST_PUSHED of BM_GETSTATE.
    virtual bool IsPushed();

protected:
    VButton(WindowKind windowKind, HWND control);
};

class VCheckBox : public VButton {
public:
    VCheckBox();
    explicit VCheckBox(HWND control);
    ~VCheckBox() override;
};

// Holder of a combo box of a dialog template (held as VButton is).
class VComboBox : public VWindow {
public:
    VComboBox();
    explicit VComboBox(HWND control);
    ~VComboBox() override;
};

// A tooltip window serving the controls of its owner window.
class VToolTip : public VWindow {
public:
    VToolTip();
    ~VToolTip() override;

    // owner = ownerWindow's window; creates the tooltip window (class
    // "tooltips_class32", style WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
    // default place) with ownerWindow as parent and makes it topmost. False
    // when it cannot be created.
    bool CreateFor(VWindow* ownerWindow);
    // Registers tool (a window of owner; TTF_IDISHWND | TTF_SUBCLASS) whose
    // text is the string-table entry textId of the resource module. False
    // without a tooltip window or tool, or when the tooltip refuses it.
    bool AddTool(HWND tool, UINT textId);

    HWND owner = nullptr;
};

// A tab control. With tabFlags bit ShowCurrentImage the current tab shows
// image 0 of the control's image list and the others none.
class VTab : public VCommonControl {
public:
    enum : uint32_t { ShowCurrentImage = 0x1 };

    VTab();
    ~VTab() override;

    LRESULT OnReflectedNotify(NMHDR* header, LRESULT* result) override;

    VBitmask tabFlags;

protected:
    explicit VTab(WindowKind windowKind);
    // Image marking at TCN_SELCHANGING (current tab: none) and
    // TCN_SELCHANGE (new current tab: image 0).
    void MarkTabImages(NMHDR* header);
    // Sets the image of one tab; nothing for -1.
    void SetTabImage(int index, int image);
    bool ShowsTabImages();
};

// A tab control whose tabs each show one page window over the tab's display
// area. Each tab item's lParam (TCITEMW) holds its page's window handle;
// whoever inserts the tabs stores it there.
class VTabWindow : public VTab {
public:
    VTabWindow();
    ~VTabWindow() override;

    // The control's own sizing, then LayoutPage; answers 0.
    LRESULT OnSize(UINT sizeType, int width, int height) override;
    // TCN_SELCHANGE selects the page of the new tab; then VTab's image
    // marking and the NM_* handlers.
    LRESULT OnReflectedNotify(NMHDR* header, LRESULT* result) override;
    void OnNcDestroy() override;

    virtual int GetCurrentPage();
    // Shows the page of tab index (-1: none) and hides the previous one;
    // answers the control's selection afterwards. The current index changes
    // nothing.
    virtual int SelectPage(int index);
    // The page window of tab index (-1: the selected tab); null when the
    // item cannot be read. Callers check the answer with IsWindow.
    virtual HWND GetPageWindow(int index);
    virtual void OnPageChanged();
    // Places the current page over the display area, as a child of the tab
    // control's parent. Nothing while the tab control is hidden.
    virtual void LayoutPage();

    int currentPage = -1;
    uint16_t marginX = 3;
    uint16_t marginY = 3;
};

// The column header of a list view.
class VHeader : public VCommonControl {
public:
    VHeader();
    ~VHeader() override;

    // HDN_* (wide) to the handlers below; others to VCommonControl's.
    LRESULT OnReflectedNotify(NMHDR* header, LRESULT* result) override;

    virtual bool OnBeginTrack(NMHDR* header, LRESULT* result);
    virtual void OnDividerDblClick(NMHDR* header, LRESULT* result);
    virtual void OnEndTrack(NMHDR* header, LRESULT* result);
    virtual void OnGetDispInfo(NMHDR* header, LRESULT* result);
    virtual void OnItemChanged(NMHDR* header, LRESULT* result);
    virtual bool OnItemChanging(NMHDR* header, LRESULT* result);
    virtual void OnItemClick(NMHDR* header, LRESULT* result);
    virtual void OnItemDblClick(NMHDR* header, LRESULT* result);
    virtual bool OnTrack(NMHDR* header, LRESULT* result);
};

class VListView : public VCommonControl {
public:
    VListView();
    ~VListView() override;

    // VWindow's, then GetHeader.
    bool OnInitialUpdate() override;

    // The column title into out, whole for maxChars 0, else at most
    // maxChars characters; null, out unchanged, when the column cannot be
    // read.
    virtual const wchar_t* GetColumnText(VString& out, int column, int maxChars = 0);
    // The text of an item's sub-item, as GetColumnText.
    virtual const wchar_t* GetItemText(VString& out, int item, int subItem, int maxChars = 0);

    // The header of a report view with column header: bound to the embedded
    // header object when the list view itself is bound (so its HDN_*
    // notifications are reflected to it), only held otherwise. Null when
    // there is none.
    VHeader* GetHeader();
    // The first selected item, -1 for none.
    int GetFirstSelected();
    int GetColumnCount();
    // Inserts one column per string-table id of titleIds (ending with 0;
    // stops at a string that cannot be loaded) from module (null: the
    // resource module). format -1 counts as 0; width -1 fits each column to
    // its title + 15 pixels; insertAt -1 appends. Answers the number of
    // columns inserted.
    int InsertColumns(const UINT* titleIds, int format, int insertAt, int width, HMODULE module = nullptr);

    VHeader header;
};
