#include "PictureName.h"

#include <windows.h>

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

// Where the name of a path begins: after its last separator, or after the
// drive ("C:name") it begins with.
size_t NameStart(const wchar_t* path)
{
    size_t start = 0;
    if (IsDriveLetter(path[0]) && path[1] == L':')
        start = 2;
    for (size_t i = start; path[i] != 0; ++i) {
        if (IsSeparator(path[i]))
            start = i + 1;
    }
    return start;
}

// The picture name of a path without the dots and blanks at its end, which
// the system drops from the last name of a plain path.
VString CutPictureName(const VString& path)
{
    uint32_t length = path.GetLength();
    while (length > 1 && (path.CharAt(length - 1) == L'.' || path.CharAt(length - 1) == L' '))
        --length;
    return PictureName(path.Left(length).Buffer());
}

// Whether the system could read the name as a file's short name: an 8.3
// name (at most 8 units, a ".", at most 3) holding "~" and no blank.
bool CouldBeShortName(const VString& name)
{
    const wchar_t* text = name.Buffer();
    if (std::wcschr(text, L'~') == nullptr || std::wcschr(text, L' ') != nullptr)
        return false;
    const wchar_t* dot = std::wcschr(text, L'.');
    const size_t length = name.GetLength();
    if (dot == nullptr)
        return length <= 8;
    const size_t base = static_cast<size_t>(dot - text);
    return base >= 1 && base <= 8 && length - base - 1 <= 3 && std::wcschr(dot + 1, L'.') == nullptr;
}

// Finds the file at path without asking the user (a drive without its
// medium answers "not found": a batch run would wait for an answer); false
// when there is none, missing when neither it nor its folder exists.
bool LookUp(const VString& path, WIN32_FIND_DATAW& found, bool& missing)
{
    DWORD errorMode = 0;
    const bool quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &errorMode) != FALSE;
    const HANDLE search = FindFirstFileW(LongPathForm(path.Buffer()).String(), &found);
    const DWORD error = GetLastError();
    if (quiet)
        SetThreadErrorMode(errorMode, nullptr);
    if (search == INVALID_HANDLE_VALUE) {
        missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return false;
    }
    FindClose(search);
    return true;
}

}  // namespace

const ProgramPicture kProgramPictures[] = {
    {L"acrobat.gif", -1, true},      {L"excel.gif", -1, true},        {L"exe.gif", -1, true},
    {L"file.gif", -1, true},         {L"help.gif", -1, true},         {L"image.gif", -1, true},
    {L"powerpoint.gif", -1, true},   {L"project.gif", -1, true},      {L"sound.gif", -1, true},
    {L"video.gif", -1, true},        {L"web.gif", -1, true},          {L"php.gif", -1, true},
    {L"word.gif", -1, true},         {L"zip.gif", -1, true},          {L"folder.gif", -1, false},
    {L"url.gif", LinkPicture, false}, {L"urlchg.gif", -1, false},     {L"urlfldr.gif", FolderPicture, false},
    {L"urlfldr.top.gif", HeadingPicture, false}, {L"urlfldro.gif", OpenFolderPicture, false},
};
const size_t kProgramPictureCount = sizeof kProgramPictures / sizeof kProgramPictures[0];
const wchar_t kBadgePicture[] = L"valid-xhtml10.gif";
const wchar_t kMenuScript[] = L"CascadeMenu.js";

namespace {

// Hands out the names of the user's pictures, one picture at a time, in the
// order they claim them.
class NameGiver {
public:
    void Take(const wchar_t* name) { taken.emplace(Folded(VString(name)), Holder{}); }
    // A name a picture of the user's bears as its own: no number gives it.
    void Reserve(const VString& name)
    {
        if (!name.IsEmpty())
            ownNames.insert(Folded(name));
    }

    // The name of the picture at path, whose own name is name (not empty).
    VString Give(const VString& path, const VString& name)
    {
        // A name that could be another file's short name would lead there.
        if (!CouldBeShortName(name)) {
            const auto claim = taken.emplace(Folded(name), Holder{path.Buffer(), name});
            if (claim.second)
                return name;
            // Taken: by the same file under that name or a number, or by another.
            Holder& holder = claim.first->second;
            if (holder.path != nullptr && !holder.noted) {
                holder.noted = true;
                files.emplace(Folded(CanonicalPath(holder.path)), holder.name);
            }
        }
        const auto file = files.emplace(Folded(CanonicalPath(path.Buffer())), VString());
        if (!file.second)
            return file.first->second;
        unsigned& next = numbers.emplace(Folded(name), 2u).first->second;
        VString numbered;
        std::wstring folded;
        do {
            numbered = Numbered(name, next++);
            folded = Folded(numbered);
        } while (taken.count(folded) != 0 || ownNames.count(folded) != 0);
        taken.emplace(folded, Holder{path.Buffer(), numbered, true});
        file.first->second = numbered;
        return numbered;
    }

private:
    struct Holder {
        const wchar_t* path = nullptr;  // null for a program file
        VString name;
        bool noted = false;  // its file is in files
    };
    std::unordered_map<std::wstring, Holder> taken;  // folded name -> who bears it
    std::unordered_set<std::wstring> ownNames;
    // The user's files met under a name taken, and those bearing it, by
    // folded canonical path -> the name given.
    std::unordered_map<std::wstring, VString> files;
    std::unordered_map<std::wstring, unsigned> numbers;  // folded name -> next number to try
};

}  // namespace

bool PictureNames::Writes(const ProgramPicture& picture) const
{
    if (picture.fileTypeIcon)
        return includeAllFiles;
    return !OwnPicture(picture.role);
}

void PictureNames::ReadPictures(const PictureChoices& choices, const VCommandParameterPairList* fileImages)
{
    fileTypePictures.clear();
    refused = 0;
    firstRefused.Clear();
    list = fileImages;
    listCount = fileImages ? fileImages->count : -1;
    includeAllFiles = choices.includeAllFiles;
    auto read = [this](const VString& path) {
        UserPicture picture = ReadUserPicture(path);
        if (picture.refused && refused++ == 0)
            firstRefused = path;
        return picture;
    };
    background = read(choices.bgImage);
    for (size_t role = 0; role < kPictureRoles; ++role) {
        rolePictures[role] = choices.overrideImage ? read(choices.images[role]) : UserPicture();
        own[role] = !rolePictures[role].name.IsEmpty();
    }
    if (!choices.overrideImage || !fileImages)
        return;
    for (VLinkedListItem* item = fileImages->head; item != nullptr; item = item->next) {
        const auto* pair = static_cast<const VCommandParameterPair*>(item);
        fileTypePictures.emplace(pair, read(pair->value));
    }
}

void PictureNames::Build(const PictureChoices& choices, const VCommandParameterPairList* fileImages)
{
    ReadPictures(choices, fileImages);
    NameGiver giver;
    for (size_t i = 0; i < kProgramPictureCount; ++i) {
        const ProgramPicture& picture = kProgramPictures[i];
        if (Writes(picture))
            giver.Take(picture.file);
        if (picture.role >= 0)
            roles[picture.role] = VString(picture.file);
    }
    giver.Take(kBadgePicture);
    if (choices.menuStyle)
        giver.Take(kMenuScript);
    if (!choices.pageName.IsEmpty())
        giver.Take(choices.pageName.Buffer());

    giver.Reserve(background.name);
    for (const UserPicture& picture : rolePictures)
        giver.Reserve(picture.name);
    for (const auto& picture : fileTypePictures)
        giver.Reserve(picture.second.name);

    if (!background.name.IsEmpty())
        background.name = giver.Give(background.source, background.name);
    for (size_t role = 0; role < kPictureRoles; ++role) {
        if (own[role])
            roles[role] = rolePictures[role].name = giver.Give(rolePictures[role].source, rolePictures[role].name);
    }
    if (fileTypePictures.empty())
        return;
    for (VLinkedListItem* item = fileImages->head; item != nullptr; item = item->next) {
        UserPicture& picture = fileTypePictures[static_cast<const VCommandParameterPair*>(item)];
        if (!picture.name.IsEmpty())
            picture.name = giver.Give(picture.source, picture.name);
    }
}

const UserPicture* PictureNames::PictureOf(const VCommandParameterPair& pair) const
{
    const auto found = fileTypePictures.find(&pair);
    return found != fileTypePictures.end() ? &found->second : nullptr;
}

VString PictureNames::NameOf(const VCommandParameterPair& pair) const
{
    const UserPicture* picture = PictureOf(pair);
    return picture != nullptr ? picture->name : VString();
}

UserPicture ReadUserPicture(const VString& path)
{
    UserPicture picture;
    if (path.IsEmpty())
        return picture;
    // "url.gif::$DATA" or "url.gif:more": a stream, whose name a copy
    // could not keep, and which a page cannot address.
    if (std::wcschr(path.Buffer() + NameStart(path.Buffer()), L':') != nullptr) {
        picture.refused = true;
        return picture;
    }
    picture.source = PathAsRead(path.Buffer());
    picture.name = CutPictureName(picture.source);
    const wchar_t* typed = picture.source.Buffer() + NameStart(picture.source.Buffer());
    if (picture.name.IsEmpty() || std::wcspbrk(typed, L"*?<>\"") != nullptr)
        return picture;
    WIN32_FIND_DATAW found;
    if (!LookUp(picture.source, found, picture.missing))
        return picture;
    // Named as a name alone: only a "." inside it starts an extension.
    VString foundName(L"\\");
    foundName.Append(found.cFileName);
    picture.name = CutPictureName(foundName);
    // Copied from the file found, by the name it was found under: the copy
    // opens it without resolving a short name or an ending again.
    const size_t folderLength = static_cast<size_t>(typed - picture.source.Buffer());
    picture.source = picture.source.Left(static_cast<uint32_t>(folderLength));
    picture.source.Append(found.cFileName);
    return picture;
}

VString PictureName(const wchar_t* path)
{
    VString name;
    if (!path || !*path)
        return name;
    VPathParser parts;
    parts.Parse(path);
    // The parser names a last name such as ".png" by itself, which holds
    // no name before its extension.
    const wchar_t* slash = std::wcsrchr(path, L'\\');
    const wchar_t* last = slash != nullptr ? slash + 1 : path;
    const bool extensionAlone = last[0] == L'.' && std::wcschr(last + 1, L'.') == nullptr;
    if (!parts.name.IsEmpty() && !extensionAlone) {
        name.Assign(parts.name);
        name.Append(parts.extension.Buffer());
    }
    return name;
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

