#include "ImagesSheet.h"

#include <windowsx.h>

#include <cwchar>

#include "AppModule.h"
#include "DialogSupport.h"
#include "FiletypeImage.h"
#include "resource.h"

namespace {

constexpr int kTypeColumn = 0;
constexpr int kImageColumn = 1;

void SetCell(HWND list, int row, int column, const wchar_t* text)
{
    LVITEMW cell{};
    cell.mask = LVIF_TEXT;
    cell.iItem = row;
    cell.iSubItem = column;
    cell.pszText = const_cast<wchar_t*>(text ? text : L"");
    SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&cell));
}

void SelectAndFocus(HWND list, int row)
{
    LVITEMW state{};
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

int RowCount(HWND list)
{
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

// Widens a column to what its header needs to draw the heading whole: the
// text between the margins it keeps on either side. Wine sizes a column to
// its heading without those margins, and draws "Type" as "Ty...".
void FitColumnToHeading(HWND list, int column)
{
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    wchar_t heading[64] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = heading;
    item.cchTextMax = 64;
    if (!header || !SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)))
        return;
    SIZE text{};
    HDC dc = GetDC(header);
    const HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0)));
    GetTextExtentPoint32W(dc, heading, static_cast<int>(wcslen(heading)), &text);
    SelectObject(dc, oldFont);
    ReleaseDC(header, dc);
    const int needed = text.cx + 2 * static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0));
    if (SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0) < needed)
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(needed, 0));
}

UINT MenuState(bool enabled)
{
    return MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED);
}

}  // namespace

void CopyPairs(const VCommandParameterPairList& from, VCommandParameterPairList& to)
{
    for (VLinkedListItem* node = from.head; node; node = node->next) {
        const auto* pair = static_cast<const VCommandParameterPair*>(node);
        to.AddPair(pair->Buffer(), pair->value.Buffer(), false);
    }
}

// --- MoreListView ----------------------------------------------------------------------

bool MoreListView::OnInitialUpdate()
{
    menu.Attach(LoadMenuW(GetAppResources(), MAKEINTRESOURCEW(IDR_IMAGES_MENU)));
    return true;
}

LRESULT MoreListView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE: {
        // Otherwise the dialog manager takes Enter for the sheet's OK.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        LRESULT code = VListView::WindowProc(window, message, wParam, lParam);
        if (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_DELETE) {
            // Posted, as the menu's commands are.
            PostMessageW(GetParent(window), WM_COMMAND,
                         MAKEWPARAM(wParam == VK_RETURN ? IDM_IMAGE_EDIT : IDM_IMAGE_DELETE, 0), 0);
            return 0;
        }
        break;
    case WM_KEYUP:
        // The Menu key, pressed and released. Taken here, so no default
        // handling makes a second menu of it (Wine's makes none at all).
        if (wParam == VK_APPS) {
            ShowMenu();
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == L'\r')
            return 0;  // the Enter that edits
        break;
    case WM_CONTEXTMENU:
        // From the keyboard; a right click has shown the menu already.
        if (GET_X_LPARAM(lParam) == -1 && GET_Y_LPARAM(lParam) == -1) {
            ShowMenu();
            return 0;
        }
        break;
    default:
        break;
    }
    return VListView::WindowProc(window, message, wParam, lParam);
}

LRESULT MoreListView::OnRightClick(NMHDR*, LRESULT*)
{
    ShowMenu();
    return 0;
}

LRESULT MoreListView::OnDblClick(NMHDR* header, LRESULT*)
{
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
    if (!click || click->iItem < 0 || !hwnd)
        return 0;
    SelectAndFocus(hwnd, click->iItem);
    PostMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(IDM_IMAGE_EDIT, 0), 0);
    return 0;
}

void MoreListView::ShowMenu()
{
    HMENU popup = menu.menu ? GetSubMenu(menu.menu, 0) : nullptr;
    if (!popup || !hwnd)
        return;
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    const POINT at = PrepareMenu(popup, frame);
    // Where the row is, not where the mouse is.
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_VCENTERALIGN, frame.left + at.x, frame.top + at.y, 0, GetParent(hwnd),
                   nullptr);
}

POINT MoreListView::PrepareMenu(HMENU popup, const RECT& frame)
{
    POINT at{(frame.right - frame.left) / 2, (frame.bottom - frame.top) / 2};
    const int row = GetFirstSelected();
    POINT rowPosition{};
    const bool onRow = row >= 0 && SendMessageW(hwnd, LVM_GETITEMPOSITION, static_cast<WPARAM>(row),
                                                reinterpret_cast<LPARAM>(&rowPosition));
    if (onRow)
        at = rowPosition;
    EnableMenuItem(popup, IDM_IMAGE_ADD, MenuState(true));
    EnableMenuItem(popup, IDM_IMAGE_EDIT, MenuState(onRow));
    EnableMenuItem(popup, IDM_IMAGE_DELETE, MenuState(onRow));
    EnableMenuItem(popup, IDM_IMAGE_REMOVE_ALL, MenuState(RowCount(hwnd) > 0));
    return at;
}

// --- MoreImagesPage ------------------------------------------------------------------

MoreImagesPage::MoreImagesPage()
{
    pageDescriptor.hInstance = GetAppResources();
    pageDescriptor.pszTemplate = MAKEINTRESOURCEW(IDD_IMAGES_PAGE);
}

MoreImagesPage::~MoreImagesPage() = default;

bool MoreImagesPage::OnInitialUpdate()
{
    HWND list = GetDlgItem(hwnd, IDC_IMAGES_LIST);
    // Held while it is filled; bound for its keys once it is.
    listView.hwnd = list;
    static const UINT kColumnTitles[] = {IDS_TYPE_COLUMN, IDS_IMAGE_FILE_COLUMN, 0};
    listView.InsertColumns(kColumnTitles, 0, -1, -1);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, kTypeColumn, LVSCW_AUTOSIZE_USEHEADER);
    FitColumnToHeading(list, kTypeColumn);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, kImageColumn, LVSCW_AUTOSIZE_USEHEADER);
    // Before the tooltips subclass the list and the page: under Wine each
    // message to a subclassed window asks the server for its subclass, which
    // made thousands of rows take several times as long.
    if (firstRows)
        AppendRows(*firstRows);
    // The list is the sheet's first tab stop and has the focus at open: the
    // keys that work on the selected row then work on the first at once.
    if (RowCount(list) > 0)
        SelectAndFocus(list, 0);
    listView.Attach(list, true);
    if (toolTip.CreateFor(this)) {
        toolTip.AddTool(hwnd, IDS_PAGE_TOOLTIP);
        toolTip.AddTool(list, IDC_IMAGES_LIST);
    }
    return VPropertyPage::OnInitialUpdate();
}

LRESULT MoreImagesPage::OnCommand(UINT notifyCode, UINT commandId, HWND control)
{
    switch (commandId) {
    case IDM_IMAGE_ADD:
        AddRow();
        return 0;
    case IDM_IMAGE_EDIT:
    case IDM_IMAGE_DELETE: {
        const int row = listView.GetFirstSelected();
        if (row < 0)
            ShowNotice(hwnd, L"Please select a filetype.");
        else if (commandId == IDM_IMAGE_EDIT)
            EditRow(row);
        else
            SendMessageW(listView.hwnd, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
        return 0;
    }
    case IDM_IMAGE_REMOVE_ALL:
        SendMessageW(listView.hwnd, LVM_DELETEALLITEMS, 0, 0);
        return 0;
    default:
        return VPropertyPage::OnCommand(notifyCode, commandId, control);
    }
}

void MoreImagesPage::AddRow()
{
    FiletypeImage editor;
    if (editor.DoModal(this, IDD_FILETYPE_IMAGE) == IDOK)
        AppendRow(editor.fileType.Buffer(), editor.imagePath.Buffer());
}

void MoreImagesPage::EditRow(int row)
{
    FiletypeImage editor;
    listView.GetItemText(editor.fileType, row, kTypeColumn);
    listView.GetItemText(editor.imagePath, row, kImageColumn);
    if (editor.DoModal(this, IDD_FILETYPE_IMAGE) == IDOK)
        SetRow(row, editor.fileType.Buffer(), editor.imagePath.Buffer());
}

void MoreImagesPage::AppendRow(const wchar_t* fileType, const wchar_t* imagePath)
{
    if (InsertRow(RowCount(listView.hwnd), fileType, imagePath))
        FitImageColumn();
}

void MoreImagesPage::AppendRows(const VCommandParameterPairList& pairs)
{
    HWND list = listView.hwnd;
    if (!list)
        return;
    // Sized once over all rows, and not drawn row by row: sizing after each
    // row measured every row again, minutes for a few thousand.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    const int first = RowCount(list);
    int at = first;
    for (VLinkedListItem* node = pairs.head; node; node = node->next) {
        const auto* pair = static_cast<const VCommandParameterPair*>(node);
        if (InsertRow(at, pair->Buffer(), pair->value.Buffer()))
            ++at;
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // Without rows the column keeps the width that shows its heading.
    if (at > first)
        FitImageColumn();
    InvalidateRect(list, nullptr, TRUE);
}

bool MoreImagesPage::InsertRow(int at, const wchar_t* fileType, const wchar_t* imagePath)
{
    HWND list = listView.hwnd;
    if (!list)
        return false;
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = at;
    item.pszText = const_cast<wchar_t*>(fileType ? fileType : L"");
    const int row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (row < 0)
        return false;
    SetCell(list, row, kImageColumn, imagePath);
    return true;
}

void MoreImagesPage::SetRow(int row, const wchar_t* fileType, const wchar_t* imagePath)
{
    SetCell(listView.hwnd, row, kTypeColumn, fileType);
    SetCell(listView.hwnd, row, kImageColumn, imagePath);
    FitImageColumn();
}

void MoreImagesPage::FitImageColumn()
{
    SendMessageW(listView.hwnd, LVM_SETCOLUMNWIDTH, kImageColumn, LVSCW_AUTOSIZE);
    // Pictures named shorter than the heading, or none, would cut it.
    FitColumnToHeading(listView.hwnd, kImageColumn);
}

void MoreImagesPage::ReadRows(VCommandParameterPairList& pairs)
{
    HWND list = listView.hwnd;
    if (!list)
        return;
    for (int row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_ALL)); row >= 0;
         row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_ALL))) {
        VString fileType;
        VString imagePath;
        listView.GetItemText(fileType, row, kTypeColumn);
        listView.GetItemText(imagePath, row, kImageColumn);
        pairs.AddPair(fileType.Buffer(), imagePath.Buffer(), false);
    }
}

// --- ImagesPropertySheet -----------------------------------------------------------------

ImagesPropertySheet::ImagesPropertySheet()
{
    AddPage(&page);
    page.firstRows = &pairs;
}

ImagesPropertySheet::~ImagesPropertySheet() = default;

bool ImagesPropertySheet::OnInitialUpdate()
{
    PrepareSheet(*this, IDS_IMAGES_SHEET_TITLE, startPage);
    return VPropertySheet::OnInitialUpdate();
}

LRESULT ImagesPropertySheet::OnCommand(UINT notifyCode, UINT commandId, HWND control)
{
    if (commandId == IDOK) {
        pairs.DeleteAll();
        page.ReadRows(pairs);
    }
    return VPropertySheet::OnCommand(notifyCode, commandId, control);
}
