/*
 * Lists one folder level through the system's find calls, and reads where a folder lives on disk
 * so that a listing can spot a link leading back to a folder above it. EnumerateFolder prepares
 * the enumerator's path and error mode and hands over to EnumerateLevel. EnumerateLevel extends
 * path by each entry's name while the callback runs, then cuts it back. OpenFolder feeds both
 * GetFolderIdentity and ReadFolderTarget, and the latter falls back to ObjectPathOf when the
 * system gives no final path. VFolderChain keeps one link per entered folder and reads identities
 * lazily, only once a reparse point is entered.
 */
#include "DirectoryEnumerator.h"

#include <cwchar>
#include <utility>
#include <vector>

#include "Path.h"

// The sentinels are recognised by their contents through wcscmp, not by pointer, so any text equal
// to one of them selects its special pass.
const wchar_t* const kFoldersSentinel = L"\x01";
const wchar_t* const kFoldersAndFilesSentinel = L"\x02";

namespace {

// True for "." and ".." exactly; names such as "..x" or ".hidden" are real entries.
bool IsDotName(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// The longest path the system takes in any form (its "\\?\UNC\" prefix
// included).
constexpr size_t kLongestPath = 32767 - 8;

// No entry matched: the folder itself was searched.
bool NothingFound(DWORD error)
{
    // Both codes mean the search ran and matched nothing, so neither counts as a failure of the
    // folder.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES;
}

// The error of searching the folder for every entry; 0 when it can be
// searched.
DWORD FolderSearchError(const VString& folderForm)
{
    // Searches for every entry only to learn whether the folder itself can be searched; the handle
    // is closed at once.
    VString search(folderForm);
    search.Append(L"\\*.*");
    WIN32_FIND_DATAW findData;
    HANDLE find = FindFirstFileW(search.String(), &findData);
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        return 0;
    }
    const DWORD error = GetLastError();
    return NothingFound(error) ? 0 : error;
}

}  // namespace

bool VRecursiveDirectoryEnumerator::EnumerateFolder(const wchar_t* folderPath,
                                                    VRecursiveDirectoryEnumeratorCallback* callback,
                                                    const wchar_t* pattern, void* user1, void* user2)
{
    // Clears state left by an earlier run, so one enumerator can serve several calls in turn.
    stopped = false;
    searchError = 0;
    path.clear();
    // Null input lists nothing yet returns true, which callers read as not stopped.
    if (folderPath == nullptr || callback == nullptr)
        return true;
    path.assign(folderPath);
    // Only one trailing backslash goes: "C:\" becomes "C:", and EnumerateLevel puts the separator
    // back before the pattern.
    if (!path.empty() && path.back() == L'\\')
        path.pop_back();

    // Critical-error prompts (a missing drive or medium) are off during the search, and the
    // earlier mode is restored whatever the result.
    savedErrorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    const bool result = EnumerateLevel(callback, pattern, user1, user2);
    SetErrorMode(savedErrorMode);

    // searchError is left as the search set it, for the caller to read after the call.
    stopped = false;
    savedErrorMode = 0;
    path.clear();
    return result;
}

bool VRecursiveDirectoryEnumerator::EnumerateLevel(VRecursiveDirectoryEnumeratorCallback* callback,
                                                   const wchar_t* pattern, void* user1, void* user2)
{
    searchError = 0;
    if (callback == nullptr)
        return true;
    const size_t n = path.size();
    const bool foldersOnly = pattern != nullptr && std::wcscmp(pattern, kFoldersSentinel) == 0;
    const bool everyEntry = pattern != nullptr && std::wcscmp(pattern, kFoldersAndFilesSentinel) == 0;
    const bool ownPattern = pattern != nullptr && !foldersOnly && !everyEntry;
    const wchar_t* search = ownPattern ? pattern : L"*.*";
    const size_t searchLength = std::wcslen(search);
    // The length is checked before any search text is built. For example, a folder of 32757 units
    // plus "\" and "*.*" gives 32761 units, which is over 32759, so the call ends with
    // ERROR_FILENAME_EXCED_RANGE without touching the disk.
    if (n + 1 + searchLength > kLongestPath) {
        searchError = ERROR_FILENAME_EXCED_RANGE;
        return true;
    }

    // The room for "\" and the pattern is passed along so that the form is chosen for the whole
    // search path; only the search uses it.
    const VString folderForm = LongPathForm(path.c_str(), 1 + searchLength);
    VString searchPath(folderForm);
    searchPath.AppendChar(L'\\');
    searchPath.Append(search);

    WIN32_FIND_DATAW findData;
    ZeroMemory(&findData, sizeof(findData));
    HANDLE find = FindFirstFileW(searchPath.String(), &findData);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A pattern the system refuses says nothing about the folder.
        if (!NothingFound(error))
            searchError = ownPattern ? FolderSearchError(folderForm) : error;
        return true;
    }

    // From here path holds the folder plus "\". Each name is appended after cutting back to n + 1
    // units, and after the loop path returns to n units, whether or not a callback stopped it.
    path.push_back(L'\\');
    bool more = true;
    while (more && !stopped) {
        if (!IsDotName(findData.cFileName)) {
            const bool isFolder = (findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            // With the folders-and-files sentinel every entry passes; otherwise folders pass only
            // in a folders pass, and files only in the other passes.
            if (everyEntry || isFolder == foldersOnly) {
                path.resize(n + 1);
                // cFileName has MAX_PATH units, so wcsnlen bounds the copy even without a
                // terminator.
                path.append(findData.cFileName, wcsnlen(findData.cFileName, MAX_PATH));
                if (!callback->OnFoundEntry(path.c_str(), pattern, findData, isFolder, user1, user2))
                    stopped = true;
            }
        }
        // Once stopped, no further entry is fetched and searchError keeps its earlier value.
        if (!stopped) {
            more = FindNextFileW(find, &findData) != FALSE;
            // An error other than running out of entries marks the search as cut short.
            if (!more && GetLastError() != ERROR_NO_MORE_FILES)
                searchError = GetLastError();
        }
    }
    FindClose(find);
    path.resize(n);
    return !stopped;
}

namespace {

// Backup semantics opens a folder; without FILE_FLAG_OPEN_REPARSE_POINT a
// link is followed to the folder it leads to.
HANDLE OpenFolder(const wchar_t* folderPath)
{
    if (folderPath == nullptr || folderPath[0] == 0)
        return INVALID_HANDLE_VALUE;
    // Only read-attribute access is asked and every sharing mode is allowed, so a folder that
    // others hold open can still be read.
    return CreateFileW(LongPathForm(folderPath).String(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// False when the system reports no file index.
bool IdentityOf(HANDLE folder, VFolderIdentity& identity)
{
    BY_HANDLE_FILE_INFORMATION info;
    ZeroMemory(&info, sizeof(info));
    // A zero index counts as unreported, so two such folders never compare equal.
    if (!GetFileInformationByHandle(folder, &info) || (info.nFileIndexHigh == 0 && info.nFileIndexLow == 0))
        return false;
    identity.volumeSerial = info.dwVolumeSerialNumber;
    identity.indexHigh = info.nFileIndexHigh;
    identity.indexLow = info.nFileIndexLow;
    return true;
}

// The folder's name as the system's object manager gives it, where that is
// a drive's or share's path ("\??\C:\..."); empty otherwise. Wine's
// GetFinalPathNameByHandleW reads this name into a buffer of MAX_PATH units
// and gives nothing for a longer path.
std::wstring ObjectPathOf(HANDLE folder)
{
    using QueryObject = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    // Looked up once per process; the static keeps the address, or null when ntdll gives none.
    static const auto query = reinterpret_cast<QueryObject>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
    if (query == nullptr)
        return std::wstring();
    const int objectNameInformation = 1;
    // ULONG_PTR units keep the buffer aligned for the pointer inside the counted name.
    std::vector<ULONG_PTR> buffer(2048);
    for (int attempt = 0; attempt < 2; ++attempt) {
        ULONG needed = 0;
        const ULONG size = static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR));
        if (query(folder, objectNameInformation, buffer.data(), size, &needed) >= 0) {
            struct CountedText {
                USHORT length;
                USHORT maximumLength;
                const wchar_t* buffer;
            };
            const auto* name = reinterpret_cast<const CountedText*>(buffer.data());
            // The length is in bytes, so it is halved to get units.
            const std::wstring path(name->buffer != nullptr ? name->buffer : L"", name->length / sizeof(wchar_t));
            const bool drive = path.size() >= 7 && path[5] == L':' && path[6] == L'\\';
            const bool share = path.compare(0, 8, L"\\??\\UNC\\") == 0;
            if (path.compare(0, 4, L"\\??\\") != 0 || (!drive && !share))
                return std::wstring();
            return WithoutLongPathPrefix(path.c_str()).String();
        }
        // A failure that asks for no more room ends the attempt. Otherwise the buffer grows to the
        // reported byte size, rounded up to whole units, and the query runs once more.
        if (needed <= size)
            return std::wstring();
        buffer.resize(needed / sizeof(ULONG_PTR) + 1);
    }
    return std::wstring();
}

}  // namespace

bool GetFolderIdentity(const wchar_t* folderPath, VFolderIdentity& identity)
{
    HANDLE folder = OpenFolder(folderPath);
    if (folder == INVALID_HANDLE_VALUE)
        return false;
    const bool known = IdentityOf(folder, identity);
    CloseHandle(folder);
    return known;
}

VFolderTarget ReadFolderTarget(const wchar_t* folderPath, bool withIdentity)
{
    VFolderTarget target;
    HANDLE folder = OpenFolder(folderPath);
    if (folder == INVALID_HANDLE_VALUE)
        return target;
    target.opened = true;
    // The identity is read only when asked for, from the same handle.
    target.identityKnown = withIdentity && IdentityOf(folder, target.identity);
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD units = GetFinalPathNameByHandleW(folder, name.data(), static_cast<DWORD>(name.size()),
                                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        // Zero means the system gave no name, so the object manager's name is tried instead.
        if (units == 0) {
            target.finalPath = ObjectPathOf(folder);
            break;
        }
        // A result below the buffer size is the name's length without its terminator. A larger one
        // is the size needed, so the buffer grows and the loop asks again.
        if (units < name.size()) {
            target.finalPath = WithoutLongPathPrefix(name.data()).String();
            break;
        }
        name.resize(units + 1);
    }
    CloseHandle(folder);
    return target;
}

bool VFolderChain::Read(Link& link)
{
    // Each link is read at most once; the outcome, found or not, stays in its state.
    if (link.state == State::NotRead)
        link.state = GetFolderIdentity(link.path.c_str(), link.identity) ? State::Known : State::Unknown;
    return link.state == State::Known;
}

bool VFolderChain::Enter(const wchar_t* folderPath, DWORD attributes, const VFolderIdentity* identity)
{
    Link link;
    if (folderPath != nullptr)
        link.path = folderPath;
    if (identity != nullptr) {
        link.identity = *identity;
        link.state = State::Known;
    }
    // Attributes from the caller's own search save a call to the file system.
    if (attributes == INVALID_FILE_ATTRIBUTES && folderPath != nullptr)
        attributes = GetFileAttributesW(LongPathForm(folderPath).String());
    // Only a reparse point can close a cycle, so an ordinary folder is pushed without reading any
    // identity.
    const bool isLink = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (isLink && Read(link)) {
        // A folder above without an identity never matches, so it cannot block the entry.
        for (Link& entered : chain) {
            if (Read(entered) && entered.identity == link.identity)
                return false;
        }
    }
    // A link whose identity is unknown is still entered, unchecked.
    chain.push_back(std::move(link));
    return true;
}

void VFolderChain::Leave()
{
    // Leaving an empty chain does nothing.
    if (chain.empty())
        return;
    chain.pop_back();
}
