#include "FolderLevel.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <unordered_set>
#include <vector>

#include "DirectoryEnumerator.h"
#include "FileUtils.h"
#include "HTMLStream.h"
#include "ListItems.h"
#include "PictureName.h"

namespace {

using Node = VLinkedListStringItem;

// Room for two number texts and the "_" between them.
constexpr size_t kItemIdUnits = 2 * kIntTextBufferSize + 1;

Node* AsItem(VLinkedListItem* node)
{
    return static_cast<Node*>(node);
}

// Puts the nodes into the order that adding them one by one to an Ascending
// list (ignoring case) would give: ascending, and among equal texts the one
// added last first. Sorting once keeps a level of thousands of entries from
// costing a list walk per entry.
void SortLikeAscendingInsertion(std::vector<Node*>& nodes)
{
    std::reverse(nodes.begin(), nodes.end());
    std::stable_sort(nodes.begin(), nodes.end(), [](const Node* a, const Node* b) {
        return VSortedStringLinkedList::CompareText(a->Buffer(), b->Buffer(), false) < 0;
    });
}

std::vector<Node*> NodesOf(const VSortedStringLinkedList& list)
{
    std::vector<Node*> nodes;
    nodes.reserve(static_cast<size_t>(list.count > 0 ? list.count : 0));
    for (VLinkedListItem* node = list.head; node != nullptr; node = node->next)
        nodes.push_back(AsItem(node));
    return nodes;
}

// The list was filled in enumeration order; relink it in sorted order.
void SortList(VSortedStringLinkedList& list)
{
    std::vector<Node*> nodes = NodesOf(list);
    SortLikeAscendingInsertion(nodes);
    list.Reset();
    for (Node* node : nodes)
        list.AddNode(node, false);
    list.flags.bits = VSortedStringLinkedList::Ascending;
}

// A file that two patterns match is reported by both passes with the same
// path; keep its first report only.
void DropRepeatedPaths(VSortedStringLinkedList& list)
{
    std::vector<Node*> nodes = NodesOf(list);
    std::unordered_set<std::wstring> seen;
    seen.reserve(nodes.size());
    list.Reset();
    for (Node* node : nodes) {
        const wchar_t* text = node->Buffer();
        if (seen.insert(std::wstring(text ? text : L"")).second)
            list.AddNode(node, false);
        else
            delete node;
    }
}

struct LevelEntry {
    Node* item;
    bool isFolder;
};

// Enters the folder on the listing's chain for the time of one level.
class ChainGuard {
public:
    ChainGuard(ListDir& listing, const wchar_t* folderPath, DWORD attributes)
        : listDir(listing), entered(listing.EnterFolder(folderPath, attributes))
    {
    }
    ~ChainGuard()
    {
        if (entered)
            listDir.LeaveFolder();
    }
    ChainGuard(const ChainGuard&) = delete;
    ChainGuard& operator=(const ChainGuard&) = delete;

    bool Entered() const { return entered; }

private:
    ListDir& listDir;
    bool entered;
};

// itemLevel "_" counter into the buffer, lent to the entry's itemId (the
// buffer outlives the entry).
void MakeItemId(ListEntry& entry, uint32_t itemLevel, int32_t counter, wchar_t (&buffer)[kItemIdUnits])
{
    UIntToText(itemLevel, buffer);
    const size_t levelLength = std::wcslen(buffer);
    buffer[levelLength] = L'_';
    IntToText(counter, buffer + levelLength + 1);
    entry.itemId.Borrow(buffer);
}

void WriteOneEntry(ListDir& listDir, ListEntry& entry, bool isFolder)
{
    if (isFolder) {
        WriteFolderItem(listDir, entry);
        return;
    }
    const wchar_t* extension = entry.entryParts.extension.Buffer();
    if (EqualsIgnoringCase(extension, L".url")) {
        WriteShortcutItem(listDir, entry);
    } else if (EqualsIgnoringCase(extension, L".ini")) {
        WriteChannelItem(listDir, entry);
    } else if (listDir.includeAllFiles) {
        const VString details = MakeFileDetails(listDir, entry);
        const VString picture = MakeFilePicture(listDir, entry);
        WriteOtherFileItem(listDir, entry, details, picture);
    } else {
        WriteOtherFileItem(listDir, entry, VString(), VString());
    }
}

// The attribute text of the level's container.
VString ContainerAttributes(ListDir& listDir, const VString& folderPath, uint32_t level)
{
    VString attributes(L"id=\"Out");
    if (const VString* id = listDir.FindFolderId(folderPath.Buffer()))
        attributes.Append(id->Buffer());
    attributes.Append(L"d\"");
    if (level > 0) {
        attributes.Append(L" class=\"menu\"");
        if (listDir.IsFolderStyle())
            attributes.Append(L" style=\"display: none;\"");
    } else {
        attributes.Append(L" class=\"menuBar\"");
    }
    return attributes;
}

// The passes of one level: its sub-folders into folderList, its other
// entries into fileList, each list sorted once when the page is sorted. A
// folder that a pass could not search is noted in the listing.
void FillLevelLists(ListDir& listDir, const VString& folderPath, bool isTop, VSortedStringLinkedList& folderList,
                    VSortedStringLinkedList& fileList)
{
    VRecursiveDirectoryEnumerator enumerator;
    const wchar_t* folder = folderPath.Buffer();
    bool searched = true;
    auto pass = [&](const wchar_t* pattern) {
        enumerator.EnumerateFolder(folder, &listDir, pattern, &folderList, &fileList);
        searched = searched && enumerator.searchError == 0;
    };
    const bool filesByPattern = listDir.includeAllFiles && listDir.fileTypeList.count > 0;
    if (listDir.incSubFolders && !filesByPattern) {
        // The folders pass and the all-files pass in one search: each list
        // gets the same entries in the same order as with two.
        pass(kFoldersAndFilesSentinel);
    } else {
        if (listDir.incSubFolders)
            pass(kFoldersSentinel);
        if (filesByPattern) {
            for (VLinkedListItem* node = listDir.fileTypeList.head; node != nullptr; node = node->next) {
                const Node* piece = AsItem(node);
                pass(piece->IsEmpty() ? nullptr : piece->Buffer());
            }
            if (listDir.fileTypeList.count > 1)
                DropRepeatedPaths(fileList);
        } else {
            pass(nullptr);
        }
    }
    if (!searched)
        listDir.NoteUnlistedFolder(folderPath, isTop);
    if (listDir.sortedOutput) {
        SortList(folderList);
        SortList(fileList);
    }
}

// The entries in the order they are written, each with its kind: folders
// first (or merged without sorting, which is the same), or one ascending
// order over both, as if all folders and then all files had been added to
// one sorted list.
std::vector<LevelEntry> EntriesInOrder(const ListDir& listDir, const VSortedStringLinkedList& folderList,
                                       const VSortedStringLinkedList& fileList)
{
    std::vector<LevelEntry> entries;
    entries.reserve(static_cast<size_t>(folderList.count + fileList.count));
    for (VLinkedListItem* node = folderList.head; node != nullptr; node = node->next)
        entries.push_back({AsItem(node), true});
    for (VLinkedListItem* node = fileList.head; node != nullptr; node = node->next)
        entries.push_back({AsItem(node), false});
    if (!listDir.foldersFirst && listDir.sortedOutput) {
        std::reverse(entries.begin(), entries.end());
        std::stable_sort(entries.begin(), entries.end(), [](const LevelEntry& a, const LevelEntry& b) {
            return VSortedStringLinkedList::CompareText(a.item->Buffer(), b.item->Buffer(), false) < 0;
        });
    }
    return entries;
}

// The Folder style's top level in two columns: the left one opens before
// the first entry, the right one before entry columnBreak.
void WriteColumnSplit(favOut& out, int32_t entryIndex, int32_t columnBreak)
{
    if (entryIndex == 0) {
        out.WriteStartTag(htmlWordTable[hwDiv], L"id=\"col_left\"");
        out.PutChar(L'\n');
    } else if (entryIndex == columnBreak) {
        out.WriteEndTag(htmlWordTable[hwDiv]);
        out.PutChar(L'\n');
        out.WriteStartTag(htmlWordTable[hwDiv], L"id=\"col_right\"");
        out.PutChar(L'\n');
    }
}

// The entry's texts, lent rather than copied: the path from the level's
// list item and the extension from the path (both outlive the entry; the
// text type copies a lent text before any change). The extension is what
// VPathParser gives: from the last "." of the last component on, the "."
// included; the item steps read no other part.
void PrepareEntry(ListEntry& entry, const LevelEntry& levelEntry)
{
    const Node* item = levelEntry.item;
    wchar_t* path = const_cast<wchar_t*>(item->Buffer());
    entry.entryPath.Borrow(path, item->GetLength());
    if (path != nullptr) {
        wchar_t* dot = std::wcsrchr(path, L'.');
        const wchar_t* slash = std::wcsrchr(path, L'\\');
        if (dot != nullptr && (slash == nullptr || dot > slash))
            entry.entryParts.extension.Borrow(dot);
    }
    if (const auto* found = dynamic_cast<const FoundEntry*>(item))
        entry.found = &found->data;
}

void WriteEmptyMenu(favOut& out, const VString& containerAttributes)
{
    out.WriteStartTag(htmlWordTable[hwDiv], containerAttributes.Buffer());
    out.Write(L"\n(Empty)\n");
    out.WriteEndTag(htmlWordTable[hwDiv]);
    out.PutChar(L'\n');
}

}  // namespace

bool WriteFolderLevel(ListDir& listDir, VString folderPath, VString& rootPrefix, VCommandParameterPairList& fileImages,
                      uint32_t level, DWORD folderAttributes)
{
    favOut* out = pageStream;
    if (out == nullptr || listDir.OutOfMemory())
        return true;

    const bool isTop = level == 0;
    if (isTop) {
        listDir.SetListingRoot(rootPrefix);
        if (listDir.OutOfMemory())
            return true;  // the omit list could not be worked out: no page
    }
    const bool menuStyle = listDir.IsMenuStyle();
    const VString containerAttributes = ContainerAttributes(listDir, folderPath, level);

    // Filled in enumeration order. A folder reached again through a link to
    // one of the folders above it lists as a level without entries: its
    // contents are already on the page.
    VSortedStringLinkedList folderList;
    VSortedStringLinkedList fileList;
    folderList.flags.bits = VSortedStringLinkedList::Unsorted;
    fileList.flags.bits = VSortedStringLinkedList::Unsorted;
    ChainGuard chainGuard(listDir, folderPath.Buffer(), folderAttributes);
    if (chainGuard.Entered()) {
        if (listDir.folderChain.Depth() > listDir.deepestLevel + 1)
            listDir.NoteUnlistedFolder(folderPath, isTop);
        else
            FillLevelLists(listDir, folderPath, isTop, folderList, fileList);
    }

    const uint32_t itemLevel = level + 1;
    const int32_t entryCount = folderList.count + fileList.count;
    if (entryCount == 0) {
        if (menuStyle)
            WriteEmptyMenu(*out, containerAttributes);
        return true;
    }

    const int32_t columnBreak = (entryCount + 1) / 2;
    const bool columns = listDir.twoColumn && isTop && listDir.IsFolderStyle();
    out->WriteStartTag(htmlWordTable[hwDiv], containerAttributes.Buffer());
    out->PutChar(L'\n');

    int32_t entryIndex = 0;
    wchar_t itemIdUnits[kItemIdUnits];
    for (const LevelEntry& levelEntry : EntriesInOrder(listDir, folderList, fileList)) {
        if (listDir.OutOfMemory())
            break;  // the run ends without a page
        ++listDir.itemCounter;
        if (columns)
            WriteColumnSplit(*out, entryIndex, columnBreak);
        ++entryIndex;

        ListEntry entry(rootPrefix, fileImages);
        entry.itemLevel = itemLevel;
        PrepareEntry(entry, levelEntry);
        MakeItemId(entry, itemLevel, listDir.itemCounter, itemIdUnits);
        WriteOneEntry(listDir, entry, levelEntry.isFolder);
    }

    out->WriteEndTag(htmlWordTable[hwDiv]);
    out->PutChar(L'\n');
    if (columns) {
        out->WriteEndTag(htmlWordTable[hwDiv]);
        out->PutChar(L'\n');
    }

    if (menuStyle) {
        for (VLinkedListItem* node = folderList.head; node != nullptr; node = node->next) {
            ++listDir.itemCounter;
            const auto* found = dynamic_cast<const FoundEntry*>(AsItem(node));
            WriteFolderLevel(listDir, VString(*static_cast<const VString*>(AsItem(node))), rootPrefix, fileImages,
                             itemLevel + 1, found != nullptr ? found->data.dwFileAttributes : INVALID_FILE_ATTRIBUTES);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Pieces shared by the item steps.

VString MakeCommentText(const VString& path)
{
    const uint32_t length = path.GetLength();
    const wchar_t* text = path.Buffer();
    bool asItIs = true;
    for (uint32_t i = 0; i < length && asItIs; ++i)
        asItIs = IsXmlCharacter(text[i]) && !(i > 0 && text[i] == L'-' && text[i - 1] == L'-');
    if (asItIs)
        return VString(path);

    std::vector<wchar_t> units;
    units.reserve(length * 2);
    for (uint32_t i = 0; i < length; ++i) {
        if (!IsXmlCharacter(text[i]))
            continue;
        if (text[i] == L'-' && !units.empty() && units.back() == L'-')
            units.push_back(L' ');
        units.push_back(text[i]);
    }
    VString result;
    if (!units.empty())
        result.Assign(units.data(), static_cast<uint32_t>(units.size()));
    return result;
}

void WritePathComment(const VString& path)
{
    favOut* out = pageStream;
    if (out == nullptr)
        return;
    out->Write(L"<!-- ");
    out->WriteString(MakeCommentText(path));
    out->Write(L" -->\n");
}

VString MakePictureAddress(const ListDir& listDir, int role)
{
    return EscapeHtml(PictureAddress(listDir.iconPath, listDir.RolePictureFile(role)));
}

void WriteItemStart(const ListDir& listDir, const ListEntry& entry, const VString* tooltip)
{
    favOut* out = pageStream;
    if (out == nullptr)
        return;
    out->Write(L"<");
    out->Write(htmlWordTable[hwDiv]);
    out->Write(L" id=\"item");
    out->WriteString(entry.itemId);
    out->Write(L"\" class=\"menuItem\"");
    if (listDir.IsMenuStyle())
        out->Write(L" onmouseover=\"highlight(this)\"");
    if (tooltip != nullptr) {
        out->Write(L" title=\"");
        out->WriteString(*tooltip);
        out->PutChar(L'"');
    }
    out->PutChar(L'>');
}

void WriteItemPicture(const wchar_t* address, const wchar_t* alt)
{
    favOut* out = pageStream;
    if (out == nullptr)
        return;
    out->Write(L"<img src=\"");
    out->Write(address);
    out->Write(L"\" border=\"0\" hspace=\"4\" alt=\"");
    out->Write(alt);
    out->Write(L"\" />");
}

void WriteLinkStart(const ListDir& listDir, const VString& address)
{
    favOut* out = pageStream;
    if (out == nullptr)
        return;
    out->Write(L"<");
    out->Write(htmlWordTable[hwA]);
    out->PutChar(L' ');
    out->Write(htmlWordTable[hwHref]);
    out->Write(L"=\"");
    out->WriteEscaped(address.Buffer(), address.GetLength());
    out->PutChar(L'"');
    if (!listDir.target.IsEmpty()) {
        out->PutChar(L' ');
        out->Write(htmlWordTable[hwTarget]);
        out->Write(L"=\"");
        out->WriteEscaped(listDir.target.Buffer(), listDir.target.GetLength());
        out->PutChar(L'"');
    }
    out->PutChar(L'>');
}
