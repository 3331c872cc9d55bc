#include "PictureName.h"

#include <cstdint>
#include <cwchar>
#include <string>
#include <unordered_set>

#include "FileSystemCase.h"
#include "HTMLStream.h"
#include "Path.h"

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

bool IsSeparator(wchar_t unit)
{
    return unit == L'\\' || unit == L'/';
}

bool IsDriveLetter(wchar_t unit)
{
    return (unit >= L'a' && unit <= L'z') || (unit >= L'A' && unit <= L'Z');
}

// Whether the path begins with a server: two separators and a name.
bool NamesServer(const wchar_t* path)
{
    return IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] != 0 && !IsSeparator(path[2]);
}

// Whether a path that begins with a separator names its own drive or share:
// a server, or a device form ("\\?\Y:\", "\??\Y:\"). An image path
// comes with "/" from the Save command, and "/??/" is read as "\??\", as
// the pictures step reads it.
bool NamesItsRoot(const wchar_t* path)
{
    wchar_t start[5] = {};
    for (size_t i = 0; i < 4 && path[i] != 0; ++i)
        start[i] = IsSeparator(path[i]) ? L'\\' : path[i];
    return NamesServer(path) || HasDeviceForm(start);
}

// What a rooted path lies on when read from the page: its drive "X:", its
// share "\\server\share", or nothing when the page path names neither. A
// page path in the "\\?\" form lies on the drive or share it names.
VString PageRoot(const wchar_t* pageText)
{
    VString root;
    if (pageText == nullptr)
        return root;
    const VString plainPage = WithoutLongPathPrefix(pageText);
    const wchar_t* const pagePath = plainPage.Buffer();
    size_t end = 0;
    if (IsDriveLetter(pagePath[0]) && pagePath[1] == L':') {
        end = 2;
    } else if (IsSeparator(pagePath[0]) && IsSeparator(pagePath[1])) {
        end = 2;
        while (pagePath[end] != 0 && !IsSeparator(pagePath[end]))
            ++end;
        if (pagePath[end] != 0)
            ++end;
        while (pagePath[end] != 0 && !IsSeparator(pagePath[end]))
            ++end;
    }
    if (end > 0)
        root.Append(pagePath, static_cast<uint32_t>(end));
    return root;
}

// A name or path as the file system compares it: every letter in one case.
std::wstring Folded(const VString& text)
{
    return FoldedCase(text.String(), text.GetLength());
}

// "name (n).ext" of a picture's name ("name (n)" when it has no ".").
VString Numbered(const VString& name, unsigned number)
{
    const int32_t dot = name.ReverseFindChar(L'.');
    const uint32_t stem = dot < 0 ? name.GetLength() : static_cast<uint32_t>(dot);
    VString numbered = name.Left(stem);
    numbered.Append(L" (");
    numbered.Append(std::to_wstring(number).c_str());
    numbered.AppendChar(L')');
    numbered.Append(name.String() + stem);
    return numbered;
}

}  // namespace

void FileTypePictureNames::Build(const VCommandParameterPairList& fileImages, const VString* roles,
                                 size_t roleCount)
{
    renamed.clear();
    list = &fileImages;
    listCount = fileImages.count;

    // Each name the pictures bear as their own, held by the first picture
    // that bears it; the other files under it are noted by their paths once
    // a second one comes.
    struct Holder {
        const VCommandParameterPair* first = nullptr;
        std::unordered_map<std::wstring, VString> files;  // folded canonical path -> name given
        unsigned next = 2;
    };
    std::unordered_map<std::wstring, Holder> holders;
    for (VLinkedListItem* item = fileImages.head; item != nullptr; item = item->next) {
        const auto* pair = static_cast<const VCommandParameterPair*>(item);
        const VString name = PictureName(pair->value.Buffer());
        if (!name.IsEmpty()) {
            Holder& holder = holders[Folded(name)];
            if (holder.first == nullptr)
                holder.first = pair;
        }
    }
    std::unordered_set<std::wstring> given;  // the role pictures' names and those given here
    for (size_t i = 0; i < roleCount; ++i) {
        const VString name = PictureName(roles[i].Buffer());
        if (!name.IsEmpty())
            given.insert(Folded(name));
    }

    for (VLinkedListItem* item = fileImages.head; item != nullptr; item = item->next) {
        const auto* pair = static_cast<const VCommandParameterPair*>(item);
        const VString name = PictureName(pair->value.Buffer());
        if (name.IsEmpty())
            continue;
        Holder& holder = holders[Folded(name)];
        if (holder.first == pair)
            continue;
        if (holder.files.empty()) {
            holder.files.emplace(Folded(CanonicalPath(holder.first->value.Buffer())),
                                 PictureName(holder.first->value.Buffer()));
        }
        const auto file = holder.files.emplace(Folded(CanonicalPath(pair->value.Buffer())), VString());
        if (file.second) {
            // Another file under a name taken: the next number free.
            VString numbered;
            std::wstring folded;
            do {
                numbered = Numbered(name, holder.next++);
                folded = Folded(numbered);
            } while (holders.count(folded) != 0 || given.count(folded) != 0);
            given.insert(folded);
            file.first->second = numbered;
        }
        // The same file spelled in another case keeps the first one's name.
        if (std::wcscmp(file.first->second.String(), name.String()) != 0)
            renamed.emplace(pair, file.first->second);
    }
}

VString FileTypePictureNames::NameOf(const VCommandParameterPair& pair) const
{
    const auto found = renamed.find(&pair);
    return found != renamed.end() ? found->second : PictureName(pair.value.Buffer());
}

VString PictureName(const wchar_t* path)
{
    VString name;
    if (!path || !*path)
        return name;
    VPathParser parts;
    parts.Parse(path);
    if (!parts.name.IsEmpty()) {
        name.Assign(parts.name);
        name.Append(parts.extension.Buffer());
    }
    return name;
}

VString ChoosePictureName(bool overrideImage, const VString& userPicture, const wchar_t* standardFile)
{
    if (overrideImage && !userPicture.IsEmpty()) {
        VString name = PictureName(userPicture.Buffer());
        if (!name.IsEmpty())
            return name;
    }
    return VString(standardFile);
}

VString PictureAddress(const VString& folder, const VString& fileName)
{
    VString address;
    if (!folder.IsEmpty()) {
        address.Assign(folder);
        if (!IsSeparator(folder.CharAt(folder.GetLength() - 1)))
            address.AppendChar(L'/');
    }
    address.Append(fileName.Buffer());
    // Encoded as a file URL's path is: "#" would end a relative address too.
    return IsAbsoluteWindowsPath(address.Buffer()) ? FileUrl(address.Buffer()) : PercentEncodePath(address.Buffer());
}

VString RootedImageFolder(const wchar_t* imagePath, const wchar_t* pagePath)
{
    VString folder;
    if (imagePath == nullptr)
        return folder;
    const wchar_t* rest = imagePath;
    if (IsDriveLetter(imagePath[0]) && imagePath[1] == L':') {
        folder.Append(imagePath, 2);
        folder.AppendChar(L'\\');
        for (rest += 2; IsSeparator(*rest);)
            ++rest;
    } else if (IsSeparator(imagePath[0])) {
        // Separators without a server after them ("\\") are the page's root.
        if (!NamesItsRoot(imagePath)) {
            folder.Assign(PageRoot(pagePath));
            while (IsSeparator(rest[1]))
                ++rest;
        }
    } else {
        return folder;
    }
    folder.Append(rest);
    folder.ReplaceChar(L'/', L'\\');
    uint32_t length = folder.GetLength();
    while (length > 0 && folder.CharAt(length - 1) == L'\\')
        --length;
    folder.SetCharAt(length, 0);
    folder.AppendChar(L'\\');
    return folder;
}

VString PictureFolder(const wchar_t* imagePath, const wchar_t* pagePath)
{
    VString folder = RootedImageFolder(imagePath, pagePath);
    if (folder.IsEmpty())
        return VString(imagePath);
    // "/rest" on the page's drive, unless the page lies on a share: from
    // "file://server/share/page.htm" a browser reads "/rest" on the server.
    const bool onPageDrive = IsSeparator(imagePath[0]) && !NamesItsRoot(imagePath) &&
                             !(IsSeparator(folder.CharAt(0)) && IsSeparator(folder.CharAt(1)));
    if (onPageDrive) {
        // The folder below the page's drive, "/" alone for its root.
        VString address = folder.Mid(PageRoot(pagePath).GetLength());
        address.ReplaceChar(L'\\', L'/');
        if (address.GetLength() > 1)
            address.SetCharAt(address.GetLength() - 1, 0);
        return address;
    }
    folder.SetCharAt(folder.GetLength() - 1, 0);
    return folder;
}

bool IsAbsoluteWindowsPath(const wchar_t* path)
{
    if (path == nullptr || path[0] == 0)
        return false;
    const wchar_t first = path[0];
    const bool drive = IsDriveLetter(first) && path[1] == L':' && IsSeparator(path[2]);
    const bool server = IsSeparator(first) && IsSeparator(path[1]);
    return drive || server || HasDeviceForm(path);
}

VString FileUrl(const wchar_t* path)
{
    VString slashed = WithoutLongPathPrefix(path);
    slashed.ReplaceChar(L'\\', L'/');
    // "file:" + "//server/share" names the server; a drive needs the empty
    // host: "file:///C:/".
    VString url(slashed.CharAt(0) == L'/' ? L"file:" : L"file:///");
    url.Append(PercentEncodePath(slashed.Buffer()).Buffer());
    return url;
}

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

