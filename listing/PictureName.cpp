#include "PictureName.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <unordered_set>
#include <vector>

#include "DirectoryEnumerator.h"
#include "FileSystemCase.h"
#include "FileUtils.h"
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

// "name (n).ext" of a picture's name ("name (n)" when it has no "."). In a
// name Windows reads as a device ("con.txt.gif") the number follows the part
// it reads ("con (n).txt.gif"): no number then names a device.
VString Numbered(const VString& name, uint64_t number)
{
    const int32_t dot = NamesDevice(name.Buffer()) ? name.FindChar(L'.') : name.ReverseFindChar(L'.');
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
    {L"acrobat.gif", -1, true, true},
    {L"excel.gif", -1, true, true},
    {L"exe.gif", -1, true, true},
    {L"file.gif", -1, true, true},
    {L"help.gif", -1, true, true},
    {L"image.gif", -1, true, true},
    {L"powerpoint.gif", -1, true, true},
    {L"project.gif", -1, true, false},
    {L"sound.gif", -1, true, true},
    {L"video.gif", -1, true, true},
    {L"web.gif", -1, true, true},
    {L"php.gif", -1, true, true},
    {L"word.gif", -1, true, true},
    {L"zip.gif", -1, true, true},
    {L"folder.gif", -1, false, false},
    {L"url.gif", LinkPicture, false, true},
    {L"urlchg.gif", -1, false, false},
    {L"urlfldr.gif", FolderPicture, false, true},
    {L"urlfldr.top.gif", HeadingPicture, false, true},
    {L"urlfldro.gif", OpenFolderPicture, false, true},
};
static_assert(sizeof kProgramPictures / sizeof kProgramPictures[0] == kProgramPictureCount,
              "every program picture is counted");
const wchar_t kBadgePicture[] = L"valid-xhtml10.gif";
const wchar_t kMenuScript[] = L"CascadeMenu.js";

namespace {

// Hands out the names of the pictures folder, one file at a time, in the
// order they claim them.
class NameGiver {
    static constexpr wchar_t kHeld[] = L"";  // the holder of a name the user's file holds

public:
    void Take(const wchar_t* name) { taken.emplace(Folded(VString(name)), Holder{}); }
    // A name a picture of the user's bears as its own: no number gives it.
    void Reserve(const VString& name)
    {
        if (!name.IsEmpty())
            ownNames.insert(Folded(name));
    }
    // The name of a file of the user's that lies where the run writes: it is
    // that file's, whoever asks for it after. False when it was taken.
    bool Claim(const VString& path, const VString& name)
    {
        return taken.emplace(Folded(name), Holder{path.Buffer(), name}).second;
    }
    // A name of the folder that a file of the user's holds, which the run
    // neither uses nor writes.
    void Hold(const std::wstring& folded) { taken.emplace(folded, Holder{kHeld, VString(), true}); }
    // Whether a file of the user's holds the name.
    bool HeldByTheUser(const wchar_t* name) const
    {
        const auto holder = taken.find(Folded(VString(name)));
        return holder != taken.end() && holder->second.path != nullptr;
    }

    // The name of the picture at path, whose own name is name (not empty).
    VString Give(const VString& path, const VString& name)
    {
        // Its own where it claimed it.
        const auto held = taken.find(Folded(name));
        if (held != taken.end() && held->second.path == path.Buffer())
            return name;
        // A name that could be another file's short name, or a device,
        // would lead elsewhere.
        if (!CouldBeShortName(name) && !NamesDevice(name.Buffer())) {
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
        file.first->second = Number(name, path.Buffer());
        return file.first->second;
    }

    // The first "name (n).ext" that is neither taken nor any picture's own
    // name, now taken by the file at path (null: one of the run's files).
    // Every number gives another name, so among one more numbers than there
    // are names one is free; empty should none be.
    VString Number(const VString& name, const wchar_t* path = nullptr)
    {
        uint64_t& next = numbers.emplace(Folded(name), 2).first->second;
        for (size_t tries = taken.size() + ownNames.size() + 1; tries > 0; --tries) {
            VString numbered = Numbered(name, next++);
            std::wstring folded = Folded(numbered);
            if (taken.count(folded) == 0 && ownNames.count(folded) == 0) {
                taken.emplace(std::move(folded), Holder{path, numbered, true});
                return numbered;
            }
        }
        return VString();
    }

private:
    struct Holder {
        const wchar_t* path = nullptr;  // null for a file of the run's own
        VString name;
        bool noted = false;  // its file is in files
    };
    std::unordered_map<std::wstring, Holder> taken;  // folded name -> who bears it
    std::unordered_set<std::wstring> ownNames;
    // The user's files met under a name taken, and those bearing it, by
    // folded canonical path -> the name given.
    std::unordered_map<std::wstring, VString> files;
    std::unordered_map<std::wstring, uint64_t> numbers;  // folded name -> next number to try
};

// The last name of a path.
const wchar_t* LastNameOf(const VString& path)
{
    return path.String() + NameStart(path.String());
}

// The file a picture's path names, as the system reads the path: for a path
// naming a stream ("url.gif:x") the file it belongs to; a name Windows reads
// as a device through the "\\?\" form, which names the file.
// (LongPathForm gives that form to any path that asks for MAX_PATH more.)
VString FileOfPicturePath(const VString& path)
{
    if (path.IsEmpty())
        return VString();
    const wchar_t* stream = std::wcschr(path.Buffer() + NameStart(path.Buffer()), L':');
    VString file = PathAsRead(
        (stream != nullptr ? path.Left(static_cast<uint32_t>(stream - path.Buffer())) : path).Buffer());
    if (NamesDevice(LastNameOf(file)))
        file = LongPathForm(file.Buffer(), MAX_PATH);
    return file;
}

}  // namespace

bool SameFileOnDisk(const wchar_t* first, const wchar_t* second)
{
    if (SamePath(first, second))
        return true;
    VFolderIdentity firstFile;
    VFolderIdentity secondFile;
    return GetFolderIdentity(first, firstFile) && GetFolderIdentity(second, secondFile) && firstFile == secondFile;
}

void RunFolder::Read(const VString& folderText)
{
    files.clear();
    folder = folderText;
    if (folder.IsEmpty())
        return;
    const HANDLE listing = CreateFileW(LongPathForm(WithoutTrailingSeparators(folder.Buffer()).Buffer()).String(),
                                       FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (listing == INVALID_HANDLE_VALUE)
        return;
    if (folder.CharAt(folder.GetLength() - 1) != L'\\')
        folder.AppendChar(L'\\');
    std::vector<uint64_t> buffer(8192);  // 64 KB, aligned as the entries ask
    FILE_INFO_BY_HANDLE_CLASS part = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(listing, part, buffer.data(), static_cast<DWORD>(buffer.size() * 8))) {
        part = FileIdBothDirectoryInfo;
        for (const char* at = reinterpret_cast<const char*>(buffer.data());;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            uint64_t index = static_cast<uint64_t>(entry->FileId.QuadPart);
            // A link's own index is not that of the file it leads to.
            if ((entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                !GetFileIndex(PathOf(name).Buffer(), index))
                index = 0;
            if (name != L"." && name != L"..")
                files.emplace(FoldedCase(name.c_str(), name.size()), index);
            if (entry->NextEntryOffset == 0)
                break;
            at += entry->NextEntryOffset;
        }
    }
    CloseHandle(listing);
}

bool RunFolder::Find(const VString& name, uint64_t& index) const
{
    const auto found = files.find(Folded(name));
    if (found == files.end())
        return false;
    index = found->second;
    return true;
}

VString RunFolder::PathOf(const std::wstring& name) const
{
    VString path(folder);
    path.Append(name.c_str());
    return path;
}

VString PictureNames::ProgramName(const wchar_t* file) const
{
    if (programRenamed) {
        for (size_t i = 0; i < kProgramPictureCount; ++i) {
            if (std::wcscmp(file, kProgramPictures[i].file) == 0)
                return programNames[i];
        }
    }
    return VString(file);
}

uint64_t PictureNames::NoteUsersFile(const VString& file, const RunFolder& pictures)
{
    // A list may name one file many times: its path is read once.
    const auto met = pathsRead.emplace(Folded(file), 0);
    uint64_t& index = met.first->second;
    if (!met.second || file.IsEmpty())
        return index;
    // Where a listing knows it, nothing is opened.
    const uint32_t nameStart = static_cast<uint32_t>(NameStart(file.Buffer()));
    const VString folder = CanonicalPath(file.Left(nameStart).Buffer());
    const std::wstring folderKey = Folded(folder);
    const RunFolder* listing = &pictures;
    if (folderKey != picturesFolderKey) {
        NamedFolder& named = namedFolders[folderKey];
        if (++named.named == 2)
            named.listing.Read(folder);
        listing = named.named >= 2 ? &named.listing : nullptr;
    }
    const bool listed = listing != nullptr && listing->Find(VString(file.Buffer() + nameStart), index);
    if (!listed && !GetFileIndex(file.Buffer(), index))
        return 0;
    if (index != 0)
        usersFiles.insert(index);
    else
        unindexedFiles.insert(Folded(CanonicalPath(file.Buffer())));
    return index;
}

bool PictureNames::IsUsersFile(const VString& path, uint64_t index) const
{
    // By the index alone: a file of another volume that shares one is left
    // alone too, which errs on the user's side, and costs no opening.
    if (index != 0)
        return usersFiles.count(index) != 0;
    // A volume that gives no file index leaves the path alone to go by.
    return !unindexedFiles.empty() && unindexedFiles.count(Folded(CanonicalPath(path.Buffer()))) != 0;
}

void PictureNames::ReadPictures(const PictureChoices& choices, const VCommandParameterPairList* fileImages,
                                const RunFolder& pictures, uint64_t pageIndex)
{
    fileTypePictures.clear();
    usersFiles.clear();
    pathsRead.clear();
    unindexedFiles.clear();
    namedFolders.clear();
    refused = 0;
    firstRefused.Clear();
    list = fileImages;
    listCount = fileImages ? fileImages->count : -1;
    includeAllFiles = choices.includeAllFiles;
    // Every file the settings name is the user's; a picture is read as one
    // only where the run uses it.
    picturesFolderKey = Folded(CanonicalPath(choices.picturesFolder.Buffer()));
    auto read = [&](const VString& path, bool used) {
        if (!used) {
            NoteUsersFile(FileOfPicturePath(path), pictures);
            return UserPicture();
        }
        UserPicture picture = ReadUserPicture(path);
        if (picture.refused) {
            if (refused++ == 0)
                firstRefused = path;
            NoteUsersFile(FileOfPicturePath(path), pictures);
        }
        // Read by the name found, whose look-up costs no second search.
        const uint64_t index = picture.found ? NoteUsersFile(picture.source, pictures) : 0;
        if (index == 0)
            return picture;
        if (index == pageIndex && SameFileOnDisk(picture.source.Buffer(), choices.pagePath.Buffer())) {
            picture.missing = true;
            return picture;
        }
        // Under its own name, not one the reading cut, where the file of
        // that name in the pictures folder is this one.
        uint64_t lying = 0;
        picture.inPlace = pictures.Find(picture.name, lying) && lying == index &&
                          std::wcscmp(picture.name.String(), LastNameOf(picture.source)) == 0 &&
                          !NamesDevice(picture.name.Buffer()) &&
                          SameFileOnDisk(picture.source.Buffer(), pictures.PathOf(Folded(picture.name)).Buffer());
        return picture;
    };
    background = read(choices.bgImage, true);
    for (size_t role = 0; role < kPictureRoles; ++role) {
        rolePictures[role] = read(choices.images[role], choices.overrideImage);
        own[role] = choices.overrideImage && !rolePictures[role].name.IsEmpty();
    }
    if (!fileImages)
        return;
    for (VLinkedListItem* item = fileImages->head; item != nullptr; item = item->next) {
        const auto* pair = static_cast<const VCommandParameterPair*>(item);
        UserPicture picture = read(pair->value, choices.overrideImage);
        if (choices.overrideImage)
            fileTypePictures.emplace(pair, std::move(picture));
    }
}

void PictureNames::Build(const PictureChoices& choices, const VCommandParameterPairList* fileImages)
{
    // The folders the run writes in, each listed once; the page as it
    // stands before the run writes it anew.
    RunFolder pictures;
    pictures.Read(choices.picturesFolder);
    RunFolder besidePage;
    const bool together = SamePath(choices.pageFolder.Buffer(), choices.picturesFolder.Buffer());
    if (!together)
        besidePage.Read(choices.pageFolder);
    const RunFolder& pageFiles = together ? pictures : besidePage;
    uint64_t pageIndex = 0;
    if (!choices.pagePath.IsEmpty())
        pageFiles.Find(VString(LastNameOf(choices.pagePath)), pageIndex);
    ReadPictures(choices, fileImages, pictures, pageIndex);
    NameGiver giver;
    // The page beside its pictures is the page's; a picture used where it
    // lies keeps its name there, and every other name there that a file of
    // the user's holds is the user's.
    if (!choices.pageName.IsEmpty())
        giver.Take(choices.pageName.Buffer());
    auto claim = [&giver](const UserPicture& picture) {
        if (picture.inPlace)
            giver.Claim(picture.source, picture.name);
    };
    claim(background);
    for (const UserPicture& picture : rolePictures)
        claim(picture);
    for (const auto& picture : fileTypePictures)
        claim(picture.second);
    for (const auto& file : pictures.Files()) {
        if (IsUsersFile(pictures.PathOf(file.first), file.second))
            giver.Hold(file.first);
    }
    // The menu script's name beside the page, where the pictures lie elsewhere.
    const VString scriptName(kMenuScript);
    uint64_t index = 0;
    if (choices.menuStyle && !together && besidePage.Find(scriptName, index) &&
        IsUsersFile(besidePage.PathOf(Folded(scriptName)), index))
        giver.Hold(Folded(scriptName));

    giver.Reserve(background.name);
    for (const UserPicture& picture : rolePictures)
        giver.Reserve(picture.name);
    for (const auto& picture : fileTypePictures)
        giver.Reserve(picture.second.name);

    // The run's own files: under their names, or, where a file of the
    // user's holds one, under a number if the page refers to them.
    programRenamed = false;
    auto name = [&](const wchar_t* file, bool addressed, bool& written) {
        VString given(file);
        if (written && giver.HeldByTheUser(file)) {
            written = addressed;
            if (addressed) {
                given = giver.Number(given);
                programRenamed = true;
            }
        } else if (written) {
            giver.Take(file);
        }
        return given;
    };
    for (size_t i = 0; i < kProgramPictureCount; ++i) {
        const ProgramPicture& picture = kProgramPictures[i];
        writes[i] = picture.fileTypeIcon ? includeAllFiles : !OwnPicture(picture.role);
        programNames[i] = name(picture.file, picture.addressed, writes[i]);
        if (picture.role >= 0)
            roles[picture.role] = programNames[i];
    }
    bool always = true;
    badge = name(kBadgePicture, true, always);
    bool script = choices.menuStyle;
    menuScript = name(kMenuScript, true, script);

    auto give = [&giver](UserPicture& picture) {
        if (picture.name.IsEmpty())
            return;
        picture.name = giver.Give(picture.source, picture.name);
        // One that cannot be named is not written.
        picture.missing = picture.missing || picture.name.IsEmpty();
        // Used where it lies only under the name it bears there.
        picture.inPlace = picture.inPlace && std::wcscmp(picture.name.String(), LastNameOf(picture.source)) == 0;
    };
    give(background);
    for (size_t role = 0; role < kPictureRoles; ++role) {
        if (own[role]) {
            give(rolePictures[role]);
            roles[role] = rolePictures[role].name;
        }
    }
    if (fileTypePictures.empty())
        return;
    for (VLinkedListItem* item = fileImages->head; item != nullptr; item = item->next)
        give(fileTypePictures[static_cast<const VCommandParameterPair*>(item)]);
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
    picture.source = FileOfPicturePath(path);
    picture.name = CutPictureName(picture.source);
    const wchar_t* typed = picture.source.Buffer() + NameStart(picture.source.Buffer());
    if (picture.name.IsEmpty() || std::wcspbrk(typed, L"*?<>\"") != nullptr)
        return picture;
    WIN32_FIND_DATAW found;
    if (!LookUp(picture.source, found, picture.missing))
        return picture;
    picture.found = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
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

bool NamesDevice(const wchar_t* name)
{
    if (name == nullptr)
        return false;
    // The system drops the dots and blanks at a name's end, then reads the
    // part before the first dot, without the blanks at its end.
    size_t end = std::wcslen(name);
    while (end > 0 && (name[end - 1] == L'.' || name[end - 1] == L' '))
        --end;
    size_t base = 0;
    while (base < end && name[base] != L'.')
        ++base;
    while (base > 0 && name[base - 1] == L' ')
        --base;
    auto is = [&](const wchar_t* device) {
        const size_t length = std::wcslen(device);
        return length == base && CompareStringOrdinal(name, static_cast<int>(length), device, -1, TRUE) == CSTR_EQUAL;
    };
    if (is(L"CON") || is(L"PRN") || is(L"AUX") || is(L"NUL") || is(L"CONIN$") || is(L"CONOUT$"))
        return true;
    if (base != 4 || !(CompareStringOrdinal(name, 3, L"COM", 3, TRUE) == CSTR_EQUAL ||
                       CompareStringOrdinal(name, 3, L"LPT", 3, TRUE) == CSTR_EQUAL))
        return false;
    const wchar_t digit = name[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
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

