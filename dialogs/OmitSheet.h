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
#include <string>
#include <unordered_map>
#include <vector>

#include "Controls.h"
#include "LinkedList.h"
#include "ListDir.h"
#include "PropertySheet.h"
#include "TreeView.h"
#include "VString.h"

// The state image of an omitted (checked) folder; 1 is the empty box.
constexpr int kOmittedStateImage = 2;

class MyDirectoryTreeView : public VDirectoryTreeView {
public:
    MyDirectoryTreeView() = default;
    ~MyDirectoryTreeView() override;

    // A sunken edge around the tree.
    bool PreCreateWindow(CREATESTRUCTW& params) override;

    // From now on each level filled shows checked the folders that a page of
    // listedFolder (as a run reads it, see ListedFolder; empty for a tree of
    // the drives) leaves out by the list, which must outlive the watch.
    void WatchOmitList(const VSortedStringLinkedList& list, const VString& listedFolder);
    // Stops the watch (before the list changes).
    void StopWatching();
    // Walks the folders a page of the listed folder lists, as a run does
    // (ListDir::WalkFolders); false when it could not be done whole.
    bool WalkAsARun(const ListDir::FolderVisit& visit);

    void PopulateChildren(HTREEITEM item) override;
    bool OnFoundEntry(const wchar_t* fullPath, const wchar_t* pattern, const WIN32_FIND_DATAW& findData,
                      bool isFolder, void* user1, void* user2) override;
    int OnDeleteItem(NMTREEVIEWW* info, LRESULT* result) override;

    // Shows the item checked (omitted).
    void MarkOmitted(HTREEITEM item);
    bool IsChecked(HTREEITEM item) const;

    // The folders shown checked because the list left them out when their
    // level was filled, each with the list positions of the entries that do.
    std::map<HTREEITEM, std::vector<uint32_t>> leftOut;

private:
    // The folder of the level being filled, spelled as a run lists it, and
    // whether the listing could enter it (a link back to a folder above it
    // is not listed again).
    bool EnterLevel(HTREEITEM item);
    void LeaveLevel();

    std::unique_ptr<ListDir> omitCheck;
    VString listedRoot;
    std::wstring levelFolder;
    size_t levelsEntered = 0;
    bool levelListed = false;
    bool filling = false;
    // Names of the level being filled that the list leaves out.
    std::map<std::wstring, std::vector<uint32_t>> levelLeftOut;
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
    // not uncheck, shown or not. Entries stay as they were stored.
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
    MyDirectoryTreeView tree;

private:
    void CreateTree();
    void SetImageLists();
    void FillTree();
    void CheckOmittedFolders();
    void KeepWhatTheTreeShows();
    bool KeepOutWhatTheDroppedLeftOut();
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
