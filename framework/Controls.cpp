/*
 * Implements the control objects. Each common-control family is registered lazily through the
 * global bitmask initialisedControlClasses, which the VCommonControl and VToolTip constructors
 * consult before any window of the family is made. Reflected notifications flow from
 * OnReflectedNotify into one virtual handler per code. VTabWindow keeps currentPage as its own
 * record of the shown page, and LayoutPage reads it to place that page's window over the tab
 * control. VListView reads column and item texts through QueryText, which asks again with a larger
 * buffer while the answer may have been cut.
 */
#include "Controls.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <memory>
#include <new>

#include "AppModule.h"
#include "Drawing.h"
#include "ModuleResources.h"

// Starts at 0. A family's bit is added only after its registration succeeded, and all bits are set
// after the fallback.
uint32_t initialisedControlClasses = 0;

namespace {

// Once the mask equals this, EnsureCommonControls returns at once for every kind.
constexpr uint32_t AllClasses = 0xFFFFFFFFu;

// LVM_GETCOLUMNW / LVM_GETITEMW first fill a buffer of this many characters;
// a text that fills it may have been cut, and is asked for again in a
// buffer twice as long.
constexpr size_t FirstBufferChars = 1024;

// Sends a list-view query for a text (LVCOLUMNW or LVITEMW) and takes the
// answer into out: at most maxChars characters, or the whole text for
// maxChars 0. Null, out unchanged, when the control refuses the query or
// no buffer can be had.
template <typename Query>
const wchar_t* QueryText(HWND control, UINT message, WPARAM which, Query& query, VString& out, int maxChars)
{
    // A limit of 0 means the whole text. For example, maxChars 10 starts with capacity 11 (ten
    // characters and the terminator), while maxChars 5000 or 0 starts with the full 1024-character
    // stack buffer.
    const size_t limit = maxChars > 0 ? static_cast<size_t>(maxChars) : 0;
    wchar_t firstBuffer[FirstBufferChars];
    std::unique_ptr<wchar_t[]> larger;
    wchar_t* buffer = firstBuffer;
    size_t capacity = limit > 0 && limit < FirstBufferChars ? limit + 1 : FirstBufferChars;
    for (;;) {
        // Cleared so that a control that writes nothing into the buffer reads as an empty text.
        buffer[0] = L'\0';
        query.pszText = buffer;
        query.cchTextMax = static_cast<int>(capacity);
        // A refused query returns null at once and leaves out as it was.
        if (!SendMessageW(control, message, which, reinterpret_cast<LPARAM>(&query)))
            return nullptr;
        const wchar_t* text = query.pszText;
        // A null pointer or the callback marker is read as an empty text, so neither is ever
        // dereferenced.
        if (!text || text == LPSTR_TEXTCALLBACKW)
            text = L"";
        // The control may answer with its own copy of the text, which is whole.
        const bool ownCopy = text != buffer;
        // wcsnlen stops at capacity - 1, so a buffer left without a terminator still gives a
        // bounded length.
        size_t length = ownCopy ? std::wcslen(text) : wcsnlen(buffer, capacity - 1);
        // Trace with maxChars 1500: capacity 1024 gives at most 1023 characters, and 1023 < 1500,
        // so the query repeats with min(2048, 1501) = 1501. A 1500-character answer then fills
        // that buffer, but length < limit is false, so the loop stops.
        const bool mayBeCut = !ownCopy && length + 1 >= capacity && (limit == 0 || length < limit);
        // Doubling stops at INT_MAX / 2 so that cchTextMax stays within int. Past that point, the
        // text is taken as it stands.
        if (mayBeCut && capacity <= static_cast<size_t>(INT_MAX / 2)) {
            capacity *= 2;
            if (limit > 0)
                capacity = std::min(capacity, limit + 1);
            // reset frees the previous larger buffer. With nothrow, a failed allocation returns
            // null instead of throwing.
            larger.reset(new (std::nothrow) wchar_t[capacity]);
            if (!larger)
                return nullptr;
            buffer = larger.get();
            continue;
        }
        // The control's own copy may be longer than the limit, so it is clamped here too.
        if (limit > 0)
            length = std::min(length, limit);
        // The answer always points into out, never into the local buffers, which end when the
        // function returns.
        if (length == 0)
            out.Clear();
        else
            out.Assign(text, static_cast<uint32_t>(length));
        return out.String();
    }
}

// Kinds that the VCommonControl constructor marks wfDoubleBuffered and gives the paint message
// routine.
bool IsDoubleBufferedKind(WindowKind kind)
{
    return kind == WindowKind::ToolBar || kind == WindowKind::TreeView || kind == WindowKind::DirectoryTreeView ||
           kind == WindowKind::ReBar;
}

}  // namespace

// --- registration ----------------------------------------------------------------------

uint32_t CommonControlClassBit(WindowKind kind)
{
    // Several kinds share a family: the header registers with the list-view classes, and both tab
    // kinds with the tab classes. Any unlisted kind answers 0 and registers nothing.
    switch (kind) {
    case WindowKind::ListView:
    case WindowKind::Header:
        return ICC_LISTVIEW_CLASSES;
    case WindowKind::TreeView:
    case WindowKind::DirectoryTreeView:
        return ICC_TREEVIEW_CLASSES;
    case WindowKind::StatusBar:
    case WindowKind::ToolBar:
    case WindowKind::ToolTip:
        return ICC_BAR_CLASSES;
    case WindowKind::Tab:
    case WindowKind::TabWindow:
        return ICC_TAB_CLASSES;
    case WindowKind::UpDown:
        return ICC_UPDOWN_CLASS;
    case WindowKind::Progress:
        return ICC_PROGRESS_CLASS;
    case WindowKind::DateTimePicker:
    case WindowKind::MonthCalendar:
        return ICC_DATE_CLASSES;
    case WindowKind::ReBar:
        return ICC_COOL_CLASSES;
    default:
        return 0;
    }
}

void EnsureCommonControls(WindowKind kind)
{
    const uint32_t classBit = CommonControlClassBit(kind);
    // Returns early when everything is registered, the kind has no family, or its bit is already
    // recorded.
    if (initialisedControlClasses == AllClasses || classBit == 0 || (initialisedControlClasses & classBit) != 0)
        return;

    using InitProcedure = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    // GetModuleHandleW only finds a library that is already loaded. When it is not found, init
    // stays null and the fallback below runs.
    HMODULE library = GetModuleHandleW(L"COMCTL32.DLL");
    InitProcedure init = nullptr;
    if (library) {
        // GetProcAddress answers a generic procedure pointer, so it is cast through a plain
        // function-pointer type to the INITCOMMONCONTROLSEX signature.
        init = reinterpret_cast<InitProcedure>(
            reinterpret_cast<void (*)()>(GetProcAddress(library, "InitCommonControlsEx")));
    }
    if (init) {
        INITCOMMONCONTROLSEX request{};
        request.dwSize = sizeof(request);
        request.dwICC = classBit;
        // A failure is not recorded and does not fall back, so a later control of the family asks
        // again.
        if (init(&request))
            initialisedControlClasses |= classBit;
        return;
    }
    // An old library: register everything at once.
    InitCommonControls();
    initialisedControlClasses = AllClasses;
}

// --- VCommonControl ----------------------------------------------------------------------

VCommonControl::VCommonControl(WindowKind windowKind) : VWindow(windowKind)
{
    // Runs in the constructor, so the family is registered before any window of the kind is
    // created.
    EnsureCommonControls(windowKind);
    if (IsDoubleBufferedKind(windowKind)) {
        flags.bits |= wfDoubleBuffered;
        InstallPaintMessageRoutine();
    }
}

VCommonControl::~VCommonControl() = default;

LRESULT VCommonControl::OnReflectedNotify(NMHDR* header, LRESULT* result)
{
    // A missing header answers NotHandled, as does any code not listed below.
    if (!header)
        return NotHandled;
    switch (header->code) {
    case NM_CLICK:
        return OnClick(header, result);
    case NM_DBLCLK:
        return OnDblClick(header, result);
    case NM_KILLFOCUS:
        return OnKillFocus(header, result);
    case NM_OUTOFMEMORY:
        return OnOutOfMemory(header, result);
    case NM_SETFOCUS:
        return OnSetFocus(header, result);
    case NM_RETURN:
        return OnReturn(header, result);
    case NM_RCLICK:
        return OnRightClick(header, result);
    case NM_RDBLCLK:
        return OnRightDblClick(header, result);
    default:
        return NotHandled;
    }
}

LRESULT VCommonControl::OnClick(NMHDR*, LRESULT*)
{
    // Every default NM_* handler answers 1. That is not the consuming -1, so the parent's OnNotify
    // still runs.
    return 1;
}

LRESULT VCommonControl::OnDblClick(NMHDR*, LRESULT*)
{
    return 1;
}

LRESULT VCommonControl::OnKillFocus(NMHDR*, LRESULT*)
{
    return 1;
}

LRESULT VCommonControl::OnOutOfMemory(NMHDR*, LRESULT*)
{
    return 1;
}

LRESULT VCommonControl::OnSetFocus(NMHDR*, LRESULT*)
{
    return 1;
}

LRESULT VCommonControl::OnReturn(NMHDR*, LRESULT*)
{
    return 1;
}

LRESULT VCommonControl::OnRightClick(NMHDR*, LRESULT*)
{
    return 1;
}

LRESULT VCommonControl::OnRightDblClick(NMHDR*, LRESULT*)
{
    return 1;
}

// --- holders -----------------------------------------------------------------------------

VButton::VButton() : VWindow(WindowKind::Button) {}

VButton::VButton(HWND control) : VWindow(WindowKind::Button)
{
    // Stored directly rather than attached, so the holder never binds or subclasses the control.
    hwnd = control;
}

VButton::VButton(WindowKind windowKind, HWND control) : VWindow(windowKind)
{
    hwnd = control;
}

VButton::~VButton() = default;

bool VButton::HasFocus()
{
    // False without a window. Otherwise the test is a single bit of the BM_GETSTATE answer.
    return hwnd && (SendMessageW(hwnd, BM_GETSTATE, 0, 0) & BST_FOCUS) != 0;
}

bool VButton::IsPushed()
{
    return hwnd && (SendMessageW(hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

VCheckBox::VCheckBox() : VButton(WindowKind::CheckBox, nullptr) {}

VCheckBox::VCheckBox(HWND control) : VButton(WindowKind::CheckBox, control) {}

VCheckBox::~VCheckBox() = default;

VComboBox::VComboBox() : VWindow(WindowKind::ComboBox) {}

VComboBox::VComboBox(HWND control) : VWindow(WindowKind::ComboBox)
{
    hwnd = control;
}

VComboBox::~VComboBox() = default;

// --- VToolTip ------------------------------------------------------------------------------

VToolTip::VToolTip() : VWindow(WindowKind::ToolTip)
{
    EnsureCommonControls(WindowKind::ToolTip);
}

VToolTip::~VToolTip() = default;

bool VToolTip::CreateFor(VWindow* ownerWindow)
{
    // Stored before Create because AddTool puts it into each tool's hwnd. It is null when there is
    // no owner window.
    owner = ownerWindow ? ownerWindow->hwnd : nullptr;
    if (!Create(ownerWindow, VRect(), WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, TOOLTIPS_CLASSW, nullptr, 0))
        return false;
    // Makes the window topmost without moving, sizing or activating it.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    return true;
}

bool VToolTip::AddTool(HWND tool, UINT textId)
{
    if (!hwnd || !IsWindow(hwnd) || !tool)
        return false;
    TTTOOLINFOW info{};
    // The first layout: understood by every version of the control.
    info.cbSize = TTTOOLINFOW_V1_SIZE;
    // With TTF_IDISHWND the uId is the tool's window handle. TTF_SUBCLASS lets the tooltip watch
    // that window's mouse messages itself.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = owner;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    // The text is a string-table id, loaded from the module given by hinst.
    info.hinst = GetAppResources();
    info.lpszText = MAKEINTRESOURCEW(textId);
    return SendMessageW(hwnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

// --- VTab ------------------------------------------------------------------------------------

VTab::VTab() : VTab(WindowKind::Tab) {}

VTab::VTab(WindowKind windowKind) : VCommonControl(windowKind)
{
    // Every tab control marks the current tab's image unless a caller clears this bit.
    tabFlags.bits |= ShowCurrentImage;
}

VTab::~VTab() = default;

bool VTab::ShowsTabImages()
{
    // Besides the flag, the control must have an image list, otherwise no images are set.
    return tabFlags.IsSet(ShowCurrentImage) && hwnd && SendMessageW(hwnd, TCM_GETIMAGELIST, 0, 0) != 0;
}

void VTab::SetTabImage(int index, int image)
{
    // A negative index, including -1 for no selection, does nothing.
    if (index < 0 || !hwnd)
        return;
    TCITEMW item{};
    item.mask = TCIF_IMAGE;
    item.iImage = image;
    SendMessageW(hwnd, TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

void VTab::MarkTabImages(NMHDR* header)
{
    if (!header || !ShowsTabImages())
        return;
    // TCN_ codes are negative constants, so they are cast to compare with NMHDR's unsigned code.
    // The old tab loses its image before the change, and the new one gets image 0 after it.
    if (header->code == static_cast<UINT>(TCN_SELCHANGING))
        SetTabImage(static_cast<int>(SendMessageW(hwnd, TCM_GETCURSEL, 0, 0)), -1);
    else if (header->code == static_cast<UINT>(TCN_SELCHANGE))
        SetTabImage(static_cast<int>(SendMessageW(hwnd, TCM_GETCURSEL, 0, 0)), 0);
}

LRESULT VTab::OnReflectedNotify(NMHDR* header, LRESULT* result)
{
    MarkTabImages(header);
    return VCommonControl::OnReflectedNotify(header, result);
}

// --- VTabWindow ----------------------------------------------------------------------------

VTabWindow::VTabWindow() : VTab(WindowKind::TabWindow) {}

VTabWindow::~VTabWindow() = default;

LRESULT VTabWindow::OnSize(UINT sizeType, int width, int height)
{
    // The control's own WM_SIZE handling resizes the tab strip first, so LayoutPage measures the
    // new item rectangles.
    WindowProc(hwnd, WM_SIZE, sizeType, MAKELPARAM(width, height));
    LayoutPage();
    return 0;
}

LRESULT VTabWindow::OnReflectedNotify(NMHDR* header, LRESULT* result)
{
    // The page is switched before the image marking and before the NM_* handlers see the
    // notification.
    if (header && header->code == static_cast<UINT>(TCN_SELCHANGE))
        SelectPage(static_cast<int>(SendMessageW(hwnd, TCM_GETCURSEL, 0, 0)));
    MarkTabImages(header);
    return VCommonControl::OnReflectedNotify(header, result);
}

void VTabWindow::OnNcDestroy()
{
    // Reset before the base call, which may delete the object, so nothing touches members after
    // it.
    currentPage = -1;
    VTab::OnNcDestroy();  // may delete the object: last
}

int VTabWindow::GetCurrentPage()
{
    return currentPage;
}

int VTabWindow::SelectPage(int index)
{
    // Selecting the current page again does no work and only reports the control's selection.
    if (index == currentPage)
        return static_cast<int>(SendMessageW(hwnd, TCM_GETCURSEL, 0, 0));

    const int previous = currentPage;
    // Set before LayoutPage, which places the page of currentPage.
    currentPage = index;
    if (ShowsTabImages()) {
        // Cleared on the control's current selection, before TCM_SETCURSEL moves it to index.
        SetTabImage(static_cast<int>(SendMessageW(hwnd, TCM_GETCURSEL, 0, 0)), -1);
        SetTabImage(index, 0);
    }
    SendMessageW(hwnd, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (index != -1)
        UseTabBackground(GetPageWindow(index));
    // The new page is laid out and shown before the previous one is hidden.
    LayoutPage();
    if (previous != -1) {
        HWND previousPage = GetPageWindow(previous);
        HWND newPage = index != -1 ? GetPageWindow(index) : nullptr;
        // One page may serve two tabs: it stays shown.
        if (previousPage && previousPage != newPage && IsWindow(previousPage))
            ShowWindow(previousPage, SW_HIDE);
    }
    OnPageChanged();
    return static_cast<int>(SendMessageW(hwnd, TCM_GETCURSEL, 0, 0));
}

HWND VTabWindow::GetPageWindow(int index)
{
    if (!hwnd)
        return nullptr;
    // -1 asks the control for its selection. A selection of -1 then fails the next test and
    // answers null.
    if (index == -1)
        index = static_cast<int>(SendMessageW(hwnd, TCM_GETCURSEL, 0, 0));
    if (index < 0)
        return nullptr;
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    // TCIF_PARAM reads only the item's lParam, where the page handle was stored.
    if (!SendMessageW(hwnd, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)))
        return nullptr;
    return reinterpret_cast<HWND>(item.lParam);
}

void VTabWindow::OnPageChanged() {}

void VTabWindow::LayoutPage()
{
    // Nothing happens without a current page or window, or while the tab control is hidden.
    if (currentPage == -1 || !hwnd || !IsWindowVisible(hwnd))
        return;

    RECT area{};
    GetClientRect(hwnd, &area);
    RECT tab{};
    // The current item's rectangle marks the edge of the tab strip, and the page goes on the far
    // side of it. For top tabs with tab.bottom 20, area.top becomes 24.
    SendMessageW(hwnd, TCM_GETITEMRECT, static_cast<WPARAM>(currentPage), reinterpret_cast<LPARAM>(&tab));
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    if ((style & TCS_VERTICAL) && (style & TCS_RIGHT))
        area.right = tab.left - 4;
    else if (style & TCS_VERTICAL)
        area.left = tab.right + 4;
    else if (style & TCS_BOTTOM)
        area.bottom = tab.top - 4;
    else
        area.top = tab.bottom + 4;
    // With the default margins of 3, each side moves in 3 pixels. Right and bottom then lose one
    // more pixel.
    InflateRect(&area, -static_cast<int>(marginX), -static_cast<int>(marginY));
    area.right -= 1;
    area.bottom -= 1;

    HWND page = GetPageWindow(currentPage);
    if (!page || !IsWindow(page))
        return;
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;

    // The parent gets WS_CLIPCHILDREN and loses DS_CONTROL. The next line sets
    // WS_EX_CONTROLPARENT, so keyboard navigation can move into the page's own controls.
    SetWindowLongW(parent, GWL_STYLE, (GetWindowLongW(parent, GWL_STYLE) | WS_CLIPCHILDREN) & ~DS_CONTROL);
    SetWindowLongW(parent, GWL_EXSTYLE, GetWindowLongW(parent, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);

    // A sibling of the tab control, so that it takes part in the parent's
    // keyboard navigation.
    const LONG pageStyle = GetWindowLongW(page, GWL_STYLE);
    // Popup, clipping and frame style bits are stripped and child bits are added, so the page
    // draws as a frameless child.
    const LONG childStyle =
        (pageStyle & ~(WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | 0x10000L)) |
        WS_CHILD | DS_CONTROL;
    // The style is written only when it changed, and the same test decides SWP_FRAMECHANGED below.
    if (childStyle != pageStyle)
        SetWindowLongW(page, GWL_STYLE, childStyle);
    if (GetParent(page) != parent)
        SetParent(page, parent);

    // The area is measured in the tab control's client coordinates. Mapping both corners turns it
    // into the parent's coordinates, where the page now lives.
    MapWindowPoints(hwnd, parent, reinterpret_cast<POINT*>(&area), 2);
    // SWP_SHOWWINDOW is added only for a hidden page, so a visible page is just moved.
    UINT placement = IsWindowVisible(page) ? 0 : SWP_SHOWWINDOW;
    if (childStyle != pageStyle)
        placement |= SWP_FRAMECHANGED;  // the frame bits only apply with it
    // HWND_TOP places the page above its sibling, the tab control, so it covers the display area.
    SetWindowPos(page, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top, placement);
}

// --- VHeader -------------------------------------------------------------------------------

VHeader::VHeader() : VCommonControl(WindowKind::Header) {}

VHeader::~VHeader() = default;

LRESULT VHeader::OnReflectedNotify(NMHDR* header, LRESULT* result)
{
    if (!header)
        return NotHandled;
    // The bool handlers answer 1 for true and 0 for false, and the others answer 0. None of them
    // answers the consuming -1.
    switch (header->code) {
    case HDN_ITEMCHANGINGW:
        return OnItemChanging(header, result) ? 1 : 0;
    case HDN_BEGINTRACKW:
        return OnBeginTrack(header, result) ? 1 : 0;
    case HDN_TRACKW:
        return OnTrack(header, result) ? 1 : 0;
    case HDN_ITEMCHANGEDW:
        OnItemChanged(header, result);
        return 0;
    case HDN_ITEMCLICKW:
        OnItemClick(header, result);
        return 0;
    case HDN_ITEMDBLCLICKW:
        OnItemDblClick(header, result);
        return 0;
    case HDN_DIVIDERDBLCLICKW:
        OnDividerDblClick(header, result);
        return 0;
    case HDN_ENDTRACKW:
        OnEndTrack(header, result);
        return 0;
    case HDN_GETDISPINFOW:
        OnGetDispInfo(header, result);
        return 0;
    default:
        return VCommonControl::OnReflectedNotify(header, result);
    }
}

bool VHeader::OnBeginTrack(NMHDR*, LRESULT*)
{
    // The default handlers answering bool return false, so the dispatch answers 0 for them.
    return false;
}

void VHeader::OnDividerDblClick(NMHDR*, LRESULT*) {}

void VHeader::OnEndTrack(NMHDR*, LRESULT*) {}

void VHeader::OnGetDispInfo(NMHDR*, LRESULT*) {}

void VHeader::OnItemChanged(NMHDR*, LRESULT*) {}

bool VHeader::OnItemChanging(NMHDR*, LRESULT*)
{
    return false;
}

void VHeader::OnItemClick(NMHDR*, LRESULT*) {}

void VHeader::OnItemDblClick(NMHDR*, LRESULT*) {}

bool VHeader::OnTrack(NMHDR*, LRESULT*)
{
    return false;
}

// --- VListView -----------------------------------------------------------------------------

VListView::VListView() : VCommonControl(WindowKind::ListView) {}

VListView::~VListView()
{
    // The header window belongs to the list view: it goes with the list
    // view's window, never on its own when the embedded object ends.
    header.Unsubclass();
    // Cleared after unsubclassing, so the header member's own destruction has no window handle
    // left to act on.
    header.hwnd = nullptr;
}

bool VListView::OnInitialUpdate()
{
    if (!VCommonControl::OnInitialUpdate())
        return false;
    // Binds or holds the header as soon as the list view is set up. Its true answer does not
    // depend on whether a header exists.
    GetHeader();
    return true;
}

VHeader* VListView::GetHeader()
{
    HWND headerWindow = nullptr;
    if (hwnd && IsWindow(hwnd)) {
        const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        // Only a report view without LVS_NOCOLUMNHEADER has a header to ask for.
        if ((style & LVS_TYPEMASK) == LVS_REPORT && !(style & LVS_NOCOLUMNHEADER))
            headerWindow = reinterpret_cast<HWND>(SendMessageW(hwnd, LVM_GETHEADER, 0, 0));
    }
    // A handle that no longer names a window counts as no header.
    if (headerWindow && !IsWindow(headerWindow))
        headerWindow = nullptr;

    // Also runs when the list view has lost its header, which leaves header empty.
    if (header.hwnd && header.hwnd != headerWindow) {
        // Let go of a header window held before without leaving it subclassed.
        header.Unsubclass();
        header.hwnd = nullptr;
    }
    if (!headerWindow)
        return nullptr;
    // Binding makes the header object receive its reflected HDN_* notifications. An unbound list
    // view only stores the handle.
    if (IsBound())
        header.Attach(headerWindow, false);
    else
        header.hwnd = headerWindow;
    return &header;
}

int VListView::GetFirstSelected()
{
    // A selected count of 0 skips the scan. Otherwise items are tested in order and the lowest
    // selected index wins.
    if (!hwnd || SendMessageW(hwnd, LVM_GETSELECTEDCOUNT, 0, 0) == 0)
        return -1;
    const int count = static_cast<int>(SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        if (SendMessageW(hwnd, LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_SELECTED) & LVIS_SELECTED)
            return index;
    }
    return -1;
}

int VListView::GetColumnCount()
{
    if (!hwnd)
        return 0;
    // Counts by asking for column after column until the control refuses one. LVCF_SUBITEM keeps
    // each query small. With no columns, the answer is 0.
    int count = 0;
    for (;;) {
        LVCOLUMNW column{};
        column.mask = LVCF_SUBITEM;
        if (!SendMessageW(hwnd, LVM_GETCOLUMNW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&column)))
            return count;
        ++count;
    }
}

int VListView::InsertColumns(const UINT* titleIds, int format, int insertAt, int width, HMODULE module)
{
    if (!titleIds || !hwnd)
        return 0;
    // LVCF_FMT is set only for a nonzero format, so 0 leaves the control's default alignment.
    if (format == -1)
        format = 0;
    int position = insertAt;
    int inserted = 0;
    // Stops at the terminating 0, at a title that cannot be loaded, or at a refused insertion.
    // Columns inserted before the stop stay in place.
    for (const UINT* id = titleIds; *id != 0; ++id) {
        VResourceString title;
        if (!title.Load(*id, module))
            break;
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | (format != 0 ? LVCF_FMT : 0);
        column.fmt = format;
        column.pszText = const_cast<wchar_t*>(title.Text());
        column.cx = width;
        // A title 60 pixels wide gets a column of 75.
        if (width == -1) {
            column.cx = static_cast<int>(
                            SendMessageW(hwnd, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(title.Text()))) +
                        15;
        }
        // Appending recounts the columns before each insertion. A fixed start uses consecutive
        // places: insertAt 2 with three titles inserts at 2, 3 and 4.
        const int at = insertAt == -1 ? GetColumnCount() : position;
        if (SendMessageW(hwnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&column)) == -1)
            break;
        ++inserted;
        if (insertAt != -1)
            ++position;
    }
    return inserted;
}

const wchar_t* VListView::GetColumnText(VString& out, int column, int maxChars)
{
    if (!hwnd)
        return nullptr;
    LVCOLUMNW query{};
    query.mask = LVCF_TEXT;
    // LVM_GETCOLUMNW takes the column index as wParam, while LVM_GETITEMW below carries the item
    // and sub-item inside the structure and sends wParam 0.
    return QueryText(hwnd, LVM_GETCOLUMNW, static_cast<WPARAM>(column), query, out, maxChars);
}

const wchar_t* VListView::GetItemText(VString& out, int item, int subItem, int maxChars)
{
    if (!hwnd)
        return nullptr;
    LVITEMW query{};
    query.mask = LVIF_TEXT;
    query.iItem = item;
    query.iSubItem = subItem;
    return QueryText(hwnd, LVM_GETITEMW, 0, query, out, maxChars);
}
