/*
 * Keeps a record of each folder item in the omit tree (parent, children, name, search data and
 * mark) and paints each folder's state image by entering the folders in ListDir checks as a run
 * would: one check over the stored omit list and patterns, and one over the entries that ticks
 * would add. ShowListedFolder must come first; it resets the checks and fills the first level, and
 * each later fill goes through PopulateChildren, which gathers search data through OnFoundEntry
 * and then marks the new level. A tick or untick, whether from a click, the space key or
 * TVM_SETITEMW, goes to Tick, which reruns RefreshMarks over the folders shown. ListToStore turns
 * the marks back into a list, and FindListedLeftOutBy finds the shown folders that a given list
 * would still leave out.
 */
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
    // An empty folder means the tree of the drives, whose names are a letter and a colon, so "C:"
    // becomes "C:\".
    if (folder.empty())
        return name + L"\\";
    return JoinPath(folder.c_str(), name.c_str()).String();
}

// Yes: every check entered the folder; LinkBack and No: none of them is left inside it.
enum class Entered { Yes, LinkBack, No };
using Checks = std::vector<ListDir*>;

// Enters the folder in every check as a run would: LinkBack for a link back
// to a folder above it, which a run does not follow; No where memory ran
// short, or there is nothing to check with.
Entered EnterAll(const Checks& checks, const wchar_t* path, DWORD attributes)
{
    // Checks are entered in order; the first refusal stops the loop.
    for (size_t i = 0; i < checks.size(); ++i) {
        if (checks[i]->EnterFolder(path, attributes))
            continue;
        // A refusal that is not an out-of-memory state is read as a link back to a folder above.
        const bool linkBack = !checks[i]->OutOfMemory();
        // Leaves only the checks entered before the one that refused, last first, so each check's
        // depth stays what it was before the call.
        while (i-- > 0)
            checks[i]->LeaveFolder();
        return linkBack ? Entered::LinkBack : Entered::No;
    }
    // With no checks nothing counts as entered, so callers never walk below a folder they could
    // not judge.
    return checks.empty() ? Entered::No : Entered::Yes;
}

void LeaveAll(const Checks& checks)
{
    for (ListDir* check : checks)
        check->LeaveFolder();
}

// Leaves a folder entered with EnterAll, also when a walk below it fails.
struct Inside {
    // Only a reference is held: the checks must outlive the guard.
    const Checks& checks;
    // Built only after EnterAll answered Yes, so each check is left exactly once for that enter.
    ~Inside() { LeaveAll(checks); }
};

bool Holds(const VSortedStringLinkedList& texts, const wchar_t* text)
{
    return texts.Find(text) != nullptr;
}

void AddText(VSortedStringLinkedList& texts, const wchar_t* text)
{
    // On success the list owns the item.
    auto* entry = new VLinkedListStringItem(text);
    if (!texts.Add(entry))
        delete entry;  // named already
}

// Adds the texts of the entries that leave a folder out to why; textOf
// answers null for an entry that does not count. True when any does.
template <typename TextOf>
bool AddWhy(const LeftOutBy& by, const TextOf& textOf, LeftOutWhy& why)
{
    // Adds each counted text not yet in into, in the order the positions come, and reports whether
    // anything new was added.
    const auto add = [&](const std::vector<uint32_t>& positions, std::vector<std::wstring>& into) {
        const size_t before = into.size();
        for (uint32_t position : positions) {
            const wchar_t* text = textOf(position);
            if (text != nullptr && std::find(into.begin(), into.end(), text) == into.end())
                into.emplace_back(text);
        }
        return into.size() > before;
    };
    // Both calls run before the or, so the itself and the target texts are both gathered.
    const bool itself = add(by.itself, why.itself);
    const bool target = add(by.target, why.target);
    // The target path is taken only when a new target text came in; it is shown without the
    // long-path prefix.
    if (target)
        why.targetPath = WithoutLongPathPrefix(by.targetPath.c_str()).String();
    return itself || target;
}

// "A", "A and B", "A, B and C", "A, B and 2 more".
std::wstring NameAll(const std::vector<std::wstring>& texts)
{
    // Up to three texts are all named; past that only two are, and the rest are counted.
    constexpr size_t kNamed = 3;
    // Five texts: named is 2, giving "A, B and 3 more"; three texts: named is 3, giving "A, B and
    // C".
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

// Builds the tip text for a folder left out by entries: first the link target and the entries that
// leave it out there, then the entries that name the folder itself, joined by "; ". An empty why
// gives an empty text.
std::wstring DescribeWhy(const LeftOutWhy& why)
{
    std::wstring text;
    if (!why.target.empty()) {
        // Example: target {X} with targetPath "D:\docs" gives "the link leads into D:\docs, which
        // X leaves out".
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
    // The stored and added checks that exist, entered down to the level's folder.
    Checks checks;
    // LeaveLevel calls LeaveAll this many times.
    size_t entered = 0;            // folders entered in the checks
    // True only when the listed folder and every folder down to this level were entered and the
    // path is not empty; only then are the level's paths used for marking.
    bool whole = false;            // the level's own folder among them
    // Set where EnterLevel met the link back; MarkLevel then marks the whole level as lying below
    // it.
    HTREEITEM linkBack = nullptr;  // the link back above it, which a run does not follow
    // Empty when the chain could not be entered.
    std::wstring folder;           // the level's folder as a run spells it
    // What the folder search found, by name.
    std::unordered_map<std::wstring, Found> found;
};

// --- the records ---------------------------------------------------------------------

MyDirectoryTreeView::Folder* MyDirectoryTreeView::FolderOf(HTREEITEM item)
{
    // A pointer into the unordered_map stays valid across later inserts and is lost only when that
    // record is erased.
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
    // rootFolder carries a trailing backslash, so RootText plus PathBelow gives a full path.
    return rootFolder.IsEmpty() ? std::wstring() : std::wstring(rootFolder.String());
}

// Joins the names from the item up to TVI_ROOT: item c under b under a gives "a\b\c". An item
// without a record gives an empty path.
std::wstring MyDirectoryTreeView::PathBelow(HTREEITEM item) const
{
    std::wstring path;
    // TVI_ROOT has a record of its own (the parent of the first level), so the loop needs the
    // explicit stop at it.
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
    // The first level is recorded under TVI_ROOT, so the root's record lists its children like any
    // other folder's.
    const HTREEITEM parent = insert.hParent != nullptr ? insert.hParent : TVI_ROOT;
    folders[parent].children.push_back(item);  // always inserted last
    Folder& folder = folders[item];
    folder.parent = parent;
    folder.name = insert.item.pszText != nullptr ? insert.item.pszText : L"";
    // Any item kind other than Folder and File is treated as a drive.
    folder.drive = insert.item.lParam != DirectoryItemKind::Folder && insert.item.lParam != DirectoryItemKind::File;
    VString drive;
    // A drive reads as its letter and colon.
    if (folder.drive && GetItemText(drive, item) != nullptr)
        folder.name = drive.String();
    // While a level fills, a name the search found gives the record its attributes and short name,
    // so FindData needs no search of its own later.
    if (filling != nullptr) {
        const auto seen = filling->found.find(folder.name);
        if (seen != filling->found.end()) {
            folder.searched = true;
            folder.found = seen->second;
        }
    }
}

// Fills data for a shown folder from, in turn, the search made while filling, a drive root, or a
// fresh FindFirstFileW. False means the folder is no longer there.
bool MyDirectoryTreeView::FindData(const Folder& folder, const std::wstring& path, WIN32_FIND_DATAW& data) const
{
    ZeroMemory(&data, sizeof(data));
    // The zeroed buffer and the MAX_PATH - 1 limit keep the name terminated even when it is cut
    // short.
    wcsncpy(data.cFileName, folder.name.c_str(), MAX_PATH - 1);
    if (folder.searched) {
        data.dwFileAttributes = folder.found.attributes;
        // 14 is the length of cAlternateFileName.
        wmemcpy(data.cAlternateFileName, folder.found.shortName, 14);
        return true;
    }
    if (folder.drive) {
        // A drive: its root has no search entry.
        data.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
        return true;
    }
    // The long-path form lets paths over MAX_PATH be searched.
    const HANDLE search = FindFirstFileW(LongPathForm(path.c_str()).String(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

template <typename Each>
void MyDirectoryTreeView::ForEachShown(HTREEITEM parent, const Each& each)
{
    // A parent without a record, such as a level not yet filled, yields nothing.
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

int MyDirectoryTreeView::MarkOf(const Folder& folder)
{
    // A dimmed mark wins over a tick: a folder omitted but dimmed shows as left out.
    if (folder.dimmedBy != DimmedBy::None)
        return kLeftOutWithStateImage;
    return folder.omitted ? kOmittedStateImage : kListedStateImage;
}

void MyDirectoryTreeView::SetMark(HTREEITEM item, Folder& folder, bool omitted, DimmedBy by, HTREEITEM link,
                                  std::wstring why)
{
    // Comparing before and after images skips the send when nothing visible changes.
    const int before = MarkOf(folder);
    folder.omitted = omitted;
    folder.dimmedBy = by;
    folder.link = link;
    folder.why = std::move(why);
    const int image = MarkOf(folder);
    if (image == before)
        return;  // no repaint
    // The record is updated before this send, so WindowProc's TVM_SETITEMW case finds the image
    // matching the record and passes it on without treating it as a user's tick.
    TVITEMW record{};
    record.mask = TVIF_HANDLE | TVIF_STATE;
    record.hItem = item;
    record.stateMask = TVIS_STATEIMAGEMASK;
    record.state = INDEXTOSTATEIMAGEMASK(image);
    SendMessageW(hwnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&record));
}

template <typename EntryLeavesOut>
DimmedBy MyDirectoryTreeView::DimmedFor(const Folder& folder, const std::wstring& path, Within within,
                                        const EntryLeavesOut& entryLeavesOut) const
{
    // Order of the tests: a link back above wins over everything; a ticked folder is never dimmed
    // otherwise; then a pattern, then a folder above that is left out, and only last the entries,
    // which are asked lazily through the callback.
    if (within == Within::LinkBack)
        return DimmedBy::LinkBack;
    if (folder.omitted)
        return DimmedBy::None;
    if (storedCheck.listDir && storedCheck.listDir->PatternLeavesOut(path.c_str()))
        return DimmedBy::Pattern;
    if (within == Within::LeftOut)
        return DimmedBy::Holder;
    return entryLeavesOut() ? DimmedBy::Entry : DimmedBy::None;
}

bool MyDirectoryTreeView::OnlyDroppedLeaveOut(const Folder& folder, const Changes& changes)
{
    // True too when no stored entry left the folder out, since all_of over an empty list holds.
    return std::all_of(folder.storedBy.begin(), folder.storedBy.end(),
                       [&](const std::wstring& text) { return Holds(changes.dropped, text.c_str()); });
}

int MyDirectoryTreeView::StateImage(HTREEITEM item) const
{
    const LRESULT state = SendMessageW(hwnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK);
    // The state image index lives in bits 12 to 15 of the item state.
    return static_cast<int>((state & TVIS_STATEIMAGEMASK) >> 12);
}

void MyDirectoryTreeView::Tick(HTREEITEM item, bool omitted)
{
    Folder* folder = FolderOf(item);
    // Below a link back the page lists nothing: nothing to tick there.
    if (folder == nullptr || item == TVI_ROOT || folder->dimmedBy == DimmedBy::LinkBack)
        return;
    // A tick clears any dimming; RefreshMarks then works the marks out anew for every folder
    // shown.
    SetMark(item, *folder, omitted, DimmedBy::None);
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
    // Only a folder not yet checked is ticked, so calling this twice does not toggle it back.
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

MyDirectoryTreeView::Changes::Changes()
{
    // dropped holds each stored text at most once and matches them by exact case; added is only
    // kept in order.
    dropped.flags.bits =
        VSortedStringLinkedList::Ascending | VSortedStringLinkedList::Unique | VSortedStringLinkedList::CaseSensitive;
    added.flags.bits = VSortedStringLinkedList::Ascending;
}

// Builds a ListDir that leaves out the list's entries and the patterns, rooted at the listed
// folder, and copies the entry texts in list order. When memory runs short, listDir stays null
// while list still points at the list, which must outlive the check.
void MyDirectoryTreeView::MakeCheck(ListCheck& check, const VSortedStringLinkedList& list,
                                    const VString& patterns) const
{
    check.list = &list;
    check.texts.clear();
    ListDirOptions options;
    options.omitFolders = &list;
    options.omitPattern = patterns;
    check.listDir.reset(new (std::nothrow) ListDir(options));
    if (!check.listDir) {
        CountFailedAllocation();
        return;
    }
    check.listDir->SetListingRoot(listedRoot);
    try {
        // A cast is enough: the lists handled here hold VLinkedListStringItem nodes only.
        for (VLinkedListItem* node = list.head; node != nullptr; node = node->next)
            check.texts.push_back(static_cast<VLinkedListStringItem*>(node)->Buffer());
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();
        // A check without its texts is dropped whole, so every check that exists has both.
        check.listDir.reset();
        check.texts.clear();
    }
}

// StopWatching must come first: it drops the checks of the previous folder and the marks worked
// out from them.
void MyDirectoryTreeView::ShowListedFolder(const VString& listedFolder, const VSortedStringLinkedList& list,
                                           const VString& patterns)
{
    StopWatching();
    listedRoot = listedFolder;
    // Example: "C:\site" becomes "C:\site\", so RootText() + "a\b" gives "C:\site\a\b".
    rootFolder = CanonicalPath(listedFolder.Buffer());
    if (!rootFolder.IsEmpty() && rootFolder.CharAt(rootFolder.GetLength() - 1) != L'\\')
        rootFolder.AppendChar(L'\\');
    // Where memory runs short nothing shows omitted, and OK takes no entry off.
    MakeCheck(storedCheck, list, patterns);
    if (rootFolder.IsEmpty())
        InsertDrives();
    else
        PopulateChildren(TVI_ROOT);
}

void MyDirectoryTreeView::StopWatching()
{
    storedCheck = ListCheck();
    addedCheck = ListCheck();
    marked.dropped.DeleteAll();
    marked.added.DeleteAll();
}

// Works out which stored entries a save drops and which it adds, from the marks of the folders
// shown; outOfSight also takes in folders never shown. False only when that wider walk fails.
bool MyDirectoryTreeView::WorkOut(bool outOfSight, Changes& changes)
{
    // A folder unticked is published: every stored entry that left it out goes.
    std::vector<HTREEITEM> omitted;
    for (const auto& shown : folders) {
        // Any folder not showing the omitted image, dimmed ones included, drops each stored entry
        // that left it out.
        if (MarkOf(shown.second) == kOmittedStateImage) {
            omitted.push_back(shown.first);
            continue;
        }
        for (const std::wstring& text : shown.second.storedBy)
            AddText(changes.dropped, text.c_str());
    }
    // A folder omitted that no kept entry leaves out keeps out by its own.
    for (const HTREEITEM item : omitted) {
        // A ticked folder kept out only by dropped entries, or by none at all as after a user's
        // tick, gets its full path as a new entry.
        if (OnlyDroppedLeaveOut(*FolderOf(item), changes))
            AddText(changes.added, (RootText() + PathBelow(item)).c_str());
    }
    // Without dropped entries nothing out of sight can change, so the walk is skipped.
    return !outOfSight || changes.dropped.count == 0 || AddOutOfSight(changes);
}

// Walks every folder below the listed one through the stored check, to find folders that only
// dropped entries left out without being shown; each such folder gets an entry of its own. The
// callback's false keeps the walk from going below that folder.
bool MyDirectoryTreeView::AddOutOfSight(Changes& changes)
{
    // A tree of the drives: no page lists it.
    if (listedRoot.IsEmpty())
        return true;
    ListDir* const check = storedCheck.listDir.get();
    // No walk without a working check or while a level is being filled; the false makes
    // ListToStore fail.
    if (check == nullptr || check->OutOfMemory() || filling != nullptr)
        return false;
    // The folders shown, by their paths below the listed folder.
    std::unordered_map<std::wstring, const Folder*> shown;
    for (const auto& folder : folders) {
        if (folder.first != TVI_ROOT)
            shown.emplace(PathBelow(folder.first), &folder.second);
    }
    check->WalkFolders(listedRoot.Buffer(), [&](const wchar_t* below, const std::vector<uint32_t>& leavingOut) {
        const auto found = shown.find(below);
        const Folder* folder = found != shown.end() ? found->second : nullptr;
        // A folder omitted is added with everything below it.
        if (folder != nullptr && MarkOf(*folder) == kOmittedStateImage)
            return false;
        // Nothing leaves it out: the walk goes on below it.
        if (leavingOut.empty())
            return true;
        for (uint32_t position : leavingOut) {
            const wchar_t* text = storedCheck.Text(position);
            // One kept entry is enough to hold it and everything below it out.
            if (text != nullptr && !Holds(changes.dropped, text))
                return false;  // an entry that stays leaves it out
        }
        // Unticked by the user: published, with what lies below it.
        if (folder != nullptr && !folder->storedBy.empty())
            return true;
        // Nobody unticked it: it stays out by an entry of its own.
        AddText(changes.added, (RootText() + below).c_str());
        return false;
    });
    // The walk's outcome is read from the check's out-of-memory state.
    return !check->OutOfMemory();
}

// Fills into with the stored entries minus the dropped ones, then the added ones; changed reports
// whether there was any difference. False when there is no stored list, when the work-out fails or
// when memory runs short, and into may then already hold some entries.
bool MyDirectoryTreeView::ListToStore(VSortedStringLinkedList& into, bool* changed)
{
    if (storedCheck.list == nullptr)
        return false;
    try {
        Changes changes;
        if (!WorkOut(true, changes))
            return false;
        if (changed != nullptr)
            *changed = changes.dropped.count > 0 || changes.added.count > 0;
        for (VLinkedListItem* node = storedCheck.list->head; node != nullptr; node = node->next) {
            const wchar_t* text = static_cast<VLinkedListStringItem*>(node)->Buffer();
            // Kept entries go in as they stand; the added ones go through AddText, which deletes
            // any that the list refuses.
            if (!Holds(changes.dropped, text))
                into.AddNode(new VLinkedListStringItem(text));
        }
        for (VLinkedListItem* node = changes.added.head; node != nullptr; node = node->next)
            AddText(into, static_cast<VLinkedListStringItem*>(node)->Buffer());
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

    // Marks one folder met by a walk from its dimming and its tick, and goes below it only while
    // it shows as listed; below a folder left out, each descendant is marked as held out by it.
    bool Meet(const Shown& shown) override
    {
        LeftOutWhy why;
        const DimmedBy by = tree_.DimmedFor(shown.folder, shown.path, Within::Listed, [&] {
            return tree_.KeptEntryLeavesOut(shown.path, shown.data, why);
        });
        tree_.SetMark(shown.item, shown.folder, shown.folder.omitted, by, nullptr,
                      by == DimmedBy::Entry ? DescribeWhy(why) : std::wstring());
        if (MarkOf(shown.folder) == kListedStateImage)
            return true;
        tree_.MarkBelow(shown.item, shown.path, Within::LeftOut, nullptr);
        return false;
    }

    // A link back marks every shown folder below it as lying past the link, with the link's item
    // kept for the tip.
    void NotEntered(HTREEITEM item, bool linkBack) override
    {
        // Where memory ran short the marks below stay as they are.
        if (linkBack)
            tree_.MarkBelow(item, std::wstring(), Within::LinkBack, item);
    }

private:
    MyDirectoryTreeView& tree_;
};

// The folders listed that a list leaves out by its entries.
class MyDirectoryTreeView::Asking final : public Visitor {
public:
    Asking(const MyDirectoryTreeView& tree, const ListCheck& asked, std::vector<ListedButLeftOut>& found)
        : tree_(tree), asked_(asked), found_(found)
    {
    }

    // Finds each folder that the asked list leaves out by entries while it is not already ticked,
    // dimmed by a pattern or below a link back or a folder left out; the walk goes below only
    // folders still listed.
    bool Meet(const Shown& shown) override
    {
        LeftOutWhy why;
        const DimmedBy by = tree_.DimmedFor(shown.folder, shown.path, Within::Listed, [&] {
            LeftOutBy left;
            if (!asked_.listDir->LeavesOut(shown.path.c_str(), shown.data, left))
                return false;
            AddWhy(left, [&](uint32_t position) { return asked_.Text(position); }, why);
            return true;
        });
        if (by == DimmedBy::Entry)
            found_.push_back({shown.item, shown.below, std::move(why)});
        // Folders found or otherwise left out are not entered, so only the topmost one of a branch
        // is reported.
        return by == DimmedBy::None && !shown.folder.omitted;
    }

    void NotEntered(HTREEITEM, bool) override {}

private:
    const MyDirectoryTreeView& tree_;
    const ListCheck& asked_;
    std::vector<ListedButLeftOut>& found_;
};

// For the drives tree no folder is entered; otherwise the listed folder is entered first and, if
// any check refuses it, nothing is walked.
void MyDirectoryTreeView::Walk(const Checks& checks, Visitor& visitor)
{
    const std::wstring folder = listedRoot.IsEmpty() ? std::wstring() : std::wstring(listedRoot.String());
    if (folder.empty()) {
        WalkBelow(checks, TVI_ROOT, folder, std::wstring(), visitor);
        return;
    }
    // The listed folder has no search data, so its attributes are left for the checks to find.
    if (EnterAll(checks, folder.c_str(), INVALID_FILE_ATTRIBUTES) != Entered::Yes)
        return;
    const Inside inside{checks};
    WalkBelow(checks, TVI_ROOT, folder, std::wstring(), visitor);
}

void MyDirectoryTreeView::WalkBelow(const Checks& checks, HTREEITEM parent, const std::wstring& folder,
                                   const std::wstring& below, Visitor& visitor)
{
    // Visits each shown child: its data from FindData, the visitor's verdict, then entry into the
    // checks and the walk below, which the Inside guard leaves again when it ends.
    ForEachShown(parent, [&](HTREEITEM child, Folder& shown) {
        const std::wstring path = ChildPath(folder, shown.name);
        // Example: below "a" and name "b" give "a\b"; at the first level below is empty and the
        // name stands alone.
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
    // The stored check comes before the added one, so EnterAll unwinds them in the reverse order.
    for (ListDir* check : {storedCheck.listDir.get(), addedCheck.listDir.get()}) {
        if (check != nullptr)
            checks.push_back(check);
    }
    return checks;
}

void MyDirectoryTreeView::RefreshMarks()
{
    // Skipped while a level fills; PopulateChildren calls it once the fill is over where needed.
    if (hwnd == nullptr || filling != nullptr)
        return;
    try {
        // The check reads the added entries, which change.
        addedCheck = ListCheck();
        marked.dropped.DeleteAll();
        marked.added.DeleteAll();
        // Only folders shown count here; its result is not needed, as the out-of-sight walk is not
        // asked for.
        WorkOut(false, marked);
        if (marked.added.count > 0) {
            // No patterns: DimmedFor already judges patterns through the stored check.
            MakeCheck(addedCheck, marked.added, VString());
            if (!addedCheck.listDir)
                return;  // the marks stay as they are
        }
        Marking marking(*this);
        Walk(MarkChecks(), marking);
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();  // the marks stay as far as they came
    }
}

// Whether any entry that would still be saved leaves the folder out: stored entries count unless
// marked.dropped holds them, added entries always count. Their texts go into why.
bool MyDirectoryTreeView::KeptEntryLeavesOut(const std::wstring& path, const WIN32_FIND_DATAW& data,
                                             LeftOutWhy& why)
{
    bool left = false;
    LeftOutBy by;
    if (storedCheck.listDir && storedCheck.listDir->LeavesOut(path.c_str(), data, by)) {
        left = AddWhy(by,
                      [&](uint32_t position) -> const wchar_t* {
                          const wchar_t* text = storedCheck.Text(position);
                          return text != nullptr && !Holds(marked.dropped, text) ? text : nullptr;
                      },
                      why);
    }
    if (addedCheck.listDir && addedCheck.listDir->LeavesOut(path.c_str(), data, by))
        left = AddWhy(by, [&](uint32_t position) { return addedCheck.Text(position); }, why) || left;
    return left;
}

// Marks each shown folder below parent, to any depth, from its tick and within alone; entries are
// never asked here.
void MyDirectoryTreeView::MarkBelow(HTREEITEM parent, const std::wstring& folder, Within within, HTREEITEM link)
{
    ForEachShown(parent, [&](HTREEITEM child, Folder& shown) {
        // Below a link back no path is needed, since DimmedFor answers LinkBack before reading it.
        const std::wstring path = within == Within::LinkBack ? std::wstring() : ChildPath(folder, shown.name);
        SetMark(child, shown, shown.omitted, DimmedFor(shown, path, within, [] { return false; }), link);
        MarkBelow(child, path, within, link);
    });
}

// --- filling a level -----------------------------------------------------------------

void MyDirectoryTreeView::EnterLevel(HTREEITEM item, Level& level)
{
    // Enters the checks down to item's folder the way a run would, counting each enter so
    // LeaveLevel can undo them. A missing record, a refusal or a link back stops it, with whole
    // left false.
    level.checks = MarkChecks();
    // The levels from the listed folder down, entered as a run enters them,
    // so that a folder below a link is matched where the link leads.
    std::vector<HTREEITEM> chain;
    for (HTREEITEM at = item; at != nullptr && at != TVI_ROOT;) {
        const Folder* folder = FolderOf(at);
        // Returning here leaves entered at zero, so nothing is to be left later.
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
    // For the drives tree there is no listed folder to enter; the chain starts at the drive.
    if (!folder.empty() && enter(INVALID_FILE_ATTRIBUTES) != Entered::Yes)
        return;
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        const Folder& shown = *FolderOf(*at);
        folder = ChildPath(folder, shown.name);
        // The attributes from the search are used where the record has them.
        const Entered entered = enter(shown.searched ? shown.found.attributes : INVALID_FILE_ATTRIBUTES);
        // The walk stops at the link back, and MarkLevel marks the whole level as lying below it.
        if (entered == Entered::LinkBack)
            level.linkBack = *at;
        if (entered != Entered::Yes)
            return;
    }
    level.folder = folder;
    // For TVI_ROOT the chain is empty and folder is the listed folder, so whole is true once that
    // folder was entered; the drives tree's root stays false.
    level.whole = !folder.empty();
}

void MyDirectoryTreeView::LeaveLevel(Level& level)
{
    for (; level.entered > 0; --level.entered)
        LeaveAll(level.checks);
}

// Passes the search entry to the base class first, then, while a level fills, stores a folder's
// attributes and short name by its name for RecordInserted.
bool MyDirectoryTreeView::OnFoundEntry(const wchar_t* fullPath, const wchar_t* pattern,
                                       const WIN32_FIND_DATAW& findData, bool isFolder, void* user1, void* user2)
{
    const bool goOn = VDirectoryTreeView::OnFoundEntry(fullPath, pattern, findData, isFolder, user1, user2);
    if (!isFolder || filling == nullptr)
        return goOn;
    try {
        Found entry{findData.dwFileAttributes, {}};
        wmemcpy(entry.shortName, findData.cAlternateFileName, 14);
        // The name is read only up to MAX_PATH, so an unterminated buffer is not overrun.
        filling->found[std::wstring(findData.cFileName, wcsnlen(findData.cFileName, MAX_PATH))] = entry;
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();  // searched again when the marks need it
    }
    return goOn;
}

// Wraps the base fill in a Level: only the outermost fill enters the checks and marks, a nested
// one only gathers data. LeaveLevel and the restore of filling run even after a bad_alloc, so the
// checks end at the depth they started at.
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

// Marks a level just filled: each child that stored entries leave out is ticked and remembers
// those entries in storedBy; then the level is either marked as held out by its folder or walked
// with Marking. True when a ticked child is held out only by entries already dropped.
bool MyDirectoryTreeView::MarkLevel(HTREEITEM item, const Level& level)
{
    if (level.linkBack != nullptr) {
        // Every folder of the level lies past the link back and is marked so.
        MarkBelow(item, std::wstring(), Within::LinkBack, level.linkBack);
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
        // The stored entries are asked only when the level's paths were entered.
        if (!level.whole || !storedCheck.listDir || !FindData(shown, path, data) ||
            !storedCheck.listDir->LeavesOut(path.c_str(), data, &positions))
            return;
        for (uint32_t position : positions) {
            if (const wchar_t* text = storedCheck.Text(position))
                shown.storedBy.emplace_back(text);
        }
        SetMark(child, shown, true, DimmedBy::None);
        // Such a child needs an entry of its own, which only the rerun of RefreshMarks after the
        // fill builds into the added check.
        needsOwnEntry = needsOwnEntry || OnlyDroppedLeaveOut(shown, marked);
    });
    // TVI_ROOT is never left out itself, so the first level is always walked.
    if (item != TVI_ROOT && MarkOf(*self) != kListedStateImage) {
        MarkBelow(item, level.folder, Within::LeftOut, nullptr);
    } else if (level.whole) {
        Marking marking(*this);
        WalkBelow(level.checks, item, level.folder, PathBelow(item), marking);
    }
    return needsOwnEntry;
}

// Erases the deleted item's record and empties the children list of the level it was in.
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

// Collects into found the folders shown as listed that list would leave out by its entries, judged
// with the patterns the marks use. True for the drives tree with nothing found; false when the
// check cannot be built or runs out of memory.
bool MyDirectoryTreeView::FindListedLeftOutBy(const VSortedStringLinkedList& list,
                                              std::vector<ListedButLeftOut>& found)
{
    // A tree of the drives: no page lists it.
    if (listedRoot.IsEmpty())
        return true;
    ListCheck asked;
    // The patterns as the marks follow them.
    MakeCheck(asked, list, storedCheck.listDir ? storedCheck.listDir->omitPattern : VString());
    if (!asked.listDir)
        return false;
    try {
        Asking asking(*this, asked, found);
        // Only the asked check is entered, so the stored entries play no part beyond the pattern
        // test in DimmedFor.
        Walk({asked.listDir.get()}, asking);
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();
    }
    // A bad_alloc in the walk alone leaves found as far as it came, and the answer follows only
    // the check's state.
    return !asked.listDir->OutOfMemory();
}

// --- the mouse, the keyboard, the control and the tips ----------------------------

LRESULT MyDirectoryTreeView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Each real folder is inserted showing listed, the mark a new record gives, so control and
    // record agree from the start; the placeholder passes through unchanged.
    case TVM_INSERTITEMW: {
        const auto* insert = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
        if (insert == nullptr || insert->item.lParam == LazyPlaceholder)
            break;
        // Every folder comes in listed, so its record knows its mark.
        TVINSERTSTRUCTW listed = *insert;
        listed.item.mask |= TVIF_STATE;
        listed.item.stateMask |= TVIS_STATEIMAGEMASK;
        listed.item.state = (listed.item.state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(kListedStateImage);
        // The handle returned by the control is what the record is keyed by.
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
        // Only a set that changes the state image is looked at; any other item change goes
        // straight to the control.
        Folder* folder = record != nullptr && (record->mask & TVIF_STATE) != 0 &&
                                 (record->stateMask & TVIS_STATEIMAGEMASK) != 0
                             ? FolderOf(record->hItem)
                             : nullptr;
        const int image = record != nullptr ? static_cast<int>((record->state & TVIS_STATEIMAGEMASK) >> 12) : 0;
        // A set whose image already matches the record, such as one sent by SetMark, passes
        // through untouched.
        if (folder == nullptr || MarkOf(*folder) == image)
            break;
        // The control shows the mark the record then gives.
        TVITEMW rest = *record;
        // The rest of the change goes through without the image, which Tick then sets through
        // SetMark; any image other than omitted reads as an untick.
        rest.stateMask &= ~TVIS_STATEIMAGEMASK;
        const LRESULT done = VDirectoryTreeView::WindowProc(window, message, wParam, reinterpret_cast<LPARAM>(&rest));
        Tick(record->hItem, image == kOmittedStateImage);
        return done;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        TVHITTESTINFO hit{};
        // The signed short casts keep negative client coordinates negative.
        hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        SendMessageW(window, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        // A click on the check box toggles the folder and is swallowed, so the control does not
        // act on it as well; a double click toggles it once more.
        if (hit.hItem != nullptr && (hit.flags & TVHT_ONITEMSTATEICON) != 0) {
            SetFocus(window);
            Toggle(hit.hItem);
            return 0;
        }
        break;
    }
    case WM_KEYDOWN:
        // Space toggles the selected folder; with no selection Toggle finds no record and does
        // nothing.
        if (wParam == VK_SPACE) {
            // A held key repeats (bit 30: it was down already): one tick.
            if ((lParam & (1 << 30)) == 0)
                Toggle(GetSelectedItem());
            return 0;
        }
        break;
    case WM_CHAR:
        // The character for space is swallowed too, so the control gets no space of its own.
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
    // Only folders showing as left out get a tip.
    if (folder == nullptr || MarkOf(*folder) != kLeftOutWithStateImage)
        return std::wstring();
    const std::wstring ownEntry = L"keep it out by an entry of its own, tick it.";
    switch (folder->dimmedBy) {
    case DimmedBy::None:
        break;
    case DimmedBy::Holder:
        // Looks up the tree for the nearest ticked folder that holds this one, stopping at
        // TVI_ROOT or at a folder without a record.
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
        // No ticked holder was found: the parent is itself dimmed, and its own tip gives the
        // reason.
        return L"Left out of the page with " + PathBelow(folder->parent) +
               L", which holds it (its tip says why). To " + ownEntry;
    case DimmedBy::Pattern:
        return std::wstring(L"Left out of the page by an omit pattern. To publish it, change the patterns on the "
                            L"Omit Pattern page; to ") +
               ownEntry;
    case DimmedBy::Entry:
        return L"Left out of the page: " + folder->why + L". To " + ownEntry;
    case DimmedBy::LinkBack:
        // The link's item is the one MarkBelow stored for each folder below the link back.
        return L"Not on the page: " + PathBelow(folder->link) +
               L" is a link back to a folder above it, which the page does not follow. Tick or untick this "
               L"folder where the tree shows it without the link.";
    }
    return std::wstring();
}

LRESULT MyDirectoryTreeView::OnReflectedNotify(NMHDR* header, LRESULT* result)
{
    // Any other notification, a tip without a buffer or a folder with no tip goes to the base
    // class.
    if (header == nullptr || header->code != TVN_GETINFOTIPW)
        return VDirectoryTreeView::OnReflectedNotify(header, result);
    auto* tip = reinterpret_cast<NMTVGETINFOTIPW*>(header);
    if (tip->pszText == nullptr || tip->cchTextMax <= 0)
        return VDirectoryTreeView::OnReflectedNotify(header, result);
    try {
        // The text is kept in a member after the call returns.
        infoTip = InfoTip(tip->hItem);
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();
        infoTip.clear();
    }
    if (infoTip.empty())
        return VDirectoryTreeView::OnReflectedNotify(header, result);
    // At most cchTextMax - 1 characters are copied and the last slot is then zeroed, so the tip is
    // always terminated.
    wcsncpy(tip->pszText, infoTip.c_str(), static_cast<size_t>(tip->cchTextMax) - 1);
    tip->pszText[tip->cchTextMax - 1] = 0;
    *result = 0;
    return -1;
}
