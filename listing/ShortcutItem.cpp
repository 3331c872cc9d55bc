// An Internet shortcut (".url") becomes a link to the address stored in it.

#include <windows.h>

#include <cwchar>
#include <string>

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

// An address that the ANSI code page cannot hold: Windows writes "?" for its
// other characters in the url of every other section, and the address
// itself, in UTF-7, in the url of this one.
constexpr wchar_t kUnicodeSection[] = L"InternetShortcut.W";

bool IsBlank(wchar_t unit)
{
    return unit == L' ' || unit == L'\t';
}

// Reads the url lines of the Unicode section into a list of their own; the
// others go where every reader puts them. Sections are told apart for this
// alone.
class ShortcutReader : public VConfigurationFile {
public:
    ShortcutReader() { unicodePairs.flags.bits = VSortedStringLinkedList::Ascending; }

    bool OnLine(const wchar_t* line, int lineNumber, int length) override
    {
        if (StartsSection(line, length))
            return true;
        if (!inUnicodeSection)
            return VConfigurationFile::OnLine(line, lineNumber, length);
        VCommandParameterPairList* ownPairs = pairs;
        pairs = &unicodePairs;
        const bool goOn = VConfigurationFile::OnLine(line, lineNumber, length);
        pairs = ownPairs;
        return goOn;
    }

    VCommandParameterPairList unicodePairs;

private:
    // A section's first line, as the system's profile reader takes one:
    // "[" first (blanks before it aside), the name up to the last "]",
    // blanks around it aside, compared ignoring case. A line without the
    // "]" is no section's.
    bool StartsSection(const wchar_t* line, int length)
    {
        if (line == nullptr)
            return false;
        int start = 0;
        while (start < length && IsBlank(line[start]))
            ++start;
        if (start == length || line[start] != L'[')
            return false;
        int end = length;
        while (end > start && line[end - 1] != L']')
            --end;
        if (end == start)
            return false;
        int nameStart = start + 1;
        int nameEnd = end - 1;
        while (nameStart < nameEnd && IsBlank(line[nameStart]))
            ++nameStart;
        while (nameEnd > nameStart && IsBlank(line[nameEnd - 1]))
            --nameEnd;
        const int nameLength = nameEnd - nameStart;
        inUnicodeSection = nameLength == static_cast<int>(std::wcslen(kUnicodeSection));
        for (int i = 0; inUnicodeSection && i < nameLength; ++i)
            inUnicodeSection = VSortedStringLinkedList::FoldedUnit(line[nameStart + i]) ==
                               VSortedStringLinkedList::FoldedUnit(kUnicodeSection[i]);
        return true;
    }

    bool inUnicodeSection = false;
};

// The address from its UTF-7 form; a text with units beyond 7 bits is no
// UTF-7 and stays as it is. It ends at a decoded NUL, as the system's
// texts do, and is trimmed as the value it stands for: empty when nothing
// usable is left (or it cannot be decoded), so that the other sections'
// address still counts.
VString DecodedUtf7(const VString& text)
{
    std::string bytes;
    for (uint32_t i = 0; i < text.GetLength(); ++i) {
        const wchar_t unit = text.CharAt(i);
        if (unit > 0x7F)
            return text;
        bytes += static_cast<char>(unit);
    }
    const int units = MultiByteToWideChar(CP_UTF7, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (units <= 0)
        return VString();
    std::wstring decoded(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF7, 0, bytes.data(), static_cast<int>(bytes.size()), &decoded[0], units);
    VString address(decoded.c_str());
    address.TrimLeft();
    address.TrimRight();
    return address;
}

}  // namespace

bool ReadShortcutFile(const wchar_t* path, VCommandParameterPairList& pairs, bool* outOfMemory)
{
    // Ascending order: the last url line of the file is the one that counts,
    // and the only one kept.
    pairs.flags.bits = VSortedStringLinkedList::Ascending;
    static const KeptKey kKeys[] = {{L"url"}, {nullptr}};
    ShortcutReader reader;
    reader.keptKeys = kKeys;
    const bool read = reader.Load(&pairs, path);
    // The Unicode section's address, where there is one, before or after
    // the others.
    const VCommandParameterPair* unicode = reader.unicodePairs.Find(L"url");
    const VString address = unicode != nullptr ? DecodedUtf7(unicode->value) : VString();
    bool shortOfMemory = reader.outOfMemory || reader.unicodePairs.OutOfMemory();
    if (!address.IsEmpty() && !shortOfMemory) {
        VCommandParameterPair* url = pairs.Find(L"url");
        shortOfMemory = url != nullptr ? !url->SetTrimmedValue(address.Buffer(), false)
                                       : pairs.AddPair(L"url", address.Buffer()) == nullptr;
    }
    if (outOfMemory)
        *outOfMemory = shortOfMemory;
    return read && !shortOfMemory;
}

void WriteShortcutItem(const ListDir& listDir, const ListEntry& entry)
{
    favOut* out = pageStream;
    if (out == nullptr)
        return;

    VCommandParameterPairList shortcutPairs;
    bool outOfMemory = false;
    const bool readOk =
        !entry.entryPath.IsEmpty() &&
        ReadShortcutFile(LongPathForm(entry.entryPath.Buffer()).String(), shortcutPairs, &outOfMemory);
    if (outOfMemory) {
        listDir.NoteOutOfMemoryReading(entry.entryPath);
        return;  // the run ends without a page
    }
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
