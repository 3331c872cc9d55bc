#include "OmitSheet.h"

#include <cwchar>
#include <new>

#include "AppModule.h"
#include "Ddx.h"
#include "DialogSupport.h"
#include "OmitFolders.h"
#include "Path.h"
#include "resource.h"

namespace {

// Transparent pixels of the tree's pictures.
constexpr COLORREF kTreeMaskColour = RGB(0, 128, 128);

HIMAGELIST LoadTreeImages(int bitmapId)
{
    return ImageList_LoadImageW(GetAppResources(), MAKEINTRESOURCEW(bitmapId), 16, 0, kTreeMaskColour, IMAGE_BITMAP,
                                LR_DEFAULTCOLOR);
}

}  // namespace

// --- MyDirectoryTreeView -----------------------------------------------------------

bool MyDirectoryTreeView::PreCreateWindow(CREATESTRUCTW& params)
{
    params.dwExStyle |= WS_EX_CLIENTEDGE;
    return true;
}

// --- MyPropertyPage ------------------------------------------------------------------

MyPropertyPage::MyPropertyPage(const VString& rootFolder) : root(CanonicalPath(rootFolder.Buffer()))
{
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
    FillTree();
    CheckOmittedFolders();
    return VPropertyPage::OnInitialUpdate();
}

void MyPropertyPage::CreateTree()
{
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                        TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS;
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
    // An entry is found in whatever spelling it was stored (earlier versions
    // stored the root as typed, "C:\Fav\\" + "\" + name); OK stores it as the
    // tree names it.
    for (VLinkedListItem* node = omitFolders.head; node; node = node->next) {
        const VString below =
            PathBelowRoot(CanonicalPath(static_cast<VLinkedListStringItem*>(node)->Buffer()), root);
        if (below.IsEmpty())
            continue;
        bool found = false;
        HTREEITEM item = tree.FindItemByPath(below.Buffer(), nullptr, L'\\', false, &found);
        if (item && found)
            MarkOmitted(item);
    }
}

void MyPropertyPage::MarkOmitted(HTREEITEM item)
{
    TVITEMW record{};
    record.mask = TVIF_HANDLE | TVIF_STATE;
    record.hItem = item;
    record.stateMask = TVIS_STATEIMAGEMASK;
    record.state = INDEXTOSTATEIMAGEMASK(kOmittedStateImage);
    SendMessageW(tree.hwnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&record));
}

bool MyPropertyPage::IsChecked(HTREEITEM item) const
{
    const LRESULT state = SendMessageW(tree.hwnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK);
    return ((state & TVIS_STATEIMAGEMASK) >> 12) == kOmittedStateImage;
}

bool MyPropertyPage::OnOK()
{
    omitFolders.DeleteAll();
    if (tree.hwnd && IsWindow(tree.hwnd))
        CollectCheckedFolders(TVI_ROOT);
    ReadDialogData();
    return true;
}

void MyPropertyPage::CollectCheckedFolders(HTREEITEM parent)
{
    for (HTREEITEM child = tree.GetFirstChild(parent); child; child = tree.GetNextSibling(child)) {
        if (IsChecked(child)) {
            VString path;
            tree.GetItemPath(path, child, L"\\");
            auto* entry = new (std::nothrow) VLinkedListStringItem(path.Buffer());
            if (entry && !omitFolders.Add(entry))
                delete entry;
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
    PrepareSheet(*this, IDS_OMIT_SHEET_TITLE, startPage);
    patternPage.BindPatterns(&pattern);
    return VPropertySheet::OnInitialUpdate();
}
