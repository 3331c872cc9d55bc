// Whether a folder of the page is one the user left out: one rule for every
// omit entry, built once per page from the omit list and the listed folder.
//
// Entries are made absolute by their text alone. One that lies below the
// listed folder with plain names is matched by its part below it; every
// other one (outside the folder as text, through a short name, a name
// ending in "." or " ") is matched by the folder it opens, and only against
// a folder that bears its last name: the folder's own name, its short name,
// or the name as the system reads it ("S18." is "S18"). There the final
// paths tell the folders apart, and where they agree the identities decide.
// Names are compared ignoring case as the file system does, every letter
// alike. A folder that is a link is also matched by where it leads.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "DirectoryEnumerator.h"
#include "LinkedList.h"

class OmitMatcher {
public:
    OmitMatcher() = default;
    OmitMatcher(const OmitMatcher&) = delete;
    OmitMatcher& operator=(const OmitMatcher&) = delete;

    // Takes the entries (their texts must outlive the matcher and stay
    // unchanged) against the listed folder, in any spelling; an empty root
    // matches entries against whole paths. No file-system call is made for
    // an entry. False, with nothing to match and the failure counted, when
    // memory ran short: a shorter list would publish what it leaves out.
    bool Build(const VSortedStringLinkedList& entries, const wchar_t* root);
    void Clear();
    bool Empty() const { return entries.empty(); }

    // The folder the search found at fullPath. below: its part after the
    // listed folder's own path (null when it is not below it as listed);
    // reached: where it is reached through the link(s) above it (empty
    // when there is none).
    bool LeavesOutFolder(const wchar_t* fullPath, const wchar_t* below, const WIN32_FIND_DATAW& findData,
                         const std::wstring& reached);
    // A link whose target is finalPath (as the system names it): left out
    // when its target, or a folder above it below the listed folder, is an
    // entry.
    bool LeavesOutTarget(const std::wstring& finalPath);

private:
    struct Entry {
        const wchar_t* text;   // absolute, without a separator at the end
        uint32_t length;
        uint32_t lastName;     // where its last name starts
        uint32_t below;        // where its part below the root starts; 0: matched by name
    };
    struct Slot {
        uint32_t entry;  // index + 1; 0: empty
        uint32_t hash;
    };
    enum class Known : uint8_t { NotRead, Yes, No };
    struct Identity {
        Known state = Known::NotRead;
        VFolderIdentity identity;
    };
    // Where an entry leads, read once: the folder's final path, which costs
    // less to read than its identity; the identity only where the final
    // paths agree or the system reports none.
    struct EntryTarget {
        bool read = false;
        bool opened = false;
        std::wstring finalPath;
        Identity identity;
    };
    // A folder compared with the entries: its path as found (NUL-terminated)
    // and what makes its final path without opening it (the folder it is
    // reached through and its name, or its part below the listed folder),
    // worked out at the first comparison; its identity only where the final
    // paths agree or none is known.
    struct FolderAtPath {
        FolderAtPath(const wchar_t* folderPath, size_t folderLength) : path(folderPath), length(folderLength) {}
        const wchar_t* path;
        size_t length;
        const std::wstring* reachedParent = nullptr;
        const wchar_t* name = nullptr;
        const wchar_t* below = nullptr;
        bool finalWorkedOut = false;
        std::wstring finalPath;
        Identity identity;
    };

    bool BuildTables();
    static void Insert(std::vector<Slot>& table, uint32_t entry, uint32_t hash);
    bool BelowRootIsEntry(const wchar_t* below, size_t length) const;
    bool SameAsEntryByName(const wchar_t* name, size_t length, FolderAtPath& folder);
    bool EntryIsFolder(uint32_t entry, FolderAtPath& folder);
    const std::wstring& FinalPathOf(FolderAtPath& folder);
    const std::wstring& RootFinalPath();

    std::vector<Entry> entries;
    std::vector<wchar_t> ownText;  // the entries whose text was respelled
    std::vector<Slot> belowRoot;   // entries matched by their part below the root
    std::vector<Slot> byName;      // the others, by their last name as the system reads it
    std::unordered_map<uint32_t, EntryTarget> entryTargets;
    std::wstring root;
    std::wstring rootLong;  // its short names made long, when it has any
    enum class FinalPath : uint8_t { NotRead, Read } rootFinalRead = FinalPath::NotRead;
    std::wstring rootFinal;
};
