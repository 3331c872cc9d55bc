#include "Path.h"

#include <shlobj.h>

#include <cwchar>
#include <vector>

#include "AppModule.h"
#include "LinkedList.h"

namespace {

constexpr DWORD kModulePathUnits = 4096;
constexpr DWORD kTempFolderUnits = 1024;

const wchar_t* Store(VString* target, const wchar_t* text, uint32_t count, bool append)
{
    if (!target)
        return nullptr;
    return append ? target->Append(text, 0, count) : target->Assign(text, count);
}

}  // namespace

const wchar_t* VPathString::SetModulePath(bool stripName, bool keepSlash, HMODULE module, bool append)
{
    wchar_t path[kModulePathUnits];
    DWORD units = GetModuleFileNameW(module ? module : GetAppInstance(), path, kModulePathUnits);
    // A path that filled the whole buffer was cut short: treat it as unreadable.
    if (units == 0 || units >= kModulePathUnits)
        return nullptr;
    path[units] = L'\0';
    if (stripName) {
        wchar_t* slash = std::wcsrchr(path, L'\\');
        if (slash) {
            if (keepSlash)
                ++slash;
            *slash = L'\0';
            units = static_cast<DWORD>(slash - path);
        }
    }
    if (units == 0)
        return nullptr;
    return Store(target, path, units, append);
}

const wchar_t* VPathString::MakeTempFileName(bool append)
{
    wchar_t folder[kTempFolderUnits];
    DWORD units = GetTempPathW(kTempFolderUnits, folder);
    // A larger answer is the size the folder would need: it did not fit.
    if (units == 0 || units >= kTempFolderUnits)
        return nullptr;
    wchar_t name[MAX_PATH];
    if (GetTempFileNameW(folder, L"VTF", 0, name) == 0)
        return nullptr;
    name[MAX_PATH - 1] = L'\0';
    // The platform created the file to reserve the name; the caller makes its own.
    DeleteFileW(name);
    return Store(target, name, 0, append);
}

bool VPathParser::Parse(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    root.Clear();
    name.Clear();
    extension.Clear();
    folder.Clear();

    const size_t total = std::wcslen(path);
    size_t restStart = 0;
    if (total >= 2 && path[1] == L':') {
        root.Assign(path, 2);
        restStart = 2;
    }
    if (!std::wcschr(path + restStart, L'\\')) {
        name.Assign(path);
        return false;
    }

    const bool slashPair = (path[0] == L'\\' && path[1] == L'\\') || (path[0] == L'/' && path[1] == L'/');
    if (slashPair) {
        auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
        size_t first = 2;
        while (first < total && !isSeparator(path[first]))
            ++first;
        if (first >= total)
            return false;  // a lone server name
        size_t second = first + 1;
        while (second < total && !isSeparator(path[second]))
            ++second;
        if (second >= total) {
            root.Assign(path);
            return true;
        }
        root.Assign(path, static_cast<uint32_t>(second));
        restStart = second;
    }

    const wchar_t* rest = path + restStart;
    const size_t restLength = total - restStart;
    if (restLength > 0) {
        const wchar_t* lastSlash = std::wcsrchr(rest, L'\\');
        const wchar_t* lastDot = std::wcsrchr(rest, L'.');
        // Only a "." inside the last component starts an extension: a dot in
        // a folder name (D:\john.doe\file) says nothing about the file.
        const bool hasExtension = lastDot && (!lastSlash || lastDot > lastSlash);
        if (hasExtension) {
            const wchar_t* nameStart = lastSlash ? lastSlash + 1 : rest;
            extension.Assign(lastDot);
            if (lastDot == nameStart)
                name.Assign(lastDot);  // a last component such as .url
            else
                name.Assign(nameStart, static_cast<uint32_t>(lastDot - nameStart));
            if (nameStart > rest)
                folder.Assign(rest, static_cast<uint32_t>(nameStart - rest));
        } else {
            folder.Assign(rest, static_cast<uint32_t>(restLength));
        }
    }

    const uint32_t folderLength = folder.GetLength();
    if (name.IsEmpty() && folderLength > 0 && folder.CharAt(folderLength - 1) == L'\\')
        folder.SetCharAt(folderLength - 1, L'\0');

    return !root.IsEmpty() || !folder.IsEmpty();
}

VString JoinPath(const wchar_t* folder, const wchar_t* name)
{
    auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (!name)
        name = L"";
    if (!folder || !*folder)
        return VString(name);
    size_t folderLength = std::wcslen(folder);
    while (folderLength > 0 && isSeparator(folder[folderLength - 1]))
        --folderLength;
    while (isSeparator(*name))
        ++name;
    VString path;
    if (folderLength > 0)  // a folder of separators only is the root: "\"
        path.Assign(folder, static_cast<uint32_t>(folderLength));
    path.AppendChar(L'\\');
    path.Append(name);
    return path;
}

VString WithoutTrailingSeparators(const wchar_t* folder)
{
    if (!folder)
        return VString();
    auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    const size_t length = std::wcslen(folder);
    size_t kept = length;
    while (kept > 0 && isSeparator(folder[kept - 1]))
        --kept;
    if (kept == length)
        return VString(folder);
    VString result;
    if (kept > 0)
        result.Assign(folder, static_cast<uint32_t>(kept));
    // "C:" alone would be the drive's current folder, not its root.
    if (kept == 0 || folder[kept - 1] == L':')
        result.AppendChar(L'\\');
    return result;
}

namespace {

// Windows takes a plain path only below MAX_PATH units, a folder's below
// MAX_PATH - 12.
constexpr size_t kLongPathFrom = MAX_PATH - 12;

bool HasDevicePrefix(const wchar_t* path)
{
    return path[0] == L'\\' && path[1] == L'\\' && (path[2] == L'?' || path[2] == L'.') && path[3] == L'\\';
}

// The absolute form of the path; empty when the system cannot make it.
std::vector<wchar_t> FullPath(const wchar_t* path)
{
    std::vector<wchar_t> full;
    const DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (needed == 0)
        return full;
    full.resize(needed + 1);
    const DWORD written = GetFullPathNameW(path, needed + 1, full.data(), nullptr);
    if (written == 0 || written > needed)
        full.clear();
    return full;
}

// The path without its "\\?\" form: "\\?\UNC\server\..." gives
// "\\server\...", "\\?\C:\..." gives "C:\...".
VString PlainForm(const wchar_t* path)
{
    if (std::wcsncmp(path, L"\\\\?\\UNC\\", 8) == 0) {
        VString plain(L"\\\\");
        plain.Append(path + 8);
        return plain;
    }
    return VString(std::wcsncmp(path, L"\\\\?\\", 4) == 0 ? path + 4 : path);
}

}  // namespace

VString LongPathForm(const wchar_t* path, size_t unitsToFollow)
{
    if (!path)
        return VString();
    if (std::wcslen(path) + unitsToFollow < kLongPathFrom || HasDevicePrefix(path))
        return VString(path);
    const std::vector<wchar_t> full = FullPath(path);
    if (full.empty() || HasDevicePrefix(full.data()))
        return VString(full.empty() ? path : full.data());
    const bool share = full[0] == L'\\' && full[1] == L'\\';
    VString form(share ? L"\\\\?\\UNC" : L"\\\\?\\");
    form.Append(share ? full.data() + 1 : full.data());
    return form;
}

VString CanonicalPath(const wchar_t* path)
{
    if (!path || !*path)
        return VString();
    auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    // Separators first: the system keeps a doubled one after a share's name,
    // and resolves ".." only outside the "\\?\" form.
    const VString plain = PlainForm(path);
    const wchar_t* typed = plain.String();
    std::vector<wchar_t> units;
    units.reserve(plain.GetLength() + 1);
    size_t i = 0;
    if (isSeparator(typed[0]) && isSeparator(typed[1])) {
        units.assign(2, L'\\');
        while (isSeparator(typed[i]))
            ++i;
    }
    for (; typed[i]; ++i) {
        if (!isSeparator(typed[i]))
            units.push_back(typed[i]);
        else if (units.empty() || units.back() != L'\\')
            units.push_back(L'\\');
    }
    units.push_back(L'\0');

    const std::vector<wchar_t> full = FullPath(units.data());
    const VString folder = WithoutTrailingSeparators(full.empty() ? units.data() : full.data());
    const VString form = LongPathForm(folder.String());
    const DWORD needed = GetLongPathNameW(form.String(), nullptr, 0);
    if (needed > 0) {
        std::vector<wchar_t> longNames(needed + 1);
        const DWORD written = GetLongPathNameW(form.String(), longNames.data(), needed + 1);
        if (written > 0 && written <= needed)
            return PlainForm(longNames.data());
    }
    return folder;
}

VString PathBelowRoot(const VString& entry, const VString& root)
{
    if (root.IsEmpty())
        return entry;
    uint32_t rootLength = root.GetLength();
    if (root.CharAt(rootLength - 1) == L'\\')
        --rootLength;
    if (entry.GetLength() <= rootLength + 1 || entry.CharAt(rootLength) != L'\\')
        return VString();
    const wchar_t* entryText = entry.String();
    const wchar_t* rootText = root.String();
    for (uint32_t i = 0; i < rootLength; ++i) {
        if (VSortedStringLinkedList::FoldedUnit(entryText[i]) != VSortedStringLinkedList::FoldedUnit(rootText[i]))
            return VString();
    }
    return entry.Mid(rootLength + 1);
}

bool SamePath(const wchar_t* first, const wchar_t* second)
{
    if (!first || !*first || !second || !*second)
        return false;
    const VString a = CanonicalPath(first);
    const VString b = CanonicalPath(second);
    return CompareStringOrdinal(a.String(), -1, b.String(), -1, TRUE) == CSTR_EQUAL;
}

VString WithoutLongPathPrefix(const wchar_t* path)
{
    return path ? PlainForm(path) : VString();
}

VString AbsolutePath(const wchar_t* path)
{
    if (!path || !*path)
        return VString(path);
    const std::vector<wchar_t> full = FullPath(path);
    return VString(full.empty() ? path : full.data());
}

WorkWithSpecialFolder::WorkWithSpecialFolder(int csidl)
{
    LPITEMIDLIST items = nullptr;
    if (SHGetSpecialFolderLocation(nullptr, csidl, &items) != S_OK || !items)
        return;
    wchar_t path[MAX_PATH] = {};
    if (SHGetPathFromIDListW(items, path)) {
        path[MAX_PATH - 1] = L'\0';
        Assign(path);
    }
    CoTaskMemFree(items);
}
