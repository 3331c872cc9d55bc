// The details of a file that items show in their tooltips: its size and the
// local date and time of its last change.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "VString.h"

// The user's time-zone rules, asked of the system once per year (its own
// conversion without given rules asks again at every call, which a page of
// thousands of dates feels), and the last date and time text made. One
// object per page, so that a change of the zone counts from the next page
// on.
class LocalTimeRules {
public:
    // The local time of a UTC file time, by the rules of the moment's year
    // (daylight saving time as it was then). False when the time cannot
    // be converted.
    bool ToLocal(const FILETIME& fileTime, SYSTEMTIME& local);

    // FormatFileDateTime's text of the time by these rules. The text of the
    // last second asked is kept: files saved together share it, and the
    // system's formatting costs more than the rest of an item. Valid until
    // the next call.
    const VString& DateTimeText(const FILETIME& fileTime, bool showDate, bool showTime);

private:
    struct Year {
        WORD year;
        bool known;  // false: the system gave no rules; convert without
        TIME_ZONE_INFORMATION zone;
    };
    const Year& RulesFor(WORD year);
    std::vector<Year> years;

    bool textKept = false;
    uint64_t textSecond = 0;
    unsigned textParts = 0;  // 1: date, 2: time
    VString text;
};

// The last-write time of the find data as the user's short date and/or
// 24-hour time, in local time (as the file manager shows it). Both parts:
// date, blank, time; neither: empty. A part the system cannot format is
// left out. rules: the page's time-zone rules (null: the system's current
// rules, asked afresh); items should use rules->DateTimeText, which makes
// no copy.
VString FormatFileDateTime(const WIN32_FIND_DATAW& findData, bool showDate, bool showTime,
                           LocalTimeRules* rules = nullptr);

// "Size: 05 Bytes", "Size: 1.50 KB", "Size: 1024.00 MB", "Size: 4.00 GB":
// the unit is chosen by the byte count (multiples of 1024), two decimals.
VString FormatFileSize(uint64_t bytes);

// A fresh look-up of one file (FindFirstFileW, closed at once); false when
// the file cannot be found or the path is empty.
bool LookUpFile(const wchar_t* path, WIN32_FIND_DATAW& findData);

struct ListEntry;

// The entry's size and last-write time: the folder search's when the entry
// carries them, else a fresh look-up (LookUpFile). False when neither is
// there.
bool EntryFileData(const ListEntry& entry, WIN32_FIND_DATAW& findData);

// A piece of a text: `length` units from `text` (which need not end there).
struct TextRange {
    const wchar_t* text;
    uint32_t length;
};

// Where the name of ItemName stands in the entry's path.
TextRange ItemNameRange(const ListEntry& entry);

// The name a shortcut or file item shows: the file name without its
// extension. A file without extension shows its whole name, and so does a
// file whose name is only an extension (".profile"); the parser leaves the
// former without a name part and gives the latter its whole name.
VString ItemName(const ListEntry& entry);
// ItemName followed by the extension: the whole file name, with the
// extension shown once even for a name that is only an extension.
VString ItemNameWithExtension(const ListEntry& entry);
