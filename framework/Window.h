// Window objects: every window, dialog and control the program works with is
// one VWindow object, found again from its handle by CommonWindowProc, which
// turns each message into a call of one of the object's virtual handlers.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>

#include "LinkedList.h"
#include "Path.h"
#include "VString.h"

class VWindow;
enum class DdxDataType : int32_t;  // Ddx.h

// A handler's answer that hands the message on to default processing.
constexpr LRESULT NotHandled = -0xFFFF;

// Why a window is closed: the user or the program asked (the close box,
// WM_CLOSE, Esc), or the session ends and the program with it.
enum class Closing : bool { Asked, SessionEnds };

// Type codes of window objects. The numbers are fixed; the gaps stay free.
enum class WindowKind : int32_t {
    Window = 0,
    Button = 1,
    CheckBox = 2,
    ComboBox = 3,
    Dialog = 4,
    Edit = 5,
    GroupBox = 6,
    ListBox = 7,
    ListView = 8,
    MainDialog = 9,
    RadioButton = 11,
    ScrollBar = 12,
    Static = 17,
    StatusBar = 18,
    Tab = 19,
    TabWindow = 20,
    ToolBar = 21,
    TreeView = 22,
    Unknown = 23,
    DirectoryTreeView = 26,
    PropertySheet = 28,
    PropertyPage = 29,
    Progress = 30,
    BrowseForFolderDialog = 34,
    ColorDialog = 35,
    FileDialog = 36,
    FontDialog = 38,
    ReBar = 39,
    ToolTip = 40,
    TempWindow = 41,
    DateTimePicker = 46,
    MonthCalendar = 47,
    UpDown = 48,
    Header = 52,
};

// Base of the drawing contexts (the kinds VDCWithWindow, VClientDC,
// VPaintDC, VTempDC and VBufferedDC are built on it by the drawing module).
// Holds one device context and releases it the way it was obtained.
class VDC {
public:
    VDC() = default;
    virtual ~VDC();

    VDC(const VDC&) = delete;
    VDC& operator=(const VDC&) = delete;

    virtual void Flush();
    // When owns: DeleteDC; hdc becomes null.
    virtual void Release();
    virtual bool IsBuffered();
    // Releases a held context (restoring savedState first), then holds newDC.
    virtual HDC Attach(HDC newDC, bool ownsDC);

    HDC hdc = nullptr;
    bool owns = true;
    int savedState = 0;  // SaveDC level restored before release; 0 for none
};

// Kind sets.
bool IsDialogKind(WindowKind kind);
bool IsListHeadKind(WindowKind kind);

// The kind of an existing window, from its class name (and, for buttons, the
// button style). A null or dead handle gives Window; an unknown class Unknown.
WindowKind GetControlKind(HWND hwnd);

// Sees each message of its window before the handlers. Answering false ends
// the message: its result is *value when *handled was set, else 0.
class VMessageFilter : public VLinkedListItem {
public:
    ~VMessageFilter() override = default;
    virtual bool FilterMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                               LRESULT* value, bool* handled) = 0;
};

class VWindow : public VLinkedListItem {
public:
    // Window flags (flags.bits).
    enum : uint32_t {
        wfCustomPaint = 0x01,      // WM_PAINT calls OnPaint with a drawing context
        wfNoInitialUpdate = 0x02,  // binding does not call OnInitialUpdate
        wfDoubleBuffered = 0x04,   // WM_PAINT draws off-screen; WM_ERASEBKGND answers 1
        wfAutoDelete = 0x08,       // OnNcDestroy deletes the object
    };

    class VddxMap;  // one data-exchange binding, Ddx.h

    VWindow();
    explicit VWindow(WindowKind windowKind);
    ~VWindow() override;

    VWindow(const VWindow&) = delete;
    VWindow& operator=(const VWindow&) = delete;

    // --- virtual operations -------------------------------------------------
    // Destroys the window; true tells CommonWindowProc not to use the object
    // further for the current message. SessionEnds comes from WM_ENDSESSION
    // alone.
    virtual bool Close(Closing why = Closing::Asked);
    // Caption bar in window coordinates; empty without WS_CAPTION.
    virtual void GetCaptionRect(VRect& out);
    virtual bool IsDialog();
    virtual BOOL Maximize();
    virtual void Minimize();
    // True: the message loop drops the message.
    virtual bool PreTranslateMessage(MSG* message);
    virtual void Restore();
    virtual BOOL Show(int showCommand);
    // Default processing: the subclassed procedure, the dialog manager (dialog
    // kinds answer 0) or DefWindowProcW.
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnCommand(UINT notifyCode, UINT commandId, HWND control);
    virtual void OnDestroy();
    // Custom painting; true lets the default painting run into the context.
    virtual bool OnPaint(VDC* dc);
    // Fits clientWindow to the area; answers NotHandled.
    virtual LRESULT OnSize(UINT sizeType, int width, int height);
    virtual LRESULT OnNotify(WPARAM wParam, NMHDR* header);
    // WM_NOTIFY offered to the sending control's object first: answering -1
    // consumes it, and the parent then answers *result (preset to 1).
    virtual LRESULT OnReflectedNotify(NMHDR* header, LRESULT* result);
    // Deletes the data bindings; deletes the object when wfAutoDelete is set.
    virtual void OnNcDestroy();
    // False vetoes Create.
    virtual bool PreCreateWindow(CREATESTRUCTW& params);
    // Window styles, clientWindow placement, WriteDialogData. False refuses
    // the binding.
    virtual bool OnInitialUpdate();

    // --- binding -----------------------------------------------------------------
    // Binds an existing window (subclassing it unless its procedure already is
    // CommonWindowProc). A newly bound object always gets OnInitialUpdate;
    // an already bound one only with callInit.
    bool Attach(HWND window, bool callInit);
    // Attach(window, true); on failure a modal dialog is ended with IDCANCEL
    // and any other dialog destroyed.
    bool AttachOnCreate(HWND window);
    // Creates a window of a registered class as this object's window. An
    // empty rect gives the default position (top-level) or 0,0,0,0 (child).
    bool Create(VWindow* parent, const VRect& rect, DWORD style, const wchar_t* className,
                const wchar_t* title, int childId);
    // Restores the procedure that subclassing replaced.
    void Unsubclass();
    // Keeps child filling this window's client area (null: none).
    void SetClientWindow(VWindow* child);
    // True when hwnd is a live window whose procedure is CommonWindowProc
    // (directly or through subclassing).
    bool IsBound();
    WindowKind GetKind() const { return static_cast<WindowKind>(kind.kind); }
    HWND GetHandle() const { return hwnd; }

    // --- dialog data exchange (Ddx.cpp) -------------------------------------
    void AddDialogData(HWND control, DdxDataType type, void* variable);
    // Controls to variables; answers 0.
    int ReadDialogData();
    // Variables to controls.
    void WriteDialogData();
    // Drops bindings whose control no longer exists.
    void PruneDialogData();

    // --- members ---------------------------------------------------------------
    VLinkedListManager ddxList;  // VddxMap bindings, in the order added
    VRTTI kind;
    VBitmask flags;
    int id = 0;
    HWND hwnd = nullptr;
    HACCEL accelerators = nullptr;
    WNDPROC oldWindowProc = nullptr;  // window or dialog procedure replaced by subclassing
    std::unique_ptr<VLinkedListManager> filters;  // VMessageFilter chain, null when none
    VWindow* clientWindow = nullptr;              // not owned

protected:
    // Common body of every window-class constructor.
    void InitWindow(WindowKind windowKind);

private:
    int ProcedureIndex();
    WNDPROC CurrentProcedure();
};

// Over a window some other code owns: hwnd is stored directly, the window is
// never bound and never touched by the destructor.
class VTempWindow : public VWindow {
public:
    VTempWindow() : VWindow(WindowKind::TempWindow) {}
    explicit VTempWindow(HWND window) : VWindow(WindowKind::TempWindow) { hwnd = window; }
    ~VTempWindow() override { hwnd = nullptr; }
};

// The process-wide list of live window objects (the main dialog at its
// head). At exit it forgets its objects without deleting them.
class vwindow_WindowList : public VLinkedListManager {
public:
    vwindow_WindowList() = default;
    ~vwindow_WindowList() override { Reset(); }
    // The node when pointer is a live window object, else null.
    VLinkedListItem* Find(const void* pointer) const;
};

vwindow_WindowList& GetWindowList();

// The first object in window-list order whose hwnd is the handle.
VWindow* FindWindowObject(HWND hwnd);

// The one window procedure and dialog procedure of the library. As a dialog
// procedure it answers through DWLP_MSGRESULT, as the dialog manager expects.
LRESULT CALLBACK CommonWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The same procedure typed for DialogBoxParamW, CreateDialogParamW and
// property-page descriptors.
DLGPROC CommonDialogProc();

// EnumChildWindows callback of the library; lParam is an EnumChildRequest*.
struct EnumChildRequest {
    enum Mode : int {
        FindClass = 0,      // first child of class `text` (no case)
        EnableAll = 1,      // EnableWindow(child, flag) for every child
        ShowAll = 2,        // SW_SHOWNORMAL (flag) or SW_HIDE for every child
        FindStyledClass = 3 // as FindClass, only a child with any style bit 0x7
    };
    int mode = FindClass;
    const wchar_t* text = nullptr;
    BOOL flag = FALSE;
    HWND found = nullptr;
};
BOOL CALLBACK EnumChildProc(HWND child, LPARAM request);

// WM_PAINT of windows with wfCustomPaint or wfDoubleBuffered goes through
// the drawing contexts (VPaintDC, VTempDC, VBufferedDC). The drawing module
// installs the routine that does it; it answers the message's result, or
// NotHandled when no context could be had. Without a routine the message
// gets the default painting.
using PaintMessageRoutine = LRESULT (*)(VWindow& window, HWND hwnd, WPARAM wParam);
void SetPaintMessageRoutine(PaintMessageRoutine routine);
