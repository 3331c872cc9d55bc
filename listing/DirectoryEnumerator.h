// One-level folder walking: the enumerator, its callback interface, and the
// identity of a folder on disk (used to notice a folder reached again
// through a directory link or junction).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Given as the pattern, selects sub-folders instead of files.
extern const wchar_t* const kFoldersSentinel;  // L"\x01"
// Given as the pattern, searches "*.*" and reports sub-folders and files
// alike: one search instead of a folders pass and an all-files pass.
extern const wchar_t* const kFoldersAndFilesSentinel;  // L"\x02"

// Receives each entry that an enumeration reports.
class VRecursiveDirectoryEnumeratorCallback {
public:
    virtual ~VRecursiveDirectoryEnumeratorCallback() = default;

    // fullPath: folder + "\" + name; valid during the call only.
    // pattern: exactly as given to the enumeration (null, the folders
    // sentinel, or a file pattern). user1/user2 are passed through.
    // False stops the enumeration.
    virtual bool OnFoundEntry(const wchar_t* fullPath, const wchar_t* pattern,
                              const WIN32_FIND_DATAW& findData, bool isFolder,
                              void* user1, void* user2) = 0;
};

// Lists one folder level with FindFirstFileW/FindNextFileW. Going deeper is
// the caller's business.
class VRecursiveDirectoryEnumerator {
public:
    VRecursiveDirectoryEnumerator() = default;
    virtual ~VRecursiveDirectoryEnumerator() = default;

    VRecursiveDirectoryEnumerator(const VRecursiveDirectoryEnumerator&) = delete;
    VRecursiveDirectoryEnumerator& operator=(const VRecursiveDirectoryEnumerator&) = delete;

    // Lists one level of folderPath, of any length; one trailing "\" is
    // dropped, so the root C:\ is searched as C:\*.* (critical-error prompts
    // are off meanwhile). True unless a callback stopped the enumeration.
    // searchError tells whether the folder could be searched.
    bool EnumerateFolder(const wchar_t* folderPath, VRecursiveDirectoryEnumeratorCallback* callback,
                         const wchar_t* pattern, void* user1, void* user2);

    // The search on the folder held in `path`. Pattern null for all other
    // entries, the folders sentinel for sub-folders, the folders-and-files
    // sentinel for both. A long folder is searched in the "\\?\" form; the
    // entries' paths handed to the callback keep the folder's own form.
    bool EnumerateLevel(VRecursiveDirectoryEnumeratorCallback* callback, const wchar_t* pattern,
                        void* user1, void* user2);

    // The folder being listed (no trailing "\"), extended by "\" and an
    // entry's name while its callback runs; empty between passes.
    std::wstring path;
    bool stopped = false;
    uint32_t savedErrorMode = 0;
    // The system's error code when the last search could not list its folder
    // (missing, access denied, a name the system cannot take, a search cut
    // short); 0 when the folder was searched, whether or not anything
    // matched. A pattern that the system refuses in a folder that can be
    // listed is no failure of the folder.
    uint32_t searchError = 0;
};

// Where a folder lives on disk: the volume serial number and the file index.
// Two paths that reach the same folder (through a junction, a directory
// symbolic link or a mount point) have the same identity.
struct VFolderIdentity {
    uint32_t volumeSerial = 0;
    uint32_t indexHigh = 0;
    uint32_t indexLow = 0;

    bool operator==(const VFolderIdentity& other) const
    {
        return volumeSerial == other.volumeSerial && indexHigh == other.indexHigh && indexLow == other.indexLow;
    }
    bool operator!=(const VFolderIdentity& other) const { return !(*this == other); }
};

// The identity of the folder (or file) that the path leads to (links
// followed). False when it cannot be opened or the system reports no file
// index.
bool GetFolderIdentity(const wchar_t* folderPath, VFolderIdentity& identity);

// Where a path leads, read from one opening of the folder: its final path as
// the system names it (a link's target; without the "\\?\" form), which
// names one folder only, and, withIdentity, its identity (which costs more
// under Wine). A part the system does not report stays unknown or empty.
struct VFolderTarget {
    bool opened = false;
    bool identityKnown = false;
    VFolderIdentity identity;
    std::wstring finalPath;
};
VFolderTarget ReadFolderTarget(const wchar_t* folderPath, bool withIdentity = true);

// The chain of folders being listed, from the top folder down to the current
// one. A folder reached through a link (a reparse point: junction, symbolic
// link, mount point) that leads to a folder already on the chain would start
// a cycle. Only links can close a cycle, so identities are read only when a
// link is entered, and then for the folders above it once each.
class VFolderChain {
public:
    // Enters the folder. False (nothing entered) when it is a link to a
    // folder already on the chain. A folder without an identity is entered
    // unchecked: the listing's deepest level still ends any descent.
    // attributes: the folder's own, when the caller's folder search has
    // them already; INVALID_FILE_ATTRIBUTES asks the file system. identity:
    // the folder's, when the caller has read it already.
    bool Enter(const wchar_t* folderPath, DWORD attributes = INVALID_FILE_ATTRIBUTES,
               const VFolderIdentity* identity = nullptr);
    // Leaves the folder most recently entered with success.
    void Leave();
    size_t Depth() const { return chain.size(); }

private:
    enum class State { NotRead, Known, Unknown };
    struct Link {
        std::wstring path;
        VFolderIdentity identity;
        State state = State::NotRead;
    };
    static bool Read(Link& link);
    std::vector<Link> chain;
};
