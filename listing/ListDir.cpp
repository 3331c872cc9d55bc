#include "ListDir.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <string>
#include <tuple>
#include <unordered_map>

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

bool ContainsIgnoringCase(const wchar_t* text, const wchar_t* piece)
{
    if (piece == nullptr || piece[0] == 0 || text == nullptr)
        return false;
    for (const wchar_t* start = text; *start; ++start) {
        size_t i = 0;
        while (piece[i] && FoldCase(start[i]) == FoldCase(piece[i]))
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
    : foldersFirst(options.foldersFirst),
      sortedOutput(options.sortedOutput),
      includeURL(options.includeURL),
      includeAllFiles(options.includeAllFiles),
      suppressLinks(options.suppressLinks),
      textOnly(options.textOnly),
      incAltText(options.incAltText),
      includeHidden(options.includeHidden),
      incSubFolders(options.incSubFolders),
      fileTypes(options.fileTypes),
      animation(options.animation),
      overrideImage(options.overrideImage),
      images(options.images),
      omitPattern(options.omitPattern),
      showExtension(options.showExtension),
      showFileSize(options.showFileSize),
      showFileDate(options.showFileDate),
      showFileTime(options.showFileTime),
      showFileName(options.showFileName),
      expandAll(options.expandAll),
      twoColumn(options.twoColumn),
      topLink(options.topLink),
      relativeLinks(options.relativeLinks),
      omitList(options.omitFolders ? *options.omitFolders : omitFolders),
      iconPath(options.iconPath),
      target(options.target)
{
    fileTypeList.flags.bits = VSortedStringLinkedList::Ascending;
    omitPatternList.flags.bits = VSortedStringLinkedList::Ascending;
    omitBelowRoot.flags.bits = VSortedStringLinkedList::Ascending;
    fileTypeList.AddDelimited(fileTypes.Buffer(), L';');
    omitPatternList.AddDelimited(omitPattern.Buffer(), L';');

    folderIds.flags.bits = VSortedStringLinkedList::Unsorted | VSortedStringLinkedList::CaseSensitive;
    folderIds.valueSeparator = 0;
    folderIds.replaceValues = false;
    folderIds.protectConstants = false;

    folderPictureAddress = MakePictureAddress(*this, images[1], L"urlfldr.gif");
    shortcutPictureAddress = MakePictureAddress(*this, images[3], L"url.gif");
}

ListDir::~ListDir() = default;

bool ListDir::IsMenuStyle() const
{
    return EqualsIgnoringCase(animation.Buffer(), L"menu");
}

bool ListDir::IsFolderStyle() const
{
    return EqualsIgnoringCase(animation.Buffer(), L"folder");
}

namespace {

bool IdentityBefore(const VFolderIdentity& a, const VFolderIdentity& b)
{
    return std::tie(a.volumeSerial, a.indexHigh, a.indexLow) < std::tie(b.volumeSerial, b.indexHigh, b.indexLow);
}

// Which folders above the entries are the listing root, reached by another
// path (another drive letter or share mapping it, a link above it): each
// folder is opened once, however many entries lie below it.
class RootByIdentity {
public:
    explicit RootByIdentity(const VFolderIdentity& rootIdentity) : root(rootIdentity) {}

    // The length of the part of the absolute folder path that is the root,
    // or npos when no folder of it is (a missing folder ends the search:
    // nothing below it exists).
    size_t RootPartOf(const std::wstring& folder)
    {
        std::wstring key(folder);
        for (wchar_t& unit : key)
            unit = static_cast<wchar_t>(VSortedStringLinkedList::FoldedUnit(unit));
        const auto known = answers.find(key);
        if (known != answers.end())
            return known->second;
        size_t answer = std::wstring::npos;
        VFolderIdentity identity;
        const std::wstring opened = folder.size() == 2 && folder[1] == L':' ? folder + L"\\" : folder;
        if (GetFolderIdentity(opened.c_str(), identity)) {
            if (identity == root)
                answer = folder.size();
            else if (folder.size() > PathRootLength(folder))
                answer = RootPartOf(folder.substr(0, folder.rfind(L'\\')));
        }
        answers.emplace(std::move(key), answer);
        return answer;
    }

private:
    VFolderIdentity root;
    std::unordered_map<std::wstring, size_t> answers;
};

}  // namespace

void ListDir::SetListingRoot(const VString& rootPrefix)
{
    listingRoot = rootPrefix;
    // Every folder's path is this root as listed and the names found below
    // it, so its part below the root is already in the canonical spelling:
    // each entry needs its canonical form only once, and each folder none.
    omitBelowRoot.DeleteAll();
    omitCanonical.clear();
    omitIdentities.clear();
    omitIdentitiesRead = false;
    const VString root = CanonicalPath(rootPrefix.Buffer());
    if (root.IsEmpty())
        return;
    std::vector<std::wstring> outside;
    for (VLinkedListItem* node = omitList.head; node != nullptr; node = node->next) {
        const VString entry = CanonicalPath(static_cast<VLinkedListStringItem*>(node)->Buffer());
        if (entry.IsEmpty())
            continue;
        omitCanonical.emplace_back(entry.String());
        const VString below = PathBelowRoot(entry, root);
        if (!below.IsEmpty())
            AddOmittedBelowRoot(below.Buffer());
        else if (!EqualsIgnoringCase(entry.Buffer(), root.Buffer()))
            outside.push_back(omitCanonical.back());
    }
    if (outside.empty())
        return;
    // Spelled through another drive letter or share, or through a link
    // above the folder: the same folder as the root is found by its
    // identity among the entry's parents.
    VFolderIdentity rootIdentity;
    if (!GetFolderIdentity(root.Buffer(), rootIdentity))
        return;
    RootByIdentity search(rootIdentity);
    for (const std::wstring& entry : outside) {
        if (entry.size() <= PathRootLength(entry))
            continue;  // a drive or share itself
        const size_t rootPart = search.RootPartOf(entry.substr(0, entry.rfind(L'\\')));
        if (rootPart != std::wstring::npos)
            AddOmittedBelowRoot(entry.c_str() + rootPart + (entry[rootPart] == L'\\' ? 1 : 0));
    }
}

void ListDir::AddOmittedBelowRoot(const wchar_t* below)
{
    if (*below == 0)
        return;
    auto* item = new (std::nothrow) VLinkedListStringItem(below);
    if (item == nullptr) {
        CountFailedAllocation();  // the folder would be published: the run ends
        return;
    }
    if (!omitBelowRoot.Add(item))
        delete item;
}

bool ListDir::LeadsToOmittedFolder(const wchar_t* folderPath)
{
    if (!omitIdentitiesRead) {
        omitIdentitiesRead = true;
        for (const std::wstring& entry : omitCanonical) {
            VFolderIdentity identity;
            if (GetFolderIdentity(entry.c_str(), identity))
                omitIdentities.push_back(identity);
        }
        std::sort(omitIdentities.begin(), omitIdentities.end(), IdentityBefore);
    }
    VFolderIdentity identity;
    return !omitIdentities.empty() && GetFolderIdentity(folderPath, identity) &&
           std::binary_search(omitIdentities.begin(), omitIdentities.end(), identity, IdentityBefore);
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

    const size_t rootLength = listingRoot.IsEmpty() ? 0 : MatchPrefix(fullPath, listingRoot.Buffer());
    const wchar_t* below = fullPath + rootLength;
    if (rootLength > 0 ? omitBelowRoot.count > 0 && omitBelowRoot.Find(below) != nullptr
                       : omitList.Find(fullPath) != nullptr)
        return true;

    // A link, or a folder below one, may lead to an omitted folder by
    // another path; other folders are what their path says.
    if (!omitCanonical.empty() &&
        ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || folderChain.LinksEntered() > 0) &&
        LeadsToOmittedFolder(fullPath))
        return true;

    if (omitPatternList.count > 0) {
        // Only the part below the listed folder: a pattern must not match the
        // folders above it (a pattern "temp" and a profile C:\Users\tempuser).
        for (VLinkedListItem* node = omitPatternList.head; node != nullptr; node = node->next) {
            const auto* piece = static_cast<VLinkedListStringItem*>(node);
            if (ContainsIgnoringCase(below, piece->Buffer()))
                return true;
        }
    }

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

const VString* ListDir::FindFolderId(const wchar_t* folderPath)
{
    if (folderPath == nullptr || folderPath[0] == 0)
        return nullptr;
    const VCommandParameterPair* pair = folderIds.Find(folderPath);
    return pair == nullptr ? nullptr : &pair->value;
}
