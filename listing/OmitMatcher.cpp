#include "OmitMatcher.h"

#include <ntsecapi.h>

#include <algorithm>
#include <cwchar>
#include <new>
#include <vector>

#include "FileSystemCase.h"
#include "Path.h"
#include "VString.h"

namespace {

bool IsSeparator(wchar_t unit)
{
    return unit == L'\\' || unit == L'/';
}

uint64_t RotateLeft(uint64_t value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

// SipHash-1-3 of the units as the file system folds them, under the run's
// own key: names chosen to share a fixed hash's low bits (and so one probe
// cluster) share nothing under a key they cannot know.
uint32_t HashFolded(const OmitMatcher::HashKey& key, const wchar_t* text, size_t length)
{
    const auto& upper = UpperCase().units;
    uint64_t v0 = 0x736f6d6570736575ull ^ key.k0;
    uint64_t v1 = 0x646f72616e646f6dull ^ key.k1;
    uint64_t v2 = 0x6c7967656e657261ull ^ key.k0;
    uint64_t v3 = 0x7465646279746573ull ^ key.k1;
    const auto round = [&] {
        v0 += v1;
        v1 = RotateLeft(v1, 13);
        v1 ^= v0;
        v0 = RotateLeft(v0, 32);
        v2 += v3;
        v3 = RotateLeft(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = RotateLeft(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = RotateLeft(v1, 17);
        v1 ^= v2;
        v2 = RotateLeft(v2, 32);
    };
    uint64_t block = 0;
    size_t units = 0;
    for (size_t i = 0; i < length; ++i) {
        block |= static_cast<uint64_t>(static_cast<uint16_t>(upper[static_cast<uint16_t>(text[i])])) << (16 * units);
        if (++units == 4) {
            v3 ^= block;
            round();
            v0 ^= block;
            block = 0;
            units = 0;
        }
    }
    block |= static_cast<uint64_t>(length * 2) << 56;
    v3 ^= block;
    round();
    v0 ^= block;
    v2 ^= 0xff;
    round();
    round();
    round();
    const uint64_t hash = v0 ^ v1 ^ v2 ^ v3;
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// A key no settings file can know: the system's random source, or where
// that fails, what differs from run to run.
OmitMatcher::HashKey NewHashKey()
{
    OmitMatcher::HashKey key;
    if (RtlGenRandom(&key, sizeof(key)))
        return key;
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    key.k0 = static_cast<uint64_t>(counter.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 32);
    key.k1 = GetTickCount64() ^ reinterpret_cast<uintptr_t>(&counter) ^ 0x9E3779B97F4A7C15ull;
    return key;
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

// Whether two final paths name the same drive or share. Wine names a folder
// through the deepest drive letter whose root lies on its path (W:\Sub for
// Private\Sub where W: maps Private): paths through different drives may
// still name one folder.
bool SameRoot(const std::wstring& a, const std::wstring& b)
{
    const size_t length = PathRootLength(a);
    return length == PathRootLength(b) && EqualFolded(a.c_str(), length, b.c_str(), length);
}

// "X:\" or "\\server\share", as entries are spelled.
bool IsRootOfDriveOrShare(const wchar_t* text, size_t length)
{
    if (length == 3 && text[1] == L':' && text[2] == L'\\')
        return true;
    if (length < 5 || text[0] != L'\\' || text[1] != L'\\')
        return false;
    const wchar_t* end = text + length;
    const wchar_t* share = std::find(text + 2, end, L'\\');
    return share > text + 2 && share + 1 < end && std::find(share + 1, end, L'\\') == end;
}

// A name that is its own short name: no other spelling of it can be an
// entry's.
bool FitsShortName(const wchar_t* name, size_t length)
{
    size_t dot = length;
    for (size_t i = 0; i < length; ++i) {
        if (name[i] == L'.') {
            if (dot != length)
                return false;
            dot = i;
        } else if (name[i] <= L' ' || name[i] > 0x7E || std::wcschr(L"\"*+,/:;<=>?[]|", name[i]) != nullptr) {
            return false;
        }
    }
    return dot >= 1 && dot <= 8 && (dot == length || (length - dot >= 2 && length - dot <= 4));
}

// The folder's short name, when it has one of its own: one search.
std::wstring ShortNameOf(const std::wstring& folderPath)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(LongPathForm(folderPath.c_str()).String(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return std::wstring();
    FindClose(search);
    return std::wstring(found.cAlternateFileName, wcsnlen(found.cAlternateFileName, 14));
}

}  // namespace

// A query that finds every entry that leaves its folder out: the lookups
// note each one and answer false, so that the query goes on to its end.
class OmitMatcher::Noting {
public:
    Noting(OmitMatcher& owner, std::vector<uint32_t>* leavingOut) : matcher(owner), positions(leavingOut)
    {
        if (positions != nullptr)
            positions->clear();
        matcher.noted = positions;
    }
    ~Noting()
    {
        matcher.noted = nullptr;
        if (positions != nullptr) {
            std::sort(positions->begin(), positions->end());
            positions->erase(std::unique(positions->begin(), positions->end()), positions->end());
        }
    }
    Noting(const Noting&) = delete;
    Noting& operator=(const Noting&) = delete;

    // The answer of a query that went on to its end.
    bool Found() const { return positions != nullptr && !positions->empty(); }

private:
    OmitMatcher& matcher;
    std::vector<uint32_t>* positions;
};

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
    rootsRead = {};
    linkEntries = {};
}

bool OmitMatcher::Build(const VSortedStringLinkedList& list, const wchar_t* rootText)
{
    // Lists of millions of entries are met: the record stays small.
    static_assert(sizeof(Entry) == sizeof(const wchar_t*) + 4 * sizeof(uint32_t), "an entry's fields pack");
    Clear();
    hashKey = NewHashKey();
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
        // and its offset stands in its `next`.
        entries.reserve(static_cast<size_t>(list.count > 0 ? list.count : 0));
        uint32_t position = 0;
        for (const VLinkedListItem* node = list.head; node != nullptr; node = node->next, ++position) {
            const auto* item = static_cast<const VLinkedListStringItem*>(node);
            const wchar_t* text = item->Buffer();
            const size_t length = item->GetLength();
            if (text == nullptr || length == 0)
                continue;
            const bool plain = IsPlainAbsolute(text, length);
            if (plain && !IsRootOfDriveOrShare(text, length)) {
                entries.push_back({text, static_cast<uint32_t>(length), 0, 0, 0, position});
                continue;
            }
            std::wstring absolute = plain ? std::wstring(text, length) : AbsoluteText(text);
            if (absolute.empty())
                continue;
            // The root of a drive or share that maps a folder of the tree
            // is matched as that folder below the listed folder.
            if (IsRootOfDriveOrShare(absolute.c_str(), absolute.size())) {
                const std::wstring& placed = ReadRoot(absolute.c_str(), absolute.size()).placed;
                if (!placed.empty()) {
                    absolute = placed;
                } else if (plain) {
                    entries.push_back({text, static_cast<uint32_t>(length), 0, 0, 0, position});
                    continue;
                }
            }
            const size_t offset = ownText.size();
            ownText.insert(ownText.end(), absolute.begin(), absolute.end());
            ownText.push_back(0);
            entries.push_back({nullptr, static_cast<uint32_t>(absolute.size()), 0, 0, static_cast<uint32_t>(offset),
                               position});
        }
        for (Entry& entry : entries) {
            if (entry.text == nullptr) {
                entry.text = ownText.data() + entry.next;
                entry.next = 0;
            }
        }
        return BuildTables();
    } catch (const std::bad_alloc&) {
        Clear();
        CountFailedAllocation();
        return false;
    }
}

const OmitMatcher::RootRead& OmitMatcher::ReadRoot(const wchar_t* text, size_t length)
{
    std::wstring folded = FoldedCase(text, length);
    const auto found = rootsRead.find(folded);
    if (found != rootsRead.end())
        return found->second;
    // Read once for each text: the folder the drive or share maps, and
    // where it lies below the listed folder, that folder in its spelling.
    RootRead read;
    read.finalPath = ReadFolderTarget(std::wstring(text, length).c_str(), false).finalPath;
    if (!root.empty()) {
        const std::wstring& rootFinalPath = RootFinalPath();
        const size_t below = BelowStart(read.finalPath.c_str(), read.finalPath.size(), rootFinalPath);
        if (below > 0 && below < read.finalPath.size())
            read.placed = FinalPathBelow(root, read.finalPath.c_str() + below);
    }
    return rootsRead.emplace(std::move(folded), std::move(read)).first->second;
}

bool OmitMatcher::BuildTables()
{
    // The entries matched below the root stay in front; those matched by
    // name wait in `named` until the copies of each text are put together.
    size_t belowCount = 0;
    std::vector<Entry> named;
    std::vector<bool> namesRoot;  // of each in `named`: it names a drive's or share's root
    named.reserve(entries.size());
    namesRoot.reserve(entries.size());
    for (const Entry& found : entries) {
        Entry entry = found;
        size_t below = BelowStart(entry.text, entry.length, root);
        if (below == 0 && !rootLong.empty())
            below = BelowStart(entry.text, entry.length, rootLong);
        if (below == entry.length)
            continue;  // the listed folder itself is never left out
        if (below > 0 && NamesArePlain(entry.text + below, entry.length - below)) {
            entry.key = static_cast<uint32_t>(below);
            entries[belowCount++] = entry;
            continue;
        }
        // What links are also matched with is noted here, while the text
        // is at hand: a link met among millions of entries then costs no
        // walk through them.
        size_t lastName = entry.length;
        while (lastName > 0 && entry.text[lastName - 1] != L'\\') {
            --lastName;
            linkEntries.shortNames = linkEntries.shortNames || entry.text[lastName] == L'~';
        }
        entry.key = static_cast<uint32_t>(lastName);
        named.push_back(entry);
        namesRoot.push_back(IsRootOfDriveOrShare(entry.text, entry.length));
    }

    // By name: a chain a last name, of the first entry of each text. Whole
    // texts are looked up only where a name is met again: a list of
    // distinct names costs one look-up an entry.
    const size_t namedCount = named.size();
    std::vector<uint32_t> firstOf(namedCount);
    {
        Table texts;
        std::vector<bool> inTexts(namedCount, false);
        for (uint32_t i = 0; i < namedCount; ++i) {
            firstOf[i] = i;
            Slot& slot = Insert(named, byName, i, Key::LastName);
            if (slot.entry == i + 1)
                continue;
            const uint32_t head = slot.entry - 1;
            if (!inTexts[head]) {
                Insert(named, texts, head, Key::WholeText);
                inTexts[head] = true;
            }
            firstOf[i] = Insert(named, texts, i, Key::WholeText).entry - 1;
            inTexts[i] = true;
            if (firstOf[i] == i) {
                named[i].next = slot.entry;
                slot.entry = i + 1;
            }
        }
    }

    // Each text's group after the entries below the root: its first entry,
    // then its copies; the slots and the chains follow their firsts there.
    std::vector<uint32_t> place(namedCount, 0);
    for (uint32_t i = 0; i < namedCount; ++i)
        ++place[firstOf[i]];
    size_t at = belowCount;
    for (uint32_t i = 0; i < namedCount; ++i) {
        if (firstOf[i] == i) {
            const size_t members = place[i];
            place[i] = static_cast<uint32_t>(at);
            at += members;
        }
    }
    for (Slot& slot : byName.slots) {
        if (slot.entry != 0)
            slot.entry = place[slot.entry - 1] + 1;
    }
    for (uint32_t i = 0; i < namedCount; ++i) {
        if (firstOf[i] == i && named[i].next != 0)
            named[i].next = place[named[i].next - 1] + 1;
    }
    entries.resize(at);
    for (uint32_t i = 0; i < namedCount; ++i) {
        const uint32_t index = place[firstOf[i]]++;
        if (namesRoot[i])
            linkEntries.rootEntries.push_back(index);
        Entry& entry = entries[index];
        entry = named[i];
        entry.sameText = firstOf[i] != i;
    }
    named = {};
    // Each text's copies one after the other, as they stand in `entries`.
    std::sort(linkEntries.rootEntries.begin(), linkEntries.rootEntries.end());

    for (uint32_t i = 0; i < belowCount; ++i)
        Chain(belowRoot, i, Key::BelowRoot);
    return true;
}

std::pair<const wchar_t*, size_t> OmitMatcher::KeyOf(const Entry& entry, Key kind)
{
    const size_t start = kind == Key::WholeText ? 0 : entry.key;
    const size_t length = entry.length - start;
    return {entry.text + start, kind == Key::LastName ? ReadLength(entry.text + start, length) : length};
}

size_t OmitMatcher::Probe(const std::vector<Entry>& among, const Table& table, const wchar_t* key, size_t length,
                          uint32_t hash, Key kind)
{
    const size_t mask = table.slots.size() - 1;
    size_t at = hash & mask;
    for (; table.slots[at].entry != 0; at = (at + 1) & mask) {
        if (table.slots[at].hash != hash)
            continue;
        const auto held = KeyOf(among[table.slots[at].entry - 1], kind);
        if (EqualFolded(held.first, held.second, key, length))
            break;
    }
    return at;
}

OmitMatcher::Slot& OmitMatcher::Insert(const std::vector<Entry>& among, Table& table, uint32_t entry, Key kind) const
{
    const auto key = KeyOf(among[entry], kind);
    const uint32_t hash = HashFolded(hashKey, key.first, key.second);
    size_t at = 0;
    if (!table.slots.empty()) {
        at = Probe(among, table, key.first, key.second, hash, kind);
        if (table.slots[at].entry != 0)
            return table.slots[at];
    }
    // A new key. In a full table the probe for a key that is not there would
    // never end: the table doubles before it is half full.
    if (2 * (table.keys + 1) > table.slots.size()) {
        std::vector<Slot> slots(std::max<size_t>(16, 2 * table.slots.size()), Slot{0, 0});
        const size_t mask = slots.size() - 1;
        for (const Slot& slot : table.slots) {
            if (slot.entry == 0)
                continue;
            size_t free = slot.hash & mask;
            while (slots[free].entry != 0)
                free = (free + 1) & mask;
            slots[free] = slot;
        }
        table.slots.swap(slots);
        at = Probe(among, table, key.first, key.second, hash, kind);
    }
    ++table.keys;
    table.slots[at] = {entry + 1, hash};
    return table.slots[at];
}

void OmitMatcher::Chain(Table& table, uint32_t entry, Key kind)
{
    Slot& slot = Insert(entries, table, entry, kind);
    if (slot.entry != entry + 1) {
        entries[entry].next = slot.entry;
        slot.entry = entry + 1;
    }
}

bool OmitMatcher::BelowRootIsEntry(const wchar_t* below, size_t length) const
{
    if (belowRoot.empty() || length == 0)
        return false;
    const uint32_t hash = HashFolded(hashKey, below, length);
    const Slot& slot = belowRoot.slots[Probe(entries, belowRoot, below, length, hash, Key::BelowRoot)];
    if (slot.entry == 0 || noted == nullptr)
        return slot.entry != 0;
    for (uint32_t entry = slot.entry; entry != 0; entry = entries[entry - 1].next)
        noted->push_back(entries[entry - 1].position);
    return false;
}

bool OmitMatcher::SameAsEntryByName(const wchar_t* name, size_t length, FolderAtPath& folder)
{
    if (byName.empty() || length == 0)
        return false;
    length = ReadLength(name, length);
    const uint32_t hash = HashFolded(hashKey, name, length);
    const Slot& slot = byName.slots[Probe(entries, byName, name, length, hash, Key::LastName)];
    // The first entry of each text stands for its copies, which follow it.
    for (uint32_t entry = slot.entry; entry != 0; entry = entries[entry - 1].next) {
        const uint32_t first = entry - 1;
        if (!EntryIsFolder(first, folder))
            continue;
        if (noted == nullptr)
            return true;
        for (uint32_t copy = first; copy == first || (copy < entries.size() && entries[copy].sameText); ++copy)
            noted->push_back(entries[copy].position);
    }
    return false;
}

bool OmitMatcher::EntryIsFolder(uint32_t index, FolderAtPath& folder)
{
    const Entry& entry = entries[index];
    // A link's target, whose identity is known, is named by its final path,
    // where Wine cuts "Dot." to "Dot": the identity decides for it.
    if (folder.identity.state == Known::NotRead && EqualFolded(entry.text, entry.length, folder.path, folder.length))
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
    // they agree, or name different drives or shares, the identities decide.
    const std::wstring& folderFinal = FinalPathOf(folder);
    if (!target.finalPath.empty() && !folderFinal.empty() && SameRoot(target.finalPath, folderFinal) &&
        !SameNamesAsRead(target.finalPath, folderFinal))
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
                                  const std::wstring& reached, std::vector<uint32_t>* leavingOut)
{
    const Noting noting(*this, leavingOut);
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
        return noting.Found();
    if (SameAsEntryByName(name, nameLength, folder))
        return true;
    const wchar_t* shortName = findData.cAlternateFileName;
    const size_t shortLength = wcsnlen(shortName, 14);
    if (shortLength > 0 && !EqualFolded(shortName, shortLength, name, nameLength) &&
        SameAsEntryByName(shortName, shortLength, folder))
        return true;
    return noting.Found();
}

void OmitMatcher::ReadEntriesForLinks()
{
    if (linkEntries.read)
        return;
    linkEntries.read = true;
    for (const uint32_t index : linkEntries.rootEntries) {
        const Entry& entry = entries[index];
        if (entry.sameText && !linkEntries.roots.empty()) {
            linkEntries.roots.back().positions.push_back(entry.position);
            continue;
        }
        linkEntries.roots.push_back(
            {entry.text, entry.length, ReadRoot(entry.text, entry.length).finalPath, {entry.position}});
    }
}

bool OmitMatcher::LeavesOutTarget(const VFolderTarget& target, std::vector<uint32_t>* leavingOut)
{
    const Noting noting(*this, leavingOut);
    const std::wstring& finalPath = target.finalPath;
    if (entries.empty() || finalPath.empty())
        return false;
    const std::wstring& rootFinalPath = RootFinalPath();
    const size_t below = BelowStart(finalPath.c_str(), finalPath.size(), rootFinalPath);
    if (below == finalPath.size())
        return false;  // the listed folder itself: a cycle, not an omission
    // Below the listed folder only its folders count (as for every folder
    // of the page); elsewhere every folder from the drive or share down.
    ReadEntriesForLinks();
    size_t start = below;
    if (start == 0) {
        // An entry naming a drive's or share's root bears no name: it leaves
        // out what lies in the folder it leads to (a mapped drive's folder,
        // or the volume's root).
        for (const LinkEntries::Root& rootEntry : linkEntries.roots) {
            if (BelowStart(finalPath.c_str(), finalPath.size(), rootEntry.finalPath) == 0)
                continue;
            if (noted == nullptr)
                return true;
            noted->insert(noted->end(), rootEntry.positions.begin(), rootEntry.positions.end());
        }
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
                if (end == finalPath.size() && target.identityKnown) {
                    // The target's own: its final path may name another
                    // folder (Wine cuts "Dot." to "Dot").
                    folder.identity.state = Known::Yes;
                    folder.identity.identity = target.identity;
                }
                const wchar_t* name = finalPath.c_str() + nameStart;
                if (SameAsEntryByName(name, end - nameStart, folder))
                    return true;
                // Entries may hold short names: a search for each folder of
                // the target's path, once for the link.
                if (linkEntries.shortNames && !FitsShortName(name, end - nameStart)) {
                    const std::wstring shortName = ShortNameOf(folderPath);
                    const wchar_t* shortText = shortName.c_str();
                    if (!shortName.empty() && !EqualFolded(shortText, shortName.size(), name, end - nameStart) &&
                        SameAsEntryByName(shortText, shortName.size(), folder))
                        return true;
                }
            }
        }
        nameStart = end + 1;
    }
    return noting.Found();
}
