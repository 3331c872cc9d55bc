#include "HostFiles.h"

#include <windows.h>
#include <winioctl.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "TestSupport.h"

namespace {

// Reparse data of a mount point (junction), as FSCTL_SET_REPARSE_POINT takes it.
struct MountPointHeader {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
};

bool MakeJunction(const std::wstring& link, const std::wstring& target)
{
    if (!CreateDirectoryW(link.c_str(), nullptr))
        return false;
    HANDLE folder = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    bool made = false;
    if (folder != INVALID_HANDLE_VALUE) {
        const std::wstring substitute = L"\\??\\" + target;
        const size_t substituteBytes = substitute.size() * sizeof(wchar_t);
        const size_t printBytes = target.size() * sizeof(wchar_t);
        const size_t pathBytes = substituteBytes + sizeof(wchar_t) + printBytes + sizeof(wchar_t);
        std::vector<unsigned char> buffer(sizeof(MountPointHeader) + pathBytes, 0);
        MountPointHeader header{};
        header.tag = IO_REPARSE_TAG_MOUNT_POINT;
        header.dataLength = static_cast<WORD>(buffer.size() - 8);
        header.substituteOffset = 0;
        header.substituteLength = static_cast<WORD>(substituteBytes);
        header.printOffset = static_cast<WORD>(substituteBytes + sizeof(wchar_t));
        header.printLength = static_cast<WORD>(printBytes);
        std::memcpy(buffer.data(), &header, sizeof(header));
        std::memcpy(buffer.data() + sizeof(header), substitute.c_str(), substituteBytes);
        std::memcpy(buffer.data() + sizeof(header) + header.printOffset, target.c_str(), printBytes);
        DWORD returned = 0;
        made = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                               nullptr, 0, &returned, nullptr) != FALSE;
        CloseHandle(folder);
    }
    if (!made)
        RemoveDirectoryW(link.c_str());
    return made;
}

using UnixNameFunction = char*(CDECL*)(LPCWSTR);

UnixNameFunction WineUnixName()
{
    return reinterpret_cast<UnixNameFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Under Wine a program may start a host program; the tests use ln and rm
// for what Wine's own file functions cannot do with folder links.
bool RunHostTool(const wchar_t* tool, const std::string& arguments)
{
    std::wstring commandLine = Widen(arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(tool, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // For a host program Wine answers no process handle and leaves stray
    // bits in the thread's: closing those can close another handle of the
    // test (it has closed the current user's registry key).
    if (process.hProcess != nullptr) {
        WaitForSingleObject(process.hProcess, 10000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return true;
}

std::string UnixName(UnixNameFunction unixName, const std::wstring& path)
{
    char* name = unixName(path.c_str());
    if (name == nullptr)
        return std::string();
    std::string result(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

bool MakeWineSymbolicLink(const std::wstring& link, const std::wstring& target, bool toFolder = true)
{
    UnixNameFunction unixName = WineUnixName();
    if (unixName == nullptr)
        return false;
    // In the "\\?\" form Wine takes each name as it stands, where the
    // plain form of "Dot." would lead to "Dot".
    const std::wstring exact = L"\\\\?\\" + target;
    const bool exactForm = target.size() > 2 && target[1] == L':' && FolderExists(exact);
    const std::string unixTarget = UnixName(unixName, exactForm ? exact : target);
    const size_t slash = link.rfind(L'\\');
    const std::string unixParent = UnixName(unixName, link.substr(0, slash));
    if (unixTarget.empty() || unixParent.empty())
        return false;
    const std::string unixLink = unixParent + "/" + Utf8(link.substr(slash + 1));
    if (!RunHostTool(L"Z:\\bin\\ln", "ln -s \"" + unixTarget + "\" \"" + unixLink + "\""))
        return false;
    return WaitFor([&] { return toFolder ? FolderExists(link) : FileExists(link); });
}

}  // namespace

bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 100; ++i) {
        if (condition())
            return true;
        Sleep(50);
    }
    return condition();
}

bool MakeFolderLinkTo(const std::wstring& link, const std::wstring& target)
{
    return MakeJunction(link, target) || MakeWineSymbolicLink(link, target);
}

bool MakeFileLinkTo(const std::wstring& link, const std::wstring& target)
{
    // Unprivileged where Windows' developer mode allows it. Wine 8 answers
    // that it made the link and makes nothing.
    const DWORD allowUnprivileged = 0x2;
    return (CreateSymbolicLinkW(link.c_str(), target.c_str(), allowUnprivileged) && FileExists(link)) ||
           MakeWineSymbolicLink(link, target, false);
}

void RemoveFolderLink(const std::wstring& link)
{
    UnixNameFunction unixName = WineUnixName();
    if (unixName == nullptr) {
        // A junction: removing it leaves the folder it leads to alone.
        RemoveDirectoryW(link.c_str());
        return;
    }
    // Under Wine the link is a host symbolic link, which Wine's own
    // functions would follow (removing an empty target folder instead).
    const size_t slash = link.rfind(L'\\');
    const std::string unixLink = UnixName(unixName, link.substr(0, slash)) + "/" + Utf8(link.substr(slash + 1));
    if (RunHostTool(L"Z:\\bin\\rm", "rm -f \"" + unixLink + "\""))
        WaitFor([&] { return !PathExists(link); });
}

bool MakeHostFolders(const std::wstring& folder, const std::wstring& relative)
{
    UnixNameFunction unixName = WineUnixName();
    const std::string unixFolder = unixName != nullptr ? UnixName(unixName, folder) : std::string();
    if (unixFolder.empty())
        return false;
    std::string below = Utf8(relative);
    for (char& c : below)
        c = c == '\\' ? '/' : c;
    const std::wstring made = L"\\\\?\\" + folder + L"\\" + relative;
    return RunHostTool(L"Z:\\bin\\mkdir", "mkdir -p \"" + unixFolder + "/" + below + "\"") &&
           WaitFor([&] { return GetFileAttributesW(made.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

bool RemoveHostTree(const std::wstring& folder)
{
    UnixNameFunction unixName = WineUnixName();
    const std::string unixFolder = unixName != nullptr ? UnixName(unixName, folder) : std::string();
    if (unixFolder.empty())
        return false;
    const std::wstring removed = L"\\\\?\\" + folder;
    return RunHostTool(L"Z:\\bin\\rm", "rm -rf \"" + unixFolder + "\"") &&
           WaitFor([&] { return GetFileAttributesW(removed.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

namespace {

// Whether the folder's listing holds the name.
bool ListingShows(const std::wstring& folder, const std::wstring& name)
{
    bool found = false;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do
        found = found || name == entry.cFileName;
    while (FindNextFileW(search, &entry));
    FindClose(search);
    return found;
}

}  // namespace

UnlistableFolder::UnlistableFolder(const std::wstring& parent, const std::string& name)
    : parent(parent), name(Widen(name))
{
    UnixNameFunction unixName = WineUnixName();
    if (unixName == nullptr)
        return;
    const std::string unixParent = UnixName(unixName, parent);
    if (unixParent.empty())
        return;
    hostPath = unixParent + "/" + name;
    // The host tool may still run when Wine reports it ended: made when the
    // parent's listing shows it.
    if (RunHostTool(L"Z:\\bin\\mkdir", "mkdir \"" + hostPath + "\"") &&
        WaitFor([this] { return ListingShows(this->parent, this->name); }))
        path = parent + L"\\" + this->name;
}

UnlistableFolder::~UnlistableFolder()
{
    if (!hostPath.empty() && RunHostTool(L"Z:\\bin\\rmdir", "rmdir \"" + hostPath + "\""))
        WaitFor([this] { return !ListingShows(parent, name); });
}

// ---------------------------------------------------------------------------
// Drive letters

namespace {

// The prefix's dosdevices folder, where Wine keeps its drive letters as
// links (C:\ is its "c:" link); empty outside Wine.
std::string WineDosDevices()
{
    UnixNameFunction unixName = WineUnixName();
    if (unixName == nullptr)
        return std::string();
    std::string drive = UnixName(unixName, L"C:\\");
    while (!drive.empty() && drive.back() == '/')
        drive.pop_back();
    const size_t slash = drive.rfind('/');
    return slash == std::string::npos ? std::string() : drive.substr(0, slash);
}

}  // namespace

namespace {

// The lock on a drive letter among the test programs: a named mutex that
// exists while its maker holds the handle. Null when another program holds
// it (or it cannot be made).
HANDLE TakeLetterLock(wchar_t drive)
{
    const std::wstring name = std::wstring(L"BrambleleafTestDrive-") + drive;
    HANDLE lock = CreateMutexW(nullptr, FALSE, name.c_str());
    if (lock != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(lock);
        return nullptr;
    }
    return lock;
}

bool DriveRootIsThere(const std::wstring& letter)
{
    return GetFileAttributesW((letter + L"\\").c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The highest letter from Y: down to M: that no drive has, with its lock
// (0 and no lock when there is none).
wchar_t ClaimFreeLetter(HANDLE& lock)
{
    lock = nullptr;
    const DWORD used = GetLogicalDrives();
    for (wchar_t drive = L'Y'; drive >= L'M'; --drive) {
        // Wine's list of drives may not show a letter mapped a moment ago.
        const wchar_t candidate[] = {drive, L':', 0};
        if ((used & (1u << (drive - L'A'))) != 0 || DriveRootIsThere(candidate))
            continue;
        lock = TakeLetterLock(drive);
        if (lock == nullptr)
            continue;  // another test program's letter, perhaps not yet linked
        // Free while the lock is held: its last holder removed its link first.
        if (!DriveRootIsThere(candidate))
            return drive;
        CloseHandle(lock);
        lock = nullptr;
    }
    return 0;
}

// Wine keeps each process's table of drives for the rest of the clock's
// second in which it read it, and names a folder by the deepest drive whose
// root has the folder's identity: a letter made or removed a moment ago can
// still name folders (after a removal, a new folder that takes over the old
// root's inode number is "Y:\"), so one run's paths disagree on their
// drive. Waiting until the second has turned makes every process read the
// table again first.
void WaitForDriveTables()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const DWORD intoSecond = static_cast<DWORD>((ticks / 10000) % 1000);
    Sleep(1000 - intoSecond + 50);
}

}  // namespace

MappedDrive::MappedDrive(const std::wstring& folder)
{
    const wchar_t drive = ClaimFreeLetter(lock);
    if (drive == 0)
        return;
    const wchar_t candidate[] = {drive, L':', 0};
    // A free letter that cannot be mapped: no other would be.
    if (!MapSystemDrive(candidate, folder) && !MapWineDrive(candidate, folder)) {
        CloseHandle(lock);
        lock = nullptr;
    }
}

bool MappedDrive::MapSystemDrive(const wchar_t* candidate, const std::wstring& folder)
{
    if (!DefineDosDeviceW(0, candidate, folder.c_str()))
        return false;
    letter = candidate;
    if (Shows(folder))
        return true;
    // Wine keeps such a definition but opens no file through it.
    DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, candidate, folder.c_str());
    letter.clear();
    return false;
}

bool MappedDrive::MapWineDrive(const wchar_t* candidate, const std::wstring& folder)
{
    UnixNameFunction unixName = WineUnixName();
    const std::string devices = WineDosDevices();
    if (unixName == nullptr || devices.empty())
        return false;
    const std::string link = devices + "/" + static_cast<char>(candidate[0] - L'A' + 'a') + ":";
    if (!RunHostTool(L"Z:\\bin\\ln", "ln -s \"" + UnixName(unixName, folder) + "\" \"" + link + "\""))
        return false;
    hostLink = link;
    letter = candidate;
    if (WaitFor([&] { return Shows(folder); })) {
        WaitForDriveTables();
        return true;
    }
    letter.clear();
    return false;
}

MappedDrive::~MappedDrive()
{
    if (!hostLink.empty()) {
        RunHostTool(L"Z:\\bin\\rm", "rm -f \"" + hostLink + "\"");
        // Gone from every table before the folder can go and its inode
        // number be taken again.
        if (!letter.empty() && WaitFor([this] { return !DriveRootIsThere(letter); }))
            WaitForDriveTables();
    } else if (!letter.empty()) {
        DefineDosDeviceW(DDD_REMOVE_DEFINITION, letter.c_str(), nullptr);
    }
    // The next holder takes the letter only once its root is gone.
    if (lock != nullptr)
        CloseHandle(lock);
}

FreeDriveLetter::FreeDriveLetter()
{
    const wchar_t drive = ClaimFreeLetter(lock);
    if (drive != 0)
        letter = std::wstring{drive, L':'};
}

FreeDriveLetter::~FreeDriveLetter()
{
    if (lock != nullptr)
        CloseHandle(lock);
}

// The drive's root holds what the folder holds.
bool MappedDrive::Shows(const std::wstring& folder) const
{
    const DWORD attributes = GetFileAttributesW((letter + L"\\").c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool same = true;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            same = same && PathExists(letter + L"\\" + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return same;
}

// ---------------------------------------------------------------------------
// Shares

MappedShare::MappedShare(const std::wstring& folder)
{
    UnixNameFunction unixName = WineUnixName();
    const std::string devices = WineDosDevices();
    if (unixName == nullptr || devices.empty())
        return;
    static std::atomic<unsigned> sequence{0};
    const std::string server =
        "bg-test-server-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++sequence);
    const std::string share = "share";
    hostServer = devices + "/unc/" + server;
    // The host tools run on after Wine has started them: the link is made
    // once its folder is there.
    if (!RunHostTool(L"Z:\\bin\\mkdir", "mkdir -p \"" + hostServer + "\"") ||
        !WaitFor([&] { return FolderExists(WinePathOfHostPath(hostServer)); }))
        return;
    const std::string hostLink = hostServer + "/" + share;
    if (!RunHostTool(L"Z:\\bin\\ln", "ln -s \"" + UnixName(unixName, folder) + "\" \"" + hostLink + "\""))
        return;
    path = L"\\\\" + Widen(server) + L"\\" + Widen(share);
    if (!WaitFor([&] { return FolderExists(path + L"\\"); }))
        path.clear();
}

MappedShare::~MappedShare()
{
    // The server's folder is this object's own and holds only the link
    // (which rm takes away, never what it leads to).
    if (!hostServer.empty())
        RunHostTool(L"Z:\\bin\\rm", "rm -rf \"" + hostServer + "\"");
}
