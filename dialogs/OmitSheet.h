// The omit-folders sheet "Select Folders to Omit": a folder tree below the
// input folder that shows checked the folders the omit list leaves out, as
// the listing itself decides, and a page with the omit patterns. Only OK
// changes either; the caller reads the patterns back from the sheet after
// the modal run.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Controls.h"
#include "LinkedList.h"
#include "ListDir.h"
#include "PropertySheet.h"
#include "TreeView.h"
#include "VString.h"

// The state images of the tree's folders: the empty box of a folder the page
// lists; the red cross of one the omit list leaves out, or that the user
// ticked (checked, the only state that is); the dimmed box of one the page
// leaves out all the same, as it lies in a folder left out or an omit
// pattern (as stored when the sheet opened) leaves it out.
constexpr int kListedStateImage = 1;
constexpr int kOmittedStateImage = 2;
constexpr int kLeftOutWithStateImage = 3;

class MyDirectoryTreeView : public VDirectoryTreeView {
public:
    MyDirectoryTreeView() = default;
    ~MyDirectoryTreeView() override;

    // A sunken edge around the tree.
    bool PreCreateWindow(CREATESTRUCTW& params) override;

    // From now on each level filled shows checked the folders that a page of
    // listedFolder (as a run reads it, see ListedFolder; empty for a tree of
    // the drives) leaves out by the list, which must outlive the watch, and
    // dimmed those the patterns leave out.
    void WatchOmitList(const VSortedStringLinkedList& list, const VString& listedFolder,
                       const VString& patterns = VString());
    // Stops the watch (before the list changes).
    void StopWatching();
    // Walks the folders a page of the listed folder lists, as a run does
    // (ListDir::WalkFolders); false when it could not be done whole.
    bool WalkAsARun(const ListDir::FolderVisit& visit);

    void PopulateChildren(HTREEITEM item) override;
    bool OnFoundEntry(const wchar_t* fullPath, const wchar_t* pattern, const WIN32_FIND_DATAW& findData,
                      bool isFolder, void* user1, void* user2) override;
    int OnDeleteItem(NMTREEVIEWW* info, LRESULT* result) override;
    // A click on a box, or Space on the selected folder, ticks or unticks it
    // (see Toggle), whatever the control itself would cycle to.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The tip of a folder with a dimmed box says why it is left out and
    // how to publish it.
    LRESULT OnReflectedNotify(NMHDR* header, LRESULT* result) override;

    // Shows the item checked (omitted).
    void MarkOmitted(HTREEITEM item);
    bool IsChecked(HTREEITEM item) const;
    int StateImage(HTREEITEM item) const;
    // A red cross becomes the mark of what the page then does (empty or
    // dimmed); any other mark becomes a red cross. The marks below follow.
    void Toggle(HTREEITEM item);
    // The marks of the folders below parent that are not ticked: dimmed in
    // a folder left out or where a pattern leaves them out, else empty.
    void RefreshMarks(HTREEITEM parent);
    // Why a folder shows a dimmed box: the folder left out that holds it
    // (0 when a pattern leaves it out).
    HTREEITEM LeftOutWith(HTREEITEM item) const;

    // The folders shown with an empty box that the list would leave out,
    // as a run finds them, each with why (see ListDir::LeavesOut).
    struct ListedButLeftOut {
        HTREEITEM item;
        std::wstring below;  // its path below the listed folder
        LeftOutBy why;
    };
    // False when that could not be worked out whole.
    bool FindListedLeftOutBy(const VSortedStringLinkedList& list, std::vector<ListedButLeftOut>& found);

    // The folders shown checked because the list left them out when their
    // level was filled, each with the list positions of the entries that do.
    std::map<HTREEITEM, std::vector<uint32_t>> leftOut;
    // The folders an omit pattern leaves out.
    std::set<HTREEITEM> patternLeftOut;

private:
    // The folder of the level being filled, spelled as a run lists it, and
    // whether the listing could enter it (a link back to a folder above it
    // is not listed again).
    bool EnterLevel(HTREEITEM item);
    void LeaveLevel();
    void SetStateImage(HTREEITEM item, int image);
    void FindListedLeftOutBelow(ListDir& check, HTREEITEM parent, const std::wstring& folder,
                                const std::wstring& below, std::vector<ListedButLeftOut>& found);

    std::unique_ptr<ListDir> omitCheck;
    VString listedRoot;
    std::wstring levelFolder;
    size_t levelsEntered = 0;
    bool levelListed = false;
    bool filling = false;
    // Names of the level being filled that the list leaves out, and those
    // a pattern leaves out.
    std::map<std::wstring, std::vector<uint32_t>> levelLeftOut;
    std::set<std::wstring> levelPatternLeftOut;
    std::wstring infoTip;
};

// "Omit Folders" (template 200): the tree of the root's sub-folders (or of
// the drives for an empty root) with check boxes.
class MyPropertyPage : public VPropertyPage {
public:
    // The tree lists the folder a run lists for rootFolder (ListedFolder),
    // in its canonical spelling (CanonicalPath).
    explicit MyPropertyPage(const VString& rootFolder);
    ~MyPropertyPage() override;

    // Creates and fills the tree; the folders omitFolders leaves out show
    // checked as their levels are filled, and the levels that lead to the
    // entries placed below the root are filled from the start.
    bool OnInitialUpdate() override;
    // omitFolders keeps every entry but those that leave out a folder the
    // user unchecked, and gains the folders checked that it did not leave
    // out, and the folders an entry taken off left out that the user did
    // not uncheck, shown or not. Entries stay as they were stored. Where
    // that list would still leave out a folder shown with an empty box, the
    // user is told which and why, and may go back to the sheet (false).
    bool OnOK() override;
    // The image lists go before the tree, which does not own them.
    void OnDestroy() override;

    // Adds the checked folders below parent (pre-order) that no kept entry
    // leaves out to `added`.
    void CollectCheckedFolders(HTREEITEM parent);
    // Shows the item checked (omitted).
    void MarkOmitted(HTREEITEM item) { tree.MarkOmitted(item); }

    VString root;          // the listed folder, canonical; empty: the drives
    VString listedFolder;  // the same as a run spells it
    VString patterns;      // the omit patterns when the sheet opened
    MyDirectoryTreeView tree;

private:
    void CreateTree();
    void SetImageLists();
    void FillTree();
    void CheckOmittedFolders();
    bool KeepWhatTheTreeShows();
    bool KeepOutWhatTheDroppedLeftOut();
    // Whether the list OK would store may stand: yes when it leaves out no
    // folder shown with an empty box, else the user's answer.
    bool MayStand(const std::vector<VLinkedListItem*>& kept, const std::vector<VLinkedListStringItem*>& fresh);
    // The folders the tree shows below parent, by their paths below the root.
    void NoteShownFolders(HTREEITEM parent, const std::wstring& below,
                          std::unordered_map<std::wstring, HTREEITEM>& shown);
    void ReleaseImageLists();

    HIMAGELIST normalImages = nullptr;
    HIMAGELIST stateImages = nullptr;
    // While OK works: the list positions of the entries taken off, and the
    // folders to add.
    std::vector<bool> dropped;
    std::vector<VString> added;
};

// "Omit Pattern" (template 1200): edit 1201, one line of patterns separated
// by ";" (several lines typed are joined at OK).
class OmitPatternPage : public VPropertyPage {
public:
    OmitPatternPage();
    ~OmitPatternPage() override;

    bool OnInitialUpdate() override;
    // Reads the edit into the bound patterns and joins their lines.
    bool OnOK() override;

    // Binds edit 1201 to patterns and shows them.
    void BindPatterns(VString* patterns);

    VToolTip toolTip;

private:
    VString* boundPatterns = nullptr;
};

class MyPropertySheet : public VPropertySheet {
public:
    explicit MyPropertySheet(const VString& rootFolder);
    ~MyPropertySheet() override;

    // Title, both pages created, the pattern edit bound to `pattern`.
    bool OnInitialUpdate() override;

    VString pattern;  // the omit patterns while the sheet is open
    MyPropertyPage treePage;
    OmitPatternPage patternPage;
    int startPage = 0;
};
