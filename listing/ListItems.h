// The item steps of the folder listing: the values the level writer makes
// for every entry, one writer per kind of entry, and the small pieces of
// markup that several items share.
#pragma once

#include <cstdint>

#include "ListDir.h"
#include "PairList.h"
#include "Path.h"
#include "PictureName.h"
#include "VString.h"

// Values of one entry, made by WriteFolderLevel in this order before the
// entry's item step runs.
struct ListEntry {
    ListEntry(VString& root, VCommandParameterPairList& images) : rootPrefix(root), fileImages(images) {}

    VString entryPath;       // full path: folder, "\", name as found on disk
    VString itemId;          // itemLevel "_" itemCounter, e.g. "1_7"
    VPathParser entryParts;  // parsed entryPath: name, extension (with ".")
    uint32_t itemLevel = 1;  // 1 for the items of the top level
    VString& rootPrefix;     // input folder + "\"; the same on every level
    VCommandParameterPairList& fileImages;  // the job's file-type pictures
    // What the folder search reported of the entry (attributes, times,
    // size); null for an entry made otherwise, whose data are then looked
    // up afresh.
    const WIN32_FILE_ATTRIBUTE_DATA* found = nullptr;
};

// ---- item steps, called by WriteFolderLevel -----------------------------

// A sub-folder: registers its id in listDir.folderIds, writes the item and,
// outside the Menu style, lists the sub-folder right after it.
void WriteFolderItem(ListDir& listDir, const ListEntry& entry);

// A ".url" file: reads its url and writes a link item, or comments.
void WriteShortcutItem(const ListDir& listDir, const ListEntry& entry);
// Reads a shortcut file as WriteShortcutItem does: pairs set to ascending
// order, only the url line that counts kept (the last, or that of the
// Unicode section). False when the file cannot be opened or holds no line,
// or memory ran short (outOfMemory set).
bool ReadShortcutFile(const wchar_t* path, VCommandParameterPairList& pairs, bool* outOfMemory = nullptr);

// A ".ini" file: reads cdfurl/url and logo/widelogo and writes a picture
// link item, or nothing.
void WriteChannelItem(const ListDir& listDir, const ListEntry& entry);
// Reads a channel file as WriteChannelItem does: pairs set to ascending
// order, of each of the four keys only the line that counts (the last)
// kept. False when the file cannot be opened or holds no line.
bool ReadChannelFile(const wchar_t* path, VCommandParameterPairList& pairs);

// Any other file, with includeAllFiles set: the details text for the
// tooltip (size, "Updated: " date and time), starting with "\n" when
// showFileName is set.
VString MakeFileDetails(const ListDir& listDir, const ListEntry& entry);

// Any other file, with includeAllFiles set: the start of its picture
// element, `<img src="` + image folder + "/" + picture file.
VString MakeFilePicture(const ListDir& listDir, const ListEntry& entry);

// Any other file: the item (includeAllFiles set; detailsText and
// pictureText made by the two steps above), or only a path comment
// outside the Menu style (includeAllFiles clear; the two texts are empty).
void WriteOtherFileItem(const ListDir& listDir, const ListEntry& entry, const VString& detailsText,
                        const VString& pictureText);

// ---- shared pieces ------------------------------------------------------

// "<!-- " + path + " -->\n" into pageStream. Runs of "-" in the path are
// broken up by blanks ("a--b" gives "a- -b") and units XML does not allow
// are dropped, so that the comment stays well-formed. The caller decides
// whether the style wants the comment.
void WritePathComment(const VString& path);
// The text that WritePathComment puts between "<!-- " and " -->".
VString MakeCommentText(const VString& path);

// The escaped address of a role's picture (PictureRole), the standard or the
// user's one: PictureAddress of iconPath and the name PictureNames gives it
// (PictureName.h). Ready to stand in an attribute value.
VString MakePictureAddress(const ListDir& listDir, int role);

// The start tag of a shortcut, channel or other-file item: `<div id="item`
// + itemId + `" class="menuItem"`, in the Menu style
// ` onmouseover="highlight(this)"`, then, when tooltip is not null,
// ` title="` + tooltip + `"` (escaped already), then ">".
void WriteItemStart(const ListDir& listDir, const ListEntry& entry, const VString* tooltip);

// The picture of a shortcut or channel item: `<img src="` + address +
// `" border="0" hspace="4" alt="` + alt + `" />`, both escaped already.
void WriteItemPicture(const wchar_t* address, const wchar_t* alt);

// The start tag of an item link: `<a href="` + the escaped address + `"`,
// then ` target="` + the escaped target frame name + `"` when
// listDir.target is not empty, then ">".
void WriteLinkStart(const ListDir& listDir, const VString& address);
