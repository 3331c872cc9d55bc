#include "FolderLevel.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "DirectoryEnumerator.h"
#include "EscapeHtml.h"
#include "FileUtils.h"
#include "HTMLStream.h"
#include "ListItems.h"
#include "PictureName.h"

namespace {

using Node = VLinkedListStringItem;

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
    ChainGuard(VFolderChain& folderChain, const wchar_t* folderPath)
        : chain(folderChain), entered(folderChain.Enter(folderPath))
    {
    }
    ~ChainGuard()
    {
        if (entered)
            chain.Leave();
    }
    ChainGuard(const ChainGuard&) = delete;
    ChainGuard& operator=(const ChainGuard&) = delete;

    bool Entered() const { return entered; }

private:
    VFolderChain& chain;
    bool entered;
};

VString MakeItemId(uint32_t itemLevel, int32_t counter)
{
    wchar_t number[kIntTextBufferSize];
    VString id;
    id.Assign(UIntToText(itemLevel, number));
    id.AppendChar(L'_');
    id.Append(IntToText(counter, number));
    return id;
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

}  // namespace

bool WriteFolderLevel(ListDir& listDir, VString folderPath, VString& rootPrefix, VCommandParameterPairList& fileImages,
                      uint32_t level)
{
    favOut* out = pageStream;
    if (out == nullptr)
        return true;

    const bool isTop = level == 0;
    if (isTop)
        listDir.SetListingRoot(rootPrefix);
    const bool menuStyle = listDir.IsMenuStyle();
    const bool folderStyle = listDir.IsFolderStyle();
    const wchar_t* const div = htmlWordTable[hwDiv];

    // Filled in enumeration order; sorted once afterwards when wanted.
    VSortedStringLinkedList folderList;
    VSortedStringLinkedList fileList;
    folderList.flags.bits = VSortedStringLinkedList::Unsorted;
    fileList.flags.bits = VSortedStringLinkedList::Unsorted;

    VString containerAttributes(L"id=\"Out");
    if (const VString* id = listDir.FindFolderId(folderPath.Buffer()))
        containerAttributes.Append(id->Buffer());
    containerAttributes.Append(L"d\"");
    if (level > 0) {
        containerAttributes.Append(L" class=\"menu\"");
        if (folderStyle)
            containerAttributes.Append(L" style=\"display: none;\"");
    } else {
        containerAttributes.Append(L" class=\"menuBar\"");
    }

    // A folder reached again through a link to one of the folders above it
    // is listed as a level without entries: its contents are already there.
    ChainGuard chainGuard(listDir.folderChain, folderPath.Buffer());
    if (chainGuard.Entered()) {
        VRecursiveDirectoryEnumerator enumerator;
        const bool filesByPattern = listDir.includeAllFiles && listDir.fileTypeList.count > 0;
        if (listDir.incSubFolders && !filesByPattern) {
            // The folders pass and the all-files pass in one search: each
            // list gets the same entries in the same order as with two.
            enumerator.EnumerateFolder(folderPath.Buffer(), &listDir, kFoldersAndFilesSentinel, &folderList,
                                       &fileList);
        } else {
            if (listDir.incSubFolders)
                enumerator.EnumerateFolder(folderPath.Buffer(), &listDir, kFoldersSentinel, &folderList, &fileList);
            if (filesByPattern) {
                for (VLinkedListItem* node = listDir.fileTypeList.head; node != nullptr; node = node->next) {
                    const Node* piece = AsItem(node);
                    enumerator.EnumerateFolder(folderPath.Buffer(), &listDir,
                                               piece->IsEmpty() ? nullptr : piece->Buffer(), &folderList, &fileList);
                }
                if (listDir.fileTypeList.count > 1)
                    DropRepeatedPaths(fileList);
            } else {
                enumerator.EnumerateFolder(folderPath.Buffer(), &listDir, nullptr, &folderList, &fileList);
            }
        }
    }
    if (listDir.sortedOutput) {
        SortList(folderList);
        SortList(fileList);
    }

    const uint32_t itemLevel = level + 1;
    const int32_t entryCount = folderList.count + fileList.count;

    if (entryCount == 0) {
        if (menuStyle) {
            out->WriteStartTag(div, containerAttributes.Buffer());
            out->Write(L"\n(Empty)\n");
            out->WriteEndTag(div);
            out->PutChar(L'\n');
        }
        return true;
    }

    const int32_t columnBreak = (entryCount + 1) / 2;
    const bool columns = listDir.twoColumn && isTop && folderStyle;
    out->WriteStartTag(div, containerAttributes.Buffer());
    out->PutChar(L'\n');

    // The entries in the order they are written, each with its kind.
    std::vector<LevelEntry> entries;
    entries.reserve(static_cast<size_t>(entryCount));
    if (listDir.foldersFirst || !listDir.sortedOutput) {
        // Folders first, or the merged order without sorting (the same).
        for (VLinkedListItem* node = folderList.head; node != nullptr; node = node->next)
            entries.push_back({AsItem(node), true});
        for (VLinkedListItem* node = fileList.head; node != nullptr; node = node->next)
            entries.push_back({AsItem(node), false});
    } else {
        // One ascending order over folders and files, as if all folders and
        // then all files had been added to one sorted list.
        for (VLinkedListItem* node = folderList.head; node != nullptr; node = node->next)
            entries.push_back({AsItem(node), true});
        for (VLinkedListItem* node = fileList.head; node != nullptr; node = node->next)
            entries.push_back({AsItem(node), false});
        std::reverse(entries.begin(), entries.end());
        std::stable_sort(entries.begin(), entries.end(), [](const LevelEntry& a, const LevelEntry& b) {
            return VSortedStringLinkedList::CompareText(a.item->Buffer(), b.item->Buffer(), false) < 0;
        });
    }

    int32_t entryIndex = 0;
    for (const LevelEntry& levelEntry : entries) {
        ++listDir.itemCounter;
        if (columns) {
            if (entryIndex == 0) {
                out->WriteStartTag(div, L"id=\"col_left\"");
                out->PutChar(L'\n');
            } else if (entryIndex == columnBreak) {
                out->WriteEndTag(div);
                out->PutChar(L'\n');
                out->WriteStartTag(div, L"id=\"col_right\"");
                out->PutChar(L'\n');
            }
        }
        ++entryIndex;

        ListEntry entry(rootPrefix, fileImages);
        entry.itemLevel = itemLevel;
        entry.entryPath.Assign(*static_cast<const VString*>(levelEntry.item));
        entry.itemId = MakeItemId(itemLevel, listDir.itemCounter);
        entry.entryParts.Parse(entry.entryPath.Buffer());
        WriteOneEntry(listDir, entry, levelEntry.isFolder);
    }

    out->WriteEndTag(div);
    out->PutChar(L'\n');
    if (columns) {
        out->WriteEndTag(div);
        out->PutChar(L'\n');
    }

    if (menuStyle) {
        for (VLinkedListItem* node = folderList.head; node != nullptr; node = node->next) {
            ++listDir.itemCounter;
            WriteFolderLevel(listDir, VString(*static_cast<const VString*>(AsItem(node))), rootPrefix, fileImages,
                             itemLevel + 1);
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
    VString result;
    if (text == nullptr)
        return result;
    uint32_t breaks = 0;
    for (uint32_t i = 1; i < length; ++i) {
        if (text[i] == L'-' && text[i - 1] == L'-')
            ++breaks;
    }
    if (breaks == 0) {
        result.Assign(path);
        return result;
    }
    std::vector<wchar_t> units;
    units.reserve(length + breaks + 1);
    for (uint32_t i = 0; i < length; ++i) {
        if (i > 0 && text[i] == L'-' && text[i - 1] == L'-')
            units.push_back(L' ');
        units.push_back(text[i]);
    }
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

VString MakePictureAddress(const ListDir& listDir, const VString& userPicture, const wchar_t* standardFile)
{
    return EscapeHtml(
        PictureAddress(listDir.iconPath, ChoosePictureName(listDir.overrideImage, userPicture, standardFile)));
}

void WriteLinkStart(const ListDir& listDir, const VString& escapedAddress)
{
    favOut* out = pageStream;
    if (out == nullptr)
        return;
    out->Write(L"<");
    out->Write(htmlWordTable[hwA]);
    out->PutChar(L' ');
    out->Write(htmlWordTable[hwHref]);
    out->Write(L"=\"");
    out->WriteString(escapedAddress);
    out->PutChar(L'"');
    if (!listDir.target.IsEmpty()) {
        out->PutChar(L' ');
        out->Write(htmlWordTable[hwTarget]);
        out->Write(L"=\"");
        out->WriteString(EscapeHtml(listDir.target));
        out->PutChar(L'"');
    }
    out->PutChar(L'>');
}
