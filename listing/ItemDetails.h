// The details of a file that items show in their tooltips: its size and the
// local date and time of its last change.
#pragma once

#include <windows.h>

#include <cstdint>

#include "VString.h"

// The last-write time of the find data as the user's short date and/or
// 24-hour time, in local time (as the file manager shows it). Both parts:
// date, blank, time; neither: empty. A part the system cannot format is
// left out.
VString FormatFileDateTime(const WIN32_FIND_DATAW& findData, bool showDate, bool showTime);

// "Size: 05 Bytes", "Size: 1.50 KB", "Size: 1024.00 MB", "Size: 4.00 GB":
// the unit is chosen by the byte count (multiples of 1024), two decimals.
VString FormatFileSize(uint64_t bytes);

// A fresh look-up of one file (FindFirstFileW, closed at once); false when
// the file cannot be found or the path is empty.
bool LookUpFile(const wchar_t* path, WIN32_FIND_DATAW& findData);

struct ListEntry;

// The name a shortcut or file item shows: the file name without its
// extension. A file without extension shows its whole name, and so does a
// file whose name is only an extension (".profile"); the parser leaves the
// former without a name part and gives the latter its whole name.
VString ItemName(const ListEntry& entry);
// ItemName followed by the extension: the whole file name, with the
// extension shown once even for a name that is only an extension.
VString ItemNameWithExtension(const ListEntry& entry);
