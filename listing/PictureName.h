// How the page names and addresses its pictures. The listing and the page
// frame share these rules, so that every picture the page refers to is one
// that the image folder receives.
#pragma once

#include "VString.h"

// The name under which a user's picture is referred to and copied: the file
// name and extension of the path as stored; empty when the name part is
// empty (a path without any ".", or one ending in "\").
VString PictureName(const wchar_t* path);

// The file name the page uses for a picture role: the user's picture name
// when override is on and that name is not empty; otherwise standardFile
// (a user's picture without a name is never copied, so it counts as not
// chosen).
VString ChoosePictureName(bool overrideImage, const VString& userPicture, const wchar_t* standardFile);

// A picture address: folder, "/" and file name; just the file name when the
// folder is empty (the pictures then lie beside the page). Not escaped.
VString PictureAddress(const VString& folder, const VString& fileName);
