// Any file that is neither a shortcut nor a channel: an item that opens the
// file, or only a comment when other files are not listed.

#include <cstdint>
#include <cwchar>

#include "HTMLStream.h"
#include "ItemDetails.h"
#include "ListItems.h"

namespace {

bool StaysInLinkPath(wchar_t unit)
{
    if ((unit >= L'a' && unit <= L'z') || (unit >= L'A' && unit <= L'Z') || (unit >= L'0' && unit <= L'9'))
        return true;
    return unit != 0 && std::wcschr(L"\\/-._~!$&'()*+,;=:@", unit) != nullptr;
}

// The code point that starts at text[i]; i moves past it.
uint32_t NextCodePoint(const wchar_t* text, size_t& i)
{
    const uint32_t unit = static_cast<uint16_t>(text[i++]);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        const uint32_t low = static_cast<uint16_t>(text[i]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            ++i;
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        return 0xFFFD;
    }
    return (unit >= 0xDC00 && unit <= 0xDFFF) ? 0xFFFD : unit;
}

void AppendPercentByte(VString& out, unsigned byte)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    out.AppendChar(L'%');
    out.AppendChar(digits[byte >> 4]);
    out.AppendChar(digits[byte & 0xF]);
}

// The file's address: "file://" and its path, or with relative links its
// path without the input folder (its first occurrence, any case) and no
// scheme. The link gets the path percent-encoded; the address shown in
// brackets is for reading and keeps the path as it is.
void MakeFileAddresses(const ListDir& listDir, const ListEntry& entry, VString& linkAddress, VString& shownAddress)
{
    VString filePath(entry.entryPath);
    if (listDir.relativeLinks && !entry.rootPrefix.IsEmpty())
        filePath.Replace(entry.rootPrefix.Buffer(), nullptr, false);
    const wchar_t* const scheme = listDir.relativeLinks ? L"" : L"file://";
    linkAddress.Assign(scheme);
    linkAddress.Append(PercentEncodePath(filePath.Buffer()).Buffer());
    shownAddress.Assign(scheme);
    shownAddress.Append(filePath.Buffer());
}

}  // namespace

VString PercentEncodePath(const wchar_t* path)
{
    VString encoded;
    for (size_t i = 0; path != nullptr && path[i] != 0;) {
        if (StaysInLinkPath(path[i])) {
            encoded.AppendChar(path[i++]);
            continue;
        }
        unsigned char bytes[4];
        const uint32_t codePoint = NextCodePoint(path, i);
        unsigned char* end = bytes;
        if (codePoint < 0x80)
            *end++ = static_cast<unsigned char>(codePoint);  // the stream's encoder makes "\n" CR LF
        else
            end = EncodeUtf8(bytes, codePoint);
        for (const unsigned char* byte = bytes; byte < end; ++byte)
            AppendPercentByte(encoded, *byte);
    }
    return encoded;
}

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
