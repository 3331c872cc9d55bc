#include "Path.h"

#include <shlobj.h>

#include <cwchar>
#include <cwctype>
#include <string>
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

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// Whether text begins with prefix, letters in any case.
bool BeginsWith(const wchar_t* text, const wchar_t* prefix)
{
    for (; *prefix; ++text, ++prefix) {
        if (VSortedStringLinkedList::FoldedUnit(*text) != VSortedStringLinkedList::FoldedUnit(*prefix))
            return false;
    }
    return true;
}

// "\\?\" and "\??\" (the form in which the system stores a junction's
// target): the system takes every name after it as it stands.
bool TakesNamesAsTheyStand(const wchar_t* path)
{
    return path[0] == L'\\' && (path[1] == L'\\' || path[1] == L'?') && path[2] == L'?' && path[3] == L'\\';
}

// How much of a device form the plain path leaves out: "\\?\" or "\??\",
// and "\\.\" before a drive ("\\.\X:\"), or any of them with "UNC\" before
// a share; the prefix in any case, as the system reads it. 0 for a plain
// path, and for a device that has no plain path ("\\.\pipe\...").
size_t DevicePrefixLength(const wchar_t* path)
{
    if (!HasDeviceForm(path))
        return 0;
    if (BeginsWith(path + 4, L"UNC\\"))
        return 8;
    const bool drive = ((path[4] >= L'a' && path[4] <= L'z') || (path[4] >= L'A' && path[4] <= L'Z')) &&
                       path[5] == L':' && IsSeparator(path[6]);
    return TakesNamesAsTheyStand(path) || drive ? 4 : 0;
}

// The path without its device form: "\\?\UNC\server\..." and
// "\\.\UNC\server\..." give "\\server\...", "\\?\C:\..." and "\\.\C:\..."
// give "C:\...".
std::wstring PlainText(const wchar_t* path)
{
    const size_t prefix = DevicePrefixLength(path);
    if (prefix == 8)
        return L"\\\\" + std::wstring(path + 8);
    return path + prefix;
}

// What the system holds as the current folder, or a drive's ("X:").
std::wstring SystemFolder(const wchar_t* drive)
{
    std::vector<wchar_t> folder(MAX_PATH + 1);
    for (;;) {
        const DWORD units = drive ? GetFullPathNameW(drive, static_cast<DWORD>(folder.size()), folder.data(), nullptr)
                                  : GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
        if (units == 0)
            return std::wstring();
        if (units < folder.size())
            return PlainText(folder.data());
        folder.resize(units + 1);
    }
}

// The absolute form of the path worked out on its text: the device form
// taken off, "/" as "\", runs of separators as one, "." and ".." resolved
// (never above the drive or share), a relative or rooted start taken from
// the current folder and a drive-relative one from that drive's. The system
// is asked only for those folders; every name stays as it stands (the
// system's own call drops dots and blanks at the end of names). No
// separator at the end but a drive root's, unless keepTrailing and the path
// ended with one.
std::wstring ResolvedText(const wchar_t* path, bool keepTrailing)
{
    std::wstring typed = PlainText(path);
    const bool trailing = !typed.empty() && IsSeparator(typed.back());
    const bool share = typed.size() > 2 && IsSeparator(typed[0]) && IsSeparator(typed[1]) && !IsSeparator(typed[2]);
    const bool drive = typed.size() >= 2 && typed[1] == L':';
    if (drive && (typed.size() == 2 || !IsSeparator(typed[2]))) {
        const wchar_t letter[] = {typed[0], L':', 0};
        std::wstring base = SystemFolder(letter);
        if (base.empty())
            base = letter;
        typed = base + L"\\" + typed.substr(2);
    } else if (!share && !drive) {
        std::wstring current = SystemFolder(nullptr);
        if (!typed.empty() && IsSeparator(typed[0])) {
            // Rooted: the current folder's drive or share.
            const std::wstring resolved = ResolvedText(current.c_str(), false);
            current = resolved.substr(0, PathRootLength(resolved));
        }
        typed = current + L"\\" + typed;
    }

    // The root: "X:" or "\\server\share"; then the names below it.
    std::vector<std::wstring> names;
    std::wstring root;
    size_t i = 0;
    size_t rootNames = 0;
    if (typed.size() >= 2 && typed[1] == L':') {
        root = typed.substr(0, 2);
        i = 2;
    } else {
        root = L"\\\\";
        while (i < typed.size() && IsSeparator(typed[i]))
            ++i;
        rootNames = 2;
    }
    while (i < typed.size()) {
        while (i < typed.size() && IsSeparator(typed[i]))
            ++i;
        const size_t start = i;
        while (i < typed.size() && !IsSeparator(typed[i]))
            ++i;
        if (i == start)
            break;
        std::wstring name = typed.substr(start, i - start);
        if (rootNames > 0) {
            if (rootNames == 1)
                root += L'\\';
            root += name;
            --rootNames;
        } else if (name == L"..") {
            if (!names.empty())
                names.pop_back();
        } else if (name != L".") {
            names.push_back(std::move(name));
        }
    }
    std::wstring resolved = root;
    if (resolved.size() == 2 && resolved[1] == L':')
        resolved += L'\\';
    for (size_t n = 0; n < names.size(); ++n) {
        if (resolved.back() != L'\\')
            resolved += L'\\';
        resolved += names[n];
    }
    if (keepTrailing && trailing && resolved.back() != L'\\')
        resolved += L'\\';
    return resolved;
}

// The "\\?\" form of an absolute plain path, in which the system takes every
// name as it stands.
std::wstring DeviceForm(const std::wstring& absolute)
{
    if (absolute.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC" + absolute.substr(1);
    return L"\\\\?\\" + absolute;
}

// Short (8.3) names made long: only a name holding "~" can be one, so the
// system is asked only for the path up to the last such name, and the names
// after it stay as they stand. Where that part does not exist, the text is
// kept.
std::wstring WithLongNames(const std::wstring& absolute)
{
    const size_t tilde = absolute.rfind(L'~');
    if (tilde == std::wstring::npos)
        return absolute;
    const size_t nameEnd = absolute.find(L'\\', tilde);
    const std::wstring part = absolute.substr(0, nameEnd);
    // Wine answers a "\\?\" path as it is, so that form only where the path
    // needs it.
    const std::wstring form = part.size() < kLongPathFrom ? part : DeviceForm(part);
    const DWORD needed = GetLongPathNameW(form.c_str(), nullptr, 0);
    if (needed == 0)
        return absolute;
    std::vector<wchar_t> longNames(needed + 1);
    const DWORD written = GetLongPathNameW(form.c_str(), longNames.data(), needed + 1);
    if (written == 0 || written > needed)
        return absolute;
    return PlainText(longNames.data()) + (nameEnd == std::wstring::npos ? std::wstring() : absolute.substr(nameEnd));
}

// Whether a name of the path ends in "." or " ", which the system drops from
// a plain path ("." and ".." themselves are steps, not names).
bool HasNameTheSystemWouldCut(const wchar_t* path)
{
    for (const wchar_t* unit = path; *unit; ++unit) {
        const wchar_t next = unit[1];
        if ((*unit != L'.' && *unit != L' ') || (next != 0 && !IsSeparator(next)))
            continue;
        size_t nameStart = static_cast<size_t>(unit - path);
        while (nameStart > 0 && !IsSeparator(path[nameStart - 1]))
            --nameStart;
        const size_t nameLength = static_cast<size_t>(unit - path) + 1 - nameStart;
        const wchar_t* name = path + nameStart;
        const bool step = (nameLength == 1 && name[0] == L'.') || (nameLength == 2 && name[0] == L'.' && name[1] == L'.');
        if (!step)
            return true;
    }
    return false;
}

}  // namespace

VString LongPathForm(const wchar_t* path, size_t unitsToFollow)
{
    if (!path)
        return VString();
    // The "\\.\" form of a drive or share is read as its plain path: only
    // the "\\?\" form is taken as it stands, at any length.
    if (TakesNamesAsTheyStand(path) || (HasDeviceForm(path) && DevicePrefixLength(path) == 0))
        return VString(path);
    if (std::wcslen(path) + unitsToFollow >= kLongPathFrom)
        return VString(DeviceForm(ResolvedText(path, true)).c_str());
    // A folder named "Dot." beside "Dot" is reached only in the exact form;
    // a name typed with a blank after it, where no such name exists, is
    // still read as the system reads it.
    if (HasNameTheSystemWouldCut(path)) {
        const std::wstring exact = DeviceForm(ResolvedText(path, true));
        if (GetFileAttributesW(exact.c_str()) != INVALID_FILE_ATTRIBUTES)
            return VString(exact.c_str());
    }
    return VString(path);
}

bool HasDeviceForm(const wchar_t* path)
{
    return path && (TakesNamesAsTheyStand(path) ||
                    (path[0] == L'\\' && path[1] == L'\\' && path[2] == L'.' && path[3] == L'\\'));
}

VString PathAsRead(const wchar_t* path)
{
    if (!path || TakesNamesAsTheyStand(path) || !HasNameTheSystemWouldCut(path))
        return VString(path);
    std::wstring read = ResolvedText(path, true);
    bool exact = false;
    for (size_t start = PathRootLength(read); start < read.size();) {
        while (start < read.size() && read[start] == L'\\')
            ++start;
        size_t end = read.find(L'\\', start);
        if (end == std::wstring::npos)
            end = read.size();
        size_t kept = end;
        while (kept > start && (read[kept - 1] == L'.' || read[kept - 1] == L' '))
            --kept;
        // A name of dots and blanks alone is no name with an ending.
        if (kept < end && kept > start) {
            if (GetFileAttributesW(DeviceForm(read.substr(0, end)).c_str()) != INVALID_FILE_ATTRIBUTES) {
                exact = true;
            } else {
                read.erase(kept, end - kept);
                end = kept;
            }
        }
        start = end;
    }
    return VString(exact ? DeviceForm(read).c_str() : read.c_str());
}

VString FullPathAsRead(const wchar_t* path)
{
    if (!path || !*path || TakesNamesAsTheyStand(path))
        return VString(path);
    return PathAsRead(AbsolutePath(path).Buffer());
}

VString CanonicalPath(const wchar_t* path)
{
    if (!path || !*path)
        return VString();
    return VString(WithLongNames(ResolvedText(path, false)).c_str());
}

size_t PathRootLength(const std::wstring& path)
{
    if (path.size() >= 3 && path[1] == L':')
        return 3;
    const size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos)
        return path.size();
    const size_t share = path.find(L'\\', server + 1);
    return share == std::wstring::npos ? path.size() : share;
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
    return path ? VString(PlainText(path).c_str()) : VString();
}

VString AbsolutePath(const wchar_t* path)
{
    if (!path || !*path)
        return VString(path);
    return VString(ResolvedText(path, true).c_str());
}

void TakeOffQuotes(const wchar_t*& value, size_t& length)
{
    if (length >= 2 && value[0] == L'"' && value[length - 1] == L'"') {
        ++value;
        length -= 2;
    }
}

VString WithoutQuotes(const wchar_t* value)
{
    if (!value)
        return VString();
    size_t length = std::wcslen(value);
    TakeOffQuotes(value, length);
    VString unquoted;
    if (length > 0)
        unquoted.Assign(value, static_cast<uint32_t>(length));
    return unquoted;
}

VString QuotedIfTrimmed(const wchar_t* path)
{
    if (!path || !*path || (!std::iswspace(path[0]) && !std::iswspace(path[std::wcslen(path) - 1])))
        return VString(path);
    VString quoted(L"\"");
    quoted.Append(path);
    quoted.AppendChar(L'"');
    return quoted;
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
