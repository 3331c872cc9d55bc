#include "DirectoryEnumerator.h"

#include <cwchar>
#include <utility>

const wchar_t* const kFoldersSentinel = L"\x01";
const wchar_t* const kFoldersAndFilesSentinel = L"\x02";

namespace {

bool IsDotName(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// The longest name one entry of a folder can have.
constexpr size_t kMaxEntryName = 255;

}  // namespace

VRecursiveDirectoryEnumerator::VRecursiveDirectoryEnumerator()
{
    path[0] = 0;
}

bool VRecursiveDirectoryEnumerator::EnumerateFolder(const wchar_t* folderPath,
                                                    VRecursiveDirectoryEnumeratorCallback* callback,
                                                    const wchar_t* pattern, void* user1, void* user2)
{
    stopped = false;
    path[0] = 0;
    if (folderPath == nullptr || callback == nullptr)
        return true;

    // A path that does not fit is treated like a folder that cannot be
    // searched: nothing is ever written past the buffer.
    const size_t length = std::wcslen(folderPath);
    if (length >= kPathUnits)
        return true;
    std::wmemcpy(path, folderPath, length + 1);
    if (length > 0 && path[length - 1] == L'\\')
        path[length - 1] = 0;

    savedErrorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    const bool result = EnumerateLevel(callback, pattern, user1, user2);
    SetErrorMode(savedErrorMode);

    stopped = false;
    savedErrorMode = 0;
    path[0] = 0;
    return result;
}

bool VRecursiveDirectoryEnumerator::EnumerateLevel(VRecursiveDirectoryEnumeratorCallback* callback,
                                                   const wchar_t* pattern, void* user1, void* user2)
{
    if (callback == nullptr)
        return true;
    const size_t n = wcsnlen(path, kPathUnits);
    if (n >= kPathUnits)
        return true;
    const bool foldersOnly = pattern != nullptr && std::wcscmp(pattern, kFoldersSentinel) == 0;
    const bool everyEntry = pattern != nullptr && std::wcscmp(pattern, kFoldersAndFilesSentinel) == 0;
    const wchar_t* search = (pattern == nullptr || foldersOnly || everyEntry) ? L"*.*" : pattern;
    const size_t searchLength = std::wcslen(search);

    // Room for "\" and the pattern, and later for "\" and any entry name.
    const size_t tail = 1 + (searchLength > kMaxEntryName ? searchLength : kMaxEntryName);
    if (n + tail >= kPathUnits)
        return true;

    path[n] = L'\\';
    std::wmemcpy(path + n + 1, search, searchLength + 1);

    WIN32_FIND_DATAW findData;
    ZeroMemory(&findData, sizeof(findData));
    HANDLE find = FindFirstFileW(path, &findData);
    if (find != INVALID_HANDLE_VALUE) {
        bool more = true;
        while (more && !stopped) {
            if (!IsDotName(findData.cFileName)) {
                const bool isFolder = (findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                if (everyEntry || isFolder == foldersOnly) {
                    const size_t nameLength = wcsnlen(findData.cFileName, MAX_PATH);
                    if (nameLength < MAX_PATH && n + 1 + nameLength < kPathUnits) {
                        std::wmemcpy(path + n + 1, findData.cFileName, nameLength + 1);
                        if (!callback->OnFoundEntry(path, pattern, findData, isFolder, user1, user2))
                            stopped = true;
                    }
                }
            }
            if (!stopped)
                more = FindNextFileW(find, &findData) != FALSE;
        }
        FindClose(find);
    }
    path[n] = 0;
    return !stopped;
}

bool GetFolderIdentity(const wchar_t* folderPath, VFolderIdentity& identity)
{
    if (folderPath == nullptr || folderPath[0] == 0)
        return false;
    // Backup semantics opens a folder; without FILE_FLAG_OPEN_REPARSE_POINT
    // a link is followed to the folder it leads to.
    HANDLE folder = CreateFileW(folderPath, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    ZeroMemory(&info, sizeof(info));
    const bool known = GetFileInformationByHandle(folder, &info) != FALSE &&
                       (info.nFileIndexHigh != 0 || info.nFileIndexLow != 0);
    CloseHandle(folder);
    if (!known)
        return false;
    identity.volumeSerial = info.dwVolumeSerialNumber;
    identity.indexHigh = info.nFileIndexHigh;
    identity.indexLow = info.nFileIndexLow;
    return true;
}

bool VFolderChain::Read(Link& link)
{
    if (link.state == State::NotRead)
        link.state = GetFolderIdentity(link.path.c_str(), link.identity) ? State::Known : State::Unknown;
    return link.state == State::Known;
}

bool VFolderChain::Enter(const wchar_t* folderPath, DWORD attributes)
{
    Link link;
    if (folderPath != nullptr)
        link.path = folderPath;
    if (attributes == INVALID_FILE_ATTRIBUTES && folderPath != nullptr)
        attributes = GetFileAttributesW(folderPath);
    const bool isLink = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (isLink && Read(link)) {
        for (Link& entered : chain) {
            if (Read(entered) && entered.identity == link.identity)
                return false;
        }
    }
    chain.push_back(std::move(link));
    return true;
}

void VFolderChain::Leave()
{
    if (!chain.empty())
        chain.pop_back();
}
