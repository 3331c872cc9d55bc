// The omit-folders sheet "Select Folders to Omit": a folder tree below the
// input folder whose checked folders become the process-wide omitFolders,
// and a page with the omit patterns. Only OK changes either; the caller
// reads the patterns back from the sheet after the modal run.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "Controls.h"
#include "PropertySheet.h"
#include "TreeView.h"
#include "VString.h"

// The state image of an omitted (checked) folder; 1 is the empty box.
constexpr int kOmittedStateImage = 2;

class MyDirectoryTreeView : public VDirectoryTreeView {
public:
    MyDirectoryTreeView() = default;
    ~MyDirectoryTreeView() override = default;

    // A sunken edge around the tree.
    bool PreCreateWindow(CREATESTRUCTW& params) override;
};

// "Omit Folders" (template 200): the tree of the root's sub-folders (or of
// the drives for an empty root) with check boxes.
class MyPropertyPage : public VPropertyPage {
public:
    // The tree lists rootFolder in its canonical spelling (CanonicalPath),
    // the one in which the listing compares the omit entries.
    explicit MyPropertyPage(const VString& rootFolder);
    ~MyPropertyPage() override;

    // Creates and fills the tree and checks the folders of omitFolders that
    // it holds.
    bool OnInitialUpdate() override;
    // omitFolders := the checked folders, in the list's own order.
    bool OnOK() override;
    // The image lists go before the tree, which does not own them.
    void OnDestroy() override;

    // Adds the checked folders below parent (pre-order) to omitFolders.
    void CollectCheckedFolders(HTREEITEM parent);
    // Shows the item checked (omitted).
    void MarkOmitted(HTREEITEM item);

    VString root;  // the input folder, canonical; empty: the drives
    MyDirectoryTreeView tree;

private:
    void CreateTree();
    void SetImageLists();
    void FillTree();
    void CheckOmittedFolders();
    bool IsChecked(HTREEITEM item) const;
    void ReleaseImageLists();

    HIMAGELIST normalImages = nullptr;
    HIMAGELIST stateImages = nullptr;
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
