#include "OmitSheet.h"

#include <cwchar>
#include <new>
#include <string>

#include "AppModule.h"
#include "Application.h"
#include "Ddx.h"
#include "DialogSupport.h"
#include "OmitFolders.h"
#include "Path.h"
#include "resource.h"

namespace {

// Transparent pixels of the tree's pictures.
constexpr COLORREF kTreeMaskColour = RGB(0, 128, 128);

bool IsLeftOut(int stateImage)
{
    return stateImage == kOmittedStateImage || stateImage == kLeftOutWithStateImage;
}

HIMAGELIST LoadTreeImages(int bitmapId)
{
    return ImageList_LoadImageW(GetAppResources(), MAKEINTRESOURCEW(bitmapId), 16, 0, kTreeMaskColour, IMAGE_BITMAP,
                                LR_DEFAULTCOLOR);
}

}  // namespace

// --- MyDirectoryTreeView -----------------------------------------------------------

MyDirectoryTreeView::~MyDirectoryTreeView() = default;

bool MyDirectoryTreeView::PreCreateWindow(CREATESTRUCTW& params)
{
    params.dwExStyle |= WS_EX_CLIENTEDGE;
    return true;
}

void MyDirectoryTreeView::WatchOmitList(const VSortedStringLinkedList& list, const VString& listedFolder,
                                        const VString& patterns)
{
    StopWatching();
    ListDirOptions options;
    options.omitFolders = &list;
    options.omitPattern = patterns;
    omitCheck.reset(new (std::nothrow) ListDir(options));
    if (!omitCheck) {
        // Nothing shows checked then, and OK takes no entry off.
        CountFailedAllocation();
        return;
    }
    listedRoot = listedFolder;
    omitCheck->SetListingRoot(listedRoot);
}

void MyDirectoryTreeView::StopWatching()
{
    LeaveLevel();
    omitCheck.reset();
}

bool MyDirectoryTreeView::WalkAsARun(const ListDir::FolderVisit& visit)
{
    if (!omitCheck || omitCheck->OutOfMemory() || filling)
        return false;
    omitCheck->WalkFolders(listedRoot.Buffer(), visit);
    return !omitCheck->OutOfMemory();
}

bool MyDirectoryTreeView::EnterLevel(HTREEITEM item)
{
    levelListed = false;
    levelLeftOut.clear();
    levelPatternLeftOut.clear();
    if (!omitCheck || omitCheck->OutOfMemory())
        return false;
    // The levels from the listed folder down, entered as a run enters them,
    // so that a folder below a link is matched where the link leads.
    VString relative;
    if (item != TVI_ROOT)
        VTreeView::GetItemPath(relative, item, L"\\");
    std::wstring folder(listedRoot.IsEmpty() ? L"" : listedRoot.String());
    auto enter = [&]() {
        if (!omitCheck->EnterFolder(folder.c_str(), INVALID_FILE_ATTRIBUTES))
            return false;
        ++levelsEntered;
        return true;
    };
    if (!folder.empty() && !enter())
        return false;
    const wchar_t* pieces = relative.IsEmpty() ? L"" : relative.String();
    while (*pieces != 0) {
        const wchar_t* end = std::wcschr(pieces, L'\\');
        const size_t length = end != nullptr ? static_cast<size_t>(end - pieces) : std::wcslen(pieces);
        if (length > 0) {
            const std::wstring piece(pieces, length);
            // A tree of the drives starts at a drive's root ("C:\").
            if (folder.empty())
                folder = piece + L"\\";
            else
                folder = JoinPath(folder.c_str(), piece.c_str()).String();
            if (!enter())
                return false;
        }
        pieces += length + (end != nullptr ? 1 : 0);
    }
    if (folder.empty())
        return false;
    levelFolder = folder;
    levelListed = true;
    return true;
}

void MyDirectoryTreeView::LeaveLevel()
{
    for (; levelsEntered > 0 && omitCheck; --levelsEntered)
        omitCheck->LeaveFolder();
    levelsEntered = 0;
    levelListed = false;
}

bool MyDirectoryTreeView::OnFoundEntry(const wchar_t* fullPath, const wchar_t* pattern,
                                       const WIN32_FIND_DATAW& findData, bool isFolder, void* user1, void* user2)
{
    const bool goOn = VDirectoryTreeView::OnFoundEntry(fullPath, pattern, findData, isFolder, user1, user2);
    if (!isFolder || !levelListed)
        return goOn;
    try {
        const std::wstring name(findData.cFileName, wcsnlen(findData.cFileName, MAX_PATH));
        std::wstring path = levelFolder;
        if (path.back() != L'\\')
            path += L'\\';
        path += name;
        std::vector<uint32_t> positions;
        if (omitCheck->LeavesOut(path.c_str(), findData, &positions))
            levelLeftOut[name] = std::move(positions);
        else if (omitCheck->PatternLeavesOut(path.c_str()))
            levelPatternLeftOut.insert(name);
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();  // shown unchecked; OK then takes no entry off for it
    }
    return goOn;
}

void MyDirectoryTreeView::PopulateChildren(HTREEITEM item)
{
    item = ResolveItem(item);
    if (item == nullptr)
        return;
    if (filling) {
        // A level filled while another is: shown unchecked, the other's
        // folders untouched.
        const bool outerListed = levelListed;
        levelListed = false;
        VDirectoryTreeView::PopulateChildren(item);
        levelListed = outerListed;
        RefreshMarks(item);
        return;
    }
    filling = true;
    try {
        EnterLevel(item);
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();  // shown unchecked; OK takes no entry off for them
        levelListed = false;
    }
    VDirectoryTreeView::PopulateChildren(item);
    LeaveLevel();
    filling = false;
    std::map<std::wstring, std::vector<uint32_t>> found;
    found.swap(levelLeftOut);
    std::set<std::wstring> byPattern;
    byPattern.swap(levelPatternLeftOut);
    for (HTREEITEM child = GetFirstChild(item); child != nullptr && !(found.empty() && byPattern.empty());
         child = GetNextSibling(child)) {
        VString name;
        if (VTreeView::GetItemText(name, child) == nullptr)
            continue;
        try {
            const auto shown = found.find(name.String());
            if (shown != found.end()) {
                leftOut[child] = shown->second;
                MarkOmitted(child);
            } else if (byPattern.count(name.String()) != 0) {
                patternLeftOut.insert(child);
            }
        } catch (const std::bad_alloc&) {
            CountFailedAllocation();
        }
    }
    RefreshMarks(item);
}

int MyDirectoryTreeView::OnDeleteItem(NMTREEVIEWW* info, LRESULT* result)
{
    if (info != nullptr) {
        leftOut.erase(info->itemOld.hItem);
        patternLeftOut.erase(info->itemOld.hItem);
    }
    return VDirectoryTreeView::OnDeleteItem(info, result);
}

void MyDirectoryTreeView::SetStateImage(HTREEITEM item, int image)
{
    TVITEMW record{};
    record.mask = TVIF_HANDLE | TVIF_STATE;
    record.hItem = item;
    record.stateMask = TVIS_STATEIMAGEMASK;
    record.state = INDEXTOSTATEIMAGEMASK(image);
    SendMessageW(hwnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&record));
}

void MyDirectoryTreeView::MarkOmitted(HTREEITEM item)
{
    SetStateImage(item, kOmittedStateImage);
}

int MyDirectoryTreeView::StateImage(HTREEITEM item) const
{
    const LRESULT state = SendMessageW(hwnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK);
    return static_cast<int>((state & TVIS_STATEIMAGEMASK) >> 12);
}

bool MyDirectoryTreeView::IsChecked(HTREEITEM item) const
{
    return StateImage(item) == kOmittedStateImage;
}

void MyDirectoryTreeView::RefreshMarks(HTREEITEM parent)
{
    const bool parentLeftOut = parent != nullptr && parent != TVI_ROOT && IsLeftOut(StateImage(parent));
    for (HTREEITEM child = GetFirstChild(parent); child != nullptr; child = GetNextSibling(child)) {
        LPARAM data = LazyPlaceholder;
        if (!GetItemData(child, data) || data == LazyPlaceholder)
            continue;
        if (!IsChecked(child)) {
            const bool dimmed = parentLeftOut || patternLeftOut.count(child) != 0;
            SetStateImage(child, dimmed ? kLeftOutWithStateImage : kListedStateImage);
        }
        RefreshMarks(child);
    }
}

void MyDirectoryTreeView::Toggle(HTREEITEM item)
{
    if (item == nullptr)
        return;
    if (!IsChecked(item)) {
        MarkOmitted(item);
        RefreshMarks(item);
        return;
    }
    // Unticked: what the page then does with it, worked out with its
    // siblings' marks (which stay as they are).
    SetStateImage(item, kListedStateImage);
    const HTREEITEM parent = GetParentItem(item);
    const bool parentLeftOut = parent != nullptr && IsLeftOut(StateImage(parent));
    if (parentLeftOut || patternLeftOut.count(item) != 0)
        SetStateImage(item, kLeftOutWithStateImage);
    RefreshMarks(item);
}

HTREEITEM MyDirectoryTreeView::LeftOutWith(HTREEITEM item) const
{
    for (HTREEITEM parent = GetParentItem(item); parent != nullptr; parent = GetParentItem(parent)) {
        if (IsChecked(parent))
            return parent;
    }
    return nullptr;
}

bool MyDirectoryTreeView::FindListedLeftOutBy(const VSortedStringLinkedList& list,
                                              std::vector<ListedButLeftOut>& found)
{
    // A tree of the drives: no page lists it.
    if (listedRoot.IsEmpty())
        return true;
    ListDirOptions options;
    options.omitFolders = &list;
    std::unique_ptr<ListDir> check(new (std::nothrow) ListDir(options));
    if (!check) {
        CountFailedAllocation();
        return false;
    }
    check->SetListingRoot(listedRoot);
    const std::wstring top = listedRoot.String();
    if (check->EnterFolder(top.c_str(), INVALID_FILE_ATTRIBUTES)) {
        try {
            FindListedLeftOutBelow(*check, TVI_ROOT, top, std::wstring(), found);
        } catch (const std::bad_alloc&) {
            CountFailedAllocation();
        }
        check->LeaveFolder();
    }
    return !check->OutOfMemory();
}

void MyDirectoryTreeView::FindListedLeftOutBelow(ListDir& check, HTREEITEM parent, const std::wstring& folder,
                                                 const std::wstring& below, std::vector<ListedButLeftOut>& found)
{
    // Only folders with an empty box, and those below them: the others show
    // already that the page leaves them out.
    for (HTREEITEM child = GetFirstChild(parent); child != nullptr && !check.OutOfMemory();
         child = GetNextSibling(child)) {
        VString name;
        if (StateImage(child) != kListedStateImage || VTreeView::GetItemText(name, child) == nullptr)
            continue;
        const std::wstring path = JoinPath(folder.c_str(), name.String()).String();
        WIN32_FIND_DATAW data{};
        const HANDLE search = FindFirstFileW(LongPathForm(path.c_str()).String(), &data);
        if (search == INVALID_HANDLE_VALUE)
            continue;  // gone meanwhile: nothing to publish
        FindClose(search);
        const std::wstring childBelow = below.empty() ? std::wstring(name.String()) : below + L"\\" + name.String();
        LeftOutBy why;
        if (check.LeavesOut(path.c_str(), data, why)) {
            found.push_back({child, childBelow, std::move(why)});
            continue;
        }
        LPARAM data0 = LazyPlaceholder;
        const HTREEITEM first = GetFirstChild(child);
        if (first == nullptr || !GetItemData(first, data0) || data0 == LazyPlaceholder)
            continue;  // not opened: nothing shown below it
        if (check.EnterFolder(path.c_str(), data.dwFileAttributes)) {
            FindListedLeftOutBelow(check, child, path, childBelow, found);
            check.LeaveFolder();
        }
    }
}

LRESULT MyDirectoryTreeView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The control would cycle through every picture of the state list (or
    // leave a third one as it is): each click sets the mark itself.
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        TVHITTESTINFO hit{};
        hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        SendMessageW(window, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.hItem != nullptr && (hit.flags & TVHT_ONITEMSTATEICON) != 0) {
            SetFocus(window);
            Toggle(hit.hItem);
            return 0;
        }
        break;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            Toggle(GetSelectedItem());
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == L' ')
            return 0;
        break;
    default:
        break;
    }
    return VDirectoryTreeView::WindowProc(window, message, wParam, lParam);
}

LRESULT MyDirectoryTreeView::OnReflectedNotify(NMHDR* header, LRESULT* result)
{
    if (header == nullptr || header->code != TVN_GETINFOTIPW)
        return VDirectoryTreeView::OnReflectedNotify(header, result);
    auto* tip = reinterpret_cast<NMTVGETINFOTIPW*>(header);
    if (tip->pszText == nullptr || tip->cchTextMax <= 0 || StateImage(tip->hItem) != kLeftOutWithStateImage)
        return VDirectoryTreeView::OnReflectedNotify(header, result);
    try {
        const HTREEITEM with = LeftOutWith(tip->hItem);
        if (with != nullptr) {
            VString path;
            VTreeView::GetItemPath(path, with, L"\\");
            infoTip = std::wstring(L"Left out of the page with ") + path.String() +
                      L", which holds it. To publish it, untick " + path.String() +
                      L"; to keep it out by an entry of its own, tick it.";
        } else {
            infoTip = L"Left out of the page by an omit pattern. To publish it, change the patterns on the "
                      L"Omit Pattern page; to keep it out by an entry of its own, tick it.";
        }
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();
        return VDirectoryTreeView::OnReflectedNotify(header, result);
    }
    wcsncpy(tip->pszText, infoTip.c_str(), static_cast<size_t>(tip->cchTextMax) - 1);
    tip->pszText[tip->cchTextMax - 1] = 0;
    *result = 0;
    return -1;
}

// --- MyPropertyPage ------------------------------------------------------------------

MyPropertyPage::MyPropertyPage(const VString& rootFolder)
    : listedFolder(ListedFolder(rootFolder.Buffer()))
{
    root = CanonicalPath(listedFolder.Buffer());
    pageDescriptor.hInstance = GetAppResources();
    pageDescriptor.pszTemplate = MAKEINTRESOURCEW(IDD_OMIT_FOLDERS);
}

MyPropertyPage::~MyPropertyPage()
{
    ReleaseImageLists();
}

bool MyPropertyPage::OnInitialUpdate()
{
    // Folders and drives only.
    tree.options.bits &= ~static_cast<uint32_t>(TreeOption::Files);
    CreateTree();
    SetImageLists();
    if (tree.hwnd)
        tree.WatchOmitList(omitFolders, listedFolder, patterns);
    FillTree();
    CheckOmittedFolders();
    return VPropertyPage::OnInitialUpdate();
}

void MyPropertyPage::CreateTree()
{
    // Tips say why a dimmed folder is left out.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                        TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS | TVS_INFOTIP;
    if (tree.Create(this, VRect(), style, WC_TREEVIEWW, nullptr, IDC_OMIT_TREE))
        SetClientWindow(&tree);
}

void MyPropertyPage::SetImageLists()
{
    if (!tree.hwnd)
        return;
    normalImages = LoadTreeImages(IDB_TREE_IMAGES);
    if (normalImages)
        SendMessageW(tree.hwnd, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(normalImages));
    SetWindowLongW(tree.hwnd, GWL_STYLE, GetWindowLongW(tree.hwnd, GWL_STYLE) | TVS_CHECKBOXES);
    stateImages = LoadTreeImages(IDB_TREE_STATES);
    if (!stateImages)
        return;
    // The system's own check boxes are ours to destroy once replaced.
    auto systemBoxes = reinterpret_cast<HIMAGELIST>(
        SendMessageW(tree.hwnd, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(stateImages)));
    if (systemBoxes && systemBoxes != stateImages)
        ImageList_Destroy(systemBoxes);
}

void MyPropertyPage::FillTree()
{
    if (!tree.hwnd)
        return;
    if (root.IsEmpty()) {
        tree.InsertDrives();
        return;
    }
    tree.rootFolder.Assign(root);
    if (root.CharAt(root.GetLength() - 1) != L'\\')
        tree.rootFolder.AppendChar(L'\\');
    tree.PopulateChildren(TVI_ROOT);
}

void MyPropertyPage::CheckOmittedFolders()
{
    if (!tree.hwnd)
        return;
    // The levels that lead to an entry placed below the root by its text are
    // filled, so that its folder shows from the start; whether a folder
    // shows checked is the listing's decision, made as its level is filled.
    // Earlier versions stored the root as typed ("C:\Fav\\" + "\" + name).
    for (VLinkedListItem* node = omitFolders.head; node; node = node->next) {
        const VString below =
            PathBelowRoot(CanonicalPath(static_cast<VLinkedListStringItem*>(node)->Buffer()), root);
        if (below.IsEmpty())
            continue;
        bool found = false;
        tree.FindItemByPath(below.Buffer(), nullptr, L'\\', false, &found);
    }
}

bool MyPropertyPage::OnOK()
{
    if (tree.hwnd && IsWindow(tree.hwnd) && !KeepWhatTheTreeShows())
        return false;
    ReadDialogData();
    return true;
}

bool MyPropertyPage::KeepWhatTheTreeShows()
{
    const size_t count = static_cast<size_t>(omitFolders.count > 0 ? omitFolders.count : 0);
    std::vector<VLinkedListItem*> nodes;
    std::vector<VLinkedListStringItem*> fresh;
    bool whole = true;
    bool anyDropped = false;
    auto forget = [&]() {
        for (VLinkedListStringItem* entry : fresh)
            delete entry;
        fresh.clear();
        dropped.clear();
        added.clear();
    };
    {
        // OK's walk takes a while on a large tree.
        VWaitCursor wait;
        try {
            // A folder unchecked is published: every entry that left it out goes.
            dropped.assign(count, false);
            for (const auto& shown : tree.leftOut) {
                if (tree.IsChecked(shown.first))
                    continue;
                for (uint32_t position : shown.second) {
                    if (position < count) {
                        dropped[position] = true;
                        anyDropped = true;
                    }
                }
            }
            added.clear();
            CollectCheckedFolders(TVI_ROOT);
            whole = !anyDropped || KeepOutWhatTheDroppedLeftOut();
            if (whole) {
                nodes.reserve(count);
                for (VLinkedListItem* node = omitFolders.head; node; node = node->next)
                    nodes.push_back(node);
                fresh.reserve(added.size());
                for (const VString& path : added) {
                    auto* entry = new VLinkedListStringItem(path.Buffer());
                    fresh.push_back(entry);
                }
            }
        } catch (const std::bad_alloc&) {
            CountFailedAllocation();
            whole = false;
        }
    }
    if (whole && (anyDropped || !fresh.empty())) {
        std::vector<VLinkedListItem*> kept;
        try {
            for (size_t i = 0; i < nodes.size(); ++i) {
                if (i >= dropped.size() || !dropped[i])
                    kept.push_back(nodes[i]);
            }
        } catch (const std::bad_alloc&) {
            CountFailedAllocation();
            whole = false;
        }
        if (whole && !MayStand(kept, fresh)) {
            // Back to the sheet, its ticks as the user left them.
            forget();
            return false;
        }
    }
    // The check reads the list's texts, which change below.
    tree.StopWatching();
    if (!whole) {
        // The list stays as it was rather than lose an entry or publish a
        // folder nobody unchecked.
        forget();
        return true;
    }
    // From here on nothing is allocated: the kept entries go back in their
    // order, as they were stored.
    omitFolders.Reset();
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (i < dropped.size() && dropped[i])
            delete nodes[i];
        else
            omitFolders.AddNode(nodes[i]);
    }
    for (VLinkedListStringItem* entry : fresh) {
        if (!omitFolders.Add(entry))
            delete entry;
    }
    fresh.clear();
    forget();
    return true;
}

bool MyPropertyPage::MayStand(const std::vector<VLinkedListItem*>& kept,
                              const std::vector<VLinkedListStringItem*>& fresh)
{
    std::vector<MyDirectoryTreeView::ListedButLeftOut> found;
    std::wstring text;
    try {
        VSortedStringLinkedList list;
        list.flags.bits = VSortedStringLinkedList::Ascending;
        for (VLinkedListItem* node : kept)
            list.Add(new VLinkedListStringItem(static_cast<VLinkedListStringItem*>(node)->Buffer()));
        for (VLinkedListStringItem* entry : fresh)
            list.Add(new VLinkedListStringItem(entry->Buffer()));
        {
            VWaitCursor wait;
            // Could not be told: the list stands, as it did before the check.
            if (!tree.FindListedLeftOutBy(list, found) || found.empty())
                return true;
        }
        std::vector<const wchar_t*> entries;
        for (VLinkedListItem* node = list.head; node; node = node->next)
            entries.push_back(static_cast<VLinkedListStringItem*>(node)->Buffer());
        auto named = [&](const std::vector<uint32_t>& positions) {
            std::wstring names;
            for (uint32_t position : positions) {
                if (position >= entries.size())
                    continue;
                if (!names.empty())
                    names += L" and ";
                names += entries[position];
            }
            return names;
        };
        // A few are named: the box must fit on the screen.
        constexpr size_t kNamed = 5;
        text = L"These folders show an empty box, but the list OK would keep still leaves them out of the page:\n";
        for (size_t i = 0; i < found.size() && i < kNamed; ++i) {
            const LeftOutBy& why = found[i].why;
            text += L"\n" + found[i].below + L":";
            if (!why.target.empty()) {
                text += L" the link leads into ";
                text += WithoutLongPathPrefix(why.targetPath.c_str()).String();
                text += L", which " + named(why.target) + L" leaves out.";
            }
            if (!why.itself.empty())
                text += L" the entry " + named(why.itself) + L" names it too.";
        }
        if (found.size() > kNamed)
            text += L"\n... and " + std::to_wstring(found.size() - kNamed) + L" more.";
        text += L"\n\nKeep the list as it stands, with these folders left out (Yes), or go back to the sheet (No)?";
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();
        return true;
    }
    return ShowMessage(hwnd, text.c_str(), GetAppTitle(), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) == IDYES;
}

bool MyPropertyPage::KeepOutWhatTheDroppedLeftOut()
{
    // A tree of the drives: no page lists it.
    if (root.IsEmpty())
        return true;
    std::unordered_map<std::wstring, HTREEITEM> shown;
    NoteShownFolders(TVI_ROOT, std::wstring(), shown);
    return tree.WalkAsARun([&](const wchar_t* below, const std::vector<uint32_t>& leavingOut) {
        const auto found = shown.find(below);
        const HTREEITEM item = found != shown.end() ? found->second : nullptr;
        // A folder checked is added with everything below it.
        if (item != nullptr && tree.IsChecked(item))
            return false;
        if (leavingOut.empty())
            return true;
        for (uint32_t position : leavingOut) {
            if (position < dropped.size() && !dropped[position])
                return false;  // an entry that stays leaves it out
        }
        // Unchecked by the user: published, with what lies below it.
        if (item != nullptr && tree.leftOut.count(item) != 0)
            return true;
        // Nobody unchecked it: it stays out by an entry of its own.
        VString path(tree.rootFolder);
        path.Append(below);
        added.push_back(path);
        return false;
    });
}

void MyPropertyPage::NoteShownFolders(HTREEITEM parent, const std::wstring& below,
                                      std::unordered_map<std::wstring, HTREEITEM>& shown)
{
    for (HTREEITEM child = tree.GetFirstChild(parent); child; child = tree.GetNextSibling(child)) {
        VString name;
        if (tree.VTreeView::GetItemText(name, child) == nullptr)
            continue;  // the placeholder of a folder not opened
        std::wstring path = below.empty() ? std::wstring(name.String()) : below + L"\\" + name.String();
        NoteShownFolders(child, path, shown);
        shown.emplace(std::move(path), child);
    }
}

void MyPropertyPage::CollectCheckedFolders(HTREEITEM parent)
{
    for (HTREEITEM child = tree.GetFirstChild(parent); child; child = tree.GetNextSibling(child)) {
        if (tree.IsChecked(child)) {
            // Left out by an entry that stays: nothing to add.
            bool stillLeftOut = false;
            const auto shown = tree.leftOut.find(child);
            if (shown != tree.leftOut.end()) {
                for (uint32_t position : shown->second)
                    stillLeftOut = stillLeftOut || (position < dropped.size() && !dropped[position]);
            }
            if (!stillLeftOut) {
                VString path;
                tree.GetItemPath(path, child, L"\\");
                added.push_back(path);
            }
        }
        CollectCheckedFolders(child);
    }
}

void MyPropertyPage::OnDestroy()
{
    ReleaseImageLists();
    VPropertyPage::OnDestroy();
}

void MyPropertyPage::ReleaseImageLists()
{
    if (tree.hwnd && IsWindow(tree.hwnd)) {
        SendMessageW(tree.hwnd, TVM_SETIMAGELIST, TVSIL_STATE, 0);
        SendMessageW(tree.hwnd, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    }
    if (stateImages)
        ImageList_Destroy(stateImages);
    if (normalImages)
        ImageList_Destroy(normalImages);
    stateImages = nullptr;
    normalImages = nullptr;
}

// --- OmitPatternPage ----------------------------------------------------------------

OmitPatternPage::OmitPatternPage()
{
    pageDescriptor.hInstance = GetAppResources();
    pageDescriptor.pszTemplate = MAKEINTRESOURCEW(IDD_OMIT_PATTERN);
}

OmitPatternPage::~OmitPatternPage() = default;

bool OmitPatternPage::OnInitialUpdate()
{
    HWND edit = GetDlgItem(hwnd, IDC_OMIT_PATTERN);
    if (toolTip.CreateFor(this) && edit)
        toolTip.AddTool(edit, IDC_OMIT_PATTERN);
    return VPropertyPage::OnInitialUpdate();
}

void OmitPatternPage::BindPatterns(VString* patterns)
{
    boundPatterns = patterns;
    AddDialogData(GetDlgItem(hwnd, IDC_OMIT_PATTERN), DdxDataType::String, patterns);
    WriteDialogData();
}

bool OmitPatternPage::OnOK()
{
    VPropertyPage::OnOK();
    // Patterns stay on one line: a break could never match a path and would
    // break the settings file.
    if (boundPatterns)
        boundPatterns->Assign(OneLine(boundPatterns->Buffer(), L';'));
    return true;
}

// --- MyPropertySheet -----------------------------------------------------------------

MyPropertySheet::MyPropertySheet(const VString& rootFolder) : treePage(rootFolder)
{
    AddPage(&treePage);
    AddPage(&patternPage);
}

MyPropertySheet::~MyPropertySheet() = default;

bool MyPropertySheet::OnInitialUpdate()
{
    // The tree's marks follow the patterns stored when the sheet opened.
    treePage.patterns = pattern;
    PrepareSheet(*this, IDS_OMIT_SHEET_TITLE, startPage);
    patternPage.BindPatterns(&pattern);
    return VPropertySheet::OnInitialUpdate();
}
