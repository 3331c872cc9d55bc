#include "OmitSheet.h"

#include <algorithm>
#include <cwchar>
#include <functional>
#include <new>
#include <string>

#include "AppModule.h"
#include "Application.h"
#include "Art.h"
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
            dropped = tree.DroppedEntries();
            anyDropped = std::find(dropped.begin(), dropped.end(), true) != dropped.end();
            added.clear();
            CollectCheckedFolders();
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

namespace {

// Cuts texts in the middle ("C:\Users\...\Private") so that none is wider
// than a third of the work area in the font of message boxes: a box does not
// break a path that has no blank, and would grow off the screen.
class MiddleCut {
public:
    explicit MiddleCut(HWND window)
    {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
            widest = (monitor.rcWork.right - monitor.rcWork.left) / 3;
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
            font = CreateFontIndirectW(&metrics.lfMessageFont);
        dc = GetDC(nullptr);
        if (dc != nullptr && font != nullptr)
            oldFont = SelectObject(dc, font);
    }
    ~MiddleCut()
    {
        if (oldFont != nullptr)
            SelectObject(dc, oldFont);
        if (dc != nullptr)
            ReleaseDC(nullptr, dc);
        if (font != nullptr)
            DeleteObject(font);
    }
    MiddleCut(const MiddleCut&) = delete;
    MiddleCut& operator=(const MiddleCut&) = delete;

    std::wstring operator()(const std::wstring& text) const
    {
        if (dc == nullptr || widest <= 0 || Fits(text))
            return text;
        // The most units kept, half from each end, that still fit.
        size_t low = 0;
        size_t high = text.size();
        while (low + 1 < high) {
            const size_t middle = (low + high) / 2;
            (Fits(Cut(text, middle)) ? low : high) = middle;
        }
        return Cut(text, low);
    }

private:
    bool Fits(const std::wstring& text) const
    {
        SIZE size{};
        return GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) && size.cx <= widest;
    }
    // The first and last units of text, kept of them in all, around "...";
    // a character of two units is kept whole or not at all.
    static std::wstring Cut(const std::wstring& text, size_t kept)
    {
        size_t head = kept - kept / 2;
        size_t tail = text.size() - kept / 2;
        if (head > 0 && IS_HIGH_SURROGATE(text[head - 1]))
            --head;
        if (tail < text.size() && IS_LOW_SURROGATE(text[tail]))
            ++tail;
        return text.substr(0, head) + L"..." + text.substr(tail);
    }

    int widest = 0;
    HFONT font = nullptr;
    HDC dc = nullptr;
    HGDIOBJ oldFont = nullptr;
};

// The question before OK keeps a list that leaves out folders shown without
// a red cross: which and why, a few of them, each path cut to fit.
std::wstring StillLeftOutQuestion(const std::vector<MyDirectoryTreeView::ListedButLeftOut>& found, HWND window)
{
    const MiddleCut cut(window);
    const bool one = found.size() == 1;
    std::wstring text = one ? L"This folder has no red cross of its own, but the page would still leave it out:\n"
                            : L"These " + std::to_wstring(found.size()) +
                                  L" folders have no red cross of their own, but the page would still leave them "
                                  L"out:\n";
    constexpr size_t kNamed = 5;
    for (size_t i = 0; i < found.size() && i < kNamed; ++i)
        text += L"\n" + cut(found[i].below) + L": " + DescribeWhy(found[i].why, std::cref(cut)) + L".";
    const size_t more = found.size() > kNamed ? found.size() - kNamed : 0;
    if (more > 0)
        text += L"\n... and " + std::to_wstring(more) + (more == 1 ? L" more folder." : L" more folders.");
    text += one ? L"\n\nStore the list anyway, with this folder left out (Yes), or go back to the sheet (No)?"
                : L"\n\nStore the list anyway, with these folders left out (Yes), or go back to the sheet (No)?";
    return text;
}

}  // namespace

bool MyPropertyPage::MayStand(const std::vector<VLinkedListItem*>& kept,
                              const std::vector<VLinkedListStringItem*>& fresh)
{
    std::wstring text;
    try {
        VSortedStringLinkedList list;
        list.flags.bits = VSortedStringLinkedList::Ascending;
        for (VLinkedListItem* node : kept)
            list.Add(new VLinkedListStringItem(static_cast<VLinkedListStringItem*>(node)->Buffer()));
        for (VLinkedListStringItem* entry : fresh)
            list.Add(new VLinkedListStringItem(entry->Buffer()));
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
