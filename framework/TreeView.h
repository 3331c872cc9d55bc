// The tree-view control wrapper and the file-system tree built on it. The
// wrapper turns the control's notifications into virtual handlers, runs a
// small drag protocol, edits labels on F2, builds item paths from the item
// texts and finds children, filling unfilled items first. The directory tree
// lists one folder level at a time, when an item is first opened or searched.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "Controls.h"
#include "DirectoryEnumerator.h"
#include "LinkedList.h"
#include "VString.h"

// Behaviour switches of VTreeView::options.
namespace TreeOption {
enum : uint32_t {
    ExpandImages = 0x1,     // opened / closed folder images follow expansion
    BoldFolders = 0x2,      // folder items are inserted bold
    Folders = 0x8,          // PopulateChildren lists sub-folders
    Files = 0x10,           // PopulateChildren lists files
    Extensions = 0x20,      // file names keep their extension
    LazyChildren = 0x40,    // unfilled items are filled on demand
    RemoteDrives = 0x80,    // drive kinds listed at the top level
    RemovableDrives = 0x100,
    FixedDrives = 0x200,
    CdRomDrives = 0x400,
    RamDrives = 0x800,
};
}

// Item data (lParam) of directory-tree items. Drive values are drive types.
namespace DirectoryItemKind {
enum : LPARAM {
    LazyPlaceholder = -1,  // hidden child that gives an unfilled item its button
    RemovableDrive = 2,    // also every drive of an unknown type
    FixedDrive = 3,
    RemoteDrive = 4,
    CdRomDrive = 5,
    RamDrive = 6,
    Folder = 7,
    File = 8,
};
}
constexpr LPARAM LazyPlaceholder = DirectoryItemKind::LazyPlaceholder;

class VTreeView : public VCommonControl {
public:
    VTreeView();
    ~VTreeView() override;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnReflectedNotify(NMHDR* header, LRESULT* result) override;

    // Where an operation takes an item, 0 stands for the selected item and
    // TVI_ROOT for the invisible root above the top level.

    // Starts a drag: the mouse is captured, no drop target yet.
    virtual void BeginDrag(HTREEITEM item, bool select);
    // The texts from the item's top-level ancestor down to the item, joined
    // by separator. out's text, null when empty.
    virtual const wchar_t* GetItemPath(VString& out, HTREEITEM item, const wchar_t* separator);
    // TVI_ROOT, or an item without parent.
    virtual bool IsRootItem(HTREEITEM item);
    // Fills an item's children; nothing here.
    virtual void PopulateChildren(HTREEITEM item);
    virtual HTREEITEM FindChildByParam(LPARAM data, HTREEITEM parent);
    // The first child whose text equals text; a child without text ends the
    // search. The parent is filled on demand first.
    virtual HTREEITEM FindChildByText(const wchar_t* text, HTREEITEM parent, bool caseSensitive);
    // TVM_EXPAND; a collapse with TVE_COLLAPSERESET makes a lazy item unfilled again.
    virtual bool Expand(HTREEITEM item, UINT action);
    // The item's text, cut to maxChars when that is not 0. Null (out
    // unchanged) when the control cannot give it; null also for an empty text.
    virtual const wchar_t* GetItemText(VString& out, HTREEITEM item, uint32_t maxChars = 0);
    virtual int GetItemImage(HTREEITEM item, LPARAM data, bool isFolder, bool expanded);
    virtual int OnItemExpanded(NMTREEVIEWW* info, LRESULT* result);
    virtual int OnBeginDrag(NMTREEVIEWW* info, LRESULT* result);
    virtual void OnDragMove(UINT keyFlags, int x, int y);
    virtual void OnDrop(HTREEITEM dragged, HTREEITEM target, HWND targetWindow, UINT keyFlags);
    virtual int OnItemExpanding(NMTREEVIEWW* info, LRESULT* result);
    virtual int OnBeginLabelEdit(NMTVDISPINFOW* info, LRESULT* result);
    virtual int OnBeginRightDrag(NMTREEVIEWW* info, LRESULT* result);
    virtual int OnDeleteItem(NMTREEVIEWW* info, LRESULT* result);
    virtual int OnEndLabelEdit(NMTVDISPINFOW* info, LRESULT* result);
    virtual int OnGetDispInfo(NMTVDISPINFOW* info, LRESULT* result);
    virtual int OnSelChanged(NMTREEVIEWW* info, LRESULT* result);
    virtual int OnSelChanging(NMTREEVIEWW* info, LRESULT* result);
    virtual int OnSetDispInfo(NMTVDISPINFOW* info, LRESULT* result);

    // Appends the item, its parent, grandparent ... up to the first item that
    // IsRootItem accepts; answers the number appended.
    int CollectAncestors(VPtrArray& array, HTREEITEM item);
    // Walks the path's pieces down from startItem (0: the top level). With
    // found, a piece without match stops the walk and clears *found; without
    // it the piece is skipped. Answers the last item found (startItem when none).
    HTREEITEM FindItemByPath(const wchar_t* path, HTREEITEM startItem, wchar_t delimiter, bool caseSensitive,
                             bool* found);

    // Fills an unfilled item: one whose first child is a placeholder, or that
    // has no child. Only with LazyChildren; never for 0 or TVI_ROOT.
    void FillOnDemand(HTREEITEM parent);

    // Small control queries.
    HTREEITEM GetSelectedItem() const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    // TVI_ROOT gives the first top-level item.
    HTREEITEM GetFirstChild(HTREEITEM item) const;
    HTREEITEM GetNextSibling(HTREEITEM item) const;
    // False when the control cannot read the item.
    bool GetItemData(HTREEITEM item, LPARAM& data) const;

    VBitmask options;
    bool dragging = false;
    HTREEITEM dropTarget = nullptr;

protected:
    explicit VTreeView(WindowKind windowKind);

    // 0 becomes the selected item.
    HTREEITEM ResolveItem(HTREEITEM item) const;
    HTREEITEM InsertItem(HTREEITEM parent, const wchar_t* text, int image, LPARAM data, bool bold);
    HTREEITEM InsertPlaceholder(HTREEITEM parent);

private:
    void DrawDropOutline(HTREEITEM item);
    void EndDrag(UINT message, WPARAM wParam);
};

class VDirectoryTreeView : public VTreeView, public VRecursiveDirectoryEnumeratorCallback {
public:
    VDirectoryTreeView();
    ~VDirectoryTreeView() override;

    LRESULT OnDblClick(NMHDR* header, LRESULT* result) override;
    // rootFolder in front of the base path; for TVI_ROOT rootFolder alone.
    const wchar_t* GetItemPath(VString& out, HTREEITEM item, const wchar_t* separator) override;
    // Lists one level: sub-folders, then files, each sorted without case.
    void PopulateChildren(HTREEITEM item) override;
    // A top-level item of a drive tree reads as its drive ("C:").
    const wchar_t* GetItemText(VString& out, HTREEITEM item, uint32_t maxChars = 0) override;
    int OnItemExpanded(NMTREEVIEWW* info, LRESULT* result) override;

    // The label, a blank and the drive in parentheses: "System (C:)", or
    // "(C:)" when the label cannot be read. out is replaced.
    virtual void GetDriveDisplayName(VString& out, const wchar_t* driveRoot);
    // The top-level item of the path's drive; 0 in a rooted tree.
    virtual HTREEITEM FindDriveItem(const wchar_t* path);
    // Collects one entry into the folder or file list of a listing.
    bool OnFoundEntry(const wchar_t* fullPath, const wchar_t* pattern, const WIN32_FIND_DATAW& findData,
                      bool isFolder, void* user1, void* user2) override;

    // The drives (or the one given root) at the top level. True when the tree
    // then holds any item.
    bool InsertDrives(const wchar_t* driveRoot = nullptr);

    VString filePatterns;  // name endings separated by '\'; empty: every file
    VString rootFolder;    // empty: drives at the top level; else ends with '\'
};
