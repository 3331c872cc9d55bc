// The listing options of one page, the folder-id table and the running item
// number that the folder-level writer works from, and the per-entry filter
// of the folder scanner.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "DirectoryEnumerator.h"
#include "ItemDetails.h"
#include "LinkedList.h"
#include "ListDirOptions.h"
#include "OmitMatcher.h"
#include "PairList.h"
#include "PictureName.h"
#include "VString.h"

// An entry that the scanner put into a level's list: its full path (the
// item's text) and what the folder search reported of it, so that its
// attributes, date and size need no further file-system call.
struct FoundEntry : public VLinkedListStringItem {
    FoundEntry(const wchar_t* fullPath, const WIN32_FIND_DATAW& findData);
    WIN32_FILE_ATTRIBUTE_DATA data;
};

// Why the omit list leaves out a folder (see ListDir::LeavesOut): the list
// positions of the entries that name the folder itself (in any spelling, or
// where links above it lead), and for a link those that name where it leads
// or a folder above that, with that place (its final path).
struct LeftOutBy {
    std::vector<uint32_t> itself;
    std::vector<uint32_t> target;
    std::wstring targetPath;
};

// How many levels below the input folder the listing goes: each level of
// the tree takes its share of the worker's stack, whatever its path length.
constexpr uint32_t kDeepestLevel = 1000;

// The options, copied at construction and never changed, are its own
// members of the same names.
class ListDir : public VRecursiveDirectoryEnumeratorCallback, public ListDirOptions {
public:
    explicit ListDir(const ListDirOptions& options);
    ~ListDir() override;

    ListDir(const ListDir&) = delete;
    ListDir& operator=(const ListDir&) = delete;

    // Scanner filter: user1 is the folder list, user2 the file list (both
    // VSortedStringLinkedList). Skips system files, hidden entries (unless
    // includeHidden), the temporary files of replacing files (pages and
    // pictures being written), folders the omit list leaves out (see
    // OmitMatcher; without a listing root, by their whole paths) with
    // everything below them however it is reached, and folders whose path
    // below the listed top folder contains an omit pattern (in any case, as
    // the entries are compared); the attributes are the search's own. Adds
    // each survivor as a FoundEntry. Always true.
    bool OnFoundEntry(const wchar_t* fullPath, const wchar_t* pattern, const WIN32_FIND_DATAW& findData,
                      bool isFolder, void* user1, void* user2) override;

    // The animation style; any text but "menu" or "folder" is the None style.
    bool IsMenuStyle() const;
    bool IsFolderStyle() const;

    // Registers a folder item's id (key: the folder's full path as listed,
    // untrimmed, which AddPair would trim).
    void AddFolderId(const VString& folderPath, const VString& itemId);
    // The id text of the first folder item registered for exactly this path,
    // or null when there is none. Case counts: folders whose names differ
    // only in case are folders of their own where the file system allows
    // them, and a level looks up the very path its folder item registered.
    const VString* FindFolderId(const wchar_t* folderPath);

    // The listed top folder followed by "\" (WriteFolderLevel sets it at the
    // top level; one is added when it lacks it). Omit patterns are matched
    // against the part of a folder's path after it; while it is empty,
    // against the whole path. The omit list is worked out against it here,
    // once for the page; when memory runs short meanwhile, the listing ends
    // (OutOfMemory).
    void SetListingRoot(const VString& rootPrefix);

    // Whether the omit list leaves out a folder found in the folder entered
    // last, as the listing decides it (the omit sheet asks so, to show what
    // the page will leave out); leavingOut, when given, gets the list
    // positions of every entry that leaves it out (see OmitMatcher).
    bool LeavesOut(const wchar_t* fullPath, const WIN32_FIND_DATAW& findData,
                   std::vector<uint32_t>* leavingOut = nullptr);
    // The same, with the entries that leave it out told apart by why.
    bool LeavesOut(const wchar_t* fullPath, const WIN32_FIND_DATAW& findData, LeftOutBy& why);
    // Whether an omit pattern leaves out the folder at fullPath (as found
    // by the folder search).
    bool PatternLeavesOut(const wchar_t* fullPath) const;

    // The level writer enters each folder before it is searched and leaves
    // it afterwards (see VFolderChain): false for a link that would close a
    // cycle. Folders below a link are matched with the omit list where the
    // link leads.
    bool EnterFolder(const wchar_t* folderPath, DWORD attributes);
    void LeaveFolder();

    // Walks the folders below topFolder (the folder given to SetListingRoot,
    // spelled alike; nothing entered yet), entering them as a run does,
    // hidden ones too. visit gets each folder met, with its part below
    // topFolder and the list positions of every entry that leaves it out
    // (empty: listed), and answers whether the walk goes into it. Stops
    // when memory runs short (OutOfMemory).
    class FolderVisit {
    public:
        virtual bool operator()(const wchar_t* below, const std::vector<uint32_t>& leavingOut) = 0;

    protected:
        ~FolderVisit() = default;
    };
    void WalkFolders(const wchar_t* topFolder, FolderVisit& visit);
    // The same with any callable of that shape.
    template <typename Visit>
    void WalkFolders(const wchar_t* topFolder, Visit&& visit)
    {
        struct Adapter final : FolderVisit {
            explicit Adapter(Visit& callable) : call(callable) {}
            bool operator()(const wchar_t* below, const std::vector<uint32_t>& leavingOut) override
            {
                return call(below, leavingOut);
            }
            Visit& call;
        } adapter(visit);
        WalkFolders(topFolder, static_cast<FolderVisit&>(adapter));
    }

    // A folder of the page that could not be searched (the level writer
    // notes it; the top folder with isTop).
    void NoteUnlistedFolder(const VString& folderPath, bool isTop);
    // True when every folder of the page could be searched.
    bool AllFoldersListed() const { return unlistedFolders == 0; }
    // False when the top folder itself could not be searched.
    bool TopFolderListed() const { return topFolderListed; }
    // The first folder that could not be searched, as listed; empty when
    // there is none.
    const VString& FirstUnlistedFolder() const { return firstUnlistedFolder; }

    // True once memory ran short (in any thread) since the listing was
    // made: the level writer lists nothing more.
    bool OutOfMemory() const { return FailedAllocations() != failuresAtStart; }
    // The item steps name the file whose reading ran short (the first).
    void NoteOutOfMemoryReading(const VString& path) const
    {
        if (outOfMemoryFile.IsEmpty())
            outOfMemoryFile = path;
    }
    const VString& OutOfMemoryFile() const { return outOfMemoryFile; }

    VSortedStringLinkedList fileTypeList;     // pieces of fileTypes, ascending
    VSortedStringLinkedList omitPatternList;  // pieces of omitPattern, ascending
    const VSortedStringLinkedList& omitList;  // folders to leave out, not owned

    // Folder full path -> folder item id ("1_7"), in the order written.
    VCommandParameterPairList folderIds;
    // The escaped picture addresses of folder and shortcut items, the same
    // for every item of the page (MakePictureAddress).
    VString folderPictureAddress;
    VString shortcutPictureAddress;
    // The names of the page's pictures: the run's, or, for a listing made
    // without them, its own (the roles' at construction, the user's
    // file-type pictures' too at the first file that shows one).
    const PictureNames& PictureNamesFor(const VCommandParameterPairList& fileImages) const;
    // The file name the page uses for a role's picture (PictureRole).
    const VString& RolePictureFile(int role) const
    {
        return (pictureNames != nullptr ? *pictureNames : ownPictureNames).Role(role);
    }
    // Running item number of the page; 0 after construction.
    int32_t itemCounter = 0;

    // The time-zone rules of the page's dates, asked once per year.
    mutable LocalTimeRules localTimes;

    // The folders from the top folder down to the level being written;
    // a folder already on it is not listed again (directory-link cycles).
    VFolderChain folderChain;
    // A folder further below the top folder is not listed but noted like one
    // that cannot be searched.
    uint32_t deepestLevel = kDeepestLevel;

private:
    PictureChoices pictureChoices;
    mutable PictureNames ownPictureNames;
    VString listingRoot;
    const wchar_t* BelowListingRoot(const wchar_t* fullPath) const;
    bool LeftOut(const wchar_t* fullPath, const wchar_t* below, const WIN32_FIND_DATAW& findData,
                 std::vector<uint32_t>* leavingOut = nullptr, LeftOutBy* why = nullptr);

    OmitMatcher omitMatcher;
    // Built at SetListingRoot, or at the first folder without one.
    bool omitMatcherBuilt = false;
    // The links of the levels being listed, read when their folders were
    // found and taken when they are entered.
    std::unordered_map<std::wstring, VFolderTarget> linkTargets;
    // For each folder entered: where it is reached through a link above it
    // (or itself), empty when there is none.
    std::vector<std::wstring> reachedPaths;
    int32_t unlistedFolders = 0;
    VString firstUnlistedFolder;
    bool topFolderListed = true;
    uint32_t failuresAtStart = FailedAllocations();
    mutable VString outOfMemoryFile;
};

// Compares ignoring case as the lists do (only a-z fold to A-Z).
bool EqualsIgnoringCase(const wchar_t* a, const wchar_t* b);

// The folder a page run lists for the typed input folder: read once as the
// system reads it (PathAsRead: "C:\Fav." where only C:\Fav exists is C:\Fav),
// without separators at its end ("C:\Fav\\" is C:\Fav).
VString ListedFolder(const wchar_t* typed);
