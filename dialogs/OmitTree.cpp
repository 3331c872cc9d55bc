#include "OmitTree.h"

#include <algorithm>
#include <iterator>
#include <cwchar>
#include <new>
#include <string>

#include "Path.h"

namespace {

bool IsLeftOut(int stateImage)
{
    return stateImage == kOmittedStateImage || stateImage == kLeftOutWithStateImage;
}

// A folder's path in its folder as a run spells it; a tree of the drives
// starts at a drive's root ("C:\").
std::wstring ChildPath(const std::wstring& folder, const wchar_t* name)
{
    if (folder.empty())
        return std::wstring(name) + L"\\";
    return JoinPath(folder.c_str(), name).String();
}

enum class Entered { Yes, LinkBack, No };
using Checks = std::vector<ListDir*>;

// Enters the folder in every check as a run would: LinkBack for a link back
// to a folder above it, which a run does not follow; No where memory ran
// short, or there is nothing to check with.
Entered EnterAll(const Checks& checks, const wchar_t* path, DWORD attributes)
{
    for (size_t i = 0; i < checks.size(); ++i) {
        if (checks[i]->EnterFolder(path, attributes))
            continue;
        const bool linkBack = !checks[i]->OutOfMemory();
        while (i-- > 0)
            checks[i]->LeaveFolder();
        return linkBack ? Entered::LinkBack : Entered::No;
    }
    return checks.empty() ? Entered::No : Entered::Yes;
}

void LeaveAll(const Checks& checks)
{
    for (ListDir* check : checks)
        check->LeaveFolder();
}

// Leaves a folder entered with EnterAll, also when a walk below it fails.
struct Inside {
    const Checks& checks;
    ~Inside() { LeaveAll(checks); }
};

// Adds the texts of the entries that leave a folder out to why; textOf
// answers null for an entry that does not count. True when any does.
bool AddWhy(const LeftOutBy& by, const std::function<const wchar_t*(uint32_t)>& textOf, LeftOutWhy& why)
{
    const auto add = [&](const std::vector<uint32_t>& positions, std::vector<std::wstring>& into) {
        const size_t before = into.size();
        for (uint32_t position : positions) {
            const wchar_t* text = textOf(position);
            if (text != nullptr && std::find(into.begin(), into.end(), text) == into.end())
                into.emplace_back(text);
        }
        return into.size() > before;
    };
    const bool itself = add(by.itself, why.itself);
    const bool target = add(by.target, why.target);
    if (target)
        why.targetPath = WithoutLongPathPrefix(by.targetPath.c_str()).String();
    return itself || target;
}

// "A", "A and B", "A, B and C", "A, B and 2 more".
std::wstring NameAll(const std::vector<std::wstring>& texts,
                     const std::function<std::wstring(const std::wstring&)>& spell)
{
    constexpr size_t kNamed = 3;
    const size_t named = texts.size() <= kNamed ? texts.size() : kNamed - 1;
    std::wstring names;
    for (size_t i = 0; i < named; ++i) {
        if (i > 0)
            names += i + 1 == named && named == texts.size() ? L" and " : L", ";
        names += spell(texts[i]);
    }
    if (named < texts.size())
        names += L" and " + std::to_wstring(texts.size() - named) + L" more";
    return names;
}

std::wstring AsStored(const std::wstring& text)
{
    return text;
}

}  // namespace

std::wstring DescribeWhy(const LeftOutWhy& why, const std::function<std::wstring(const std::wstring&)>& spell)
{
    std::wstring text;
    if (!why.target.empty()) {
        text = L"the link leads into " + spell(why.targetPath) + L", which " + NameAll(why.target, spell) +
               (why.target.size() == 1 ? L" leaves out" : L" leave out");
    }
    if (!why.itself.empty()) {
        if (!text.empty())
            text += L"; ";
        text += (why.itself.size() == 1 ? L"the entry " : L"the entries ") + NameAll(why.itself, spell) +
                (why.itself.size() == 1 ? L" names it too" : L" name it too");
    }
    return text;
}

// --- the walk of the folders shown ---------------------------------------------------

// The marks of the folders the walk meets in folders the page lists.
class MyDirectoryTreeView::Marking : public Visitor {
public:
    explicit Marking(MyDirectoryTreeView& tree) : tree_(tree) {}

    bool Meet(const Shown& folder) override
    {
        LeftOutWhy why;
        if (folder.mark == kOmittedStateImage)
            tree_.dimmed.erase(folder.item);
        else if (tree_.storedCheck && tree_.storedCheck->PatternLeavesOut(folder.path.c_str()))
            tree_.Dim(folder.item, DimmedBy::Pattern);
        else if (tree_.KeptEntryLeavesOut(folder.path, folder.data, why))
            tree_.Dim(folder.item, DimmedBy::Entry, nullptr, DescribeWhy(why, AsStored));
        else {
            tree_.dimmed.erase(folder.item);
            tree_.SetMark(folder.item, kListedStateImage);
            return true;
        }
        tree_.MarkBelow(folder.item, folder.path, nullptr);
        return false;
    }

    void NotEntered(HTREEITEM item, bool linkBack) override
    {
        // Where memory ran short the marks below stay as they are.
        if (linkBack)
            tree_.MarkBelow(item, std::wstring(), item);
    }

private:
    MyDirectoryTreeView& tree_;
};

// The folders without a red cross that a list leaves out by its entries.
class MyDirectoryTreeView::Asking : public Visitor {
public:
    Asking(ListDir& check, const std::vector<const wchar_t*>& texts, std::vector<ListedButLeftOut>& found)
        : check_(check), texts_(texts), found_(found)
    {
    }

    bool Meet(const Shown& folder) override
    {
        // Those with a red cross, and those a pattern leaves out, show it.
        if (folder.mark == kOmittedStateImage || check_.PatternLeavesOut(folder.path.c_str()))
            return false;
        LeftOutBy by;
        if (!check_.LeavesOut(folder.path.c_str(), folder.data, by))
            return true;
        ListedButLeftOut hit{folder.item, folder.below, LeftOutWhy()};
        AddWhy(by, [&](uint32_t position) { return position < texts_.size() ? texts_[position] : nullptr; },
               hit.why);
        found_.push_back(std::move(hit));
        return false;
    }

    void NotEntered(HTREEITEM, bool) override {}

private:
    ListDir& check_;
    const std::vector<const wchar_t*>& texts_;
    std::vector<ListedButLeftOut>& found_;
};

template <typename Each>
void MyDirectoryTreeView::ForEachShown(HTREEITEM parent, const Each& each)
{
    const Node* level = NodeOf(parent);
    if (level == nullptr)
        return;
    for (const HTREEITEM child : level->children) {
        const Node* node = NodeOf(child);
        if (node != nullptr)
            each(child, *node);
    }
}

void MyDirectoryTreeView::Walk(const Checks& checks, Visitor& visitor)
{
    // A tree of the drives is noted when first walked.
    const Node* top = NodeOf(TVI_ROOT);
    if (top == nullptr || !top->filled)
        NoteLevel(TVI_ROOT);
    const std::wstring folder = listedRoot.IsEmpty() ? std::wstring() : std::wstring(listedRoot.String());
    if (folder.empty()) {
        WalkBelow(checks, TVI_ROOT, folder, std::wstring(), visitor);
        return;
    }
    if (EnterAll(checks, folder.c_str(), INVALID_FILE_ATTRIBUTES) != Entered::Yes)
        return;
    const Inside inside{checks};
    WalkBelow(checks, TVI_ROOT, folder, std::wstring(), visitor);
}

void MyDirectoryTreeView::WalkBelow(const Checks& checks, HTREEITEM parent, const std::wstring& folder,
                                   const std::wstring& below, Visitor& visitor)
{
    ForEachShown(parent, [&](HTREEITEM child, const Node& node) {
        const std::wstring path = ChildPath(folder, node.name.c_str());
        const std::wstring childBelow = below.empty() ? node.name : below + L"\\" + node.name;
        WIN32_FIND_DATAW data;
        if (!FindData(node, path, data))
            return;  // gone meanwhile: nothing to publish
        if (!visitor.Meet({child, path, childBelow, data, node.mark}) || !node.filled || node.children.empty())
            return;
        const Entered entered = EnterAll(checks, path.c_str(), data.dwFileAttributes);
        if (entered != Entered::Yes) {
            visitor.NotEntered(child, entered == Entered::LinkBack);
            return;
        }
        const Inside inside{checks};
        WalkBelow(checks, child, path, childBelow, visitor);
    });
}

bool MyDirectoryTreeView::FindData(const Node& node, const std::wstring& path, WIN32_FIND_DATAW& data) const
{
    ZeroMemory(&data, sizeof(data));
    wcsncpy(data.cFileName, node.name.c_str(), MAX_PATH - 1);
    if (node.searched) {
        data.dwFileAttributes = node.found.attributes;
        wmemcpy(data.cAlternateFileName, node.found.shortName, 14);
        return true;
    }
    if (node.drive) {
        // A drive: its root has no search entry.
        data.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
        return true;
    }
    const HANDLE search = FindFirstFileW(LongPathForm(path.c_str()).String(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

void MyDirectoryTreeView::NoteLevel(HTREEITEM parent)
{
    Node& level = nodes[parent];
    level.children.clear();
    level.filled = true;
    wchar_t text[1024];
    for (HTREEITEM child = GetFirstChild(parent); child != nullptr; child = GetNextSibling(child)) {
        TVITEMW record{};
        record.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_STATE | TVIF_PARAM;
        record.hItem = child;
        record.stateMask = TVIS_STATEIMAGEMASK;
        record.pszText = text;
        record.cchTextMax = static_cast<int>(std::size(text));
        text[0] = 0;
        if (!SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record)) ||
            record.lParam == LazyPlaceholder || text[0] == 0)
            continue;  // the placeholder of a folder not opened
        Node& node = nodes[child];
        node.parent = parent;
        node.mark = static_cast<int>((record.state & TVIS_STATEIMAGEMASK) >> 12);
        node.drive = record.lParam != DirectoryItemKind::Folder && record.lParam != DirectoryItemKind::File;
        node.name = text;
        VString drive;
        // A drive reads as its letter and colon.
        if (node.drive && GetItemText(drive, child) != nullptr)
            node.name = drive.String();
        const auto seen = levelFound.find(text);
        if (seen != levelFound.end()) {
            node.searched = true;
            node.found = seen->second;
        }
        level.children.push_back(child);
    }
}

const MyDirectoryTreeView::Node* MyDirectoryTreeView::NodeOf(HTREEITEM item) const
{
    const auto node = nodes.find(item);
    return node != nodes.end() ? &node->second : nullptr;
}

int MyDirectoryTreeView::MarkOf(HTREEITEM item) const
{
    const Node* node = NodeOf(item);
    return node != nullptr ? node->mark : StateImage(item);
}

// --- watching the list ---------------------------------------------------------------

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
    storedCheck.reset(new (std::nothrow) ListDir(options));
    if (!storedCheck) {
        // Nothing shows checked then, and OK takes no entry off.
        CountFailedAllocation();
        return;
    }
    listedRoot = listedFolder;
    storedCheck->SetListingRoot(listedRoot);
    try {
        for (VLinkedListItem* node = list.head; node != nullptr; node = node->next)
            storedTexts.push_back(static_cast<VLinkedListStringItem*>(node)->Buffer());
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();
        StopWatching();
    }
}

void MyDirectoryTreeView::StopWatching()
{
    storedCheck.reset();
    tickedCheck.reset();
    tickedList.DeleteAll();
    storedTexts.clear();
    tickedTexts.clear();
    dropped.clear();
}

bool MyDirectoryTreeView::WalkAsARun(const ListDir::FolderVisit& visit)
{
    if (!storedCheck || storedCheck->OutOfMemory() || filling)
        return false;
    storedCheck->WalkFolders(listedRoot.Buffer(), visit);
    return !storedCheck->OutOfMemory();
}

MyDirectoryTreeView::Checks MyDirectoryTreeView::MarkChecks() const
{
    Checks checks;
    for (ListDir* check : {storedCheck.get(), tickedCheck.get()}) {
        if (check != nullptr)
            checks.push_back(check);
    }
    return checks;
}

std::vector<bool> MyDirectoryTreeView::Dropped(bool marks) const
{
    std::vector<bool> result(storedTexts.size(), false);
    for (const auto& shown : leftOut) {
        if ((marks ? MarkOf(shown.first) : StateImage(shown.first)) == kOmittedStateImage)
            continue;
        for (uint32_t position : shown.second) {
            if (position < result.size())
                result[position] = true;
        }
    }
    return result;
}

namespace {

// Whether an entry OK keeps is among those that left the folder out.
bool KeptAmong(const std::vector<uint32_t>& positions, const std::vector<bool>& dropped)
{
    return std::any_of(positions.begin(), positions.end(),
                       [&](uint32_t position) { return !(position < dropped.size() && dropped[position]); });
}

}  // namespace

bool MyDirectoryTreeView::NeedsOwnEntry(HTREEITEM item, const std::vector<bool>& droppedNow, bool marks) const
{
    if ((marks ? MarkOf(item) : StateImage(item)) != kOmittedStateImage)
        return false;
    const auto shown = leftOut.find(item);
    return shown == leftOut.end() || !KeptAmong(shown->second, droppedNow);
}

void MyDirectoryTreeView::CollectTicked(const std::vector<bool>& droppedNow, bool marks, std::vector<VString>& into)
{
    // Only a folder ticked here, or one the stored list showed checked, can
    // have the red cross: no walk of the whole tree.
    const auto add = [&](HTREEITEM item) {
        if (!NeedsOwnEntry(item, droppedNow, marks))
            return;
        VString path;
        GetItemPath(path, item, L"\\");
        into.push_back(path);
    };
    for (HTREEITEM item : ticked) {
        if (leftOut.count(item) == 0)
            add(item);
    }
    for (const auto& shown : leftOut)
        add(shown.first);
}

void MyDirectoryTreeView::UpdateTicked()
{
    dropped = Dropped(true);
    std::vector<VString> paths;
    CollectTicked(dropped, true, paths);
    tickedCheck.reset();
    tickedList.DeleteAll();
    tickedTexts.clear();
    if (paths.empty())
        return;
    tickedList.flags.bits = VSortedStringLinkedList::Ascending;
    for (const VString& path : paths) {
        auto* entry = new VLinkedListStringItem(path.Buffer());
        if (!tickedList.Add(entry))
            delete entry;
    }
    for (VLinkedListItem* node = tickedList.head; node != nullptr; node = node->next)
        tickedTexts.push_back(static_cast<VLinkedListStringItem*>(node)->Buffer());
    ListDirOptions options;
    options.omitFolders = &tickedList;
    tickedCheck.reset(new ListDir(options));
    tickedCheck->SetListingRoot(listedRoot);
}

bool MyDirectoryTreeView::KeptEntryLeavesOut(const std::wstring& path, const WIN32_FIND_DATAW& data,
                                             LeftOutWhy& why)
{
    bool left = false;
    LeftOutBy by;
    if (storedCheck && storedCheck->LeavesOut(path.c_str(), data, by)) {
        left = AddWhy(by,
                      [&](uint32_t position) -> const wchar_t* {
                          const bool kept = position < storedTexts.size() &&
                                            !(position < dropped.size() && dropped[position]);
                          return kept ? storedTexts[position] : nullptr;
                      },
                      why);
    }
    if (tickedCheck && tickedCheck->LeavesOut(path.c_str(), data, by)) {
        const auto tickedText = [&](uint32_t position) {
            return position < tickedTexts.size() ? tickedTexts[position] : nullptr;
        };
        left = AddWhy(by, tickedText, why) || left;
    }
    return left;
}

// --- filling a level -----------------------------------------------------------------

struct MyDirectoryTreeView::Level {
    Checks checks;
    size_t entered = 0;            // folders entered in the checks
    bool whole = false;            // the level's own folder among them
    HTREEITEM linkBack = nullptr;  // the link back above it, which a run does not follow
    std::wstring folder;           // the level's folder as a run spells it
};

void MyDirectoryTreeView::EnterLevel(HTREEITEM item, Level& level)
{
    level.checks = MarkChecks();
    // The levels from the listed folder down, entered as a run enters them,
    // so that a folder below a link is matched where the link leads.
    std::vector<HTREEITEM> chain;
    for (HTREEITEM at = item; at != nullptr && at != TVI_ROOT; at = GetParentItem(at))
        chain.push_back(at);
    std::wstring folder = listedRoot.IsEmpty() ? std::wstring() : std::wstring(listedRoot.String());
    const auto enter = [&](DWORD attributes) {
        const Entered entered = EnterAll(level.checks, folder.c_str(), attributes);
        level.entered += entered == Entered::Yes ? 1 : 0;
        return entered;
    };
    if (!folder.empty() && enter(INVALID_FILE_ATTRIBUTES) != Entered::Yes)
        return;
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        VString name;
        if (GetItemText(name, *at) == nullptr)
            return;
        folder = ChildPath(folder, name.String());
        const Node* node = NodeOf(*at);
        const Entered entered =
            enter(node != nullptr && node->searched ? node->found.attributes : INVALID_FILE_ATTRIBUTES);
        if (entered == Entered::LinkBack)
            level.linkBack = *at;
        if (entered != Entered::Yes)
            return;
    }
    level.folder = folder;
    level.whole = !folder.empty();
}

void MyDirectoryTreeView::LeaveLevel(Level& level)
{
    for (; level.entered > 0; --level.entered)
        LeaveAll(level.checks);
}

bool MyDirectoryTreeView::OnFoundEntry(const wchar_t* fullPath, const wchar_t* pattern,
                                       const WIN32_FIND_DATAW& findData, bool isFolder, void* user1, void* user2)
{
    const bool goOn = VDirectoryTreeView::OnFoundEntry(fullPath, pattern, findData, isFolder, user1, user2);
    if (!isFolder || !filling)
        return goOn;
    try {
        Found entry{findData.dwFileAttributes, {}};
        wmemcpy(entry.shortName, findData.cAlternateFileName, 14);
        levelFound[std::wstring(findData.cFileName, wcsnlen(findData.cFileName, MAX_PATH))] = entry;
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();  // searched again when the marks need it
    }
    return goOn;
}

void MyDirectoryTreeView::PopulateChildren(HTREEITEM item)
{
    item = ResolveItem(item);
    if (item == nullptr)
        return;
    if (filling) {
        // A level filled while another is: its marks follow at the next click.
        VDirectoryTreeView::PopulateChildren(item);
        NoteLevel(item);
        return;
    }
    filling = true;
    Level level;
    bool newEntry = false;
    try {
        EnterLevel(item, level);
        levelFound.clear();
        VDirectoryTreeView::PopulateChildren(item);
        NoteLevel(item);
        newEntry = MarkLevel(item, level);
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();  // shown as they stand; OK takes no entry off for them
    }
    LeaveLevel(level);
    levelFound.clear();
    filling = false;
    // A folder shown checked whose entries an untick takes off keeps out by
    // an entry of its own, which may leave out other folders shown.
    if (newEntry)
        RefreshMarks();
}

bool MyDirectoryTreeView::MarkLevel(HTREEITEM item, const Level& level)
{
    if (level.linkBack != nullptr) {
        MarkBelow(item, std::wstring(), level.linkBack);
        return false;
    }
    const bool heldLeftOut = item != TVI_ROOT && IsLeftOut(MarkOf(item));
    bool newEntry = false;
    Marking marking(*this);
    VString itemBelow;
    if (item != TVI_ROOT)
        VTreeView::GetItemPath(itemBelow, item, L"\\");
    ForEachShown(item, [&](HTREEITEM child, const Node& node) {
        WIN32_FIND_DATAW data;
        const std::wstring path = ChildPath(level.folder, node.name.c_str());
        if (!level.whole || !FindData(node, path, data))
            return;
        // The stored list's own entries show inside a folder left out too.
        std::vector<uint32_t> positions;
        if (storedCheck && storedCheck->LeavesOut(path.c_str(), data, &positions)) {
            newEntry = newEntry || !KeptAmong(positions, dropped);
            leftOut[child] = std::move(positions);
            MarkOmitted(child);
        }
        if (!heldLeftOut) {
            const std::wstring below = itemBelow.IsEmpty() ? node.name : itemBelow.String() + (L"\\" + node.name);
            marking.Meet({child, path, below, data, node.mark});
        }
    });
    if (heldLeftOut)
        MarkBelow(item, level.folder, nullptr);
    return newEntry;
}

// --- marks -----------------------------------------------------------------------------

void MyDirectoryTreeView::MarkBelow(HTREEITEM parent, const std::wstring& folder, HTREEITEM linkBack)
{
    ForEachShown(parent, [&](HTREEITEM child, const Node& node) {
        const std::wstring path = linkBack != nullptr ? std::wstring() : ChildPath(folder, node.name.c_str());
        if (linkBack != nullptr)
            Dim(child, DimmedBy::LinkBack, linkBack);
        else if (node.mark == kOmittedStateImage)
            dimmed.erase(child);
        else if (storedCheck && storedCheck->PatternLeavesOut(path.c_str()))
            Dim(child, DimmedBy::Pattern);
        else
            Dim(child, DimmedBy::Holder);
        MarkBelow(child, path, linkBack);
    });
}

void MyDirectoryTreeView::SetMark(HTREEITEM item, int image, bool askControl)
{
    const auto node = nodes.find(item);
    if ((node != nodes.end() && !askControl ? node->second.mark : StateImage(item)) == image)
        return;  // no repaint
    TVITEMW record{};
    record.mask = TVIF_HANDLE | TVIF_STATE;
    record.hItem = item;
    record.stateMask = TVIS_STATEIMAGEMASK;
    record.state = INDEXTOSTATEIMAGEMASK(image);
    SendMessageW(hwnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&record));
    if (node != nodes.end())
        node->second.mark = image;
}

void MyDirectoryTreeView::Dim(HTREEITEM item, DimmedBy by, HTREEITEM link, std::wstring why)
{
    dimmed[item] = Dimmed{by, link, std::move(why)};
    SetMark(item, kLeftOutWithStateImage);
}

void MyDirectoryTreeView::MarkOmitted(HTREEITEM item)
{
    ticked.insert(item);
    // Asked from outside, the control's own mark counts.
    SetMark(item, kOmittedStateImage, true);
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

const Dimmed* MyDirectoryTreeView::DimmedReason(HTREEITEM item) const
{
    const auto reason = dimmed.find(item);
    return reason != dimmed.end() ? &reason->second : nullptr;
}

void MyDirectoryTreeView::Toggle(HTREEITEM item)
{
    if (item == nullptr)
        return;
    if (MarkOf(item) == kOmittedStateImage)
        SetMark(item, kListedStateImage);
    else
        MarkOmitted(item);
    // Below a link back to a folder above, the tick goes again with the
    // marks: the page lists nothing there.
    RefreshMarks();
}

void MyDirectoryTreeView::RefreshMarks()
{
    if (hwnd == nullptr || filling)
        return;
    try {
        UpdateTicked();
        Marking marking(*this);
        Walk(MarkChecks(), marking);
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();  // the marks stay as far as they came
    }
}

int MyDirectoryTreeView::OnDeleteItem(NMTREEVIEWW* info, LRESULT* result)
{
    if (info != nullptr) {
        const HTREEITEM item = info->itemOld.hItem;
        leftOut.erase(item);
        ticked.erase(item);
        dimmed.erase(item);
        const auto node = nodes.find(item);
        if (node != nodes.end()) {
            // Levels go whole: the one it was in is shown again when filled.
            const auto level = nodes.find(node->second.parent);
            if (level != nodes.end()) {
                level->second.children.clear();
                level->second.filled = false;
            }
            nodes.erase(node);
        }
    }
    return VDirectoryTreeView::OnDeleteItem(info, result);
}

bool MyDirectoryTreeView::FindListedLeftOutBy(const VSortedStringLinkedList& list,
                                              std::vector<ListedButLeftOut>& found)
{
    // A tree of the drives: no page lists it.
    if (listedRoot.IsEmpty())
        return true;
    ListDirOptions options;
    options.omitFolders = &list;
    // The patterns as the marks follow them.
    if (storedCheck)
        options.omitPattern = storedCheck->omitPattern;
    std::unique_ptr<ListDir> check(new (std::nothrow) ListDir(options));
    if (!check) {
        CountFailedAllocation();
        return false;
    }
    check->SetListingRoot(listedRoot);
    try {
        std::vector<const wchar_t*> texts;
        for (VLinkedListItem* node = list.head; node != nullptr; node = node->next)
            texts.push_back(static_cast<VLinkedListStringItem*>(node)->Buffer());
        Asking asking(*check, texts, found);
        Walk({check.get()}, asking);
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();
    }
    return !check->OutOfMemory();
}

// --- the mouse, the keyboard and the tips ------------------------------------------

LRESULT MyDirectoryTreeView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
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

std::wstring MyDirectoryTreeView::InfoTip(HTREEITEM item)
{
    const Dimmed* reason = DimmedReason(item);
    if (reason == nullptr || StateImage(item) != kLeftOutWithStateImage)
        return std::wstring();
    const auto pathOf = [&](HTREEITEM at) {
        VString path;
        return std::wstring(VTreeView::GetItemPath(path, at, L"\\") != nullptr ? path.String() : L"");
    };
    const std::wstring ownEntry = L"keep it out by an entry of its own, tick it.";
    switch (reason->by) {
    case DimmedBy::Holder:
        for (HTREEITEM holder = GetParentItem(item); holder != nullptr; holder = GetParentItem(holder)) {
            if (IsChecked(holder)) {
                const std::wstring path = pathOf(holder);
                return L"Left out of the page with " + path + L", which holds it. To publish it, untick " + path +
                       L"; to " + ownEntry;
            }
        }
        return L"Left out of the page with " + pathOf(GetParentItem(item)) +
               L", which holds it (its tip says why). To " + ownEntry;
    case DimmedBy::Pattern:
        return std::wstring(L"Left out of the page by an omit pattern. To publish it, change the patterns on the "
                            L"Omit Pattern page; to ") +
               ownEntry;
    case DimmedBy::Entry:
        return L"Left out of the page: " + reason->why + L". To " + ownEntry;
    case DimmedBy::LinkBack:
        return L"Not on the page: " + pathOf(reason->link) +
               L" is a link back to a folder above it, which the page does not follow. Tick or untick this "
               L"folder where the tree shows it without the link.";
    }
    return std::wstring();
}

LRESULT MyDirectoryTreeView::OnReflectedNotify(NMHDR* header, LRESULT* result)
{
    if (header == nullptr || header->code != TVN_GETINFOTIPW)
        return VDirectoryTreeView::OnReflectedNotify(header, result);
    auto* tip = reinterpret_cast<NMTVGETINFOTIPW*>(header);
    if (tip->pszText == nullptr || tip->cchTextMax <= 0)
        return VDirectoryTreeView::OnReflectedNotify(header, result);
    try {
        infoTip = InfoTip(tip->hItem);
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();
        infoTip.clear();
    }
    if (infoTip.empty())
        return VDirectoryTreeView::OnReflectedNotify(header, result);
    wcsncpy(tip->pszText, infoTip.c_str(), static_cast<size_t>(tip->cchTextMax) - 1);
    tip->pszText[tip->cchTextMax - 1] = 0;
    *result = 0;
    return -1;
}
