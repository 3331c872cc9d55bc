// How the page names and addresses its pictures and the local files it links
// to. The listing and the page frame share these rules, so that every
// picture the page refers to is one that the image folder receives, and
// every local path reaches the page in one form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "PairList.h"
#include "VString.h"

// The name under which a user's picture is referred to and copied: the file
// name and extension of the path as stored; empty when the name part is
// empty (a path without any ".", or one ending in "\").
VString PictureName(const wchar_t* path);

// The four pictures a user may choose for a role, as indices into the
// images of the options.
enum PictureRole { HeadingPicture = 0, FolderPicture = 1, OpenFolderPicture = 2, LinkPicture = 3 };
constexpr size_t kPictureRoles = 4;

// A picture the program carries and writes into the pictures folder, in
// the order a run writes them (the user's file-type pictures come after
// these, the badge last). Its resource bears its name.
struct ProgramPicture {
    const wchar_t* file;
    int role;           // the role whose own picture takes its place; -1 none
    bool fileTypeIcon;  // written only when all files are listed
    bool addressed;     // the page may refer to it (folder.gif, urlchg.gif and project.gif it never does)
};
extern const ProgramPicture kProgramPictures[];
constexpr size_t kProgramPictureCount = 20;
// The XHTML badge, written after the user's pictures, and the menu script,
// written beside the page in the Menu style.
extern const wchar_t kBadgePicture[];
extern const wchar_t kMenuScript[];

// What a run writes into the pictures folder, as far as the names go.
struct PictureChoices {
    bool overrideImage = false;
    bool includeAllFiles = false;
    bool menuStyle = false;
    VString bgImage;
    // Heading, closed folder, open folder, link: used with override, and
    // without it still the user's files, which the run never writes.
    VString images[kPictureRoles];
    // The page's file name where the pictures go into the page's own folder
    // (empty otherwise): no picture of the user's is named like it.
    VString pageName;
    // The page file as the run writes it (empty when not known): a picture
    // that is the page cannot be read as one.
    VString pagePath;
    // The folder the pictures are written to, as the run reads it, and the
    // page's own folder (where the menu script goes): a file of the user's
    // that lies there keeps its name. Empty when not known: no file then
    // counts as lying there.
    VString picturesFolder;
    VString pageFolder;
};

// A picture of the user's as a run takes it: the file as the system reads
// its path, and the name it is copied under in the pictures folder.
struct UserPicture {
    VString source;  // the path as read (PathAsRead), ending with the name found; copied from there
    VString name;    // empty: not copied
    // The path names a stream of a file (a ":" in its name): not used, and
    // the run counts it as a picture it could not write.
    bool refused = false;
    // Cannot be read: the look-up found neither the file nor its folder, or
    // the file is the page itself; the run counts it as not written.
    bool missing = false;
    // The look-up found a file (not a folder) of the name read.
    bool found = false;
    // The file of the pictures folder under the name it is given (not one
    // that Windows reads as a device): used where it lies, never written
    // over nor copied onto itself.
    bool inPlace = false;
};

// Whether two paths of existing files lead to one file: the same path as
// SamePath compares them, or (another drive letter, a link, a hard link)
// the same identity on disk. Opens both only where the paths differ.
bool SameFileOnDisk(const wchar_t* first, const wchar_t* second);

// The files of one folder of the run as one listing of it found them: each
// name, compared as the file system compares names, with its file's index
// (GetFileIndex; a link's target's). One listing costs less than a look-up
// per name: Wine searches the whole folder for a name that is not there.
class RunFolder {
public:
    // Lists the folder (ending with "\\"); nothing when it cannot be listed.
    void Read(const VString& folder);
    // Whether the listing found a file of that name, and its index (0
    // where it could not be read).
    bool Find(const VString& name, uint64_t& index) const;
    // The folder followed by a name.
    VString PathOf(const std::wstring& name) const;
    // Folded name -> index.
    const std::unordered_map<std::wstring, uint64_t>& Files() const { return files; }

private:
    VString folder;
    std::unordered_map<std::wstring, uint64_t> files;
};

// Whether Windows reads a file of this name as a device, not as a file,
// in a plain path: CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9 (and
// COM and LPT with the superscript digits 1, 2 and 3), CONIN$ and CONOUT$,
// in any case, with or without an extension, with blanks before the
// extension and dots and blanks at the end ("nul .gif.", "Com1.tar.gz").
// Such a file is reached only through the "\\?\" form, and a page that
// addresses it would have a browser open the device.
bool NamesDevice(const wchar_t* name);

// The picture at path as the file system names it: the long name of the
// file found there, in the case the disk holds it (a path typed with a dot
// or blank at its end, by the file's short name or with "/" names the
// file's own name); where none is found, the PictureName of the path as
// typed. Either is cut of the dots and blanks at its end, as the system
// cuts a name it writes. One look-up per path; none for a name with a
// wildcard, which names no one file. A path whose name holds ":" names a
// stream of a file: refused. A file whose name Windows reads as a device
// (NamesDevice) is read through the "\\?\" form of its path, which names
// the file.
UserPicture ReadUserPicture(const VString& path);

// The names under which the page addresses its pictures and the run writes
// them into the pictures folder, so that each picture shows where it
// belongs and no file the settings name is written over. The user's files
// are every file the settings name as a picture (the background, the role
// pictures and the file-type pictures whatever the override, for a path
// naming a stream the file it belongs to), known by their identity on
// disk, so that no spelling, drive letter, link or short name hides one.
// Every name of the pictures folder that such a file holds (the page's
// folder for the menu script) is the user's: a picture of the user's that
// is itself the file there is used in place and nothing is written under
// its name; a program picture the run writes (and the menu script) keeps
// its own name unless the user holds it; it then gets "name (2).ext"
// (numbered as below) where the page refers to it, and is not written
// where the page never does (folder.gif, urlchg.gif, project.gif). Any
// other picture of the user's (the background, then with override the role
// pictures in their order, then the file-type pictures in the list's
// order) is read once (ReadUserPicture) and keeps the name found unless a
// file of the run, the page beside it, a file of the user's, or an earlier
// picture of the user's, another file, bears that name (compared as the
// file system compares names: "Same.gif" is "same.gif"), or the name could
// be read as another file's short name (an 8.3 name holding "~") or as a
// device (NamesDevice); it then gets "name (2).ext", "name (3).ext" and so
// on, the first that is neither taken nor any picture's own name (a name
// Windows reads as a device, "con.txt.gif", gets "con (2).txt.gif"). A role
// picture takes the place of its role's standard picture, which the run
// then does not write, so it keeps that name. One file chosen several times
// (its paths compared as SamePath does) is one picture, under the name it
// got first. A picture that is the page itself cannot be read as one. A run
// works the names out once, before it writes anything, and hands them to
// the listing and to the pictures step alike.
class PictureNames {
public:
    // Works the names out for the choices and the file-type pictures
    // (fileImages: key a file type, value the picture's path; none when
    // null), reading each picture's path once.
    void Build(const PictureChoices& choices, const VCommandParameterPairList* fileImages);
    // Whether Build was last run for this list at its present length.
    bool BuiltFor(const VCommandParameterPairList& fileImages) const
    {
        return list == &fileImages && listCount == fileImages.count;
    }
    // Whether the user's own picture stands for the role: override on and a
    // picture with a name chosen (one without a name is never copied).
    bool OwnPicture(int role) const { return role >= 0 && role < static_cast<int>(kPictureRoles) && own[role]; }
    // Whether the run writes the program's picture kProgramPictures[index]:
    // a file-type icon when all files are listed, a role's standard picture
    // unless the user's own picture stands for the role, any other always;
    // none that the page never refers to where a file of the user's bears
    // its name.
    bool Writes(size_t index) const { return index < kProgramPictureCount && writes[index]; }
    // The name under which the run writes kProgramPictures[index].
    const VString& ProgramName(size_t index) const { return programNames[index]; }
    // The same for a program picture given by its file name (that of
    // kProgramPictures); the file name itself for any other.
    VString ProgramName(const wchar_t* file) const;
    // The names of the badge and of the menu script.
    const VString& Badge() const { return badge; }
    const VString& MenuScript() const { return menuScript; }
    // The file name the page uses for the role: the user's picture under the
    // name given it, or the standard picture.
    const VString& Role(int role) const { return roles[role]; }
    // The user's picture for the role (its name as given: Role).
    const UserPicture& RolePicture(int role) const { return rolePictures[role]; }
    // The background picture's name; empty when there is none.
    const VString& Background() const { return background.name; }
    const UserPicture& BackgroundPicture() const { return background; }
    // The name of a pair of the list: empty for a picture without a name,
    // which is not copied.
    VString NameOf(const VCommandParameterPair& pair) const;
    // The picture of a pair of the list; null for a pair Build did not see.
    const UserPicture* PictureOf(const VCommandParameterPair& pair) const;
    // How many of the pictures the run would copy were refused (streams),
    // and the path of the first, as typed.
    size_t Refused() const { return refused; }
    const VString& FirstRefused() const { return firstRefused; }
    // Whether the file at path, whose index (GetFileIndex; 0 where the
    // system gives none) is given, is one of the user's files: a run never
    // writes it. Told by the index (a file of another volume that shares it
    // counts too, on the safe side), or by the path where there is none.
    bool IsUsersFile(const VString& path, uint64_t index) const;

private:
    // pageIndex: the page's as it stands (0: none there).
    void ReadPictures(const PictureChoices& choices, const VCommandParameterPairList* fileImages,
                      const RunFolder& pictures, uint64_t pageIndex);
    // Notes the file (as read: FileOfPicturePath) as the user's; answers its
    // index (0: none, or no file there).
    uint64_t NoteUsersFile(const VString& file, const RunFolder& pictures);

    bool includeAllFiles = false;
    bool own[kPictureRoles] = {};
    bool writes[kProgramPictureCount] = {};
    VString programNames[kProgramPictureCount];
    bool programRenamed = false;
    VString badge;
    VString menuScript;
    VString roles[kPictureRoles];
    UserPicture rolePictures[kPictureRoles];
    UserPicture background;
    size_t refused = 0;
    VString firstRefused;
    const VCommandParameterPairList* list = nullptr;
    int32_t listCount = -1;
    // The file-type pictures, by their pair.
    std::unordered_map<const VCommandParameterPair*, UserPicture> fileTypePictures;
    // The user's files by index, and the paths read (folded) with the index
    // read (0: none), each read once.
    std::unordered_set<uint64_t> usersFiles;
    std::unordered_map<std::wstring, uint64_t> pathsRead;
    // Those whose index could not be read (missing, or on a volume that
    // gives none), by folded canonical path.
    std::unordered_set<std::wstring> unindexedFiles;
    std::wstring picturesFolderKey;  // the pictures folder, folded canonical
    // The other folders files are named in, by folded canonical path: one
    // listed once a second file is named there, so that many names in a
    // folder cost one listing, where opening each costs a search of it.
    struct NamedFolder {
        uint32_t named = 0;
        RunFolder listing;
    };
    std::unordered_map<std::wstring, NamedFolder> namedFolders;
};

// A picture address: folder, "/" and file name (no second "/" after a folder
// that ends with one, such as the root "/"); just the file name when the
// folder is empty (the pictures then lie beside the page). When that makes
// an absolute Windows path, the address is its FileUrl; a relative address
// stays as it is. Not escaped.
VString PictureAddress(const VString& folder, const VString& fileName);

// Where an image path leads from the page pagePath when it is rooted, as
// the folder the pictures are written to, "\" as separator and one "\" at
// its end:
//   "X:", "X:\" and "X:rest" -> "X:\" and "X:\rest\" (a path relative to a
//     drive's current folder would lead elsewhere for every process and
//     cannot be addressed from a page, so it is taken from the drive's root);
//   "\rest" -> rest on the page's drive, or on its share for a page on
//     "\\server\share\..." (where a browser resolves "/rest" from the page);
//     as it is when the page path names neither; a page path in the "\\?\"
//     form lies on the drive or share it names; separators without a
//     server after them ("\\") count as one;
//   "\\server\share\rest" and a device form ("\\?\Y:\rest", "\??\Y:\rest",
//     "\\.\Y:\rest") -> as it is.
// "/" counts as "\". Empty for a relative image path: it lies below the
// page's folder.
VString RootedImageFolder(const wchar_t* imagePath, const wchar_t* pagePath);

// The image folder as the page's picture addresses begin with it (the folder
// of PictureAddress), so that each leads to the file the run writes: a
// relative image path as it is; "\rest" on a page that names no server as
// "/rest" with "/" between its folders, and the page's root as "/" (a
// browser keeps the page's drive for "/rest"); any other rooted path as
// RootedImageFolder gives it without the final "\", which PictureAddress
// turns into a file URL.
VString PictureFolder(const wchar_t* imagePath, const wchar_t* pagePath);

// Whether the path names its drive ("C:\", "C:/"), its server ("\\server",
// "//server") or a device ("\??\C:\"). The page writes such paths as file
// URLs: a browser reads "C:" as a scheme.
bool IsAbsoluteWindowsPath(const wchar_t* path);

// The file URL of an absolute Windows path: "file:///C:/..." or
// "file://server/share/...", every "\" turned into "/" and the rest
// percent-encoded by PercentEncodePath. A path in a device form ("\\?\",
// "\??\", "\\.\") gives the URL of the drive or share it names. Not escaped
// for markup.
VString FileUrl(const wchar_t* path);

// The address of a link to a file (a "file://" or relative link): every
// unit but letters, digits, the path separators "\" and "/" and
// -._~!$&'()*+,;=:@ is percent-encoded as UTF-8 bytes, so that "#", "%",
// "?", a blank or a letter beyond ASCII in a name leads to that file (a
// lone surrogate counts as U+FFFD). Not escaped for markup ("&" stays).
VString PercentEncodePath(const wchar_t* path);
