// Any file that is neither a shortcut nor a channel: an item that opens the
// file, or only a comment when other files are not listed.

#include "EscapeHtml.h"
#include "HTMLStream.h"
#include "ItemDetails.h"
#include "ListItems.h"

void WriteOtherFileItem(const ListDir& listDir, const ListEntry& entry, const VString& detailsText,
                        const VString& pictureText)
{
    favOut* out = pageStream;
    if (out == nullptr)
        return;
    const bool menuStyle = listDir.IsMenuStyle();

    if (!listDir.includeAllFiles) {
        if (!menuStyle)
            WritePathComment(entry.entryPath);
        return;
    }

    const VString escapedName = EscapeHtml(ItemName(entry));
    const VString fileLabel =
        listDir.showExtension ? EscapeHtml(ItemNameWithExtension(entry)) : VString(escapedName);

    VString fileTooltip;
    if (listDir.incAltText) {
        if (listDir.showFileName)
            fileTooltip.Append(fileLabel.Buffer());
        if (listDir.showFileSize || listDir.showFileDate || listDir.showFileTime)
            fileTooltip.Append(detailsText.Buffer());
    }

    VString filePicture(pictureText);
    filePicture.Append(L"\" border=\"0\" hspace=\"4\" alt=\"");
    filePicture.Append(listDir.incAltText ? fileTooltip.Buffer() : L"url");
    filePicture.Append(L"\" />");

    VString fileAttributes(L"id=\"item");
    fileAttributes.Append(entry.itemId.Buffer());
    fileAttributes.Append(L"\" class=\"menuItem\"");
    if (menuStyle)
        fileAttributes.Append(L" onmouseover=\"highlight(this)\"");
    if (listDir.incAltText) {
        fileAttributes.Append(L" title=\"");
        fileAttributes.Append(fileTooltip.Buffer());
        fileAttributes.AppendChar(L'"');
    }

    // Relative links drop the input folder (its first occurrence, any case)
    // and take no scheme.
    VString fileAddress;
    if (listDir.relativeLinks) {
        fileAddress.Assign(entry.entryPath);
        if (!entry.rootPrefix.IsEmpty())
            fileAddress.Replace(entry.rootPrefix.Buffer(), nullptr, false);
    } else {
        fileAddress.Assign(L"file://");
        fileAddress.Append(entry.entryPath.Buffer());
    }
    const VString escapedAddress = EscapeHtml(fileAddress);

    out->WriteStartTag(htmlWordTable[hwDiv], fileAttributes.Buffer());
    if (listDir.suppressLinks) {
        if (!listDir.textOnly) {
            out->WriteString(filePicture);
            out->PutChar(L' ');
        }
        out->WriteString(fileLabel);
    } else {
        WriteLinkStart(listDir, escapedAddress);
        if (!listDir.textOnly)
            out->WriteString(filePicture);
        out->WriteString(fileLabel);
        out->WriteEndTag(htmlWordTable[hwA]);
    }
    if (listDir.includeURL) {
        out->Write(L" [");
        out->WriteString(escapedAddress);
        out->PutChar(L']');
    }
    out->WriteEndTag(htmlWordTable[hwDiv]);
    out->PutChar(L'\n');
}
