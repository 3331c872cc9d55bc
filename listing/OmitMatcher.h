// Whether a folder of the page is one the user left out: one rule for every
// omit entry, built once per page from the omit list and the listed folder.
//
// Entries are made absolute by their text alone. One that lies below the
// listed folder with plain names is matched by its part below it; every
// other one (outside the folder as text, through a short name, a name
// ending in "." or " ") is matched by the folder it opens, and only against
// a folder that bears its last name: the folder's own name, its short name,
// or the name as the system reads it ("S18." is "S18"). There the final
// paths tell the folders apart, and where they agree or name different
// drives or shares the identities decide. An entry naming the root of a
// drive or share that maps a folder below the listed folder is that folder.
// Names are compared ignoring case as the file system does, every letter
// alike. A folder that is a link is also matched by where it leads.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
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
    // an entry but one for each text naming a drive's or share's root.
    // False, with nothing to match and the failure counted, when memory ran
    // short: a shorter list would publish what it leaves out.
    bool Build(const VSortedStringLinkedList& entries, const wchar_t* root);
    void Clear();
    bool Empty() const { return entries.empty(); }

    // The folder the search found at fullPath. below: its part after the
    // listed folder's own path (null when it is not below it as listed);
    // reached: where it is reached through the link(s) above it (empty
    // when there is none).
    // leavingOut: positions in the list given to Build (0 for its first
    // item, counting every item, empty ones too) of the entries that leave
    // the folder out: when given, every one of them is found, not just the
    // first, and the answer is the same as without it. It is emptied first
    // and holds each position once, in ascending order.
    bool LeavesOutFolder(const wchar_t* fullPath, const wchar_t* below, const WIN32_FIND_DATAW& findData,
                         const std::wstring& reached, std::vector<uint32_t>* leavingOut = nullptr);
    // A link whose target the link's own opening read (its final path and,
    // where known, its identity): left out when its target, or a folder
    // above it, is an entry; below the listed folder only its folders
    // count, elsewhere every folder from the drive or share down, and an
    // entry naming a drive's or share's root leaves out what lies in it.
    // leavingOut as for LeavesOutFolder.
    bool LeavesOutTarget(const VFolderTarget& target, std::vector<uint32_t>* leavingOut = nullptr);

    // What the tables' hash is keyed with, drawn anew for each build.
    struct HashKey {
        uint64_t k0 = 0;
        uint64_t k1 = 0;
    };

private:
    // One slot a key, whatever the number of entries that share it: they
    // are chained through `next`, the slot holding the first. By name, the
    // entries of one text (case folded) stand together in `entries` and
    // only the first of them is chained, so that their folder is read once
    // for all of them.
    struct Entry {
        const wchar_t* text;    // absolute, without a separator at the end
        uint32_t length;
        uint32_t key : 31;      // where its key starts: its part below the root, or its last name
        uint32_t sameText : 1;  // by name: the same text as the entry before it
        uint32_t next;          // the next entry of its key (index + 1); 0: none
        uint32_t position;      // in the list given to Build
    };
    struct Slot {
        uint32_t entry;  // the first entry of its key (index + 1); 0: empty
        uint32_t hash;
    };
    // Slots a power of two in number, at least half of them empty, so that
    // a probe ends soon; it grows with the number of keys.
    struct Table {
        std::vector<Slot> slots;
        size_t keys = 0;
        bool empty() const { return keys == 0; }
    };
    enum class Key : uint8_t { BelowRoot, LastName, WholeText };
    class Noting;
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
    // Where an entry naming a drive's or share's root leads: its final path,
    // and where that lies below the listed folder, that folder spelled below
    // the listed folder's text (else empty). Read once for each text.
    struct RootRead {
        std::wstring finalPath;
        std::wstring placed;
    };
    const RootRead& ReadRoot(const wchar_t* text, size_t length);
    // The entry's key: its part below the root, its last name as the system
    // reads it, or its whole text.
    static std::pair<const wchar_t*, size_t> KeyOf(const Entry& entry, Key kind);
    // The slot that holds the key, or the empty one where it would go.
    static size_t Probe(const std::vector<Entry>& among, const Table& table, const wchar_t* key, size_t length,
                        uint32_t hash, Key kind);
    // The slot of the entry's key, given to the entry when the key is new.
    Slot& Insert(const std::vector<Entry>& among, Table& table, uint32_t entry, Key kind) const;
    // The entry at the head of its key's chain.
    void Chain(Table& table, uint32_t entry, Key kind);
    bool BelowRootIsEntry(const wchar_t* below, size_t length) const;
    bool SameAsEntryByName(const wchar_t* name, size_t length, FolderAtPath& folder);
    bool EntryIsFolder(uint32_t entry, FolderAtPath& folder);
    const std::wstring& FinalPathOf(FolderAtPath& folder);
    const std::wstring& RootFinalPath();
    void ReadEntriesForLinks();

    HashKey hashKey;
    std::vector<Entry> entries;
    std::vector<wchar_t> ownText;  // the entries whose text was respelled
    Table belowRoot;  // entries matched by their part below the root
    Table byName;     // the others, by their last name as the system reads it
    // While a query finds every entry that leaves its folder out: where
    // their positions go.
    std::vector<uint32_t>* noted = nullptr;
    std::unordered_map<uint32_t, EntryTarget> entryTargets;
    std::wstring root;
    std::wstring rootLong;  // its short names made long, when it has any
    enum class FinalPath : uint8_t { NotRead, Read } rootFinalRead = FinalPath::NotRead;
    std::wstring rootFinal;
    std::unordered_map<std::wstring, RootRead> rootsRead;  // by the text in upper case
    // What the targets of links are also matched with: whether an entry's
    // last name holds "~" as short names do (else no short name of a
    // target's folders is read), and the entries naming a drive's or
    // share's root, noted as the tables are built; the folders those lead
    // to are read at the first link, each text once.
    struct LinkEntries {
        struct Root {
            const wchar_t* text;
            size_t length;
            std::wstring finalPath;
            std::vector<uint32_t> positions;  // of the entries of this text
        };
        bool shortNames = false;
        std::vector<uint32_t> rootEntries;  // in `entries`, ascending
        bool read = false;
        std::vector<Root> roots;
    } linkEntries;
};
