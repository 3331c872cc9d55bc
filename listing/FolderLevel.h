// The folder-level writer: one level of the page's listing, and through
// recursion every level below it, written into pageStream.
#pragma once

#include <cstdint>

#include "ListDir.h"
#include "PairList.h"
#include "VString.h"

// Writes the level of folderPath: its container, one item per entry, and
// the levels below. A folder that cannot be searched, or lies more than
// listDir.deepestLevel levels below the top, lists as a level without
// entries and is noted in listDir (NoteUnlistedFolder). rootPrefix is the
// input folder followed by "\" and is passed unchanged to every level, like
// fileImages. level is 0 for the top call. folderAttributes: the folder's
// attributes from the search that found it (INVALID_FILE_ATTRIBUTES: not
// known, asked when needed). Always true.
bool WriteFolderLevel(ListDir& listDir, VString folderPath, VString& rootPrefix,
                      VCommandParameterPairList& fileImages, uint32_t level,
                      DWORD folderAttributes = INVALID_FILE_ATTRIBUTES);
