/*
 * While a WindowsPathLimit object lives, the kernel file calls that EachKernelImport hands over
 * are redirected to guards that act like Windows with its plain path limit. A plain path reaching
 * MAX_PATH units once absolute fails with ERROR_PATH_NOT_FOUND, and it is recorded for Refused to
 * answer; every other path goes on to the kept original function. The constructor clears the
 * record before swapping the import slots, and the destructor puts the originals back.
 * MakeLongFolder and WriteLongFile use the "\\?\" form, which the guards always let through, so
 * tests can build trees deeper than the limit.
 */
#include "WindowsPathLimit.h"

#include <cstring>
#include <cwchar>
#include <mutex>

#include "KernelImports.h"

namespace {

// Guards can run on any thread of the program, so the record is only touched under this lock.
std::mutex refusedLock;
std::vector<std::wstring> refusedPaths;

// A path that Windows refuses in its plain form: MAX_PATH units or more once
// made absolute. Only the "\\?\" and "\??\" forms are taken at any length:
// the "\\.\" form is made absolute as a plain path is, within the same limit.
bool Refuses(const wchar_t* path)
{
    if (path == nullptr)
        return false;
    if (path[0] == L'\\' && (path[1] == L'\\' || path[1] == L'?') && path[2] == L'?' && path[3] == L'\\')
        return false;
    // GetFullPathNameW is not among the guarded calls. With no buffer it answers the size
    // including the zero, so more than MAX_PATH means 260 units or more. For example, a relative
    // "a" in a current folder of 258 units becomes 260 units and is refused.
    const bool tooLong = std::wcslen(path) >= MAX_PATH || GetFullPathNameW(path, 0, nullptr, nullptr) > MAX_PATH;
    if (tooLong) {
        std::lock_guard<std::mutex> hold(refusedLock);
        refusedPaths.emplace_back(path);
        // Set as the real call would set it, since the guards return the failure value without
        // calling through.
        SetLastError(ERROR_PATH_NOT_FOUND);
    }
    return tooLong;
}

// The functions guarded, each with its original kept.
using FindFirstFileWType = HANDLE(WINAPI*)(LPCWSTR, LPWIN32_FIND_DATAW);
using FindFirstFileExWType = HANDLE(WINAPI*)(LPCWSTR, FINDEX_INFO_LEVELS, LPVOID, FINDEX_SEARCH_OPS, LPVOID, DWORD);
using GetFileAttributesWType = DWORD(WINAPI*)(LPCWSTR);
using GetFileAttributesExWType = BOOL(WINAPI*)(LPCWSTR, GET_FILEEX_INFO_LEVELS, LPVOID);
using CreateFileWType = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
using CreateDirectoryWType = BOOL(WINAPI*)(LPCWSTR, LPSECURITY_ATTRIBUTES);
using GetLongPathNameWType = DWORD(WINAPI*)(LPCWSTR, LPWSTR, DWORD);
using CopyFileWType = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, BOOL);
using MoveFileExWType = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
using DeleteFileWType = BOOL(WINAPI*)(LPCWSTR);
using SetFileAttributesWType = BOOL(WINAPI*)(LPCWSTR, DWORD);

FindFirstFileWType originalFindFirstFileW;
FindFirstFileExWType originalFindFirstFileExW;
GetFileAttributesWType originalGetFileAttributesW;
GetFileAttributesExWType originalGetFileAttributesExW;
CreateFileWType originalCreateFileW;
CreateDirectoryWType originalCreateDirectoryW;
GetLongPathNameWType originalGetLongPathNameW;
CopyFileWType originalCopyFileW;
MoveFileExWType originalMoveFileExW;
DeleteFileWType originalDeleteFileW;
SetFileAttributesWType originalSetFileAttributesW;

HANDLE WINAPI GuardedFindFirstFileW(LPCWSTR path, LPWIN32_FIND_DATAW data)
{
    return Refuses(path) ? INVALID_HANDLE_VALUE : originalFindFirstFileW(path, data);
}

HANDLE WINAPI GuardedFindFirstFileExW(LPCWSTR path, FINDEX_INFO_LEVELS level, LPVOID data, FINDEX_SEARCH_OPS ops,
                                      LPVOID filter, DWORD flags)
{
    return Refuses(path) ? INVALID_HANDLE_VALUE : originalFindFirstFileExW(path, level, data, ops, filter, flags);
}

DWORD WINAPI GuardedGetFileAttributesW(LPCWSTR path)
{
    return Refuses(path) ? INVALID_FILE_ATTRIBUTES : originalGetFileAttributesW(path);
}

BOOL WINAPI GuardedGetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID data)
{
    return Refuses(path) ? FALSE : originalGetFileAttributesExW(path, level, data);
}

HANDLE WINAPI GuardedCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                 DWORD disposition, DWORD flags, HANDLE templateFile)
{
    return Refuses(path) ? INVALID_HANDLE_VALUE
                         : originalCreateFileW(path, access, share, security, disposition, flags, templateFile);
}

BOOL WINAPI GuardedCreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security)
{
    return Refuses(path) ? FALSE : originalCreateDirectoryW(path, security);
}

DWORD WINAPI GuardedGetLongPathNameW(LPCWSTR path, LPWSTR buffer, DWORD units)
{
    return Refuses(path) ? 0 : originalGetLongPathNameW(path, buffer, units);
}

// Both paths are looked at, as Windows would refuse either.
BOOL WINAPI GuardedCopyFileW(LPCWSTR source, LPCWSTR target, BOOL failIfExists)
{
    return Refuses(source) || Refuses(target) ? FALSE : originalCopyFileW(source, target, failIfExists);
}

BOOL WINAPI GuardedMoveFileExW(LPCWSTR source, LPCWSTR target, DWORD flags)
{
    return Refuses(source) || Refuses(target) ? FALSE : originalMoveFileExW(source, target, flags);
}

BOOL WINAPI GuardedDeleteFileW(LPCWSTR path)
{
    return Refuses(path) ? FALSE : originalDeleteFileW(path);
}

BOOL WINAPI GuardedSetFileAttributesW(LPCWSTR path, DWORD attributes)
{
    return Refuses(path) ? FALSE : originalSetFileAttributesW(path, attributes);
}

struct Guard {
    const char* name;
    void** original;
    void* replacement;
};

// The names are compared with the names of the imports; each original pointer is filled in only
// when its slot is swapped.
const Guard kGuards[] = {
    {"FindFirstFileW", reinterpret_cast<void**>(&originalFindFirstFileW), reinterpret_cast<void*>(&GuardedFindFirstFileW)},
    {"FindFirstFileExW", reinterpret_cast<void**>(&originalFindFirstFileExW),
     reinterpret_cast<void*>(&GuardedFindFirstFileExW)},
    {"GetFileAttributesW", reinterpret_cast<void**>(&originalGetFileAttributesW),
     reinterpret_cast<void*>(&GuardedGetFileAttributesW)},
    {"GetFileAttributesExW", reinterpret_cast<void**>(&originalGetFileAttributesExW),
     reinterpret_cast<void*>(&GuardedGetFileAttributesExW)},
    {"CreateFileW", reinterpret_cast<void**>(&originalCreateFileW), reinterpret_cast<void*>(&GuardedCreateFileW)},
    {"CreateDirectoryW", reinterpret_cast<void**>(&originalCreateDirectoryW),
     reinterpret_cast<void*>(&GuardedCreateDirectoryW)},
    {"GetLongPathNameW", reinterpret_cast<void**>(&originalGetLongPathNameW),
     reinterpret_cast<void*>(&GuardedGetLongPathNameW)},
    {"CopyFileW", reinterpret_cast<void**>(&originalCopyFileW), reinterpret_cast<void*>(&GuardedCopyFileW)},
    {"MoveFileExW", reinterpret_cast<void**>(&originalMoveFileExW), reinterpret_cast<void*>(&GuardedMoveFileExW)},
    {"DeleteFileW", reinterpret_cast<void**>(&originalDeleteFileW), reinterpret_cast<void*>(&GuardedDeleteFileW)},
    {"SetFileAttributesW", reinterpret_cast<void**>(&originalSetFileAttributesW),
     reinterpret_cast<void*>(&GuardedSetFileAttributesW)},
};

}  // namespace

WindowsPathLimit::WindowsPathLimit()
{
    {
        std::lock_guard<std::mutex> hold(refusedLock);
        refusedPaths.clear();
    }
    EachKernelImport([this](const char* name, void** slot) {
        for (const Guard& guard : kGuards) {
            // A slot that already holds the guard is left alone, so a second object cannot save
            // the guard as the original and have it call itself.
            if (std::strcmp(name, guard.name) == 0 && *slot != guard.replacement) {
                *guard.original = *slot;
                StoreKernelImport(slot, guard.replacement);
                // Set only when at least one slot was swapped.
                active = true;
            }
        }
    });
}

WindowsPathLimit::~WindowsPathLimit()
{
    EachKernelImport([](const char* name, void** slot) {
        for (const Guard& guard : kGuards) {
            // Only slots that still hold the guard get their original back; a slot changed since
            // then is left as it is.
            if (std::strcmp(name, guard.name) == 0 && *slot == guard.replacement)
                StoreKernelImport(slot, *guard.original);
        }
    });
}

std::vector<std::wstring> WindowsPathLimit::Refused()
{
    std::lock_guard<std::mutex> hold(refusedLock);
    // A copy taken under the lock, so later refusals do not change what the caller holds.
    return refusedPaths;
}

bool MakeLongFolder(const std::wstring& path)
{
    const std::wstring form = L"\\\\?\\" + path;
    // form starts with "\\?\" (4 units) and then "C:\", so searching from index 7 skips the
    // drive's root backslash: the first folder made is "\\?\C:\a".
    for (size_t next = form.find(L'\\', 7); next != std::wstring::npos; next = form.find(L'\\', next + 1))
        CreateDirectoryW(form.substr(0, next).c_str(), nullptr);
    // Creation failures are ignored; the attribute check below decides, so a folder that already
    // exists counts as made.
    CreateDirectoryW(form.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(form.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool WriteLongFile(const std::wstring& path, const std::string& bytes)
{
    // CREATE_ALWAYS replaces an existing file. The "\\?\" form keeps the name exactly as given,
    // trailing dots and blanks included.
    HANDLE file = CreateFileW((L"\\\\?\\" + path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != FALSE &&
                    written == bytes.size();
    // Closed even after a short write; true only when all bytes were written and the handle
    // closed.
    return CloseHandle(file) != FALSE && ok;
}

bool MakeFoldersEndingInDotsOrBlanks(const std::wstring& parent, std::vector<TaggedFolder>& folders)
{
    // Pairs of names that a plain path folds into one by dropping trailing dots or blanks ("Dot."
    // and "Dot"). The "\\?\" form makes them distinct folders.
    folders = {{L"Dot", "dot-plain"}, {L"Dot.", "dot-dotted"}, {L"Two", "two-plain"},
               {L"Two..", "two-dotted"}, {L"Space", "space-plain"}, {L"Space ", "space-blank"}};
    for (const TaggedFolder& folder : folders) {
        const std::wstring path = parent + L"\\" + folder.name;
        // The first folder or file that cannot be made ends the run with false, leaving the
        // folders made so far in place. Each Link.url ends its address with the folder's tag, so a
        // test can tell which folder a shortcut came from.
        if (!MakeLongFolder(path) ||
            !WriteLongFile(path + L"\\Link.url",
                           "[InternetShortcut]\r\nURL=http://example.com/" + folder.tag + "\r\n"))
            return false;
    }
    return true;
}
