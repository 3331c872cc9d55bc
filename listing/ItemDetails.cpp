/*
 * Builds the text of file tooltips and the names items show. MakeDateTimeText converts a
 * last-write time to local time, through a LocalTimeRules object when one is given, and formats
 * the short date and 24-hour time into one buffer. LocalTimeRules keeps the zone rules of each
 * year it has seen, plus the text of the last second it formatted, so files saved together are
 * formatted once. EntryFileData takes the folder search's data or looks the file up by path, and
 * MakeFileDetails joins the size and date lines from it.
 */
#include "ItemDetails.h"

#include <cwchar>

#include "ListItems.h"

namespace {

constexpr int kPartBufferSize = 1024;

// The local time of a UTC moment (given both ways) by the given rules
// (null: the system's current ones).
bool ConvertToLocal(const TIME_ZONE_INFORMATION* zone, const FILETIME& fileTime, const SYSTEMTIME& utc,
                    SYSTEMTIME& local)
{
    // Converts by the given rules; if that fails, falls back on the system's file-time conversion,
    // which needs the FILETIME as well as the SYSTEMTIME.
    if (SystemTimeToTzSpecificLocalTime(zone, &utc, &local))
        return true;
    FILETIME localFileTime{};
    return FileTimeToLocalFileTime(&fileTime, &localFileTime) && FileTimeToSystemTime(&localFileTime, &local);
}

// The text of FormatFileDateTime, made afresh.
VString MakeDateTimeText(const FILETIME& fileTime, bool showDate, bool showTime, LocalTimeRules* rules)
{
    VString text;
    if (!showDate && !showTime)
        return text;
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    // With rules, ToLocal makes its own UTC time, so utc is only filled on the path without rules.
    const bool converted = rules ? rules->ToLocal(fileTime, local)
                                 : FileTimeToSystemTime(&fileTime, &utc) && ConvertToLocal(nullptr, fileTime, utc, local);
    if (!converted)
        return text;

    // Both parts side by side in one buffer, then one copy.
    wchar_t parts[2 * kPartBufferSize + 1];
    int used = 0;
    if (showDate) {
        // The count includes the terminating null, so a 10-character date returns 11 and used
        // becomes 10; a failure returns 0 and leaves the date out.
        const int written = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, parts, kPartBufferSize);
        used = written > 0 ? written - 1 : 0;
    }
    if (showTime) {
        // The time starts one unit past the date, leaving room for the blank that replaces the
        // date's null. With used 10 and "13:45", time is parts + 11, written is 6 and used becomes
        // 16.
        wchar_t* time = parts + used + (used > 0 ? 1 : 0);
        const int written =
            GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_FORCE24HOURFORMAT, &local, nullptr, time, kPartBufferSize);
        // A time that fails or comes out empty keeps used at the date's length, so the text is the
        // date alone.
        if (written > 1) {
            if (used > 0)
                parts[used] = L' ';
            used = static_cast<int>(time - parts) + written - 1;
        }
    }
    if (used > 0)
        text.Assign(parts, static_cast<uint32_t>(used));
    return text;
}

}  // namespace

const LocalTimeRules::Year& LocalTimeRules::RulesFor(WORD year)
{
    // A linear search: a page meets few distinct years.
    for (const Year& known : years) {
        if (known.year == year)
            return known;
    }
    Year rules{};
    rules.year = year;
    // When the system gives no rules for the year, known is false and ConvertToLocal gets null, so
    // the current rules apply.
    rules.known = GetTimeZoneInformationForYear(year, nullptr, &rules.zone) != FALSE;
    years.push_back(rules);
    // The reference stays valid only until the next push_back; ToLocal uses it at once.
    return years.back();
}

bool LocalTimeRules::ToLocal(const FILETIME& fileTime, SYSTEMTIME& local)
{
    SYSTEMTIME utc{};
    if (!FileTimeToSystemTime(&fileTime, &utc))
        return false;
    const Year& rules = RulesFor(utc.wYear);
    return ConvertToLocal(rules.known ? &rules.zone : nullptr, fileTime, utc, local);
}

const VString& LocalTimeRules::DateTimeText(const FILETIME& fileTime, bool showDate, bool showTime)
{
    // Neither the conversion (whole minutes) nor the formats (no part below
    // a second) tell two moments of one second apart. The times that cannot
    // be converted (from 2^63 on) share a second with some that can: they
    // are neither kept nor answered from what is kept.
    constexpr uint64_t kTicksPerSecond = 10000000;
    // Joins the two halves into one count of 100-nanosecond ticks.
    const uint64_t ticks = (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
    const uint64_t second = ticks / kTicksPerSecond;
    // The shown parts are part of the key, so a date-only text never answers a date-and-time
    // request.
    const unsigned parts = (showDate ? 1u : 0u) | (showTime ? 2u : 0u);
    const bool convertible = ticks < (uint64_t{1} << 63);
    if (convertible && textKept && textSecond == second && textParts == parts)
        return text;
    text = MakeDateTimeText(fileTime, showDate, showTime, this);
    // After an unconvertible time, textKept is false and the next call formats afresh.
    textKept = convertible;
    textSecond = second;
    textParts = parts;
    return text;
}

VString FormatFileDateTime(const WIN32_FIND_DATAW& findData, bool showDate, bool showTime, LocalTimeRules* rules)
{
    // Copies the kept text, which the next DateTimeText call replaces.
    if (rules != nullptr)
        return VString(rules->DateTimeText(findData.ftLastWriteTime, showDate, showTime));
    return MakeDateTimeText(findData.ftLastWriteTime, showDate, showTime, nullptr);
}

VString FormatFileSize(uint64_t bytes)
{
    // double, not long double: the run-time's printf cannot print the latter.
    wchar_t buffer[64];
    // Each unit applies from 1024 of it: 1536 bytes gives "1.50 KB". Below 1024, %.2u pads to two
    // digits, so 5 gives "05".
    if (bytes >= (uint64_t{1} << 30))
        std::swprintf(buffer, 64, L"Size: %.2f GB", static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
    else if (bytes >= (uint64_t{1} << 20))
        std::swprintf(buffer, 64, L"Size: %.2f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    else if (bytes >= 1024)
        std::swprintf(buffer, 64, L"Size: %.2f KB", static_cast<double>(bytes) / 1024.0);
    else
        std::swprintf(buffer, 64, L"Size: %.2u Bytes", static_cast<unsigned>(bytes));
    return VString(buffer);
}

namespace {

// The find data that carry the same attributes, times and size.
void FillFindData(const WIN32_FILE_ATTRIBUTE_DATA& data, WIN32_FIND_DATAW& findData)
{
    findData = WIN32_FIND_DATAW{};
    findData.dwFileAttributes = data.dwFileAttributes;
    findData.ftCreationTime = data.ftCreationTime;
    findData.ftLastAccessTime = data.ftLastAccessTime;
    findData.ftLastWriteTime = data.ftLastWriteTime;
    findData.nFileSizeHigh = data.nFileSizeHigh;
    findData.nFileSizeLow = data.nFileSizeLow;
}

}  // namespace

bool LookUpFile(const wchar_t* path, WIN32_FIND_DATAW& findData)
{
    if (!path || !*path)
        return false;
    // The attributes call answers from the file's own record: no search
    // handle to open and close, many times cheaper per file.
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    // Fails when the path does not exist or cannot be read; findData is then left unchanged.
    if (!GetFileAttributesExW(LongPathForm(path).String(), GetFileExInfoStandard, &attributes))
        return false;
    FillFindData(attributes, findData);
    const wchar_t* name = std::wcsrchr(path, L'\\');
    name = name != nullptr ? name + 1 : path;
    // FillFindData zeroed cFileName, so copying at most MAX_PATH - 1 units keeps its last unit a
    // null.
    std::wcsncpy(findData.cFileName, name, MAX_PATH - 1);
    return true;
}

bool EntryFileData(const ListEntry& entry, WIN32_FIND_DATAW& findData)
{
    // Entries without search data are read again by path.
    if (entry.found == nullptr)
        return LookUpFile(entry.entryPath.Buffer(), findData);
    FillFindData(*entry.found, findData);
    return true;
}

VString MakeFileDetails(const ListDir& listDir, const ListEntry& entry)
{
    VString details;
    // The line break is added whenever the name shows, even if no detail follows.
    if (listDir.showFileName)
        details.AppendChar(L'\n');
    if (!listDir.incAltText || !(listDir.showFileSize || listDir.showFileDate || listDir.showFileTime))
        return details;

    WIN32_FIND_DATAW findData;
    if (!EntryFileData(entry, findData))
        return details;
    if (listDir.showFileSize) {
        const uint64_t size = (static_cast<uint64_t>(findData.nFileSizeHigh) << 32) | findData.nFileSizeLow;
        details.Append(FormatFileSize(size).Buffer());
    }
    if (listDir.showFileDate || listDir.showFileTime) {
        if (listDir.showFileSize)
            details.AppendChar(L'\n');
        details.Append(L"Updated: ");
        const VString& when =
            listDir.localTimes.DateTimeText(findData.ftLastWriteTime, listDir.showFileDate, listDir.showFileTime);
        // Appends the kept text by length, without the copy FormatFileDateTime would make.
        details.Append(when.Buffer(), 0, when.GetLength());
    }
    return details;
}

namespace {

// Where the entry's file name starts in its path (after the last "\").
const wchar_t* FileNameStart(const VString& path)
{
    const wchar_t* text = path.String();
    const wchar_t* slash = std::wcsrchr(text, L'\\');
    return slash != nullptr ? slash + 1 : text;
}

}  // namespace

TextRange ItemNameRange(const ListEntry& entry)
{
    const wchar_t* fileName = FileNameStart(entry.entryPath);
    const size_t nameLength = std::wcslen(fileName);
    const size_t extensionLength = entry.entryParts.extension.GetLength();
    // With no extension, or one as long as the whole name, the whole name is used; otherwise the
    // extension's length is cut from the end.
    if (extensionLength == 0 || extensionLength >= nameLength)
        return {fileName, static_cast<uint32_t>(nameLength)};
    return {fileName, static_cast<uint32_t>(nameLength - extensionLength)};
}

VString ItemName(const ListEntry& entry)
{
    const TextRange name = ItemNameRange(entry);
    VString text;
    if (name.length > 0)
        text.Assign(name.text, name.length);
    return text;
}

VString ItemNameWithExtension(const ListEntry& entry)
{
    return VString(FileNameStart(entry.entryPath));
}
