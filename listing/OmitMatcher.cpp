#include "OmitMatcher.h"

#include <algorithm>
#include <array>
#include <cwchar>
#include <new>
#include <vector>

#include "Path.h"
#include "VString.h"

namespace {

// Names compared as the file system compares them: every letter in either
// case (É as é, П as п), not a-z only. The system's invariant upper case of
// every unit, made once: one call for the whole table rather than one per
// name compared.
struct UpperCaseTable {
    std::array<wchar_t, 0x10000> units;

    UpperCaseTable()
    {
        for (size_t unit = 0; unit < units.size(); ++unit)
            units[unit] = static_cast<wchar_t>(unit);
        // Surrogates and NUL map to themselves; the rest as the system says.
        MapRange(1, 0xD800);
        MapRange(0xE000, 0x10000);
    }

private:
    void MapRange(size_t first, size_t end)
    {
        const int count = static_cast<int>(end - first);
        std::vector<wchar_t> upper(static_cast<size_t>(count));
        const int mapped = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, units.data() + first, count,
                                         upper.data(), count, nullptr, nullptr, 0);
        if (mapped == count) {
            std::copy(upper.begin(), upper.begin() + count, units.begin() + first);
            return;
        }
        // Should the system not map unit for unit, a-z at least.
        for (size_t unit = first; unit < end; ++unit) {
            if (unit >= L'a' && unit <= L'z')
                units[unit] = static_cast<wchar_t>(unit - (L'a' - L'A'));
        }
    }
};

const UpperCaseTable& UpperCase()
{
    static const UpperCaseTable table;
    return table;
}

bool IsSeparator(wchar_t unit)
{
    return unit == L'\\' || unit == L'/';
}

uint32_t HashFolded(const wchar_t* text, size_t length)
{
    const auto& upper = UpperCase().units;
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i) {
        hash ^= static_cast<uint16_t>(upper[static_cast<uint16_t>(text[i])]);
        hash *= 16777619u;
    }
    return hash;
}

bool EqualFolded(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength)
{
    if (aLength != bLength)
        return false;
    const auto& upper = UpperCase().units;
    for (size_t i = 0; i < aLength; ++i) {
        if (a[i] != b[i] && upper[static_cast<uint16_t>(a[i])] != upper[static_cast<uint16_t>(b[i])])
            return false;
    }
    return true;
}

// The name's length as the system reads it: dots and blanks at its end
// dropped ("S18." opens "S18"), unless nothing would be left.
size_t ReadLength(const wchar_t* name, size_t length)
{
    size_t kept = length;
    while (kept > 0 && (name[kept - 1] == L'.' || name[kept - 1] == L' '))
        --kept;
    return kept == 0 ? length : kept;
}

// Already in the form the text-only resolution gives, without a separator
// at the end: "X:\name\name" or "\\server\share\name", single "\" between
// names, no "/", no "." or ".." steps. Most entries are stored so, and then
// need no copy.
bool IsPlainAbsolute(const wchar_t* text, size_t length)
{
    size_t i = 0;
    size_t shareNames = 0;
    if (length >= 3 && text[1] == L':' && text[2] == L'\\' && text[0] != L'\\' && text[0] != L'/') {
        if (length == 3)
            return true;  // a drive root
        i = 3;
    } else if (length > 2 && text[0] == L'\\' && text[1] == L'\\') {
        i = 2;
        shareNames = 2;
    } else {
        return false;
    }
    for (;;) {
        const size_t start = i;
        while (i < length && text[i] != L'\\') {
            if (text[i] == L'/')
                return false;
            ++i;
        }
        const size_t nameLength = i - start;
        if (nameLength == 0)
            return false;
        if (text[start] == L'.' && (nameLength == 1 || (nameLength == 2 && text[start + 1] == L'.')))
            return false;
        if (shareNames > 0 && text[start] == L'?')
            return false;  // a device form
        if (shareNames > 0)
            --shareNames;
        if (i == length)
            return shareNames == 0;
        ++i;  // the separator; one at the very end is not plain
        if (i == length)
            return false;
    }
}

// The absolute text without separators at its end (a drive root keeps "X:\").
std::wstring AbsoluteText(const wchar_t* text)
{
    const VString absolute = AbsolutePath(text);
    std::wstring result(absolute.IsEmpty() ? L"" : absolute.String());
    while (result.size() > 1 && IsSeparator(result.back()) && !(result.size() == 3 && result[1] == L':'))
        result.pop_back();
    return result;
}

// Where the part of text below the folder root starts, or 0 when text is
// not below it; equal to the length for the root itself.
size_t BelowStart(const wchar_t* text, size_t length, const std::wstring& root)
{
    const size_t rootLength = root.size();
    if (rootLength == 0 || length < rootLength || !EqualFolded(text, rootLength, root.c_str(), rootLength))
        return 0;
    if (length == rootLength)
        return length;
    if (root.back() == L'\\')
        return rootLength;  // a drive root
    return text[rootLength] == L'\\' ? rootLength + 1 : 0;
}

// Names the system reads as they stand: no short name ("~"), none ending in
// "." or " ".
bool NamesArePlain(const wchar_t* names, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (names[i] == L'~')
            return false;
        const bool nameEnds = i + 1 == length || names[i + 1] == L'\\';
        if (nameEnds && (names[i] == L'.' || names[i] == L' '))
            return false;
    }
    return true;
}

// Whether two paths name one folder as the system reads names, with dots
// and blanks at their ends dropped: Wine gives final paths so, and a folder
// "Dot." beside "Dot" is told apart by its identity.
bool SameNamesAsRead(const std::wstring& a, const std::wstring& b)
{
    size_t i = 0;
    size_t j = 0;
    for (;;) {
        size_t aEnd = a.find(L'\\', i);
        size_t bEnd = b.find(L'\\', j);
        if (aEnd == std::wstring::npos)
            aEnd = a.size();
        if (bEnd == std::wstring::npos)
            bEnd = b.size();
        if (!EqualFolded(a.c_str() + i, ReadLength(a.c_str() + i, aEnd - i), b.c_str() + j,
                         ReadLength(b.c_str() + j, bEnd - j)))
            return false;
        if (aEnd == a.size() || bEnd == b.size())
            return aEnd == a.size() && bEnd == b.size();
        i = aEnd + 1;
        j = bEnd + 1;
    }
}

// The folder below another as the system names it: one separator between
// them, also below a drive's root ("C:\").
std::wstring FinalPathBelow(const std::wstring& folder, const wchar_t* below)
{
    std::wstring path(folder);
    if (path.empty() || path.back() != L'\\')
        path += L'\\';
    return path + below;
}

}  // namespace

void OmitMatcher::Clear()
{
    entries = {};
    ownText = {};
    belowRoot = {};
    byName = {};
    entryTargets = {};
    root.clear();
    rootLong.clear();
    rootFinalRead = FinalPath::NotRead;
    rootFinal.clear();
}

bool OmitMatcher::Build(const VSortedStringLinkedList& list, const wchar_t* rootText)
{
    Clear();
    try {
        if (rootText != nullptr && rootText[0] != 0) {
            root = AbsoluteText(rootText);
            // A root typed with short names: entries stored in either form
            // are below it as text. One call, for the root only.
            if (root.find(L'~') != std::wstring::npos) {
                const VString longForm = CanonicalPath(root.c_str());
                if (!longForm.IsEmpty() && !EqualFolded(longForm.String(), longForm.GetLength(), root.c_str(), root.size()))
                    rootLong = longForm.String();
            }
        }
        // The texts first: a respelled one is kept in ownText, whose buffer
        // may move while it grows; until it is whole the entry holds no text
        // and its offset stands in its part below the root.
        entries.reserve(static_cast<size_t>(list.count > 0 ? list.count : 0));
        for (const VLinkedListItem* node = list.head; node != nullptr; node = node->next) {
            const auto* item = static_cast<const VLinkedListStringItem*>(node);
            const wchar_t* text = item->Buffer();
            const size_t length = item->GetLength();
            if (text == nullptr || length == 0)
                continue;
            if (IsPlainAbsolute(text, length)) {
                entries.push_back({text, static_cast<uint32_t>(length), 0, 0});
                continue;
            }
            const std::wstring absolute = AbsoluteText(text);
            if (absolute.empty())
                continue;
            const size_t offset = ownText.size();
            ownText.insert(ownText.end(), absolute.begin(), absolute.end());
            ownText.push_back(0);
            entries.push_back({nullptr, static_cast<uint32_t>(absolute.size()), 0, static_cast<uint32_t>(offset)});
        }
        for (Entry& entry : entries) {
            if (entry.text == nullptr)
                entry.text = ownText.data() + entry.below;
        }
        return BuildTables();
    } catch (const std::bad_alloc&) {
        Clear();
        CountFailedAllocation();
        return false;
    }
}

bool OmitMatcher::BuildTables()
{
    size_t kept = 0;
    size_t belowCount = 0;
    for (const Entry& found : entries) {
        Entry entry = found;
        size_t below = BelowStart(entry.text, entry.length, root);
        if (below == 0 && !rootLong.empty())
            below = BelowStart(entry.text, entry.length, rootLong);
        if (below == entry.length)
            continue;  // the listed folder itself is never left out
        entry.below = below > 0 && NamesArePlain(entry.text + below, entry.length - below) ? static_cast<uint32_t>(below) : 0;
        size_t lastName = entry.length;
        while (lastName > 0 && entry.text[lastName - 1] != L'\\')
            --lastName;
        entry.lastName = static_cast<uint32_t>(lastName);
        belowCount += entry.below > 0 ? 1 : 0;
        entries[kept++] = entry;
    }
    entries.resize(kept);

    auto sized = [](size_t count) {
        size_t slots = 16;
        while (slots < 2 * count)
            slots *= 2;
        return std::vector<Slot>(count > 0 ? slots : 0, Slot{0, 0});
    };
    belowRoot = sized(belowCount);
    byName = sized(entries.size() - belowCount);
    for (uint32_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        if (entry.below > 0) {
            Insert(belowRoot, i + 1, HashFolded(entry.text + entry.below, entry.length - entry.below));
        } else {
            const wchar_t* name = entry.text + entry.lastName;
            Insert(byName, i + 1, HashFolded(name, ReadLength(name, entry.length - entry.lastName)));
        }
    }
    return true;
}

void OmitMatcher::Insert(std::vector<Slot>& table, uint32_t entry, uint32_t hash)
{
    const size_t mask = table.size() - 1;
    size_t slot = hash & mask;
    while (table[slot].entry != 0)
        slot = (slot + 1) & mask;
    table[slot] = {entry, hash};
}

bool OmitMatcher::BelowRootIsEntry(const wchar_t* below, size_t length) const
{
    if (belowRoot.empty() || length == 0)
        return false;
    const uint32_t hash = HashFolded(below, length);
    const size_t mask = belowRoot.size() - 1;
    for (size_t slot = hash & mask; belowRoot[slot].entry != 0; slot = (slot + 1) & mask) {
        if (belowRoot[slot].hash != hash)
            continue;
        const Entry& entry = entries[belowRoot[slot].entry - 1];
        if (EqualFolded(entry.text + entry.below, entry.length - entry.below, below, length))
            return true;
    }
    return false;
}

bool OmitMatcher::SameAsEntryByName(const wchar_t* name, size_t length, FolderAtPath& folder)
{
    if (byName.empty() || length == 0)
        return false;
    length = ReadLength(name, length);
    const uint32_t hash = HashFolded(name, length);
    const size_t mask = byName.size() - 1;
    for (size_t slot = hash & mask; byName[slot].entry != 0; slot = (slot + 1) & mask) {
        if (byName[slot].hash != hash)
            continue;
        const uint32_t index = byName[slot].entry - 1;
        const Entry& entry = entries[index];
        const wchar_t* entryName = entry.text + entry.lastName;
        if (EqualFolded(entryName, ReadLength(entryName, entry.length - entry.lastName), name, length) &&
            EntryIsFolder(index, folder))
            return true;
    }
    return false;
}

bool OmitMatcher::EntryIsFolder(uint32_t index, FolderAtPath& folder)
{
    const Entry& entry = entries[index];
    if (EqualFolded(entry.text, entry.length, folder.path, folder.length))
        return true;
    // The entry's folder as the system reads its names: as they stand where
    // such a folder exists ("Dot." beside "Dot"), else without dots and
    // blanks at their ends.
    EntryTarget& target = entryTargets[index];
    if (!target.read) {
        target.read = true;
        const VFolderTarget found = ReadFolderTarget(PathAsRead(entry.text).String(), false);
        target.opened = found.opened;
        target.finalPath = found.finalPath;
    }
    if (!target.opened)
        return false;
    // Final paths tell most folders apart without opening the folder; where
    // they agree, the identities decide.
    const std::wstring& folderFinal = FinalPathOf(folder);
    if (!target.finalPath.empty() && !folderFinal.empty() && !SameNamesAsRead(target.finalPath, folderFinal))
        return false;
    if (target.identity.state == Known::NotRead) {
        target.identity.state = GetFolderIdentity(PathAsRead(entry.text).String(), target.identity.identity)
                                    ? Known::Yes
                                    : Known::No;
    }
    if (folder.identity.state == Known::NotRead)
        folder.identity.state = GetFolderIdentity(folder.path, folder.identity.identity) ? Known::Yes : Known::No;
    return target.identity.state == Known::Yes && folder.identity.state == Known::Yes &&
           folder.identity.identity == target.identity.identity;
}

const std::wstring& OmitMatcher::FinalPathOf(FolderAtPath& folder)
{
    if (!folder.finalWorkedOut) {
        folder.finalWorkedOut = true;
        if (folder.reachedParent != nullptr && !folder.reachedParent->empty())
            folder.finalPath = FinalPathBelow(*folder.reachedParent, folder.name);
        else if (folder.below != nullptr && !RootFinalPath().empty())
            folder.finalPath = FinalPathBelow(RootFinalPath(), folder.below);
    }
    return folder.finalPath;
}

const std::wstring& OmitMatcher::RootFinalPath()
{
    if (rootFinalRead == FinalPath::NotRead && !root.empty()) {
        rootFinalRead = FinalPath::Read;
        rootFinal = ReadFolderTarget(root.c_str(), false).finalPath;
    }
    return rootFinal;
}

bool OmitMatcher::LeavesOutFolder(const wchar_t* fullPath, const wchar_t* below, const WIN32_FIND_DATAW& findData,
                                  const std::wstring& reached)
{
    if (entries.empty() || fullPath == nullptr)
        return false;
    if (below != nullptr && BelowRootIsEntry(below, std::wcslen(below)))
        return true;
    const wchar_t* name = findData.cFileName;
    const size_t nameLength = wcsnlen(name, MAX_PATH);
    FolderAtPath folder(fullPath, std::wcslen(fullPath));
    folder.reachedParent = &reached;
    folder.name = name;
    folder.below = below;
    if (!reached.empty() && !belowRoot.empty()) {
        // Below a link: the folder as its target names it.
        const std::wstring& rootFinalPath = RootFinalPath();
        const std::wstring& path = FinalPathOf(folder);
        const size_t start = BelowStart(path.c_str(), path.size(), rootFinalPath);
        if (start > 0 && BelowRootIsEntry(path.c_str() + start, path.size() - start))
            return true;
    }
    if (byName.empty())
        return false;
    if (SameAsEntryByName(name, nameLength, folder))
        return true;
    const wchar_t* shortName = findData.cAlternateFileName;
    const size_t shortLength = wcsnlen(shortName, 14);
    return shortLength > 0 && !EqualFolded(shortName, shortLength, name, nameLength) &&
           SameAsEntryByName(shortName, shortLength, folder);
}

bool OmitMatcher::LeavesOutTarget(const std::wstring& finalPath)
{
    if (entries.empty() || finalPath.empty())
        return false;
    const std::wstring& rootFinalPath = RootFinalPath();
    const size_t below = BelowStart(finalPath.c_str(), finalPath.size(), rootFinalPath);
    if (below == finalPath.size())
        return false;  // the listed folder itself: a cycle, not an omission
    // Below the listed folder only its folders count (as for every folder
    // of the page); elsewhere every folder from the drive or share down.
    size_t start = below;
    if (start == 0) {
        start = PathRootLength(finalPath);
        if (start < finalPath.size() && finalPath[start] == L'\\')
            ++start;
    }
    size_t nameStart = start;
    for (size_t end = start; end <= finalPath.size(); ++end) {
        if (end < finalPath.size() && finalPath[end] != L'\\')
            continue;
        if (end > nameStart) {
            if (below > 0 && BelowRootIsEntry(finalPath.c_str() + below, end - below))
                return true;
            if (!byName.empty()) {
                const std::wstring folderPath = finalPath.substr(0, end);
                FolderAtPath folder(folderPath.c_str(), folderPath.size());
                folder.finalWorkedOut = true;
                folder.finalPath = folderPath;
                if (SameAsEntryByName(finalPath.c_str() + nameStart, end - nameStart, folder))
                    return true;
            }
        }
        nameStart = end + 1;
    }
    return false;
}
