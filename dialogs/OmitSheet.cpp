#include "OmitSheet.h"

#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "AppModule.h"
#include "Application.h"
#include "Art.h"
#include "Ddx.h"
#include "DialogSupport.h"
#include "OmitFolders.h"
#include "Path.h"
#include "art/program_art.h"
#include "resource.h"

namespace {

// Transparent pixels of the tree's pictures.
constexpr COLORREF kTreeMaskColour = kArtMaskColour;

HIMAGELIST LoadTreeImages(int bitmapId)
{
    return LoadArtImageList(MAKEINTRESOURCEW(bitmapId), kTreeMaskColour);
}

}  // namespace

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
    ShowOmittedFolders();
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

void MyPropertyPage::ShowOmittedFolders()
{
    if (!tree.hwnd)
        return;
    // The levels that lead to an entry placed below the root by its text are
    // filled, so that its folder shows from the start; whether a folder
    // shows omitted is the listing's decision, made as its level is filled.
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
    if (tree.hwnd && IsWindow(tree.hwnd) && !StoreWhatTheTreeShows())
        return false;
    ReadDialogData();
    return true;
}

bool MyPropertyPage::StoreWhatTheTreeShows()
{
    VSortedStringLinkedList next;
    next.flags.bits = omitFolders.flags.bits;
    bool whole = false;
    bool changed = false;
    {
        // OK's walk takes a while on a large tree.
        VWaitCursor wait;
        whole = tree.ListToStore(next, &changed);
    }
    // Back to the sheet, its ticks as the user left them.
    if (whole && changed && !MayStand(next))
        return false;
    // The check reads the list's texts, which change below.
    tree.StopWatching();
    // Not worked out whole, the list stays as it was rather than lose an
    // entry or publish a folder nobody unticked.
    if (!whole || !changed)
        return true;
    VLinkedListItem* node = next.head;
    next.Reset();
    omitFolders.DeleteAll();
    while (node != nullptr) {
        VLinkedListItem* following = node->next;
        omitFolders.AddNode(node);
        node = following;
    }
    return true;
}

namespace {

// Cuts long paths in the middle ("C:\Users\...\Private"), as Windows' own
// boxes do, so that none is wider than a third of the work area in the font
// of message boxes: a box does not break a path that has no blank, and would
// grow off the screen.
class PathCut {
public:
    explicit PathCut(HWND window)
    {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
            widest = (monitor.rcWork.right - monitor.rcWork.left) / 3;
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
            font = CreateFontIndirectW(&metrics.lfMessageFont);
        dc = CreateCompatibleDC(nullptr);
        if (dc != nullptr && font != nullptr)
            oldFont = SelectObject(dc, font);
    }
    ~PathCut()
    {
        if (oldFont != nullptr)
            SelectObject(dc, oldFont);
        if (dc != nullptr)
            DeleteDC(dc);
        if (font != nullptr)
            DeleteObject(font);
    }
    PathCut(const PathCut&) = delete;
    PathCut& operator=(const PathCut&) = delete;

    std::wstring operator()(const std::wstring& path) const
    {
        if (dc == nullptr || widest <= 0)
            return path;
        // The cut text comes back in the buffer, which has room for "...".
        std::wstring text = path;
        text.resize(path.size() + 4);
        RECT area{0, 0, widest, 1000};
        DrawTextW(dc, &text[0], static_cast<int>(path.size()), &area,
                  DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS | DT_END_ELLIPSIS | DT_MODIFYSTRING);
        text.resize(wcsnlen(text.c_str(), text.size()));
        return text;
    }

private:
    int widest = 0;
    HFONT font = nullptr;
    HDC dc = nullptr;
    HGDIOBJ oldFont = nullptr;
};

// The question before OK keeps a list that leaves out folders shown without
// a red cross: which and why, a few of them, each path cut to fit.
std::wstring StillLeftOutQuestion(const std::vector<MyDirectoryTreeView::ListedButLeftOut>& found, HWND window)
{
    const PathCut cut(window);
    const bool one = found.size() == 1;
    std::wstring text = one ? L"This folder has no red cross of its own, but the page would still leave it out:\n"
                            : L"These " + std::to_wstring(found.size()) +
                                  L" folders have no red cross of their own, but the page would still leave them "
                                  L"out:\n";
    constexpr size_t kNamed = 5;
    for (size_t i = 0; i < found.size() && i < kNamed; ++i) {
        LeftOutWhy why = found[i].why;
        for (std::vector<std::wstring>* texts : {&why.itself, &why.target}) {
            for (std::wstring& entry : *texts)
                entry = cut(entry);
        }
        why.targetPath = cut(why.targetPath);
        text += L"\n" + cut(found[i].below) + L": " + DescribeWhy(why) + L".";
    }
    const size_t more = found.size() > kNamed ? found.size() - kNamed : 0;
    if (more > 0)
        text += L"\n... and " + std::to_wstring(more) + (more == 1 ? L" more folder." : L" more folders.");
    text += one ? L"\n\nStore the list anyway, with this folder left out (Yes), or go back to the sheet (No)?"
                : L"\n\nStore the list anyway, with these folders left out (Yes), or go back to the sheet (No)?";
    return text;
}

}  // namespace

bool MyPropertyPage::MayStand(const VSortedStringLinkedList& list)
{
    std::wstring text;
    try {
        std::vector<MyDirectoryTreeView::ListedButLeftOut> found;
        {
            VWaitCursor wait;
            // Could not be told: the list stands, as it did before the check.
            if (!tree.FindListedLeftOutBy(list, found) || found.empty())
                return true;
        }
        text = StillLeftOutQuestion(found, hwnd);
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();
        return true;
    }
    // No, the default, goes back to the sheet.
    return ShowMessage(hwnd, text.c_str(), GetAppTitle(), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) == IDYES;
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
