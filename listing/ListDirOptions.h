// The page options that the listing works from: the part of the page job's
// options that reaches the listing whole (a job's options derive from it),
// and what a listing is made from.
#pragma once

#include <array>

#include "LinkedList.h"
#include "PictureName.h"
#include "VString.h"

struct ListDirOptions {
    bool foldersFirst = false;
    // The image path: where the pictures go and how the page addresses them.
    VString iconPath;
    bool sortedOutput = false;
    bool includeURL = false;
    VString target;  // link target frame; empty: none
    bool includeAllFiles = false;
    bool suppressLinks = false;
    bool textOnly = false;
    bool includeHidden = false;
    bool incAltText = false;
    bool incSubFolders = false;
    VString fileTypes;  // patterns separated by ";"
    VString animation;  // "None", "Folder" or "Menu" (any case)
    bool overrideImage = false;
    std::array<VString, 4> images;  // heading, closed folder, open folder, shortcut
    // The background picture, whose name the pictures' names keep free.
    VString bgImage;
    bool relativeLinks = false;
    VString omitPattern;  // patterns separated by ";"
    bool showExtension = false;
    bool showFileSize = false;
    bool showFileDate = false;
    bool showFileTime = false;
    bool showFileName = false;
    bool expandAll = false;
    bool twoColumn = false;
    bool topLink = false;
    // Full folder paths to leave out, in any spelling; null means the
    // process-wide omitFolders. Not owned: it must outlive the ListDir.
    const VSortedStringLinkedList* omitFolders = nullptr;
    // The names of the run's pictures, worked out once for the run (with
    // the file-type pictures handed to WriteFolderLevel), so that the page
    // addresses the files the pictures step writes; null: the listing
    // names them itself. Not owned: it must outlive the ListDir.
    const PictureNames* pictureNames = nullptr;
};
