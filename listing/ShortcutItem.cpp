// An Internet shortcut (".url") becomes a link to the address stored in it.

#include "ConfigurationFile.h"
#include "HTMLStream.h"
#include "ItemDetails.h"
#include "ListItems.h"

namespace {

// The text of the item's alt and title values: the escaped name (with
// showFileName), then, when a date or time is wanted, the name separator
// and "Updated: " with the file's date and time.
VString ShortcutTooltip(const ListDir& listDir, const ListEntry& entry, const TextRange& name)
{
    VString tooltip = listDir.showFileName ? EscapeHtml(name.text, name.length) : VString();
    if (!(listDir.showFileDate || listDir.showFileTime))
        return tooltip;
    tooltip.SetGrowBy(128);  // the rest in one step
    if (listDir.showFileName)
        tooltip.AppendChar(L'\n');
    WIN32_FIND_DATAW entryFindData;
    if (EntryFileData(entry, entryFindData)) {
        tooltip.Append(L"Updated: ");
        const VString& when =
            listDir.localTimes.DateTimeText(entryFindData.ftLastWriteTime, listDir.showFileDate, listDir.showFileTime);
        tooltip.Append(when.Buffer(), 0, when.GetLength());
    }
    return tooltip;
}

}  // namespace

bool ReadShortcutFile(const wchar_t* path, VCommandParameterPairList& pairs)
{
    // Ascending order: the last url line of the file is the one that counts,
    // and the only one kept.
    pairs.flags.bits = VSortedStringLinkedList::Ascending;
    static const KeptKey kKeys[] = {{L"url"}, {nullptr}};
    VConfigurationFile reader;
    reader.keptKeys = kKeys;
    return reader.Load(&pairs, path);
}

void WriteShortcutItem(const ListDir& listDir, const ListEntry& entry)
{
    favOut* out = pageStream;
    if (out == nullptr)
        return;

    VCommandParameterPairList shortcutPairs;
    const bool readOk = !entry.entryPath.IsEmpty() &&
                        ReadShortcutFile(LongPathForm(entry.entryPath.Buffer()).String(), shortcutPairs);
    if (!readOk)
        out->Write(L"<!-- Read Failed -->\n");

    const VCommandParameterPair* urlPair = shortcutPairs.Find(L"url");
    if (urlPair == nullptr || urlPair->value.IsEmpty()) {
        if (!listDir.IsMenuStyle())
            WritePathComment(entry.entryPath);
        return;
    }
    const VString& shortcutUrl = urlPair->value;
    const TextRange name = ItemNameRange(entry);
    const VString shortcutTooltip = listDir.incAltText ? ShortcutTooltip(listDir, entry, name) : VString();

    // The texts go into the page escaped, piece by piece, in the order the
    // item gives them.
    WriteItemStart(listDir, entry, listDir.incAltText ? &shortcutTooltip : nullptr);
    const wchar_t* alt = listDir.incAltText ? shortcutTooltip.String() : L"url";
    if (!listDir.suppressLinks)
        WriteLinkStart(listDir, shortcutUrl);
    if (!listDir.textOnly) {
        WriteItemPicture(listDir.shortcutPictureAddress.String(), alt);
        if (listDir.suppressLinks)
            out->PutChar(L' ');
    }
    if (name.length > 0)
        out->WriteEscaped(name.text, name.length);
    if (!listDir.suppressLinks)
        out->WriteEndTag(htmlWordTable[hwA]);
    if (listDir.includeURL) {
        out->Write(L" [");
        out->WriteEscaped(shortcutUrl.Buffer(), shortcutUrl.GetLength());
        out->PutChar(L']');
    }
    out->WriteEndTag(htmlWordTable[hwDiv]);
    out->PutChar(L'\n');
}
