// The folder tree of the Omit Folders sheet. Each folder's box shows what the
// next page does with it, at every click: the omit list as OK would store it
// at that moment is asked as the listing asks it (ListDir), entering the
// folders as a run enters them.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "LinkedList.h"
#include "ListDir.h"
#include "TreeView.h"
#include "VString.h"

// The state images of the tree's folders: the empty box of a folder the page
// lists; the red cross of one the omit list leaves out by an entry of its
// own, or that the user ticked (checked, the only state that is); the dimmed
// box of one the page leaves out all the same.
constexpr int kListedStateImage = 1;
constexpr int kOmittedStateImage = 2;
constexpr int kLeftOutWithStateImage = 3;

// Why a folder without a red cross shows the dimmed box.
enum class DimmedBy : uint8_t {
    Holder,    // it lies in a folder left out
    Pattern,   // an omit pattern (as stored when the sheet opened) leaves it out
    Entry,     // an entry OK would keep names it too, or where it leads
    LinkBack,  // it lies below a link back to a folder above, which the page does not follow
};

struct Dimmed {
    DimmedBy by;
    HTREEITEM link;    // LinkBack: the link
    std::wstring why;  // Entry: see DescribeWhy
};

// The entries that leave a folder out (see LeftOutBy), by their texts.
struct LeftOutWhy {
    std::vector<std::wstring> itself;  // name the folder itself
    std::vector<std::wstring> target;  // leave out where the link leads
    std::wstring targetPath;
};

// "the link leads into T, which E leaves out; the entry F names it too",
// each path as spell gives it.
std::wstring DescribeWhy(const LeftOutWhy& why, const std::function<std::wstring(const std::wstring&)>& spell);

class MyDirectoryTreeView : public VDirectoryTreeView {
public:
    MyDirectoryTreeView() = default;
    ~MyDirectoryTreeView() override;

    // A sunken edge around the tree.
    bool PreCreateWindow(CREATESTRUCTW& params) override;

    // From now on each level filled shows checked the folders that a page of
    // listedFolder (as a run reads it, see ListedFolder; empty for a tree of
    // the drives) leaves out by the list, which must outlive the watch, and
    // every mark follows the list OK would store.
    void WatchOmitList(const VSortedStringLinkedList& list, const VString& listedFolder,
                       const VString& patterns = VString());
    // Stops the watch (before the list changes).
    void StopWatching();
    // Walks the folders a page of the listed folder lists, as a run does
    // (ListDir::WalkFolders) with the stored list; false when it could not
    // be done whole.
    bool WalkAsARun(const ListDir::FolderVisit& visit);

    void PopulateChildren(HTREEITEM item) override;
    bool OnFoundEntry(const wchar_t* fullPath, const wchar_t* pattern, const WIN32_FIND_DATAW& findData,
                      bool isFolder, void* user1, void* user2) override;
    int OnDeleteItem(NMTREEVIEWW* info, LRESULT* result) override;
    // A click on a box, or Space on the selected folder, is Toggle; the
    // control's own cycle of the state pictures never runs.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The tip of a folder with a dimmed box says why.
    LRESULT OnReflectedNotify(NMHDR* header, LRESULT* result) override;

    // Shows the item checked (omitted), as ticked; the other marks do not
    // follow.
    void MarkOmitted(HTREEITEM item);
    bool IsChecked(HTREEITEM item) const;
    int StateImage(HTREEITEM item) const;
    // Ticks a folder without a red cross, unticks one with it; then every
    // mark shows what the page does with the list OK would store (below a
    // link back to a folder above, where the page lists nothing, the dimmed
    // box stays).
    void Toggle(HTREEITEM item);
    // Every shown folder's mark, from the ticks as they stand: the stored
    // entries but those OK takes off, and the folders ticked that no kept
    // entry leaves out (the entries OK adds for folders it finds out of
    // sight, which name no folder shown, aside).
    void RefreshMarks();
    // Why a folder with a dimmed box has it; null for the others.
    const Dimmed* DimmedReason(HTREEITEM item) const;

    // The positions in the stored list of the entries OK takes off: those
    // that leave out a folder unticked.
    std::vector<bool> DroppedEntries() const { return Dropped(false); }
    // The folders ticked that no entry kept leaves out, as the tree names
    // them (OK adds them): as the control shows them, or (marks) as the
    // marks were last set.
    void CollectTicked(const std::vector<bool>& droppedNow, bool marks, std::vector<VString>& into);

    // The folders shown without a red cross that the list would leave out
    // by its entries, as a run finds them, each with why.
    struct ListedButLeftOut {
        HTREEITEM item;
        std::wstring below;  // its path below the listed folder
        LeftOutWhy why;
    };
    // False when that could not be worked out whole.
    bool FindListedLeftOutBy(const VSortedStringLinkedList& list, std::vector<ListedButLeftOut>& found);

    // The folders shown checked because the stored list left them out when
    // their level was filled, each with the list positions of the entries
    // that do.
    std::map<HTREEITEM, std::vector<uint32_t>> leftOut;

private:
    struct Level;
    class Marking;
    class Asking;
    using Checks = std::vector<ListDir*>;
    // A folder the walk meets: its path as a run spells it, its path below
    // the listed folder as the tree names it, what its search found.
    struct Shown {
        HTREEITEM item;
        const std::wstring& path;
        const std::wstring& below;
        const WIN32_FIND_DATAW& data;
        int mark;
    };
    class Visitor {
    public:
        virtual ~Visitor() = default;
        // A folder in a folder the run lists and enters: true when the run
        // lists it too (the walk then goes into it, where it is filled).
        virtual bool Meet(const Shown& folder) = 0;
        // A folder listed that the run does not enter: a link back to a
        // folder above it (linkBack), or memory ran short.
        virtual void NotEntered(HTREEITEM item, bool linkBack) = 0;
    };
    void Walk(const Checks& checks, Visitor& visitor);
    void WalkBelow(const Checks& checks, HTREEITEM parent, const std::wstring& folder, const std::wstring& below,
                   Visitor& visitor);
    Checks MarkChecks() const;
    void EnterLevel(HTREEITEM item, Level& level);
    void LeaveLevel(Level& level);
    // The marks of a level just filled; true when it shows checked a folder
    // whose entries an untick takes off (its own entry is new to the marks).
    bool MarkLevel(HTREEITEM item, const Level& level);
    void UpdateTicked();
    // Whether an entry OK would keep leaves the folder out, and which.
    bool KeptEntryLeavesOut(const std::wstring& path, const WIN32_FIND_DATAW& data, LeftOutWhy& why);
    // The marks of every folder below parent, which the page leaves out
    // (linkBack: the link back above them, else parent holds them).
    void MarkBelow(HTREEITEM parent, const std::wstring& folder, HTREEITEM linkBack);
    // askControl: compared with the control's mark, not the one last set.
    void SetMark(HTREEITEM item, int image, bool askControl = false);
    void Dim(HTREEITEM item, DimmedBy by, HTREEITEM link = nullptr, std::wstring why = std::wstring());
    // The positions of the stored entries that leave out a folder unticked,
    // as the control shows it or (marks) as the marks were last set.
    std::vector<bool> Dropped(bool marks) const;
    // Ticked, and no entry OK keeps leaves it out: OK adds its own.
    bool NeedsOwnEntry(HTREEITEM item, const std::vector<bool>& droppedNow, bool marks) const;
    std::wstring InfoTip(HTREEITEM item);

    std::unique_ptr<ListDir> storedCheck;
    const VSortedStringLinkedList* storedList = nullptr;
    std::vector<const wchar_t*> storedTexts;  // by position
    VString listedRoot;
    // The ticks as they stand: the stored entries OK would take off, the
    // folders it would add, and the rule over those.
    std::vector<bool> dropped;
    VSortedStringLinkedList tickedList;
    std::vector<const wchar_t*> tickedTexts;
    std::unique_ptr<ListDir> tickedCheck;
    bool filling = false;
    // What the folder search found of a folder.
    struct Found {
        DWORD attributes;
        wchar_t shortName[14];
    };
    // What the tree shows, kept beside the control as levels are filled, so
    // that the marks are worked out without asking the control for every
    // folder (under Wine each question takes time in proportion to the
    // number of folders shown).
    struct Node {
        HTREEITEM parent = nullptr;
        std::vector<HTREEITEM> children;  // in the tree's order
        std::wstring name;                // a drive's letter and colon
        int mark = 0;
        bool filled = false;  // its level is shown (TVI_ROOT: noted)
        bool drive = false;
        bool searched = false;  // found holds what the folder search found
        Found found{};
    };
    std::unordered_map<HTREEITEM, Node> nodes;
    // Notes the children of parent as the control shows them.
    void NoteLevel(HTREEITEM parent);
    const Node* NodeOf(HTREEITEM item) const;
    // each(child, node) for the folders shown in parent, in the tree's order.
    template <typename Each>
    void ForEachShown(HTREEITEM parent, const Each& each);
    int MarkOf(HTREEITEM item) const;
    bool FindData(const Node& node, const std::wstring& path, WIN32_FIND_DATAW& data) const;
    // What the level being filled found, by name.
    std::unordered_map<std::wstring, Found> levelFound;
    std::unordered_map<HTREEITEM, Dimmed> dimmed;
    // The folders ticked by a click (they may be unticked since).
    std::set<HTREEITEM> ticked;
    std::wstring infoTip;
};
