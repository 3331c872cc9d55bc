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

// The names under which the user's file-type pictures (the values of
// fileImages: their paths) go into the pictures folder, and by which the
// page refers to them. A picture keeps its PictureName unless an earlier
// picture of the list, another file, bears that name (names compared as the
// file system compares them: "Same.gif" is "same.gif"); it then gets
// "name (2).ext", "name (3).ext" and so on, the first that no picture of
// the list, no name given before and none of the user's role pictures
// bears. One file named by several types (its paths compared as SamePath
// does) is one picture, under the name the first of them gives it.
class FileTypePictureNames {
public:
    // Works the names out for the list as it stands; roles are the user's
    // role pictures (empty ones name nothing), whose names are kept free.
    void Build(const VCommandParameterPairList& fileImages, const VString* roles, size_t roleCount);
    // Whether Build was last run for this list at its present length.
    bool BuiltFor(const VCommandParameterPairList& fileImages) const
    {
        return list == &fileImages && listCount == fileImages.count;
    }
    // The name of a pair of that list: empty for a picture without a name,
    // which is not copied.
    VString NameOf(const VCommandParameterPair& pair) const;

private:
    const VCommandParameterPairList* list = nullptr;
    int32_t listCount = -1;
    // The pictures whose name is not their PictureName.
    std::unordered_map<const VCommandParameterPair*, VString> renamed;
};

// The file name the page uses for a picture role: the user's picture name
// when override is on and that name is not empty; otherwise standardFile
// (a user's picture without a name is never copied, so it counts as not
// chosen).
VString ChoosePictureName(bool overrideImage, const VString& userPicture, const wchar_t* standardFile);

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
