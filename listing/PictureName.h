// How the page names and addresses its pictures and the local files it links
// to. The listing and the page frame share these rules, so that every
// picture the page refers to is one that the image folder receives, and
// every local path reaches the page in one form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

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
};
extern const ProgramPicture kProgramPictures[];
extern const size_t kProgramPictureCount;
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
    VString images[kPictureRoles];  // heading, closed folder, open folder, link
};

// The names under which the page addresses its pictures and the run writes
// them into the pictures folder, so that each picture shows where it
// belongs. Every program picture the run writes (and the menu script, which
// may share the folder) keeps its own name. A picture of the user's (the
// background, then with override the role pictures in their order, then the
// file-type pictures in the list's order) keeps its PictureName unless a
// program picture the run writes or an earlier picture of the user's, another
// file, bears that name (compared as the file system compares names:
// "Same.gif" is "same.gif"); it then gets "name (2).ext", "name (3).ext" and
// so on, the first that is neither taken nor any picture's own name. A role
// picture takes the place of its role's standard picture, which the run then
// does not write, so it keeps that name. One file chosen several times (its
// paths compared as SamePath does) is one picture, under the name it got
// first.
class PictureNames {
public:
    // Works the names out for the choices and the file-type pictures
    // (fileImages: key a file type, value the picture's path; none when
    // null). The names of the background and the roles do not depend on
    // fileImages.
    void Build(const PictureChoices& choices, const VCommandParameterPairList* fileImages);
    // Whether Build was last run for this list at its present length.
    bool BuiltFor(const VCommandParameterPairList& fileImages) const
    {
        return list == &fileImages && listCount == fileImages.count;
    }
    // Whether the user's own picture stands for the role: override on and a
    // picture with a name chosen (one without a name is never copied).
    bool OwnPicture(int role) const { return role >= 0 && role < static_cast<int>(kPictureRoles) && own[role]; }
    // Whether the run writes the program's picture: a file-type icon when
    // all files are listed, a role's standard picture unless the user's own
    // picture stands for the role, any other always.
    bool Writes(const ProgramPicture& picture) const;
    // The file name the page uses for the role: the user's picture under the
    // name given it, or the standard picture.
    const VString& Role(int role) const { return roles[role]; }
    // The background picture's name; empty when there is none.
    const VString& Background() const { return background; }
    // The name of a pair of the list: empty for a picture without a name,
    // which is not copied.
    VString NameOf(const VCommandParameterPair& pair) const;

private:
    bool includeAllFiles = false;
    bool own[kPictureRoles] = {};
    VString roles[kPictureRoles];
    VString background;
    const VCommandParameterPairList* list = nullptr;
    int32_t listCount = -1;
    // The file-type pictures whose name is not their PictureName.
    std::unordered_map<const VCommandParameterPair*, VString> renamed;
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
