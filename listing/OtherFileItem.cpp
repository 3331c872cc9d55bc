// Any file that is neither a shortcut nor a channel: an item that opens the
// file, or only a comment when other files are not listed.

#include "HTMLStream.h"
#include "ItemDetails.h"
#include "ListItems.h"

namespace {

// The file's address: "file://" and its path, or with relative links its
// path without the input folder (its first occurrence, any case) and no
// scheme. The link gets the path percent-encoded, and a path that is still
// absolute (always without relative links; with them when the input folder
// is not part of it) as a file URL; without relative links a relative input
// folder's path is made full first, or "file://" would read its first folder
// as a server. The address shown in brackets is for reading and keeps the
// path as it is.
void MakeFileAddresses(const ListDir& listDir, const ListEntry& entry, VString& linkAddress, VString& shownAddress)
{
    VString filePath(entry.entryPath);
    if (listDir.relativeLinks && !entry.rootPrefix.IsEmpty())
        filePath.Replace(entry.rootPrefix.Buffer(), nullptr, false);
    const wchar_t* const scheme = listDir.relativeLinks ? L"" : L"file://";
    if (IsAbsoluteWindowsPath(filePath.Buffer())) {
        linkAddress = FileUrl(filePath.Buffer());
    } else if (!listDir.relativeLinks) {
        linkAddress = FileUrl(AbsolutePath(filePath.Buffer()).Buffer());
    } else {
        linkAddress = PercentEncodePath(filePath.Buffer());
    }
    shownAddress.Assign(scheme);
    shownAddress.Append(filePath.Buffer());
}

}  // namespace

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

    VString linkAddress;
    VString shownAddress;
    MakeFileAddresses(listDir, entry, linkAddress, shownAddress);

    WriteItemStart(listDir, entry, listDir.incAltText ? &fileTooltip : nullptr);
    if (listDir.suppressLinks) {
        if (!listDir.textOnly) {
            out->WriteString(filePicture);
            out->PutChar(L' ');
        }
        out->WriteString(fileLabel);
    } else {
        WriteLinkStart(listDir, linkAddress);
        if (!listDir.textOnly)
            out->WriteString(filePicture);
        out->WriteString(fileLabel);
        out->WriteEndTag(htmlWordTable[hwA]);
    }
    if (listDir.includeURL) {
        out->Write(L" [");
        out->WriteEscaped(shownAddress.Buffer(), shownAddress.GetLength());
        out->PutChar(L']');
    }
    out->WriteEndTag(htmlWordTable[hwDiv]);
    out->PutChar(L'\n');
}
