// Control objects against real controls: class registration, button and
// combo-box holders, tooltips, the tab window's pages, the list view's
// columns, items and header, and the reflected notifications.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "Controls.h"
#include "VString.h"
#include "Window.h"
#include "TestSupport.h"
#include "test_sheets_ids.h"

namespace {

// Registers or looks up the host's window class with the shared window procedure and a button-face
// background. The +1 follows the Win32 rule that a system colour index used as a class brush is
// offset by one.
const wchar_t* HostClassName()
{
    return TestWindowClass(L"BrambleleafTestControlsHost", CommonWindowProc,
                           reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

// The parent of the controls; records the notifications it is offered.
class HostWindow : public VWindow {
public:
    // Records every code offered, or 0 for a null header, and returns whatever the test set in
    // answer. The notification tests use this to tell whether a notification reached the parent.
    LRESULT OnNotify(WPARAM, NMHDR* header) override
    {
        notified.push_back(header ? header->code : 0);
        return answer;
    }
    std::vector<UINT> notified;
    LRESULT answer = NotHandled;  // e.g. LVN_ITEMCHANGING must not be refused
};

// The host is a parentless popup. It has to be shown because IsWindowVisible is true only when a
// window and all of its ancestors are visible, and the page checks below depend on that.
// SW_SHOWNOACTIVATE shows it without activating it.
bool MakeHost(HostWindow& host)
{
    if (!host.Create(nullptr, VRect(30, 30, 450, 350), WS_POPUP, HostClassName(), L"controls", 0))
        return false;
    ShowWindow(host.hwnd, SW_SHOWNOACTIVATE);
    return true;
}

// For a WS_CHILD window the HMENU argument carries the control ID, and Notify reads that ID back
// with GetDlgCtrlID.
HWND MakeChild(HWND parent, const wchar_t* className, DWORD style, int id, const wchar_t* text = L"")
{
    return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 5, 5, 100, 24, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

// Builds the header a control would send and delivers it to the parent with WM_NOTIFY. The result
// is the parent's answer. The stack header stays valid because SendMessageW returns only after the
// message has been handled.
LRESULT Notify(HWND parent, HWND from, UINT code)
{
    NMHDR header{};
    header.hwndFrom = from;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(from));
    header.code = code;
    return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// Copies the VString into a std::wstring so that EXPECT_EQ compares text, not pointers.
std::wstring Text(const VString& text)
{
    return text.String();
}

// --- registration -------------------------------------------------------------------

TEST(ControlsTest, FamiliesAreRegisteredByKind)
{
    // Maps each kind to the common-controls class bit it is expected to need. A bit of 0 marks
    // kinds that need no common-controls registration.
    const struct {
        WindowKind kind;
        uint32_t bit;
    } families[] = {
        {WindowKind::ListView, ICC_LISTVIEW_CLASSES},  {WindowKind::Header, ICC_LISTVIEW_CLASSES},
        {WindowKind::TreeView, ICC_TREEVIEW_CLASSES},  {WindowKind::DirectoryTreeView, ICC_TREEVIEW_CLASSES},
        {WindowKind::StatusBar, ICC_BAR_CLASSES},      {WindowKind::ToolBar, ICC_BAR_CLASSES},
        {WindowKind::ToolTip, ICC_BAR_CLASSES},        {WindowKind::Tab, ICC_TAB_CLASSES},
        {WindowKind::TabWindow, ICC_TAB_CLASSES},      {WindowKind::UpDown, ICC_UPDOWN_CLASS},
        {WindowKind::Progress, ICC_PROGRESS_CLASS},    {WindowKind::DateTimePicker, ICC_DATE_CLASSES},
        {WindowKind::MonthCalendar, ICC_DATE_CLASSES}, {WindowKind::ReBar, ICC_COOL_CLASSES},
        {WindowKind::Button, 0},                       {WindowKind::ComboBox, 0},
        {WindowKind::Dialog, 0},
    };
    // The registration mask is shared global state. It is saved here and OR-ed back at the end.
    const uint32_t before = initialisedControlClasses;
    // Starting from an empty mask makes each EnsureCommonControls call show up as exactly its own
    // bit.
    initialisedControlClasses = 0;
    uint32_t expected = 0;
    for (const auto& family : families) {
        SCOPED_TRACE(static_cast<int>(family.kind));
        EXPECT_EQ(family.bit, CommonControlClassBit(family.kind));
        EnsureCommonControls(family.kind);
        // Bits accumulate, and kinds that share a family add nothing new. ListView then Header
        // both leave the mask at ICC_LISTVIEW_CLASSES.
        expected |= family.bit;
        EXPECT_EQ(expected, initialisedControlClasses);
    }

    // Constructing a control registers its family.
    initialisedControlClasses = 0;
    {
        // No Create call is made, so any registration must come from the constructor itself.
        VListView list;
        EXPECT_EQ(static_cast<uint32_t>(ICC_LISTVIEW_CLASSES), initialisedControlClasses);
        VTabWindow tabs;
        VButton button;
        // VButton adds nothing because its kind maps to bit 0. Only the list and tab bits appear.
        EXPECT_EQ(static_cast<uint32_t>(ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES), initialisedControlClasses);
        // Only the tree, tool and rebar kinds paint off-screen.
        EXPECT_FALSE(list.flags.IsSet(VWindow::wfDoubleBuffered));
        VCommonControl toolBar(WindowKind::ToolBar);
        EXPECT_TRUE(toolBar.flags.IsSet(VWindow::wfDoubleBuffered));
        EXPECT_EQ(WindowKind::TabWindow, tabs.GetKind());
        EXPECT_TRUE(tabs.tabFlags.IsSet(VTab::ShowCurrentImage));
    }
    // OR-ing keeps both the bits registered here and those set before the test.
    initialisedControlClasses |= before;
}

// --- holders -----------------------------------------------------------------------------

TEST(ControlsTest, HoldersWorkTheirControlsAndLeaveThem)
{
    HostWindow host;
    ASSERT_TRUE(MakeHost(host));
    HWND push = MakeChild(host.hwnd, L"BUTTON", BS_PUSHBUTTON, 10, L"Push");
    HWND check = MakeChild(host.hwnd, L"BUTTON", BS_AUTOCHECKBOX, 11, L"Check");
    HWND combo = MakeChild(host.hwnd, L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 12);
    ASSERT_TRUE(push && check && combo);

    {
        // The holder wraps a button it did not create. The closing check shows the window survives
        // the holder's scope.
        VButton button(push);
        EXPECT_EQ(WindowKind::Button, button.GetKind());
        EXPECT_FALSE(button.IsPushed());
        // BM_SETSTATE sets the pushed highlight, and IsPushed must follow it both ways.
        SendMessageW(push, BM_SETSTATE, TRUE, 0);
        EXPECT_TRUE(button.IsPushed());
        SendMessageW(push, BM_SETSTATE, FALSE, 0);
        EXPECT_FALSE(button.IsPushed());
        EXPECT_FALSE(button.HasFocus());
        // The focus messages go straight to the button rather than through SetFocus. The check
        // therefore does not depend on the popup host being the active window.
        SendMessageW(push, WM_SETFOCUS, 0, 0);
        EXPECT_TRUE(button.HasFocus());
        SendMessageW(push, WM_KILLFOCUS, 0, 0);
        EXPECT_FALSE(button.HasFocus());

        VCheckBox box(check);
        EXPECT_EQ(WindowKind::CheckBox, box.GetKind());
        // The kind read from the bare window matches the holder's, so GetControlKind tells a
        // checkbox from a push button even though both are "BUTTON" windows.
        EXPECT_EQ(GetControlKind(check), box.GetKind());

        VComboBox list(combo);
        EXPECT_EQ(GetControlKind(combo), list.GetKind());
        for (const wchar_t* item : {L"alpha", L"Beta", L"gamma"})
            SendMessageW(list.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        // A start index of -1 searches from the first item, and the exact match ignores case.
        // "beta" finds "Beta" at index 1 because the list has no CBS_SORT and keeps insertion
        // order.
        const LRESULT found = SendMessageW(list.hwnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(L"beta"));
        EXPECT_EQ(1, found);
        SendMessageW(list.hwnd, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        EXPECT_EQ(1, SendMessageW(combo, CB_GETCURSEL, 0, 0));
    }
    // Holders let their controls go untouched.
    EXPECT_TRUE(IsWindow(push) && IsWindow(check) && IsWindow(combo));
    // All three items are still there after the holder has gone.
    EXPECT_EQ(3, SendMessageW(combo, CB_GETCOUNT, 0, 0));
}

TEST(ControlsTest, ToolTipRegistersToolsWithResourceTexts)
{
    HostWindow host;
    ASSERT_TRUE(MakeHost(host));
    HWND push = MakeChild(host.hwnd, L"BUTTON", BS_PUSHBUTTON, 10, L"Push");

    // A tooltip object with no window refuses tools.
    VToolTip unmade;
    EXPECT_FALSE(unmade.AddTool(push, IDS_CONTROLS_TIP));

    VToolTip tip;
    // CreateFor makes the tooltip window owned by the host, not a child of it, as the GW_OWNER
    // check shows.
    ASSERT_TRUE(tip.CreateFor(&host));
    EXPECT_EQ(WindowKind::ToolTip, tip.GetKind());
    EXPECT_EQ(host.hwnd, tip.owner);
    EXPECT_EQ(host.hwnd, GetWindow(tip.hwnd, GW_OWNER));
    EXPECT_TRUE(GetWindowLongW(tip.hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(tip.AddTool(host.hwnd, IDS_CONTROLS_TIP));
    EXPECT_TRUE(tip.AddTool(push, IDS_CONTROLS_TIP));
    // A null tool window is rejected and adds nothing, so the count stays at the two tools added
    // before.
    EXPECT_FALSE(tip.AddTool(nullptr, IDS_CONTROLS_TIP));
    EXPECT_EQ(2, SendMessageW(tip.hwnd, TTM_GETTOOLCOUNT, 0, 0));

    // The tool's text comes from the string resource IDS_CONTROLS_TIP and is read back through the
    // tooltip.
    EXPECT_EQ(L"Tip for the button", ToolTipText(tip.hwnd, host.hwnd, push));
}

// --- tab window ------------------------------------------------------------------------------

class RecordingTabWindow : public VTabWindow {
public:
    // Counts every page change the tab window reports, so the test can tell a real change from a
    // repeat selection.
    void OnPageChanged() override { ++pageChanges; }
    int pageChanges = 0;
};

// The page starts with no parent. Selecting it must reparent it and strip its frame.
HWND MakePage()
{
    // A popup with a frame: the tab window makes it a frameless child.
    return CreateWindowExW(0, L"STATIC", L"page", WS_POPUP | WS_BORDER | WS_CAPTION, 0, 0, 50, 50, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The page handle rides in the tab item's lParam, which is where GetPageWindow finds it. The
// control copies the text, so the const_cast literal is never written to.
void AddTab(VTabWindow& tabs, int index, HWND page)
{
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<wchar_t*>(L"Tab");
    item.lParam = reinterpret_cast<LPARAM>(page);
    SendMessageW(tabs.hwnd, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

// Where a page of the tab window is expected, in the parent's coordinates.
RECT ExpectedPageRect(const VTabWindow& tabs, int index)
{
    // The page fills the tab control's client area, minus the strip of tabs on whichever side they
    // sit and a 4-pixel gap.
    RECT area{};
    GetClientRect(tabs.hwnd, &area);
    RECT tab{};
    SendMessageW(tabs.hwnd, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tab));
    const LONG style = GetWindowLongW(tabs.hwnd, GWL_STYLE);
    // TCS_RIGHT is tested only together with TCS_VERTICAL, because without it the same bit means
    // something else.
    if ((style & TCS_VERTICAL) && (style & TCS_RIGHT))
        area.right = tab.left - 4;
    else if (style & TCS_VERTICAL)
        area.left = tab.right + 4;
    else if (style & TCS_BOTTOM)
        area.bottom = tab.top - 4;
    else
        area.top = tab.bottom + 4;
    // Example: a 300x200 client, top tabs ending at y 20, margins 5 and 2. This gives left 5, top
    // 24+2=26, right 300-6=294 and bottom 200-3=197.
    area.left += tabs.marginX;
    area.right -= tabs.marginX + 1;
    area.top += tabs.marginY;
    area.bottom -= tabs.marginY + 1;
    // Pages become children of the host, so the rectangle is mapped into the parent's coordinates.
    MapWindowPoints(tabs.hwnd, GetParent(tabs.hwnd), reinterpret_cast<POINT*>(&area), 2);
    return area;
}

// GetWindowRect gives screen coordinates. Mapping from the desktop (nullptr) brings them into the
// page's parent.
RECT PlacedRect(HWND page)
{
    RECT placed{};
    GetWindowRect(page, &placed);
    MapWindowPoints(nullptr, GetParent(page), reinterpret_cast<POINT*>(&placed), 2);
    return placed;
}

// Comparing edge by edge makes a failure name the edge that is off.
void ExpectRect(const RECT& expected, const RECT& actual)
{
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.right, actual.right);
    EXPECT_EQ(expected.bottom, actual.bottom);
}

// Returns the tab's image index. -1 means the tab shows no image.
int TabImage(const VTabWindow& tabs, int index)
{
    TCITEMW item{};
    item.mask = TCIF_IMAGE;
    SendMessageW(tabs.hwnd, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

TEST(ControlsTest, TabWindowShowsOnePageAtATime)
{
    HostWindow host;
    ASSERT_TRUE(MakeHost(host));
    RecordingTabWindow tabs;
    ASSERT_TRUE(tabs.Create(&host, VRect(10, 10, 310, 210), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                            WC_TABCONTROLW, nullptr, 302));
    HWND pages[2] = {MakePage(), MakePage()};
    AddTab(tabs, 0, pages[0]);
    AddTab(tabs, 1, pages[1]);
    // The list holds one icon, so the only valid image index is 0.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR, 1, 0);
    ImageList_AddIcon(images, LoadIconW(nullptr, IDI_APPLICATION));
    SendMessageW(tabs.hwnd, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));

    // No page is current until one is selected.
    EXPECT_EQ(-1, tabs.GetCurrentPage());
    EXPECT_EQ(pages[1], tabs.GetPageWindow(1));
    // An index past the last tab gives no window rather than failing.
    EXPECT_EQ(nullptr, tabs.GetPageWindow(5));

    EXPECT_EQ(0, tabs.SelectPage(0));
    EXPECT_EQ(0, tabs.GetCurrentPage());
    EXPECT_TRUE(IsWindowVisible(pages[0]));
    // The page's parent is the host, not the tab control. Pages and tabs are therefore siblings.
    EXPECT_EQ(host.hwnd, GetParent(pages[0]));
    const LONG pageStyle = GetWindowLongW(pages[0], GWL_STYLE);
    EXPECT_TRUE(pageStyle & WS_CHILD);
    EXPECT_FALSE(pageStyle & (WS_POPUP | WS_BORDER | WS_DLGFRAME));
    // Selecting a page also sets WS_CLIPCHILDREN and WS_EX_CONTROLPARENT on the host.
    EXPECT_TRUE(GetWindowLongW(host.hwnd, GWL_STYLE) & WS_CLIPCHILDREN);
    EXPECT_TRUE(GetWindowLongW(host.hwnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    ExpectRect(ExpectedPageRect(tabs, 0), PlacedRect(pages[0]));
    // With ShowCurrentImage set, only the current tab carries image 0.
    EXPECT_EQ(0, TabImage(tabs, 0));
    // An index of -1 stands for the current page.
    EXPECT_EQ(pages[0], tabs.GetPageWindow(-1));

    EXPECT_EQ(1, tabs.SelectPage(1));
    EXPECT_TRUE(IsWindowVisible(pages[1]));
    EXPECT_FALSE(IsWindowVisible(pages[0]));
    // The tab that lost the selection loses its image as well.
    EXPECT_EQ(-1, TabImage(tabs, 0));
    EXPECT_EQ(0, TabImage(tabs, 1));
    // Two callbacks have been counted: one for selecting page 0 and one for page 1.
    EXPECT_EQ(2, tabs.pageChanges);

    // The current index changes nothing.
    EXPECT_EQ(1, tabs.SelectPage(1));
    EXPECT_EQ(2, tabs.pageChanges);

    // A change of tab reported by the control selects its page; the parent
    // hears of it too.
    host.answer = 7;
    // TCM_SETCURSEL does not send TCN_SELCHANGE itself, so the notification is sent by hand next.
    SendMessageW(tabs.hwnd, TCM_SETCURSEL, 0, 0);
    // The control handles the reflected change first. The host's 7 still comes back, so the parent
    // is not cut off.
    EXPECT_EQ(7, Notify(host.hwnd, tabs.hwnd, static_cast<UINT>(TCN_SELCHANGE)));
    EXPECT_EQ(0, tabs.GetCurrentPage());
    EXPECT_TRUE(IsWindowVisible(pages[0]));
    EXPECT_FALSE(IsWindowVisible(pages[1]));
    EXPECT_EQ(0, TabImage(tabs, 0));
    ASSERT_FALSE(host.notified.empty());
    EXPECT_EQ(static_cast<UINT>(TCN_SELCHANGE), host.notified.back());

    // A hidden tab control lays out nothing.
    ShowWindow(tabs.hwnd, SW_HIDE);
    // The page is moved to a known spot, so any layout while the tabs are hidden would show up as
    // movement.
    SetWindowPos(pages[0], nullptr, 1, 2, 5, 5, SWP_NOZORDER | SWP_NOACTIVATE);
    tabs.LayoutPage();
    const RECT stayed = PlacedRect(pages[0]);
    EXPECT_EQ(1, stayed.left);
    EXPECT_EQ(2, stayed.top);
    // SW_SHOWNA shows the control again without activating it.
    ShowWindow(tabs.hwnd, SW_SHOWNA);

    // No page: the current one is hidden.
    tabs.SelectPage(-1);
    EXPECT_EQ(-1, tabs.GetCurrentPage());
    EXPECT_FALSE(IsWindowVisible(pages[0]));
    EXPECT_FALSE(IsWindowVisible(pages[1]));

    // Destroying the tab window resets the current index.
    DestroyWindow(tabs.hwnd);
    EXPECT_EQ(-1, tabs.GetCurrentPage());
    ImageList_Destroy(images);
    // The pages are children of the host, not of the tab control, so they are destroyed
    // separately.
    DestroyWindow(pages[0]);
    DestroyWindow(pages[1]);
}

TEST(ControlsTest, TabWindowPlacesPagesBesideTheTabs)
{
    // Vertical tabs are combined with TCS_MULTILINE because tab controls accept vertical tabs only
    // in multiline mode.
    const struct {
        DWORD style;
        const char* name;
    } sides[] = {
        {0, "top"},
        {TCS_BOTTOM, "bottom"},
        {TCS_VERTICAL | TCS_MULTILINE, "left"},
        {TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE, "right"},
    };
    HostWindow host;
    ASSERT_TRUE(MakeHost(host));
    for (const auto& side : sides) {
        SCOPED_TRACE(side.name);
        VTabWindow tabs;
        // Non-zero margins make the margin arithmetic visible in every layout.
        tabs.marginX = 5;
        tabs.marginY = 2;
        ASSERT_TRUE(tabs.Create(&host, VRect(20, 20, 320, 240), WS_CHILD | WS_VISIBLE | side.style, WC_TABCONTROLW,
                                nullptr, 303));
        HWND page = MakePage();
        AddTab(tabs, 0, page);
        tabs.SelectPage(0);
        ExpectRect(ExpectedPageRect(tabs, 0), PlacedRect(page));
        // Resizing the tab control lays the page out again.
        SetWindowPos(tabs.hwnd, nullptr, 0, 0, 280, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ExpectRect(ExpectedPageRect(tabs, 0), PlacedRect(page));
        DestroyWindow(page);
    }
}

// --- list view ----------------------------------------------------------------------------------

TEST(ControlsTest, ListViewColumnsItemsAndHeader)
{
    HostWindow host;
    ASSERT_TRUE(MakeHost(host));
    VListView list;
    ASSERT_TRUE(list.Create(&host, VRect(10, 10, 400, 200), WS_CHILD | WS_VISIBLE | LVS_REPORT, WC_LISTVIEWW,
                            nullptr, 1301));

    // The header of a bound report view is bound to the embedded object.
    HWND headerWindow = reinterpret_cast<HWND>(SendMessageW(list.hwnd, LVM_GETHEADER, 0, 0));
    ASSERT_NE(nullptr, headerWindow);
    EXPECT_EQ(&list.header, list.GetHeader());
    EXPECT_EQ(headerWindow, list.header.hwnd);
    EXPECT_TRUE(list.header.IsBound());

    // The zero entry ends the title list.
    const UINT titles[] = {IDS_CONTROLS_COLUMN1, IDS_CONTROLS_COLUMN2, 0};
    // With -1 for format, position and width, columns are appended, each as wide as its title plus
    // 15 pixels.
    EXPECT_EQ(2, list.InsertColumns(titles, -1, -1, -1));
    EXPECT_EQ(2, list.GetColumnCount());
    VString text;
    EXPECT_STREQ(L"Type", list.GetColumnText(text, 0));
    EXPECT_EQ(L"Type", Text(text));
    const int typeWidth =
        static_cast<int>(SendMessageW(list.hwnd, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(L"Type")));
    EXPECT_EQ(typeWidth + 15, SendMessageW(list.hwnd, LVM_GETCOLUMNWIDTH, 0, 0));

    // Inserting at a position moves on by one per title; a string that
    // cannot be loaded ends the insertion.
    const UINT more[] = {IDS_CONTROLS_COLUMN2, IDS_CONTROLS_COLUMN1, 4999, IDS_CONTROLS_COLUMN2, 0};
    // Traced: "Image File" goes in at 1 and "Type" at 2. Resource 4999 then fails, so the last
    // title is never inserted and the result is 2. The original second column moves to 3.
    EXPECT_EQ(2, list.InsertColumns(more, LVCFMT_RIGHT, 1, 50));
    EXPECT_EQ(4, list.GetColumnCount());
    const wchar_t* expectedOrder[] = {L"Type", L"Image File", L"Type", L"Image File"};
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(expectedOrder[column], Text(VString(list.GetColumnText(text, column))));
    EXPECT_EQ(50, SendMessageW(list.hwnd, LVM_GETCOLUMNWIDTH, 1, 0));

    // A column that does not exist leaves the text as it was.
    text = L"keep";
    // On a missing column the call returns null and leaves the buffer untouched.
    EXPECT_EQ(nullptr, list.GetColumnText(text, 9));
    EXPECT_EQ(L"keep", Text(text));
    // The last argument caps the text at 3 characters.
    EXPECT_STREQ(L"Ima", list.GetColumnText(text, 1, 3));

    for (int row = 0; row < 3; ++row) {
        const std::wstring name = L"row" + std::to_wstring(row);
        const std::wstring detail = L"detail" + std::to_wstring(row);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<wchar_t*>(name.c_str());
        SendMessageW(list.hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // Subitem text is set with LVM_SETITEMTEXTW, whose item struct says which column to write.
        item.iSubItem = 1;
        item.pszText = const_cast<wchar_t*>(detail.c_str());
        SendMessageW(list.hwnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_STREQ(L"row2", list.GetItemText(text, 2, 0));
    EXPECT_STREQ(L"detail1", list.GetItemText(text, 1, 1));
    // A limit of 4 cuts "detail1" to "deta".
    EXPECT_STREQ(L"deta", list.GetItemText(text, 1, 1, 4));
    // A row that does not exist yields null.
    EXPECT_EQ(nullptr, list.GetItemText(text, 7, 0));

    // Cells and titles of any length come back whole unless a limit is asked.
    for (const size_t length : {size_t{1023}, size_t{1024}, size_t{1500}, size_t{5000}}) {
        std::wstring cell;
        // The text is a run of decimal counts ("0 1 2 ..."), so any truncation or shift changes
        // the content. It is then cut to exactly length characters.
        while (cell.size() < length)
            cell += std::to_wstring(cell.size()) + L' ';
        cell.resize(length);
        LVITEMW item{};
        item.iSubItem = 1;
        item.pszText = const_cast<wchar_t*>(cell.c_str());
        SendMessageW(list.hwnd, LVM_SETITEMTEXTW, 2, reinterpret_cast<LPARAM>(&item));
        // A null result becomes empty text. Comparing sizes first reports a mismatch by its
        // length.
        const auto expectText = [length](const wchar_t* got, const std::wstring& expected) {
            const std::wstring gotText = got ? got : L"";
            EXPECT_EQ(gotText.size(), expected.size()) << length;
            EXPECT_TRUE(gotText == expected) << length;
        };
        expectText(list.GetItemText(text, 2, 1), cell);
        // For 1023 and 1024 the limit exceeds the cell, and substr clamps, so the whole cell is
        // expected.
        expectText(list.GetItemText(text, 2, 1, 1100), cell.substr(0, 1100));
        LVCOLUMNW title{};
        title.mask = LVCF_TEXT;
        title.pszText = item.pszText;
        // The same long text is written as the title of column 3, to check column titles as well.
        SendMessageW(list.hwnd, LVM_SETCOLUMNW, 3, reinterpret_cast<LPARAM>(&title));
        expectText(list.GetColumnText(text, 3), cell);
    }

    // -1 means no row is selected.
    EXPECT_EQ(-1, list.GetFirstSelected());
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageW(list.hwnd, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(2, list.GetFirstSelected());
    SendMessageW(list.hwnd, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    // Once rows 1 and 2 are both selected, the lowest index is reported.
    EXPECT_EQ(1, list.GetFirstSelected());

    // An icon view has no header.
    VListView icons;
    ASSERT_TRUE(icons.Create(&host, VRect(10, 210, 400, 300), WS_CHILD | WS_VISIBLE | LVS_ICON, WC_LISTVIEWW,
                             nullptr, 1302));
    // A view without a header gives null, and the embedded header object stays unbound.
    EXPECT_EQ(nullptr, icons.GetHeader());
    EXPECT_EQ(nullptr, icons.header.hwnd);
}

TEST(ControlsTest, ListViewObjectGoesWithItsWindowAndHeader)
{
    HostWindow host;
    ASSERT_TRUE(MakeHost(host));
    HWND listWindow = nullptr;
    HWND headerWindow = nullptr;
    {
        VListView list;
        ASSERT_TRUE(list.Create(&host, VRect(10, 10, 300, 200), WS_CHILD | WS_VISIBLE | LVS_REPORT, WC_LISTVIEWW,
                                nullptr, 1303));
        listWindow = list.hwnd;
        headerWindow = list.header.hwnd;
        ASSERT_NE(nullptr, headerWindow);
    }
    EXPECT_FALSE(IsWindow(listWindow));
    EXPECT_FALSE(IsWindow(headerWindow));

    // A list view that is only held has its header held, not bound.
    HWND held = MakeChild(host.hwnd, WC_LISTVIEWW, LVS_REPORT, 1304);
    {
        VListView list;
        // The handle is assigned directly, so the object holds a window it did not create.
        list.hwnd = held;
        // GetHeader still finds the header, but only holds it.
        ASSERT_NE(nullptr, list.GetHeader());
        EXPECT_FALSE(list.header.IsBound());
        // The handle is cleared before the object goes away. The checks after it show the window
        // and its header still exist.
        list.hwnd = nullptr;
    }
    EXPECT_TRUE(IsWindow(held));
    EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(SendMessageW(held, LVM_GETHEADER, 0, 0))));
}

// --- notifications ----------------------------------------------------------------------------

class RecordingControl : public VCommonControl {
public:
    // The kind is ListView, so the control registers and behaves as a list view family member.
    RecordingControl() : VCommonControl(WindowKind::ListView) {}
    LRESULT OnClick(NMHDR*, LRESULT* result) override { return Record("click", result); }
    LRESULT OnDblClick(NMHDR*, LRESULT* result) override { return Record("dblclick", result); }
    LRESULT OnKillFocus(NMHDR*, LRESULT* result) override { return Record("killfocus", result); }
    LRESULT OnOutOfMemory(NMHDR*, LRESULT* result) override { return Record("outofmemory", result); }
    LRESULT OnSetFocus(NMHDR*, LRESULT* result) override { return Record("setfocus", result); }
    LRESULT OnReturn(NMHDR*, LRESULT* result) override { return Record("return", result); }
    LRESULT OnRightClick(NMHDR*, LRESULT* result) override { return Record("rclick", result); }
    LRESULT OnRightDblClick(NMHDR*, LRESULT* result) override { return Record("rdblclick", result); }

    // When not consuming, every code defers to the base OnClick, whose default answer lets the
    // parent answer too. When consuming, it writes 5 as the result and returns -1.
    LRESULT Record(const char* name, LRESULT* result)
    {
        calls.push_back(name);
        if (!consume)
            return VCommonControl::OnClick(nullptr, result);
        *result = 5;
        return -1;
    }
    std::vector<std::string> calls;
    bool consume = false;
};

TEST(ControlsTest, NotificationsReachTheControlFirst)
{
    HostWindow host;
    ASSERT_TRUE(MakeHost(host));
    // The host's own answer is 7, so the returned value shows who answered.
    host.answer = 7;
    RecordingControl control;
    ASSERT_TRUE(control.Create(&host, VRect(10, 10, 200, 100), WS_CHILD | WS_VISIBLE | LVS_REPORT, WC_LISTVIEWW,
                               nullptr, 1305));
    const struct {
        UINT code;
        const char* handler;
    } codes[] = {
        {static_cast<UINT>(NM_CLICK), "click"},         {static_cast<UINT>(NM_DBLCLK), "dblclick"},
        {static_cast<UINT>(NM_KILLFOCUS), "killfocus"}, {static_cast<UINT>(NM_OUTOFMEMORY), "outofmemory"},
        {static_cast<UINT>(NM_SETFOCUS), "setfocus"},   {static_cast<UINT>(NM_RETURN), "return"},
        {static_cast<UINT>(NM_RCLICK), "rclick"},       {static_cast<UINT>(NM_RDBLCLK), "rdblclick"},
    };
    for (bool consume : {false, true}) {
        control.consume = consume;
        for (const auto& code : codes) {
            SCOPED_TRACE(std::string(code.handler) + (consume ? " consumed" : " passed on"));
            control.calls.clear();
            host.notified.clear();
            // The notification goes to the host. Its WM_NOTIFY handling offers it to the sending
            // control before the host's OnNotify.
            const LRESULT answer = Notify(host.hwnd, control.hwnd, code.code);
            ASSERT_EQ(1u, control.calls.size());
            EXPECT_EQ(code.handler, control.calls[0]);
            // The default answer 1 lets the parent answer too; -1 consumes.
            EXPECT_EQ(consume ? 5 : 7, answer);
            // The parent's OnNotify runs only when the control passed the notification on.
            EXPECT_EQ(consume ? 0u : 1u, host.notified.size());
        }
    }
    // Other codes are the parent's alone.
    control.calls.clear();
    // LVN_ITEMCHANGED has no handler on the control, so the host's 7 is returned and nothing is
    // recorded.
    EXPECT_EQ(7, Notify(host.hwnd, control.hwnd, static_cast<UINT>(LVN_ITEMCHANGED)));
    EXPECT_TRUE(control.calls.empty());
}

class RecordingHeader : public VHeader {
public:
    bool OnBeginTrack(NMHDR*, LRESULT*) override { return Called("begintrack"); }
    void OnDividerDblClick(NMHDR*, LRESULT*) override { Called("dividerdblclick"); }
    void OnEndTrack(NMHDR*, LRESULT*) override { Called("endtrack"); }
    void OnGetDispInfo(NMHDR*, LRESULT*) override { Called("getdispinfo"); }
    void OnItemChanged(NMHDR*, LRESULT*) override { Called("itemchanged"); }
    bool OnItemChanging(NMHDR*, LRESULT*) override { return Called("itemchanging"); }
    void OnItemClick(NMHDR*, LRESULT*) override { Called("itemclick"); }
    void OnItemDblClick(NMHDR*, LRESULT*) override { Called("itemdblclick"); }
    bool OnTrack(NMHDR*, LRESULT*) override { return Called("track"); }
    // Returns 1, the default answer that lets the parent answer as well.
    LRESULT OnClick(NMHDR*, LRESULT*) override
    {
        Called("click");
        return 1;
    }

    // Keeps only the latest handler name and returns the answer the test chose.
    bool Called(const char* name)
    {
        called = name;
        return answer;
    }
    std::string called;
    bool answer = true;
};

TEST(ControlsTest, HeaderNotificationsGoToTheirHandlers)
{
    const struct {
        UINT code;
        const char* handler;
        bool boolean;  // the handler's answer is passed on as 1 or 0
    } codes[] = {
        {HDN_ITEMCHANGINGW, "itemchanging", true}, {HDN_BEGINTRACKW, "begintrack", true},
        {HDN_TRACKW, "track", true},               {HDN_ITEMCHANGEDW, "itemchanged", false},
        {HDN_ITEMCLICKW, "itemclick", false},      {HDN_ITEMDBLCLICKW, "itemdblclick", false},
        {HDN_DIVIDERDBLCLICKW, "dividerdblclick", false}, {HDN_ENDTRACKW, "endtrack", false},
        {HDN_GETDISPINFOW, "getdispinfo", false},
    };
    RecordingHeader header;
    for (bool answer : {true, false}) {
        header.answer = answer;
        for (const auto& code : codes) {
            SCOPED_TRACE(code.handler);
            header.called.clear();
            NMHDR message{};
            message.code = code.code;
            // The slot starts at 1 and must stay there, because none of these handlers writes a
            // result.
            LRESULT slot = 1;
            // The header object has no window; reflected notifications are dispatched on the
            // object alone.
            const LRESULT result = header.OnReflectedNotify(&message, &slot);
            EXPECT_EQ(code.handler, header.called);
            // Handlers returning bool have their answer passed on as 1 or 0. The void handlers
            // always give 0.
            EXPECT_EQ(code.boolean && answer ? 1 : 0, result);
            EXPECT_EQ(1, slot);
        }
    }
    // The common codes still reach the common handlers.
    NMHDR click{};
    click.code = static_cast<UINT>(NM_CLICK);
    LRESULT slot = 1;
    // NM_CLICK still reaches the common OnClick, whose 1 comes back.
    EXPECT_EQ(1, header.OnReflectedNotify(&click, &slot));
    EXPECT_EQ("click", header.called);
    click.code = static_cast<UINT>(HDN_FILTERCHANGE);
    // HDN_FILTERCHANGE has no handler, so the result is NotHandled.
    EXPECT_EQ(NotHandled, header.OnReflectedNotify(&click, &slot));
}

}  // namespace
