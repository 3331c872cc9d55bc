// A channel file (".ini") becomes its logo picture, linked to its address.

#include "ConfigurationFile.h"
#include "HTMLStream.h"
#include "ListItems.h"

namespace {

// The value of the key's last definition; null when the key is missing or
// that definition is empty.
const VString* ChannelValue(const VCommandParameterPairList& pairs, const wchar_t* key)
{
    const VCommandParameterPair* pair = pairs.Find(key);
    return pair != nullptr && !pair->value.IsEmpty() ? &pair->value : nullptr;
}

}  // namespace

bool ReadChannelFile(const wchar_t* path, VCommandParameterPairList& pairs)
{
    // Ascending order: the definition that comes last in the file is found,
    // and is the only one of its key kept.
    pairs.flags.bits = VSortedStringLinkedList::Ascending;
    static const KeptKey kKeys[] = {{L"cdfurl"}, {L"url"}, {L"widelogo"}, {L"logo"}, {nullptr}};
    VConfigurationFile reader;
    reader.keptKeys = kKeys;
    return reader.Load(&pairs, path);
}

void WriteChannelItem(const ListDir& listDir, const ListEntry& entry)
{
    favOut* out = pageStream;
    if (out == nullptr || entry.entryPath.IsEmpty())
        return;

    VCommandParameterPairList channelPairs;
    ReadChannelFile(LongPathForm(entry.entryPath.Buffer()).String(), channelPairs);

    const VString* address = ChannelValue(channelPairs, L"cdfurl");
    if (address == nullptr)
        address = ChannelValue(channelPairs, L"url");
    if (address == nullptr)
        return;
    const VString* logo = ChannelValue(channelPairs, L"widelogo");
    if (logo == nullptr)
        logo = ChannelValue(channelPairs, L"logo");

    const VString escapedAddress = EscapeHtml(*address);
    const VString escapedLogo = logo != nullptr ? EscapeHtml(*logo) : VString();
    const wchar_t* alt = listDir.incAltText ? escapedAddress.String() : L"logo";

    WriteItemStart(listDir, entry, listDir.incAltText ? &escapedAddress : nullptr);
    if (listDir.suppressLinks) {
        WriteItemPicture(escapedLogo.String(), alt);
    } else {
        WriteLinkStart(listDir, *address);
        WriteItemPicture(escapedLogo.String(), alt);
        out->WriteEndTag(htmlWordTable[hwA]);
    }
    // No line feed: whatever follows goes on the same line.
    out->WriteEndTag(htmlWordTable[hwDiv]);
}
