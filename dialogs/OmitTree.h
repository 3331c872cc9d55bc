// The folder tree of the Omit Folders sheet. The tree keeps one record per
// folder it shows and writes each record's mark through to the control when
// it changes; the marks show what the next page does with each folder, as the
// listing decides it (ListDir) with the list OK would store (ListToStore).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "LinkedList.h"
#include "ListDir.h"
#include "TreeView.h"
#include "VString.h"
#include "art/program_art.h"

// A folder's mark (its state image). Listed, an empty box: the page lists it.
// Omitted, a red cross: an entry of its own leaves it out, as stored or as the
// user ticked it. Dimmed, a dimmed box: the page leaves it out all the same.
constexpr int kListedStateImage = kArtStateListed;
constexpr int kOmittedStateImage = kArtStateOmitted;
constexpr int kLeftOutWithStateImage = kArtStateDimmed;

// Why a folder is dimmed.
enum class DimmedBy : uint8_t {
    None,
    Holder,    // it lies in a folder left out
    Pattern,   // an omit pattern (as stored when the sheet opened) leaves it out
    Entry,     // an entry OK would keep names it too, or where it leads
    LinkBack,  // it lies below a link back to a folder above, which the page does not follow
};

// The entries that leave a folder out (see LeftOutBy), by their texts.
struct LeftOutWhy {
    std::vector<std::wstring> itself;  // name the folder itself
    std::vector<std::wstring> target;  // leave out where the link leads
    std::wstring targetPath;
};

// "the link leads into T, which E leaves out; the entry F names it too".
std::wstring DescribeWhy(const LeftOutWhy& why);

class MyDirectoryTreeView : public VDirectoryTreeView {
public:
    MyDirectoryTreeView() = default;
    ~MyDirectoryTreeView() override;

    // A sunken edge around the tree.
    bool PreCreateWindow(CREATESTRUCTW& params) override;

    // From now on each level filled shows omitted the folders that a page of
    // listedFolder (as a run reads it, see ListedFolder; empty for a tree of
    // the drives) leaves out by the list, which must outlive the watch, and
    // every mark follows the list OK would store.
    void WatchOmitList(const VSortedStringLinkedList& list, const VString& listedFolder,
                       const VString& patterns = VString());
    // Stops the watch (before the list changes).
    void StopWatching();

    // The list OK would store as the folders stand: the stored entries, as
    // stored and in their order, but those that leave out a folder the user
    // unticked; then, as the tree names them, the folders omitted that no
    // kept entry leaves out, and the folders a page would reach that only
    // entries taken off left out (a walk of every folder the page lists).
    // into must be empty; changed, when given, tells whether any entry is
    // taken off or added. False when that could not be worked out whole.
    bool ListToStore(VSortedStringLinkedList& into, bool* changed = nullptr);

    // The folders shown without a red cross that the list would leave out
    // by its entries, as a run finds them, each with why.
    struct ListedButLeftOut {
        HTREEITEM item;
        std::wstring below;  // its path below the listed folder
        LeftOutWhy why;
    };
    // False when that could not be worked out whole.
    bool FindListedLeftOutBy(const VSortedStringLinkedList& list, std::vector<ListedButLeftOut>& found);

    // Ticks a folder that is not omitted, unticks one that is; then every
    // mark follows (below a link back to a folder above, where the page
    // lists nothing, the folder stays dimmed).
    void Toggle(HTREEITEM item);
    // Ticks the folder unless it is omitted.
    void MarkOmitted(HTREEITEM item);
    // Whether the folder is omitted (its record).
    bool IsChecked(HTREEITEM item) const;
    // The mark the control shows.
    int StateImage(HTREEITEM item) const;
    // Why a dimmed folder is dimmed; None for the others.
    DimmedBy DimmedReason(HTREEITEM item) const;

    void PopulateChildren(HTREEITEM item) override;
    bool OnFoundEntry(const wchar_t* fullPath, const wchar_t* pattern, const WIN32_FIND_DATAW& findData,
                      bool isFolder, void* user1, void* user2) override;
    int OnDeleteItem(NMTREEVIEWW* info, LRESULT* result) override;
    // Records the folders as they are inserted; a click on a box, or Space
    // on the selected folder, is Toggle (the control's own cycle of the state
    // pictures never runs); a mark set from outside is a tick or an untick.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The tip of a dimmed folder says why.
    LRESULT OnReflectedNotify(NMHDR* header, LRESULT* result) override;

private:
    struct Level;
    class Marking;
    class Asking;
    using Checks = std::vector<ListDir*>;
    // What the folder search found of a folder.
    struct Found {
        DWORD attributes;
        wchar_t shortName[14];
    };
    // One folder shown (TVI_ROOT: the top level).
    struct Folder {
        HTREEITEM parent = nullptr;
        std::vector<HTREEITEM> children;  // in the tree's order
        std::wstring name;                // a drive's letter and colon
        int mark = kListedStateImage;     // as the control shows it
        bool omitted = false;             // as stored, or as the user ticked it since
        DimmedBy dimmedBy = DimmedBy::None;
        HTREEITEM link = nullptr;  // LinkBack: the link
        std::wstring why;          // Entry: see DescribeWhy
        // The stored entries that left it out when its level was filled.
        std::vector<std::wstring> storedBy;
        bool drive = false;
        bool searched = false;  // found holds what the folder search found
        Found found{};
    };
    // What OK would change: the stored entries it takes off (each text
    // once), the entries it adds.
    struct Changes {
        Changes() { dropped.flags.bits = VSortedStringLinkedList::Ascending | VSortedStringLinkedList::Unique |
                                         VSortedStringLinkedList::CaseSensitive; }
        VSortedStringLinkedList dropped;
        std::vector<std::wstring> added;
    };
    // A folder the walk meets: its path as a run spells it, its path below
    // the listed folder as the tree names it, what its search found.
    struct Shown {
        HTREEITEM item;
        Folder& folder;
        const std::wstring& path;
        const std::wstring& below;
        const WIN32_FIND_DATAW& data;
    };
    class Visitor {
    public:
        // A folder in a folder the run lists and enters: true when the run
        // lists it too (the walk then goes into it).
        virtual bool Meet(const Shown& folder) = 0;
        // A folder listed that the run does not enter: a link back to a
        // folder above it (linkBack), or memory ran short.
        virtual void NotEntered(HTREEITEM item, bool linkBack) = 0;

    protected:
        ~Visitor() = default;
    };

    // The one rule for the list OK would store (see ListToStore); a click
    // leaves out the walk for the folders out of sight (outOfSight false).
    bool WorkOut(bool outOfSight, Changes& changes);
    bool AddOutOfSight(Changes& changes);
    void Walk(const Checks& checks, Visitor& visitor);
    void WalkBelow(const Checks& checks, HTREEITEM parent, const std::wstring& folder, const std::wstring& below,
                   Visitor& visitor);
    Checks MarkChecks() const;
    void EnterLevel(HTREEITEM item, Level& level);
    void LeaveLevel(Level& level);
    // The marks of a level just filled; true when it shows omitted a folder
    // that only entries taken off leave out (it needs an entry of its own).
    bool MarkLevel(HTREEITEM item, const Level& level);
    // Every shown folder's mark, from the list OK would store.
    void RefreshMarks();
    // Whether an entry OK would keep leaves the folder out, and which.
    bool KeptEntryLeavesOut(const std::wstring& path, const WIN32_FIND_DATAW& data, LeftOutWhy& why);
    // The marks of every folder below parent, which the page leaves out
    // (linkBack: the link back above them, else parent holds them).
    void MarkBelow(HTREEITEM parent, const std::wstring& folder, HTREEITEM linkBack);
    // Writes the mark through to the control when it changes.
    void SetMark(HTREEITEM item, Folder& folder, int image);
    void Dim(HTREEITEM item, Folder& folder, DimmedBy by, HTREEITEM link = nullptr, std::wstring why = {});
    void Undim(HTREEITEM item, Folder& folder, int image);
    void Tick(HTREEITEM item, bool omitted);
    void RecordInserted(const TVINSERTSTRUCTW& insert, HTREEITEM item);
    // each(child, folder) for the folders shown in parent, in the tree's order.
    template <typename Each>
    void ForEachShown(HTREEITEM parent, const Each& each);
    Folder* FolderOf(HTREEITEM item);
    const Folder* FolderOf(HTREEITEM item) const;
    // The folder's path below the listed folder (from a drive's root in a
    // tree of the drives).
    std::wstring PathBelow(HTREEITEM item) const;
    // rootFolder, with its closing separator (empty in a tree of the drives).
    std::wstring RootText() const;
    bool FindData(const Folder& folder, const std::wstring& path, WIN32_FIND_DATAW& data) const;
    std::wstring InfoTip(HTREEITEM item) const;

    std::unordered_map<HTREEITEM, Folder> folders;
    std::unique_ptr<ListDir> storedCheck;
    const VSortedStringLinkedList* storedList = nullptr;
    std::vector<const wchar_t*> storedTexts;  // as ListDir numbers them
    VString listedRoot;
    // What OK would change as the marks stand, and the check of the entries
    // it adds for the folders omitted.
    Changes marked;
    VSortedStringLinkedList addedList;
    std::vector<const wchar_t*> addedTexts;
    std::unique_ptr<ListDir> addedCheck;
    Level* filling = nullptr;  // the level being filled
    std::wstring infoTip;
};
