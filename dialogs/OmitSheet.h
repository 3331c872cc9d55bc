// The omit-folders sheet "Select Folders to Omit": a folder tree below the
// input folder whose marks show what the page does with each folder, as the
// listing itself decides (see OmitTree.h), and a page with the omit
// patterns. Only OK changes either; the caller reads the patterns back from
// the sheet after the modal run.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "Controls.h"
#include "LinkedList.h"
#include "OmitTree.h"
#include "PropertySheet.h"
#include "VString.h"

// "Omit Folders" (template 200): the tree of the root's sub-folders (or of
// the drives for an empty root) with check boxes.
class MyPropertyPage : public VPropertyPage {
public:
    // The tree lists the folder a run lists for rootFolder (ListedFolder).
    explicit MyPropertyPage(const VString& rootFolder);
    ~MyPropertyPage() override;

    // Creates and fills the tree; the folders omitFolders leaves out show
    // omitted as their levels are filled, and the levels that lead to the
    // entries placed below the root are filled from the start.
    bool OnInitialUpdate() override;
    // Stores the list the tree gives (ListToStore). Where that list would
    // still leave out a folder shown without a red cross (by an entry, not a
    // pattern or a folder that holds it), the user is told which and why,
    // and may go back to the sheet (false).
    bool OnOK() override;
    // The image lists go before the tree, which does not own them.
    void OnDestroy() override;

    // Ticks the folder, as a click on its box would.
    void MarkOmitted(HTREEITEM item) { tree.MarkOmitted(item); }

    VString root;      // the listed folder as a run reads it; empty: the drives
    VString patterns;  // the omit patterns when the sheet opened
    MyDirectoryTreeView tree;

private:
    void CreateTree();
    void SetImageLists();
    void ShowOmittedFolders();
    bool StoreWhatTheTreeShows();
    // Whether the list may stand: yes when it leaves out no folder shown
    // without a red cross by its entries, else the user's answer (No, the
    // default, goes back to the sheet).
    bool MayStand(const VSortedStringLinkedList& list);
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
