#include "TreeView.h"

#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

#include "Application.h"
#include "Drawing.h"

namespace {

// Characters of the buffer item texts are read into, terminator included.
constexpr uint32_t kItemTextChars = 1024;

HTREEITEM ToItem(LRESULT value)
{
    return reinterpret_cast<HTREEITEM>(value);
}

}  // namespace

// --- VTreeView ---------------------------------------------------------------------

VTreeView::VTreeView() : VTreeView(WindowKind::TreeView) {}

VTreeView::VTreeView(WindowKind windowKind) : VCommonControl(windowKind)
{
    options.bits = TreeOption::ExpandImages | TreeOption::BoldFolders;
}

VTreeView::~VTreeView() = default;

HTREEITEM VTreeView::ResolveItem(HTREEITEM item) const
{
    return item != nullptr ? item : GetSelectedItem();
}

HTREEITEM VTreeView::GetSelectedItem() const
{
    if (hwnd == nullptr)
        return nullptr;
    return ToItem(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

HTREEITEM VTreeView::GetParentItem(HTREEITEM item) const
{
    if (hwnd == nullptr || item == nullptr || item == TVI_ROOT)
        return nullptr;
    return ToItem(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM VTreeView::GetFirstChild(HTREEITEM item) const
{
    if (hwnd == nullptr || item == nullptr)
        return nullptr;
    if (item == TVI_ROOT)
        return ToItem(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    return ToItem(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM VTreeView::GetNextSibling(HTREEITEM item) const
{
    if (hwnd == nullptr || item == nullptr || item == TVI_ROOT)
        return nullptr;
    return ToItem(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
}

bool VTreeView::GetItemData(HTREEITEM item, LPARAM& data) const
{
    if (hwnd == nullptr || item == nullptr || item == TVI_ROOT)
        return false;
    TVITEMW record;
    ZeroMemory(&record, sizeof(record));
    record.mask = TVIF_PARAM | TVIF_HANDLE;
    record.hItem = item;
    if (!SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record)))
        return false;
    data = record.lParam;
    return true;
}

HTREEITEM VTreeView::InsertItem(HTREEITEM parent, const wchar_t* text, int image, LPARAM data, bool bold)
{
    TVINSERTSTRUCTW insert;
    ZeroMemory(&insert, sizeof(insert));
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(text ? text : L"");
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    insert.item.lParam = data;
    if (bold) {
        insert.item.mask |= TVIF_STATE;
        insert.item.state = TVIS_BOLD;
        insert.item.stateMask = TVIS_BOLD;
    }
    return ToItem(SendMessageW(hwnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

HTREEITEM VTreeView::InsertPlaceholder(HTREEITEM parent)
{
    TVINSERTSTRUCTW insert;
    ZeroMemory(&insert, sizeof(insert));
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_PARAM;
    insert.item.lParam = LazyPlaceholder;
    return ToItem(SendMessageW(hwnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

void VTreeView::FillOnDemand(HTREEITEM parent)
{
    if (parent == nullptr || parent == TVI_ROOT || !options.IsSet(TreeOption::LazyChildren))
        return;
    HTREEITEM first = GetFirstChild(parent);
    if (first != nullptr) {
        LPARAM data = LazyPlaceholder;
        GetItemData(first, data);  // unreadable data counts as a placeholder
        if (data != LazyPlaceholder)
            return;  // already filled
        SendMessageW(hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(first));
    }
    PopulateChildren(parent);
}

// --- messages and notifications ------------------------------------------------------

LRESULT VTreeView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        if (dragging)
            OnDragMove(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_KEYDOWN:
        if (wParam == VK_F2) {
            if ((GetWindowLongW(window, GWL_STYLE) & TVS_EDITLABELS) != 0) {
                HTREEITEM selected = GetSelectedItem();
                if (selected != nullptr)
                    SendMessageW(window, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(selected));
            }
        } else if (wParam == VK_ESCAPE && dragging) {
            EndDrag(message, wParam);
        }
        break;
    case WM_LBUTTONUP:
    case WM_KILLFOCUS:
    case WM_CAPTURECHANGED:
        if (dragging)
            EndDrag(message, wParam);
        break;
    default:
        break;
    }
    return VCommonControl::WindowProc(window, message, wParam, lParam);
}

void VTreeView::EndDrag(UINT message, WPARAM wParam)
{
    const HTREEITEM target = dropTarget;
    DrawDropOutline(target);
    dropTarget = nullptr;
    // Cleared before the capture goes, whose WM_CAPTURECHANGED comes back here.
    dragging = false;
    ReleaseCapture();
    if (message != WM_LBUTTONUP)
        return;

    const UINT keyFlags = static_cast<UINT>(wParam);
    HTREEITEM dragged = GetSelectedItem();
    if (target != nullptr) {
        if (dragged != nullptr && dragged != target && GetParentItem(dragged) != target)
            OnDrop(dragged, target, nullptr, keyFlags);
    } else {
        POINT cursor = {0, 0};
        GetCursorPos(&cursor);
        HWND under = WindowFromPoint(cursor);
        if (under != nullptr)
            OnDrop(dragged, nullptr, under, keyFlags);
    }
}

void VTreeView::DrawDropOutline(HTREEITEM item)
{
    if (item == nullptr || hwnd == nullptr)
        return;
    RECT area;
    ZeroMemory(&area, sizeof(area));
    // TVM_GETITEMRECT takes the item in the rectangle's first bytes.
    std::memcpy(&area, &item, sizeof(item));
    if (!SendMessageW(hwnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&area)))
        return;
    VClientDC dc(this);
    if (dc.hdc != nullptr)
        DrawFocusRect(dc.hdc, &area);
}

LRESULT VTreeView::OnReflectedNotify(NMHDR* header, LRESULT* result)
{
    if (header == nullptr)
        return NotHandled;
    auto* tree = reinterpret_cast<NMTREEVIEWW*>(header);
    auto* display = reinterpret_cast<NMTVDISPINFOW*>(header);
    switch (header->code) {
    case TVN_SELCHANGINGW:
        return OnSelChanging(tree, result);
    case TVN_SELCHANGEDW:
        return OnSelChanged(tree, result);
    case TVN_GETDISPINFOW:
        return OnGetDispInfo(display, result);
    case TVN_SETDISPINFOW:
        return OnSetDispInfo(display, result);
    case TVN_ITEMEXPANDINGW:
        return OnItemExpanding(tree, result);
    case TVN_ITEMEXPANDEDW:
        return OnItemExpanded(tree, result);
    case TVN_BEGINDRAGW:
        return OnBeginDrag(tree, result);
    case TVN_BEGINRDRAGW:
        return OnBeginRightDrag(tree, result);
    case TVN_DELETEITEMW:
        return OnDeleteItem(tree, result);
    case TVN_BEGINLABELEDITW:
        return OnBeginLabelEdit(display, result);
    case TVN_ENDLABELEDITW:
        return OnEndLabelEdit(display, result);
    default:
        return VCommonControl::OnReflectedNotify(header, result);
    }
}

// --- virtual operations ------------------------------------------------------------

void VTreeView::BeginDrag(HTREEITEM item, bool select)
{
    dragging = true;
    dropTarget = nullptr;
    if (hwnd != nullptr)
        SetCapture(hwnd);
    if (select) {
        HTREEITEM chosen = ResolveItem(item);
        if (chosen != nullptr)
            SendMessageW(hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(chosen));
    }
}

const wchar_t* VTreeView::GetItemPath(VString& out, HTREEITEM item, const wchar_t* separator)
{
    out.Clear();
    VPtrArray chain;
    const int count = CollectAncestors(chain, item);
    for (int i = count - 1; i >= 0; --i) {
        if (i != count - 1)
            out.Append(separator);
        VString text;
        GetItemText(text, static_cast<HTREEITEM>(chain.GetAt(i)), 0);
        out.Append(text.Buffer());
    }
    return out.Buffer();
}

bool VTreeView::IsRootItem(HTREEITEM item)
{
    if (item == TVI_ROOT)
        return true;
    item = ResolveItem(item);
    return GetParentItem(item) == nullptr;
}

void VTreeView::PopulateChildren(HTREEITEM) {}

HTREEITEM VTreeView::FindChildByParam(LPARAM data, HTREEITEM parent)
{
    parent = ResolveItem(parent);
    if (parent == nullptr)
        return nullptr;
    FillOnDemand(parent);
    for (HTREEITEM child = GetFirstChild(parent); child != nullptr; child = GetNextSibling(child)) {
        LPARAM childData = -1;
        GetItemData(child, childData);
        if (childData == data)
            return child;
    }
    return nullptr;
}

HTREEITEM VTreeView::FindChildByText(const wchar_t* text, HTREEITEM parent, bool caseSensitive)
{
    parent = ResolveItem(parent);
    if (parent == nullptr)
        return nullptr;
    FillOnDemand(parent);
    if (text == nullptr || text[0] == 0)
        return nullptr;
    for (HTREEITEM child = GetFirstChild(parent); child != nullptr; child = GetNextSibling(child)) {
        VString childText;
        if (GetItemText(childText, child, 0) == nullptr)
            return nullptr;
        const int order = caseSensitive ? std::wcscmp(childText.Buffer(), text) : _wcsicmp(childText.Buffer(), text);
        if (order == 0)
            return child;
    }
    return nullptr;
}

bool VTreeView::Expand(HTREEITEM item, UINT action)
{
    item = ResolveItem(item);
    if (hwnd == nullptr || item == nullptr)
        return false;
    if (!SendMessageW(hwnd, TVM_EXPAND, action, reinterpret_cast<LPARAM>(item)))
        return false;
    if ((action & TVE_COLLAPSERESET) != 0 && options.IsSet(TreeOption::LazyChildren))
        InsertPlaceholder(item);
    return true;
}

const wchar_t* VTreeView::GetItemText(VString& out, HTREEITEM item, uint32_t maxChars)
{
    item = ResolveItem(item);
    if (hwnd == nullptr || item == nullptr || item == TVI_ROOT)
        return nullptr;
    wchar_t buffer[kItemTextChars] = {};
    TVITEMW record;
    ZeroMemory(&record, sizeof(record));
    record.mask = TVIF_TEXT | TVIF_HANDLE;
    record.hItem = item;
    record.pszText = buffer;
    record.cchTextMax = static_cast<int>(maxChars != 0 && maxChars < kItemTextChars ? maxChars + 1 : kItemTextChars);
    if (!SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record)))
        return nullptr;
    const wchar_t* text = record.pszText != nullptr ? record.pszText : buffer;
    size_t length = wcsnlen(text, kItemTextChars - 1);
    if (maxChars != 0 && maxChars < length)
        length = maxChars;
    if (length == 0)
        out.Clear();
    else
        out.Assign(text, static_cast<uint32_t>(length));
    return out.Buffer();
}

int VTreeView::GetItemImage(HTREEITEM, LPARAM, bool isFolder, bool expanded)
{
    return isFolder ? (expanded ? 1 : 0) : 2;
}

int VTreeView::OnItemExpanded(NMTREEVIEWW* info, LRESULT*)
{
    if (info == nullptr || !options.IsSet(TreeOption::ExpandImages))
        return 1;
    HTREEITEM item = info->itemNew.hItem;
    if (item == nullptr)
        return 1;
    LPARAM data = info->itemNew.lParam;
    if ((info->itemNew.mask & TVIF_PARAM) == 0)
        GetItemData(item, data);
    const bool expanded =
        (SendMessageW(hwnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    TVITEMW record;
    ZeroMemory(&record, sizeof(record));
    record.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    record.hItem = item;
    record.iImage = GetItemImage(item, data, true, expanded);
    record.iSelectedImage = record.iImage;
    SendMessageW(hwnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&record));
    return 1;
}

int VTreeView::OnBeginDrag(NMTREEVIEWW* info, LRESULT*)
{
    BeginDrag(info ? info->itemNew.hItem : nullptr, true);
    return 1;
}

void VTreeView::OnDragMove(UINT, int x, int y)
{
    TVHITTESTINFO hit;
    ZeroMemory(&hit, sizeof(hit));
    hit.pt.x = x;
    hit.pt.y = y;
    HTREEITEM item = ToItem(SendMessageW(hwnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (item == dropTarget)
        return;
    DrawDropOutline(dropTarget);
    DrawDropOutline(item);
    dropTarget = item;
}

void VTreeView::OnDrop(HTREEITEM, HTREEITEM, HWND, UINT) {}

int VTreeView::OnItemExpanding(NMTREEVIEWW* info, LRESULT*)
{
    if (info != nullptr && info->itemNew.hItem != nullptr && info->itemNew.hItem != TVI_ROOT)
        FillOnDemand(info->itemNew.hItem);
    return 1;
}

int VTreeView::OnBeginLabelEdit(NMTVDISPINFOW*, LRESULT*)
{
    return 1;
}

int VTreeView::OnBeginRightDrag(NMTREEVIEWW*, LRESULT*)
{
    return 1;
}

int VTreeView::OnDeleteItem(NMTREEVIEWW*, LRESULT*)
{
    return 1;
}

int VTreeView::OnEndLabelEdit(NMTVDISPINFOW*, LRESULT*)
{
    return 1;
}

int VTreeView::OnGetDispInfo(NMTVDISPINFOW*, LRESULT*)
{
    return 1;
}

int VTreeView::OnSelChanged(NMTREEVIEWW*, LRESULT*)
{
    return 1;
}

int VTreeView::OnSelChanging(NMTREEVIEWW*, LRESULT*)
{
    return 1;
}

int VTreeView::OnSetDispInfo(NMTVDISPINFOW*, LRESULT*)
{
    return 1;
}

// --- paths -----------------------------------------------------------------------------

int VTreeView::CollectAncestors(VPtrArray& array, HTREEITEM item)
{
    item = ResolveItem(item);
    int count = 0;
    while (item != nullptr) {
        if (array.Add(item) < 0)
            break;
        ++count;
        if (IsRootItem(item))
            break;
        item = GetParentItem(item);
    }
    return count;
}

HTREEITEM VTreeView::FindItemByPath(const wchar_t* path, HTREEITEM startItem, wchar_t delimiter, bool caseSensitive,
                                    bool* found)
{
    if (found != nullptr)
        *found = true;
    if (path == nullptr || path[0] == 0)
        return nullptr;

    std::vector<wchar_t> pieces(path, path + std::wcslen(path) + 1);
    VDelimitedString splitter(pieces.data(), delimiter);
    HTREEITEM current = startItem != nullptr ? startItem : TVI_ROOT;
    HTREEITEM result = startItem;
    for (wchar_t* piece = splitter.Next(); piece != nullptr; piece = splitter.Next()) {
        HTREEITEM child = FindChildByText(piece, current, caseSensitive);
        if (child == nullptr) {
            if (found != nullptr) {
                *found = false;
                break;
            }
            continue;  // skipped; the next piece is searched under the same item
        }
        current = child;
        result = child;
    }
    return result;
}

// --- VDirectoryTreeView ------------------------------------------------------------------

VDirectoryTreeView::VDirectoryTreeView() : VTreeView(WindowKind::DirectoryTreeView)
{
    options.bits = TreeOption::ExpandImages | TreeOption::Folders | TreeOption::Files | TreeOption::Extensions |
                   TreeOption::LazyChildren | TreeOption::RemoteDrives | TreeOption::RemovableDrives |
                   TreeOption::FixedDrives | TreeOption::CdRomDrives | TreeOption::RamDrives;
}

VDirectoryTreeView::~VDirectoryTreeView() = default;

LRESULT VDirectoryTreeView::OnDblClick(NMHDR*, LRESULT*)
{
    if (hwnd == nullptr)
        return 1;
    TVHITTESTINFO hit;
    ZeroMemory(&hit, sizeof(hit));
    GetCursorPos(&hit.pt);
    ScreenToClient(hwnd, &hit.pt);
    HTREEITEM item = ToItem(SendMessageW(hwnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (item != nullptr) {
        LPARAM data = 0;
        if (!GetItemData(item, data) || data != DirectoryItemKind::File)
            FillOnDemand(item);
    }
    return 1;
}

const wchar_t* VDirectoryTreeView::GetItemPath(VString& out, HTREEITEM item, const wchar_t* separator)
{
    if (item == TVI_ROOT)
        out.Clear();
    else
        VTreeView::GetItemPath(out, item, separator);
    if (!rootFolder.IsEmpty())
        out.Prepend(rootFolder.Buffer());
    return out.Buffer();
}

const wchar_t* VDirectoryTreeView::GetItemText(VString& out, HTREEITEM item, uint32_t maxChars)
{
    item = ResolveItem(item);
    if (VTreeView::GetItemText(out, item, maxChars) == nullptr)
        return nullptr;
    if (rootFolder.IsEmpty() && IsRootItem(item)) {
        // "System (C:)" reads as "C:".
        const int32_t colon = out.FindChar(L':');
        if (colon >= 1) {
            VString drive = out.Mid(static_cast<uint32_t>(colon - 1), 2);
            out.Assign(drive);
        }
    }
    return out.Buffer();
}

int VDirectoryTreeView::OnItemExpanded(NMTREEVIEWW* info, LRESULT* result)
{
    // Drive items keep their drive pictures.
    if (rootFolder.IsEmpty() && info != nullptr && info->itemNew.hItem != nullptr &&
        IsRootItem(info->itemNew.hItem))
        return 0;
    return VTreeView::OnItemExpanded(info, result);
}

void VDirectoryTreeView::PopulateChildren(HTREEITEM item)
{
    item = ResolveItem(item);
    if (item == nullptr)
        return;
    // Files have nothing below them.
    if (item != TVI_ROOT) {
        LPARAM data = 0;
        if (GetItemData(item, data) && data == DirectoryItemKind::File)
            return;
    }
    VWaitCursor wait;

    VString path;
    GetItemPath(path, item, L"\\");
    if (path.IsEmpty())
        return;
    // Names are sorted while they are collected: ascending, without case.
    VSortedStringLinkedList folderNames;
    VSortedStringLinkedList fileNames;
    folderNames.flags.bits = VSortedStringLinkedList::Ascending;
    fileNames.flags.bits = VSortedStringLinkedList::Ascending;

    // One listing per pass; the enumerator copies the path (dropping a
    // trailing '\'), holds system error boxes back and clears itself after.
    VRecursiveDirectoryEnumerator enumerator;
    if (options.IsSet(TreeOption::Folders))
        enumerator.EnumerateFolder(path.Buffer(), this, kFoldersSentinel, &folderNames, nullptr);
    if (options.IsSet(TreeOption::Files)) {
        bool cutFlag = !options.IsSet(TreeOption::Extensions);
        void* cutExtension = &cutFlag;
        if (filePatterns.IsEmpty()) {
            enumerator.EnumerateFolder(path.Buffer(), this, nullptr, cutExtension, &fileNames);
        } else {
            const wchar_t* patterns = filePatterns.Buffer();
            const uint32_t length = filePatterns.GetLength();
            uint32_t start = 0;
            while (start <= length) {
                uint32_t end = start;
                while (end < length && patterns[end] != L'\\')
                    ++end;
                if (end == length && start == length)
                    break;  // an empty last piece is not used
                VString pattern(L"*");
                if (end > start)
                    pattern.Append(patterns + start, end - start);
                enumerator.EnumerateFolder(path.Buffer(), this, pattern.Buffer(), cutExtension, &fileNames);
                start = end + 1;
            }
        }
    }

    // Folders, then files, each in list order.
    const bool bold = options.IsSet(TreeOption::BoldFolders);
    for (VLinkedListItem* node = folderNames.head; node != nullptr; node = node->next) {
        auto* name = static_cast<VLinkedListStringItem*>(node);
        HTREEITEM folder = InsertItem(item, name->String(), GetItemImage(nullptr, DirectoryItemKind::Folder, true, false),
                                      DirectoryItemKind::Folder, bold);
        if (folder != nullptr)
            InsertPlaceholder(folder);
    }
    for (VLinkedListItem* node = fileNames.head; node != nullptr; node = node->next) {
        auto* name = static_cast<VLinkedListStringItem*>(node);
        InsertItem(item, name->String(), GetItemImage(nullptr, DirectoryItemKind::File, false, false),
                   DirectoryItemKind::File, false);
    }
}

bool VDirectoryTreeView::OnFoundEntry(const wchar_t*, const wchar_t*, const WIN32_FIND_DATAW& findData, bool isFolder,
                                      void* user1, void* user2)
{
    auto* list = static_cast<VSortedStringLinkedList*>(isFolder ? user1 : user2);
    if (list == nullptr)
        return true;
    VString name;
    name.Assign(findData.cFileName, static_cast<uint32_t>(wcsnlen(findData.cFileName, MAX_PATH)));
    if (!isFolder && user1 != nullptr && *static_cast<const bool*>(user1)) {
        const int32_t dot = name.ReverseFindChar(L'.');
        if (dot >= 0)
            name.SetCharAt(static_cast<uint32_t>(dot), L'\0');
    }
    if (list->flags.IsSet(VSortedStringLinkedList::Unique) && list->Find(name.String()) != nullptr)
        return true;
    auto* entry = new (std::nothrow) VLinkedListStringItem(name.String());
    if (entry != nullptr && !list->Add(entry))
        delete entry;
    return true;
}

void VDirectoryTreeView::GetDriveDisplayName(VString& out, const wchar_t* driveRoot)
{
    // Built afresh, so a drive without a readable label never shows the
    // label or letter some earlier drive left in out.
    out.Clear();
    std::vector<wchar_t> label(1024, L'\0');
    if (GetVolumeInformationW(driveRoot, label.data(), static_cast<DWORD>(label.size()), nullptr, nullptr, nullptr,
                              nullptr, 0)) {
        label.back() = L'\0';
        out.Assign(label.data());
    }
    if (driveRoot != nullptr) {
        if (!out.IsEmpty())
            out.AppendChar(L' ');
        out.AppendChar(L'(');
        out.Append(driveRoot, static_cast<uint32_t>(wcsnlen(driveRoot, 2)));
        out.AppendChar(L')');
    }
}

HTREEITEM VDirectoryTreeView::FindDriveItem(const wchar_t* path)
{
    if (!rootFolder.IsEmpty() || path == nullptr || path[0] == 0)
        return nullptr;
    VString key;
    key.Assign(path, static_cast<uint32_t>(wcsnlen(path, 2)));
    for (HTREEITEM item = GetFirstChild(TVI_ROOT); item != nullptr; item = GetNextSibling(item)) {
        VString text;
        if (GetItemText(text, item, 0) != nullptr && text.Find(key.Buffer(), false) >= 0)
            return item;
    }
    return nullptr;
}

bool VDirectoryTreeView::InsertDrives(const wchar_t* driveRoot)
{
    std::vector<wchar_t> roots;
    if (driveRoot == nullptr) {
        const DWORD needed = GetLogicalDriveStringsW(0, nullptr);
        if (needed > 0) {
            roots.assign(static_cast<size_t>(needed) + 1, L'\0');
            const DWORD written = GetLogicalDriveStringsW(needed + 1, roots.data());
            // A drive added between the two calls: no complete list this time.
            if (written == 0 || written > needed)
                roots.clear();
        }
    } else {
        roots.assign(driveRoot, driveRoot + std::wcslen(driveRoot));
    }
    roots.push_back(L'\0');
    roots.push_back(L'\0');

    for (const wchar_t* root = roots.data(); *root != 0; root += std::wcslen(root) + 1) {
        const UINT type = GetDriveTypeW(root);
        uint32_t needs = 0;
        switch (type) {
        case DRIVE_REMOTE:
            needs = TreeOption::RemoteDrives;
            break;
        case DRIVE_REMOVABLE:
            needs = TreeOption::RemovableDrives;
            break;
        case DRIVE_FIXED:
            needs = TreeOption::FixedDrives;
            break;
        case DRIVE_CDROM:
            needs = TreeOption::CdRomDrives;
            break;
        case DRIVE_RAMDISK:
            needs = TreeOption::RamDrives;
            break;
        default:
            break;  // unknown kinds are always listed
        }
        if (needs != 0 && !options.IsSet(needs))
            continue;
        VString text;
        GetDriveDisplayName(text, root);
        const LPARAM data = (type < 2 || type > 6) ? DirectoryItemKind::RemovableDrive : static_cast<LPARAM>(type);
        HTREEITEM drive = InsertItem(TVI_ROOT, text.String(), static_cast<int>(data + 1), data, false);
        if (drive != nullptr)
            InsertPlaceholder(drive);
    }
    return hwnd != nullptr && SendMessageW(hwnd, TVM_GETCOUNT, 0, 0) > 0;
}
