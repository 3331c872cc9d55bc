// The picture of an other file's item, chosen by the file's extension: the
// user's own picture for the type, or one of the standard pictures.
#pragma once

#include <cstddef>

#include "ListDir.h"
#include "PairList.h"
#include "VString.h"

// One row of the standard table: an extension without its dot and the
// picture file for it.
struct FileTypeImage {
    const wchar_t* extension;
    const wchar_t* picture;
};

// The standard pictures by extension, in look-up order.
extern const FileTypeImage builtInFileImages[];
extern const size_t builtInFileImageCount;

// The picture file that the table gives for a type (compared as a whole,
// ignoring case), or "file.gif" for an empty or unknown type.
const wchar_t* FindBuiltInFileImage(const wchar_t* fileTypeKey);

// The picture file name for an extension given with its leading dot: with
// overrideImage, the first pair of fileImages whose key equals the type
// (ignoring case) gives the name the run's naming gives its picture
// (ListDir::PictureNamesFor); otherwise, or when that name is empty, the
// standard table's picture, under the name the run writes it (the same
// naming). Not escaped.
VString ChooseFileTypePicture(const ListDir& listDir, const VString& extension,
                              const VCommandParameterPairList& fileImages);
