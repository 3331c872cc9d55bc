#include "OmitTree.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <string>

#include "Path.h"

namespace {

// A folder's path in its folder as a run spells it; a tree of the drives
// starts at a drive's root ("C:\").
std::wstring ChildPath(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty())
        return name + L"\\";
    return JoinPath(folder.c_str(), name.c_str()).String();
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

bool Holds(const VSortedStringLinkedList& texts, const wchar_t* text)
{
    return texts.Find(text) != nullptr;
}

// Adds the texts of the entries that leave a folder out to why; textOf
// answers null for an entry that does not count. True when any does.
template <typename TextOf>
bool AddWhy(const LeftOutBy& by, const TextOf& textOf, LeftOutWhy& why)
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
std::wstring NameAll(const std::vector<std::wstring>& texts)
{
    constexpr size_t kNamed = 3;
    const size_t named = texts.size() <= kNamed ? texts.size() : kNamed - 1;
    std::wstring names;
    for (size_t i = 0; i < named; ++i) {
        if (i > 0)
            names += i + 1 == named && named == texts.size() ? L" and " : L", ";
        names += texts[i];
    }
    if (named < texts.size())
        names += L" and " + std::to_wstring(texts.size() - named) + L" more";
    return names;
}

}  // namespace

std::wstring DescribeWhy(const LeftOutWhy& why)
{
    std::wstring text;
    if (!why.target.empty()) {
        text = L"the link leads into " + why.targetPath + L", which " + NameAll(why.target) +
               (why.target.size() == 1 ? L" leaves out" : L" leave out");
    }
    if (!why.itself.empty()) {
        if (!text.empty())
            text += L"; ";
        text += (why.itself.size() == 1 ? L"the entry " : L"the entries ") + NameAll(why.itself) +
                (why.itself.size() == 1 ? L" names it too" : L" name it too");
    }
    return text;
}

// What a level being filled needs.
struct MyDirectoryTreeView::Level {
    Checks checks;
    size_t entered = 0;            // folders entered in the checks
    bool whole = false;            // the level's own folder among them
    HTREEITEM linkBack = nullptr;  // the link back above it, which a run does not follow
    std::wstring folder;           // the level's folder as a run spells it
    // What the folder search found, by name.
    std::unordered_map<std::wstring, Found> found;
};

// --- the records ---------------------------------------------------------------------

MyDirectoryTreeView::Folder* MyDirectoryTreeView::FolderOf(HTREEITEM item)
{
    const auto found = folders.find(item);
    return found != folders.end() ? &found->second : nullptr;
}

const MyDirectoryTreeView::Folder* MyDirectoryTreeView::FolderOf(HTREEITEM item) const
{
    const auto found = folders.find(item);
    return found != folders.end() ? &found->second : nullptr;
}

std::wstring MyDirectoryTreeView::RootText() const
{
    return rootFolder.IsEmpty() ? std::wstring() : std::wstring(rootFolder.String());
}

std::wstring MyDirectoryTreeView::PathBelow(HTREEITEM item) const
{
    std::wstring path;
    for (const Folder* folder = FolderOf(item); folder != nullptr && item != TVI_ROOT;
         item = folder->parent, folder = FolderOf(item))
        path = path.empty() ? folder->name : folder->name + L"\\" + path;
    return path;
}

void MyDirectoryTreeView::RecordInserted(const TVINSERTSTRUCTW& insert, HTREEITEM item)
{
    // The placeholder that gives a folder not opened its button is no folder.
    if (item == nullptr || insert.item.lParam == LazyPlaceholder)
        return;
    const HTREEITEM parent = insert.hParent != nullptr ? insert.hParent : TVI_ROOT;
    folders[parent].children.push_back(item);  // always inserted last
    Folder& folder = folders[item];
    folder.parent = parent;
    folder.name = insert.item.pszText != nullptr ? insert.item.pszText : L"";
    folder.drive = insert.item.lParam != DirectoryItemKind::Folder && insert.item.lParam != DirectoryItemKind::File;
    VString drive;
    // A drive reads as its letter and colon.
    if (folder.drive && GetItemText(drive, item) != nullptr)
        folder.name = drive.String();
    if (filling != nullptr) {
        const auto seen = filling->found.find(folder.name);
        if (seen != filling->found.end()) {
            folder.searched = true;
            folder.found = seen->second;
        }
    }
}

bool MyDirectoryTreeView::FindData(const Folder& folder, const std::wstring& path, WIN32_FIND_DATAW& data) const
{
    ZeroMemory(&data, sizeof(data));
    wcsncpy(data.cFileName, folder.name.c_str(), MAX_PATH - 1);
    if (folder.searched) {
        data.dwFileAttributes = folder.found.attributes;
        wmemcpy(data.cAlternateFileName, folder.found.shortName, 14);
        return true;
    }
    if (folder.drive) {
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

template <typename Each>
void MyDirectoryTreeView::ForEachShown(HTREEITEM parent, const Each& each)
{
    const Folder* level = FolderOf(parent);
    if (level == nullptr)
        return;
    for (const HTREEITEM child : level->children) {
        Folder* shown = FolderOf(child);
        if (shown != nullptr)
            each(child, *shown);
    }
}

// --- the marks, written through to the control --------------------------------------

void MyDirectoryTreeView::SetMark(HTREEITEM item, Folder& folder, int image)
{
    if (folder.mark == image)
        return;  // no repaint
    folder.mark = image;
    TVITEMW record{};
    record.mask = TVIF_HANDLE | TVIF_STATE;
    record.hItem = item;
    record.stateMask = TVIS_STATEIMAGEMASK;
    record.state = INDEXTOSTATEIMAGEMASK(image);
    SendMessageW(hwnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&record));
}

void MyDirectoryTreeView::Dim(HTREEITEM item, Folder& folder, DimmedBy by, HTREEITEM link, std::wstring why)
{
    folder.dimmedBy = by;
    folder.link = link;
    folder.why = std::move(why);
    // Below a link back the page lists nothing: a tick there goes.
    if (by == DimmedBy::LinkBack)
        folder.omitted = false;
    SetMark(item, folder, kLeftOutWithStateImage);
}

void MyDirectoryTreeView::Undim(HTREEITEM item, Folder& folder, int image)
{
    folder.dimmedBy = DimmedBy::None;
    folder.link = nullptr;
    folder.why.clear();
    SetMark(item, folder, image);
}

int MyDirectoryTreeView::StateImage(HTREEITEM item) const
{
    const LRESULT state = SendMessageW(hwnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK);
    return static_cast<int>((state & TVIS_STATEIMAGEMASK) >> 12);
}

bool MyDirectoryTreeView::IsChecked(HTREEITEM item) const
{
    const Folder* folder = FolderOf(item);
    return folder != nullptr && folder->omitted;
}

DimmedBy MyDirectoryTreeView::DimmedReason(HTREEITEM item) const
{
    const Folder* folder = FolderOf(item);
    return folder != nullptr ? folder->dimmedBy : DimmedBy::None;
}

void MyDirectoryTreeView::Tick(HTREEITEM item, bool omitted)
{
    Folder* folder = FolderOf(item);
    if (folder == nullptr || item == TVI_ROOT)
        return;
    folder->omitted = omitted;
    Undim(item, *folder, omitted ? kOmittedStateImage : kListedStateImage);
    RefreshMarks();
}

void MyDirectoryTreeView::Toggle(HTREEITEM item)
{
    const Folder* folder = FolderOf(item);
    if (folder != nullptr)
        Tick(item, !folder->omitted);
}

void MyDirectoryTreeView::MarkOmitted(HTREEITEM item)
{
    if (!IsChecked(item))
        Tick(item, true);
}

// --- the list OK would store -----------------------------------------------------------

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
    storedList = &list;
    listedRoot = listedFolder;
    ListDirOptions options;
    options.omitFolders = &list;
    options.omitPattern = patterns;
    storedCheck.reset(new (std::nothrow) ListDir(options));
    if (!storedCheck) {
        // Nothing shows omitted then, and OK takes no entry off.
        CountFailedAllocation();
        return;
    }
    storedCheck->SetListingRoot(listedRoot);
    try {
        for (VLinkedListItem* node = list.head; node != nullptr; node = node->next)
            storedTexts.push_back(static_cast<VLinkedListStringItem*>(node)->Buffer());
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();
        storedCheck.reset();
        storedTexts.clear();
    }
}

void MyDirectoryTreeView::StopWatching()
{
    storedCheck.reset();
    storedList = nullptr;
    storedTexts.clear();
    addedCheck.reset();
    addedList.DeleteAll();
    addedTexts.clear();
    marked.dropped.DeleteAll();
    marked.added.clear();
}

bool MyDirectoryTreeView::WorkOut(bool outOfSight, Changes& changes)
{
    // A folder unticked is published: every stored entry that left it out goes.
    std::vector<HTREEITEM> omitted;
    for (const auto& shown : folders) {
        if (shown.second.omitted) {
            omitted.push_back(shown.first);
            continue;
        }
        for (const std::wstring& text : shown.second.storedBy) {
            auto* entry = new VLinkedListStringItem(text.c_str());
            if (!changes.dropped.Add(entry))
                delete entry;  // named already
        }
    }
    // A folder omitted that no kept entry leaves out keeps out by its own.
    for (const HTREEITEM item : omitted) {
        const std::vector<std::wstring>& storedBy = FolderOf(item)->storedBy;
        if (std::all_of(storedBy.begin(), storedBy.end(),
                        [&](const std::wstring& text) { return Holds(changes.dropped, text.c_str()); }))
            changes.added.push_back(RootText() + PathBelow(item));
    }
    return !outOfSight || changes.dropped.count == 0 || AddOutOfSight(changes);
}

bool MyDirectoryTreeView::AddOutOfSight(Changes& changes)
{
    // A tree of the drives: no page lists it.
    if (listedRoot.IsEmpty())
        return true;
    if (!storedCheck || storedCheck->OutOfMemory() || filling != nullptr)
        return false;
    // The folders shown, by their paths below the listed folder.
    std::unordered_map<std::wstring, const Folder*> shown;
    for (const auto& folder : folders) {
        if (folder.first != TVI_ROOT)
            shown.emplace(PathBelow(folder.first), &folder.second);
    }
    storedCheck->WalkFolders(listedRoot.Buffer(), [&](const wchar_t* below, const std::vector<uint32_t>& leavingOut) {
        const auto found = shown.find(below);
        const Folder* folder = found != shown.end() ? found->second : nullptr;
        // A folder omitted is added with everything below it.
        if (folder != nullptr && folder->omitted)
            return false;
        if (leavingOut.empty())
            return true;
        for (uint32_t position : leavingOut) {
            if (position < storedTexts.size() && !Holds(changes.dropped, storedTexts[position]))
                return false;  // an entry that stays leaves it out
        }
        // Unticked by the user: published, with what lies below it.
        if (folder != nullptr && !folder->storedBy.empty())
            return true;
        // Nobody unticked it: it stays out by an entry of its own.
        changes.added.push_back(RootText() + below);
        return false;
    });
    return !storedCheck->OutOfMemory();
}

bool MyDirectoryTreeView::ListToStore(VSortedStringLinkedList& into, bool* changed)
{
    if (storedList == nullptr)
        return false;
    try {
        Changes changes;
        if (!WorkOut(true, changes))
            return false;
        if (changed != nullptr)
            *changed = changes.dropped.count > 0 || !changes.added.empty();
        for (VLinkedListItem* node = storedList->head; node != nullptr; node = node->next) {
            const wchar_t* text = static_cast<VLinkedListStringItem*>(node)->Buffer();
            if (!Holds(changes.dropped, text))
                into.AddNode(new VLinkedListStringItem(text));
        }
        for (const std::wstring& path : changes.added) {
            auto* entry = new VLinkedListStringItem(path.c_str());
            if (!into.Add(entry))
                delete entry;
        }
        return true;
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();
        return false;
    }
}

// --- the walk of the folders shown ---------------------------------------------------

// The marks of the folders the walk meets in folders the page lists.
class MyDirectoryTreeView::Marking final : public Visitor {
public:
    explicit Marking(MyDirectoryTreeView& tree) : tree_(tree) {}

    bool Meet(const Shown& shown) override
    {
        Folder& folder = shown.folder;
        LeftOutWhy why;
        if (folder.omitted)
            tree_.Undim(shown.item, folder, kOmittedStateImage);
        else if (tree_.storedCheck && tree_.storedCheck->PatternLeavesOut(shown.path.c_str()))
            tree_.Dim(shown.item, folder, DimmedBy::Pattern);
        else if (tree_.KeptEntryLeavesOut(shown.path, shown.data, why))
            tree_.Dim(shown.item, folder, DimmedBy::Entry, nullptr, DescribeWhy(why));
        else {
            tree_.Undim(shown.item, folder, kListedStateImage);
            return true;
        }
        tree_.MarkBelow(shown.item, shown.path, nullptr);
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

// The folders not omitted that a list leaves out by its entries.
class MyDirectoryTreeView::Asking final : public Visitor {
public:
    Asking(ListDir& check, const std::vector<const wchar_t*>& texts, std::vector<ListedButLeftOut>& found)
        : check_(check), texts_(texts), found_(found)
    {
    }

    bool Meet(const Shown& shown) override
    {
        // Those omitted, and those a pattern leaves out, show it.
        if (shown.folder.omitted || check_.PatternLeavesOut(shown.path.c_str()))
            return false;
        LeftOutBy by;
        if (!check_.LeavesOut(shown.path.c_str(), shown.data, by))
            return true;
        ListedButLeftOut hit{shown.item, shown.below, LeftOutWhy()};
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

void MyDirectoryTreeView::Walk(const Checks& checks, Visitor& visitor)
{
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
    ForEachShown(parent, [&](HTREEITEM child, Folder& shown) {
        const std::wstring path = ChildPath(folder, shown.name);
        const std::wstring childBelow = below.empty() ? shown.name : below + L"\\" + shown.name;
        WIN32_FIND_DATAW data;
        if (!FindData(shown, path, data))
            return;  // gone meanwhile: nothing to publish
        if (!visitor.Meet({child, shown, path, childBelow, data}) || shown.children.empty())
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

MyDirectoryTreeView::Checks MyDirectoryTreeView::MarkChecks() const
{
    Checks checks;
    for (ListDir* check : {storedCheck.get(), addedCheck.get()}) {
        if (check != nullptr)
            checks.push_back(check);
    }
    return checks;
}

void MyDirectoryTreeView::RefreshMarks()
{
    if (hwnd == nullptr || filling != nullptr)
        return;
    try {
        marked.dropped.DeleteAll();
        marked.added.clear();
        WorkOut(false, marked);
        addedCheck.reset();
        addedList.DeleteAll();
        addedTexts.clear();
        if (!marked.added.empty()) {
            addedList.flags.bits = VSortedStringLinkedList::Ascending;
            for (const std::wstring& path : marked.added) {
                auto* entry = new VLinkedListStringItem(path.c_str());
                if (!addedList.Add(entry))
                    delete entry;
            }
            for (VLinkedListItem* node = addedList.head; node != nullptr; node = node->next)
                addedTexts.push_back(static_cast<VLinkedListStringItem*>(node)->Buffer());
            ListDirOptions options;
            options.omitFolders = &addedList;
            addedCheck.reset(new ListDir(options));
            addedCheck->SetListingRoot(listedRoot);
        }
        Marking marking(*this);
        Walk(MarkChecks(), marking);
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();  // the marks stay as far as they came
    }
}

bool MyDirectoryTreeView::KeptEntryLeavesOut(const std::wstring& path, const WIN32_FIND_DATAW& data,
                                             LeftOutWhy& why)
{
    bool left = false;
    LeftOutBy by;
    if (storedCheck && storedCheck->LeavesOut(path.c_str(), data, by)) {
        left = AddWhy(by,
                      [&](uint32_t position) -> const wchar_t* {
                          return position < storedTexts.size() && !Holds(marked.dropped, storedTexts[position])
                                     ? storedTexts[position]
                                     : nullptr;
                      },
                      why);
    }
    if (addedCheck && addedCheck->LeavesOut(path.c_str(), data, by)) {
        const auto addedText = [&](uint32_t position) {
            return position < addedTexts.size() ? addedTexts[position] : nullptr;
        };
        left = AddWhy(by, addedText, why) || left;
    }
    return left;
}

void MyDirectoryTreeView::MarkBelow(HTREEITEM parent, const std::wstring& folder, HTREEITEM linkBack)
{
    ForEachShown(parent, [&](HTREEITEM child, Folder& shown) {
        const std::wstring path = linkBack != nullptr ? std::wstring() : ChildPath(folder, shown.name);
        if (linkBack != nullptr)
            Dim(child, shown, DimmedBy::LinkBack, linkBack);
        else if (shown.omitted)
            Undim(child, shown, kOmittedStateImage);
        else if (storedCheck && storedCheck->PatternLeavesOut(path.c_str()))
            Dim(child, shown, DimmedBy::Pattern);
        else
            Dim(child, shown, DimmedBy::Holder);
        MarkBelow(child, path, linkBack);
    });
}

// --- filling a level -----------------------------------------------------------------

void MyDirectoryTreeView::EnterLevel(HTREEITEM item, Level& level)
{
    level.checks = MarkChecks();
    // The levels from the listed folder down, entered as a run enters them,
    // so that a folder below a link is matched where the link leads.
    std::vector<HTREEITEM> chain;
    for (HTREEITEM at = item; at != nullptr && at != TVI_ROOT;) {
        const Folder* folder = FolderOf(at);
        if (folder == nullptr)
            return;
        chain.push_back(at);
        at = folder->parent;
    }
    std::wstring folder = listedRoot.IsEmpty() ? std::wstring() : std::wstring(listedRoot.String());
    const auto enter = [&](DWORD attributes) {
        const Entered entered = EnterAll(level.checks, folder.c_str(), attributes);
        level.entered += entered == Entered::Yes ? 1 : 0;
        return entered;
    };
    if (!folder.empty() && enter(INVALID_FILE_ATTRIBUTES) != Entered::Yes)
        return;
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        const Folder& shown = *FolderOf(*at);
        folder = ChildPath(folder, shown.name);
        const Entered entered = enter(shown.searched ? shown.found.attributes : INVALID_FILE_ATTRIBUTES);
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
    if (!isFolder || filling == nullptr)
        return goOn;
    try {
        Found entry{findData.dwFileAttributes, {}};
        wmemcpy(entry.shortName, findData.cAlternateFileName, 14);
        filling->found[std::wstring(findData.cFileName, wcsnlen(findData.cFileName, MAX_PATH))] = entry;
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
    Level level;
    Level* const outer = filling;
    filling = &level;
    bool needsOwnEntry = false;
    try {
        // A level filled while another is: its marks follow at the next click.
        if (outer == nullptr)
            EnterLevel(item, level);
        VDirectoryTreeView::PopulateChildren(item);
        if (outer == nullptr)
            needsOwnEntry = MarkLevel(item, level);
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();  // shown as they stand; OK takes no entry off for them
    }
    LeaveLevel(level);
    filling = outer;
    // A folder omitted whose entries an untick takes off keeps out by an
    // entry of its own, which may leave out other folders shown.
    if (needsOwnEntry)
        RefreshMarks();
}

bool MyDirectoryTreeView::MarkLevel(HTREEITEM item, const Level& level)
{
    if (level.linkBack != nullptr) {
        MarkBelow(item, std::wstring(), level.linkBack);
        return false;
    }
    Folder* self = FolderOf(item);
    if (self == nullptr)
        return false;
    bool needsOwnEntry = false;
    // The stored list's own entries show inside a folder left out too.
    ForEachShown(item, [&](HTREEITEM child, Folder& shown) {
        WIN32_FIND_DATAW data;
        const std::wstring path = ChildPath(level.folder, shown.name);
        std::vector<uint32_t> positions;
        if (!level.whole || !storedCheck || !FindData(shown, path, data) ||
            !storedCheck->LeavesOut(path.c_str(), data, &positions))
            return;
        for (uint32_t position : positions) {
            if (position < storedTexts.size())
                shown.storedBy.emplace_back(storedTexts[position]);
        }
        shown.omitted = true;
        Undim(child, shown, kOmittedStateImage);
        needsOwnEntry = needsOwnEntry || std::all_of(shown.storedBy.begin(), shown.storedBy.end(),
                                                     [&](const std::wstring& text) { return Holds(marked.dropped, text.c_str()); });
    });
    if (item != TVI_ROOT && self->mark != kListedStateImage) {
        MarkBelow(item, level.folder, nullptr);
    } else if (level.whole) {
        Marking marking(*this);
        WalkBelow(level.checks, item, level.folder, PathBelow(item), marking);
    }
    return needsOwnEntry;
}

int MyDirectoryTreeView::OnDeleteItem(NMTREEVIEWW* info, LRESULT* result)
{
    if (info != nullptr) {
        const auto folder = folders.find(info->itemOld.hItem);
        if (folder != folders.end()) {
            // Levels go whole: the one it was in is recorded again when filled.
            Folder* level = FolderOf(folder->second.parent);
            if (level != nullptr)
                level->children.clear();
            folders.erase(folder);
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

// --- the mouse, the keyboard, the control and the tips ----------------------------

LRESULT MyDirectoryTreeView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TVM_INSERTITEMW: {
        const auto* insert = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
        if (insert == nullptr || insert->item.lParam == LazyPlaceholder)
            break;
        // Every folder comes in listed, so its record knows its mark.
        TVINSERTSTRUCTW listed = *insert;
        listed.item.mask |= TVIF_STATE;
        listed.item.stateMask |= TVIS_STATEIMAGEMASK;
        listed.item.state = (listed.item.state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(kListedStateImage);
        const LRESULT item = VDirectoryTreeView::WindowProc(window, message, wParam, reinterpret_cast<LPARAM>(&listed));
        try {
            RecordInserted(listed, reinterpret_cast<HTREEITEM>(item));
        } catch (const std::bad_alloc&) {
            CountFailedAllocation();  // not recorded: no mark follows for it
        }
        return item;
    }
    case TVM_SETITEMW: {
        // A mark set from outside (a test, an accessibility tool) is the
        // user's tick or untick; the tree's own writes match its records.
        const auto* record = reinterpret_cast<const TVITEMW*>(lParam);
        Folder* folder = record != nullptr && (record->mask & TVIF_STATE) != 0 &&
                                 (record->stateMask & TVIS_STATEIMAGEMASK) != 0
                             ? FolderOf(record->hItem)
                             : nullptr;
        const int image = record != nullptr ? static_cast<int>((record->state & TVIS_STATEIMAGEMASK) >> 12) : 0;
        if (folder == nullptr || folder->mark == image)
            break;
        const LRESULT done = VDirectoryTreeView::WindowProc(window, message, wParam, lParam);
        folder->mark = image;
        Tick(record->hItem, image == kOmittedStateImage);
        return done;
    }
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
            // A held key repeats (bit 30: it was down already): one tick.
            if ((lParam & (1 << 30)) == 0)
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

std::wstring MyDirectoryTreeView::InfoTip(HTREEITEM item) const
{
    const Folder* folder = FolderOf(item);
    if (folder == nullptr || folder->mark != kLeftOutWithStateImage)
        return std::wstring();
    const std::wstring ownEntry = L"keep it out by an entry of its own, tick it.";
    switch (folder->dimmedBy) {
    case DimmedBy::None:
        break;
    case DimmedBy::Holder:
        for (HTREEITEM holder = folder->parent; holder != TVI_ROOT;) {
            const Folder* above = FolderOf(holder);
            if (above == nullptr)
                break;
            if (above->omitted) {
                const std::wstring path = PathBelow(holder);
                return L"Left out of the page with " + path + L", which holds it. To publish it, untick " + path +
                       L"; to " + ownEntry;
            }
            holder = above->parent;
        }
        return L"Left out of the page with " + PathBelow(folder->parent) +
               L", which holds it (its tip says why). To " + ownEntry;
    case DimmedBy::Pattern:
        return std::wstring(L"Left out of the page by an omit pattern. To publish it, change the patterns on the "
                            L"Omit Pattern page; to ") +
               ownEntry;
    case DimmedBy::Entry:
        return L"Left out of the page: " + folder->why + L". To " + ownEntry;
    case DimmedBy::LinkBack:
        return L"Not on the page: " + PathBelow(folder->link) +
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
