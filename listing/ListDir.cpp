#include "ListDir.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <string>
#include <unordered_map>

#include "FileSystemCase.h"
#include "ListItems.h"
#include "OmitFolders.h"
#include "Path.h"
#include "ReplacingFile.h"

namespace {

inline wchar_t FoldCase(wchar_t unit)
{
    return (unit >= L'a' && unit <= L'z') ? static_cast<wchar_t>(unit - (L'a' - L'A')) : unit;
}

// Length of the prefix when text starts with it (ignoring case), else 0.
size_t MatchPrefix(const wchar_t* text, const wchar_t* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (FoldCase(text[i]) != FoldCase(prefix[i]))
            return 0;
    }
    return i;
}

// Whether the piece occurs in the text, every letter in either case as in
// the omit entries (a pattern "ÉCOLE" and a folder "école").
bool ContainsAsFileSystem(const wchar_t* text, const wchar_t* piece)
{
    if (piece == nullptr || piece[0] == 0 || text == nullptr)
        return false;
    const auto& upper = UpperCase().units;
    for (const wchar_t* start = text; *start; ++start) {
        size_t i = 0;
        while (piece[i] && upper[static_cast<uint16_t>(start[i])] == upper[static_cast<uint16_t>(piece[i])])
            ++i;
        if (piece[i] == 0)
            return true;
    }
    return false;
}

void AddEntry(void* list, const wchar_t* path, const WIN32_FIND_DATAW& findData)
{
    auto* target = static_cast<VSortedStringLinkedList*>(list);
    if (target == nullptr)
        return;
    auto* item = new (std::nothrow) FoundEntry(path, findData);
    if (item == nullptr)
        CountFailedAllocation();  // the page would lack the entry: the run ends
    else if (!target->Add(item))
        delete item;
}

}  // namespace

bool EqualsIgnoringCase(const wchar_t* a, const wchar_t* b)
{
    if (a == nullptr)
        a = L"";
    if (b == nullptr)
        b = L"";
    for (; *a && *b; ++a, ++b) {
        if (FoldCase(*a) != FoldCase(*b))
            return false;
    }
    return *a == *b;
}

FoundEntry::FoundEntry(const wchar_t* fullPath, const WIN32_FIND_DATAW& findData)
    : VLinkedListStringItem(fullPath)
{
    data.dwFileAttributes = findData.dwFileAttributes;
    data.ftCreationTime = findData.ftCreationTime;
    data.ftLastAccessTime = findData.ftLastAccessTime;
    data.ftLastWriteTime = findData.ftLastWriteTime;
    data.nFileSizeHigh = findData.nFileSizeHigh;
    data.nFileSizeLow = findData.nFileSizeLow;
}

ListDir::ListDir(const ListDirOptions& options)
    : ListDirOptions(options), omitList(omitFolders ? *omitFolders : ::omitFolders)
{
    fileTypeList.flags.bits = VSortedStringLinkedList::Ascending;
    omitPatternList.flags.bits = VSortedStringLinkedList::Ascending;
    fileTypeList.AddDelimited(fileTypes.Buffer(), L';');
    omitPatternList.AddDelimited(omitPattern.Buffer(), L';');

    folderIds.flags.bits = VSortedStringLinkedList::Unsorted | VSortedStringLinkedList::CaseSensitive;
    folderIds.valueSeparator = 0;
    folderIds.replaceValues = false;
    folderIds.protectConstants = false;

    if (pictureNames == nullptr) {
        pictureChoices.overrideImage = overrideImage;
        pictureChoices.includeAllFiles = includeAllFiles;
        pictureChoices.menuStyle = IsMenuStyle();
        pictureChoices.bgImage = bgImage;
        for (size_t role = 0; role < kPictureRoles; ++role)
            pictureChoices.images[role] = images[role];
        ownPictureNames.Build(pictureChoices, nullptr);
    }
    folderPictureAddress = MakePictureAddress(*this, FolderPicture);
    shortcutPictureAddress = MakePictureAddress(*this, LinkPicture);
}

ListDir::~ListDir() = default;

const PictureNames& ListDir::PictureNamesFor(const VCommandParameterPairList& fileImages) const
{
    if (pictureNames != nullptr)
        return *pictureNames;
    if (!ownPictureNames.BuiltFor(fileImages))
        ownPictureNames.Build(pictureChoices, &fileImages);
    return ownPictureNames;
}

bool ListDir::IsMenuStyle() const
{
    return EqualsIgnoringCase(animation.Buffer(), L"menu");
}

bool ListDir::IsFolderStyle() const
{
    return EqualsIgnoringCase(animation.Buffer(), L"folder");
}

void ListDir::SetListingRoot(const VString& rootPrefix)
{
    listingRoot = rootPrefix;
    if (!listingRoot.IsEmpty() && listingRoot.CharAt(listingRoot.GetLength() - 1) != L'\\')
        listingRoot.AppendChar(L'\\');
    linkTargets.clear();
    omitMatcherBuilt = true;
    omitMatcher.Build(omitList, rootPrefix.Buffer());
}

bool ListDir::EnterFolder(const wchar_t* folderPath, DWORD attributes)
{
    try {
        if (attributes == INVALID_FILE_ATTRIBUTES && folderPath != nullptr)
            attributes = GetFileAttributesW(LongPathForm(folderPath).String());
        const bool isLink =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        VFolderTarget target;
        bool targetRead = false;
        if (isLink && !omitMatcher.Empty() && folderPath != nullptr) {
            const auto found = linkTargets.find(folderPath);
            if (found != linkTargets.end()) {
                target = std::move(found->second);
                linkTargets.erase(found);
            } else {
                target = ReadFolderTarget(folderPath);
            }
            targetRead = true;
        }
        // The cycle check needs the identity the omit check has read.
        if (!folderChain.Enter(folderPath, attributes, targetRead && target.identityKnown ? &target.identity : nullptr))
            return false;
        // The top folder's own folders are matched by their paths below it,
        // whatever it is.
        std::wstring reached;
        const bool top = reachedPaths.empty();
        if (!top && targetRead) {
            reached = std::move(target.finalPath);
        } else if (!top && !reachedPaths.back().empty() && folderPath != nullptr) {
            const wchar_t* name = std::wcsrchr(folderPath, L'\\');
            reached = reachedPaths.back() + (name != nullptr ? name : L"");
        }
        reachedPaths.push_back(std::move(reached));
        return true;
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();  // the level lists nothing more
        return false;
    }
}

void ListDir::LeaveFolder()
{
    folderChain.Leave();
    if (!reachedPaths.empty())
        reachedPaths.pop_back();
}

namespace {

// The folders of one level that a walk goes into, with their attributes.
struct WalkedFolder {
    std::wstring path;
    DWORD attributes;
};

class WalkLevel : public VRecursiveDirectoryEnumeratorCallback {
public:
    WalkLevel(ListDir& listing, size_t topLength, ListDir::FolderVisit& visitor,
              std::vector<WalkedFolder>& into)
        : listDir(listing), belowAt(topLength), visit(visitor), folders(into)
    {
    }

    bool OnFoundEntry(const wchar_t* fullPath, const wchar_t* /*pattern*/, const WIN32_FIND_DATAW& findData,
                      bool isFolder, void* /*user1*/, void* /*user2*/) override
    {
        if (!isFolder || fullPath == nullptr)
            return true;
        try {
            listDir.LeavesOut(fullPath, findData, &leavingOut);
            if (visit(fullPath + belowAt, leavingOut))
                folders.push_back({fullPath, findData.dwFileAttributes});
            return !listDir.OutOfMemory();
        } catch (const std::bad_alloc&) {
            CountFailedAllocation();  // the walk stops
            return false;
        }
    }

private:
    ListDir& listDir;
    size_t belowAt;
    ListDir::FolderVisit& visit;
    std::vector<WalkedFolder>& folders;
    std::vector<uint32_t> leavingOut;
};

}  // namespace

void ListDir::WalkFolders(const wchar_t* topFolder, FolderVisit& visit)
{
    if (topFolder == nullptr || topFolder[0] == 0)
        return;
    // The entries' paths are the folder's without a "\" at its end (a
    // drive's root), "\" and the name.
    size_t topLength = std::wcslen(topFolder);
    if (topFolder[topLength - 1] != L'\\')
        ++topLength;
    // One level a step, not a call: as deep as a run goes.
    struct Level {
        std::vector<WalkedFolder> folders;
        size_t next = 0;
    };
    std::vector<Level> levels;
    auto list = [&](const wchar_t* folder, DWORD attributes) {
        levels.emplace_back();
        if (!EnterFolder(folder, attributes)) {
            levels.pop_back();
            return;
        }
        if (folderChain.Depth() > deepestLevel + 1)
            return;
        VRecursiveDirectoryEnumerator enumerator;
        WalkLevel found(*this, topLength, visit, levels.back().folders);
        enumerator.EnumerateFolder(folder, &found, kFoldersSentinel, nullptr, nullptr);
    };
    try {
        list(topFolder, INVALID_FILE_ATTRIBUTES);
        while (!levels.empty() && !OutOfMemory()) {
            Level& level = levels.back();
            if (level.next == level.folders.size()) {
                levels.pop_back();
                LeaveFolder();
                continue;
            }
            const WalkedFolder folder = std::move(level.folders[level.next++]);
            list(folder.path.c_str(), folder.attributes);
        }
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();
    }
    for (; !levels.empty(); levels.pop_back())
        LeaveFolder();
}

const wchar_t* ListDir::BelowListingRoot(const wchar_t* fullPath) const
{
    const size_t rootLength = listingRoot.IsEmpty() ? 0 : MatchPrefix(fullPath, listingRoot.Buffer());
    return rootLength > 0 ? fullPath + rootLength : nullptr;
}

bool ListDir::LeavesOut(const wchar_t* fullPath, const WIN32_FIND_DATAW& findData, std::vector<uint32_t>* leavingOut)
{
    return fullPath != nullptr && LeftOut(fullPath, BelowListingRoot(fullPath), findData, leavingOut);
}

bool ListDir::LeavesOut(const wchar_t* fullPath, const WIN32_FIND_DATAW& findData, LeftOutBy& why)
{
    why.itself.clear();
    why.target.clear();
    why.targetPath.clear();
    return fullPath != nullptr && LeftOut(fullPath, BelowListingRoot(fullPath), findData, nullptr, &why);
}

bool ListDir::PatternLeavesOut(const wchar_t* fullPath) const
{
    if (fullPath == nullptr || omitPatternList.count == 0)
        return false;
    // Only the part below the listed folder: a pattern must not match the
    // folders above it (a pattern "temp" and a profile C:\Users\tempuser).
    const wchar_t* listedBelow = BelowListingRoot(fullPath);
    const wchar_t* below = listedBelow != nullptr ? listedBelow : fullPath;
    for (VLinkedListItem* node = omitPatternList.head; node != nullptr; node = node->next) {
        if (ContainsAsFileSystem(below, static_cast<VLinkedListStringItem*>(node)->Buffer()))
            return true;
    }
    return false;
}

bool ListDir::LeftOut(const wchar_t* fullPath, const wchar_t* below, const WIN32_FIND_DATAW& findData,
                      std::vector<uint32_t>* leavingOut, LeftOutBy* why)
{
    if (!omitMatcherBuilt) {
        omitMatcherBuilt = true;
        omitMatcher.Build(omitList, nullptr);
    }
    if (omitMatcher.Empty())
        return false;
    try {
        static const std::wstring none;
        // Asked for every entry that leaves it out, the folder's own and its
        // target's are all wanted: the sheet takes them all off to publish it.
        std::vector<uint32_t>* byFolder = why != nullptr ? &why->itself : leavingOut;
        if (omitMatcher.LeavesOutFolder(fullPath, below, findData, reachedPaths.empty() ? none : reachedPaths.back(),
                                        byFolder) &&
            byFolder == nullptr)
            return true;
        if ((findData.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
            return byFolder != nullptr && !byFolder->empty();
        // A link: left out where it leads; its target is kept for the cycle
        // check and the folders below it.
        VFolderTarget target = ReadFolderTarget(fullPath);
        if (byFolder == nullptr) {
            if (omitMatcher.LeavesOutTarget(target))
                return true;
        } else if (why != nullptr) {
            if (omitMatcher.LeavesOutTarget(target, &why->target))
                why->targetPath = target.finalPath;
        } else {
            std::vector<uint32_t> byTarget;
            omitMatcher.LeavesOutTarget(target, &byTarget);
            leavingOut->insert(leavingOut->end(), byTarget.begin(), byTarget.end());
            std::sort(leavingOut->begin(), leavingOut->end());
            leavingOut->erase(std::unique(leavingOut->begin(), leavingOut->end()), leavingOut->end());
        }
        if (byFolder != nullptr && (!byFolder->empty() || (why != nullptr && !why->target.empty())))
            return true;
        linkTargets[fullPath] = std::move(target);
        return false;
    } catch (const std::bad_alloc&) {
        CountFailedAllocation();  // the run ends rather than publish the folder
        return true;
    }
}

void ListDir::NoteUnlistedFolder(const VString& folderPath, bool isTop)
{
    if (unlistedFolders++ == 0)
        firstUnlistedFolder = folderPath;
    if (isTop)
        topFolderListed = false;
}

bool ListDir::OnFoundEntry(const wchar_t* fullPath, const wchar_t* /*pattern*/, const WIN32_FIND_DATAW& findData,
                           bool isFolder, void* user1, void* user2)
{
    if (fullPath == nullptr)
        return true;

    // The search's attributes are the file's: reading them again by path
    // would cost a file-system call per entry for the same bits.
    const DWORD attributes = findData.dwFileAttributes;
    if (!isFolder && (attributes & FILE_ATTRIBUTE_SYSTEM) != 0)
        return true;
    if (!includeHidden && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0)
        return true;

    if (!isFolder) {
        // Gone once written, or left by a run that died: a dead link. The
        // program's own carry the hidden mark; a user's file may have the
        // name alone.
        const bool temporary =
            (attributes & FILE_ATTRIBUTE_HIDDEN) != 0 && IsReplacingFileTemporaryName(findData.cFileName);
        if (!temporary)
            AddEntry(user2, fullPath, findData);
        return true;
    }

    if (LeftOut(fullPath, BelowListingRoot(fullPath), findData) || PatternLeavesOut(fullPath))
        return true;

    AddEntry(user1, fullPath, findData);
    return true;
}

void ListDir::AddFolderId(const VString& folderPath, const VString& itemId)
{
    auto* pair = new (std::nothrow) VCommandParameterPair();
    if (pair == nullptr) {
        CountFailedAllocation();
        return;
    }
    pair->Assign(folderPath);
    pair->value.Assign(itemId);
    // The key is the path exactly as listed (no trimming), so the folder's
    // own level finds it again.
    folderIds.Add(pair);
}

VString ListedFolder(const wchar_t* typed)
{
    return WithoutTrailingSeparators(PathAsRead(typed).Buffer());
}

const VString* ListDir::FindFolderId(const wchar_t* folderPath)
{
    if (folderPath == nullptr || folderPath[0] == 0)
        return nullptr;
    const VCommandParameterPair* pair = folderIds.Find(folderPath);
    return pair == nullptr ? nullptr : &pair->value;
}
