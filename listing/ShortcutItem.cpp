// An Internet shortcut (".url") becomes a link to the address stored in it.

#include "ConfigurationFile.h"
#include "EscapeHtml.h"
#include "HTMLStream.h"
#include "ItemDetails.h"
#include "ListItems.h"

void WriteShortcutItem(const ListDir& listDir, const ListEntry& entry)
{
    favOut* out = pageStream;
    if (out == nullptr)
        return;
    const bool menuStyle = listDir.IsMenuStyle();

    // Ascending order puts a repeated key before its older definitions, so
    // the last url line of the file is the one found.
    VCommandParameterPairList shortcutPairs;
    shortcutPairs.flags.bits = VSortedStringLinkedList::Ascending;
    bool readOk = false;
    if (!entry.entryPath.IsEmpty()) {
        VConfigurationFile reader;
        readOk = reader.Load(&shortcutPairs, entry.entryPath.Buffer());
    }
    if (!readOk)
        out->Write(L"<!-- Read Failed -->\n");

    const VCommandParameterPair* urlPair = shortcutPairs.Find(L"url");
    if (urlPair == nullptr || urlPair->value.IsEmpty()) {
        if (!menuStyle)
            WritePathComment(entry.entryPath);
        return;
    }
    const VString escapedUrl = EscapeHtml(urlPair->value);
    const VString escapedName = EscapeHtml(ItemName(entry));
    const bool wantsDateOrTime = listDir.showFileDate || listDir.showFileTime;

    VString shortcutTooltip;
    if (listDir.incAltText) {
        VString shortcutDetails;
        if (listDir.showFileName)
            shortcutDetails.AppendChar(L'\n');
        WIN32_FIND_DATAW entryFindData;
        if (wantsDateOrTime && LookUpFile(entry.entryPath.Buffer(), entryFindData)) {
            shortcutDetails.Append(L"Updated: ");
            shortcutDetails.Append(
                FormatFileDateTime(entryFindData, listDir.showFileDate, listDir.showFileTime).Buffer());
        }
        if (listDir.showFileName)
            shortcutTooltip.Append(escapedName.Buffer());
        if (wantsDateOrTime)
            shortcutTooltip.Append(shortcutDetails.Buffer());
    }

    VString shortcutPicture(L"<img src=\"");
    shortcutPicture.Append(MakePictureAddress(listDir, listDir.images[3], L"url.gif").Buffer());
    shortcutPicture.Append(L"\" border=\"0\" hspace=\"4\" alt=\"");
    shortcutPicture.Append(listDir.incAltText ? shortcutTooltip.Buffer() : L"url");
    shortcutPicture.Append(L"\" />");

    VString shortcutAttributes(L"id=\"item");
    shortcutAttributes.Append(entry.itemId.Buffer());
    shortcutAttributes.Append(L"\" class=\"menuItem\"");
    if (menuStyle)
        shortcutAttributes.Append(L" onmouseover=\"highlight(this)\"");
    if (listDir.incAltText) {
        shortcutAttributes.Append(L" title=\"");
        shortcutAttributes.Append(shortcutTooltip.Buffer());
        shortcutAttributes.AppendChar(L'"');
    }

    out->WriteStartTag(htmlWordTable[hwDiv], shortcutAttributes.Buffer());
    if (listDir.suppressLinks) {
        if (!listDir.textOnly) {
            out->WriteString(shortcutPicture);
            out->PutChar(L' ');
        }
        out->WriteString(escapedName);
    } else {
        WriteLinkStart(listDir, escapedUrl);
        if (!listDir.textOnly)
            out->WriteString(shortcutPicture);
        out->WriteString(escapedName);
        out->WriteEndTag(htmlWordTable[hwA]);
    }
    if (listDir.includeURL) {
        out->Write(L" [");
        out->WriteString(escapedUrl);
        out->PutChar(L']');
    }
    out->WriteEndTag(htmlWordTable[hwDiv]);
    out->PutChar(L'\n');
}
