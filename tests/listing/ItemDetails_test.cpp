/*
 * Checks the text the listing writes about a file. FormatFileSize picks a unit from the byte
 * count, and FormatFileDateTime turns a UTC write time into local date and time text, either with
 * no LocalTimeRules or with one that keeps text between calls. ItemName cuts a path to its name,
 * and MakeFileDetails joins a size line and an "Updated:" line as ListDirOptions asks. Expected
 * dates and times are built with ShortDate and Time24 from the local moment, so the checks never
 * assume one date format. Tests that need a given zone, sparse files or a real file on disk skip
 * under SKIP_OR_FAIL_UNDER_CI where these are missing.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "ItemDetails.h"
#include "ListItems.h"
#include "TestTree.h"

// Counts under 100 bytes pad to two digits ("05"), and 1023 still reads as bytes. The unit changes
// only at an exact power of 1024, so 1048575 bytes shows as 1023.999 KB rounded to "1024.00 KB",
// not as MB. GB is the largest unit, so 3000 GiB stays in GB.
TEST(FileSizeText, UnitIsChosenByTheByteCount)
{
    struct Case {
        uint64_t bytes;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {0, L"Size: 00 Bytes"},
        {5, L"Size: 05 Bytes"},
        {99, L"Size: 99 Bytes"},
        {1023, L"Size: 1023 Bytes"},
        {1024, L"Size: 1.00 KB"},
        {1536, L"Size: 1.50 KB"},
        {1048575, L"Size: 1024.00 KB"},
        {1048576, L"Size: 1.00 MB"},
        {1073741823, L"Size: 1024.00 MB"},
        {1073741824, L"Size: 1.00 GB"},
        {uint64_t{4} << 30, L"Size: 4.00 GB"},
        {(uint64_t{11} << 30) / 2, L"Size: 5.50 GB"},
        {uint64_t{3000} << 30, L"Size: 3000.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(FormatFileSize(c.bytes)), c.expected) << c.bytes;
}

namespace {

// Seconds and milliseconds stay zero, so each moment falls on a whole minute.
SYSTEMTIME Moment(WORD year, WORD month, WORD day, WORD hour, WORD minute)
{
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    return time;
}

// Only ftLastWriteTime is filled. EXPECT_TRUE lets a date that cannot convert mark the test failed
// without stopping it.
WIN32_FIND_DATAW WrittenAtUtc(const SYSTEMTIME& utc)
{
    WIN32_FIND_DATAW findData{};
    EXPECT_TRUE(SystemTimeToFileTime(&utc, &findData.ftLastWriteTime));
    return findData;
}

// The zone that CTest gives this program (TZ, which Wine takes from the
// Unix side): Central European time, UTC+1, and UTC+2 from the last Sunday
// of March 01:00 UTC to the last Sunday of October 01:00 UTC.
bool CentralEuropeanZone()
{
    TIME_ZONE_INFORMATION zone{};
    // Bias is the minutes added to local time to reach UTC, so -60 means UTC+1. DaylightBias adds
    // a further -60, giving UTC+2 in summer.
    return GetTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID && zone.Bias == -60 && zone.DaylightBias == -60 &&
           zone.DaylightDate.wMonth == 3 && zone.StandardDate.wMonth == 10;
}

}  // namespace

TEST(FileDateTimeText, LocalTimeOnEachSideOfADaylightSavingChange)
{
    // The local times below hold only in this zone.
    if (!CentralEuropeanZone())
        SKIP_OR_FAIL_UNDER_CI("the time zone is not the one CTest sets (TZ=CET-1CEST,M3.5.0,M10.5.0/3)");

    struct Case {
        const char* what;
        SYSTEMTIME utc;
        SYSTEMTIME local;  // as a wall clock in Berlin showed it
    };
    // At 01:00 UTC on 2021-03-28 local clocks jump from 02:00 to 03:00, so 01:30 UTC shows as
    // 03:30. In October, 00:30 and 01:30 UTC both show 02:30, once in summer time and once in
    // winter time.
    const Case cases[] = {
        {"before the spring change", Moment(2021, 3, 28, 0, 30), Moment(2021, 3, 28, 1, 30)},
        {"after the spring change", Moment(2021, 3, 28, 1, 30), Moment(2021, 3, 28, 3, 30)},
        {"summer, next local day", Moment(2021, 3, 31, 22, 30), Moment(2021, 4, 1, 0, 30)},
        {"before the autumn change", Moment(2021, 10, 31, 0, 30), Moment(2021, 10, 31, 2, 30)},
        {"after the autumn change", Moment(2021, 10, 31, 1, 30), Moment(2021, 10, 31, 2, 30)},
        {"winter, next local day", Moment(2020, 12, 31, 23, 30), Moment(2021, 1, 1, 0, 30)},
        {"another year's spring change", Moment(2001, 3, 25, 1, 30), Moment(2001, 3, 25, 3, 30)},
    };
    LocalTimeRules pageRules;
    for (const Case& c : cases) {
        const WIN32_FIND_DATAW findData = WrittenAtUtc(c.utc);
        const std::wstring date = ShortDate(c.local);
        const std::wstring time = Time24(c.local);
        ASSERT_FALSE(date.empty());
        ASSERT_FALSE(time.empty());
        // Each case runs once with no rules and once with a single rules object shared across all
        // cases. This shows that text kept from an earlier case never appears for a later one.
        for (LocalTimeRules* rules : {static_cast<LocalTimeRules*>(nullptr), &pageRules}) {
            EXPECT_EQ(Text(FormatFileDateTime(findData, true, true, rules)), date + L" " + time) << c.what;
            EXPECT_EQ(Text(FormatFileDateTime(findData, true, false, rules)), date) << c.what;
            EXPECT_EQ(Text(FormatFileDateTime(findData, false, true, rules)), time) << c.what;
            // With neither part asked for, the text is empty.
            EXPECT_EQ(Text(FormatFileDateTime(findData, false, false, rules)), L"") << c.what;
        }
    }
}

TEST(FileDateTimeText, KeptTextIsTheTextOfTheSameSecondOnly)
{
    // Each time against the text made afresh for it alone, asked in this
    // order of one page's rules: the kept text may serve the same second
    // and parts only.
    const uint64_t lastConvertible = (uint64_t{1} << 63) - 1;
    struct Case {
        const char* what;
        uint64_t ticks;
        bool date, time;
    };
    // Ticks are 100 ns, so one second is 10,000,000 ticks. The base is 00:59:59 UTC.
    SYSTEMTIME utc = Moment(2021, 3, 28, 0, 59);
    utc.wSecond = 59;
    FILETIME base{};
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &base));
    // Joins the two 32-bit halves into one tick count.
    const uint64_t second = (static_cast<uint64_t>(base.dwHighDateTime) << 32) | base.dwLowDateTime;
    // Adding 9,999,999 ticks stays inside the base second. Subtracting 9,000,000 lands at
    // 00:59:58.1, in the second before. Adding 10,000,000 reaches 01:00:00, which changes the
    // second, the minute and the hour. FileTimeToSystemTime converts only values below 2^63, so
    // lastConvertible + 1 fails. The "and back" case then shows that the failure is not kept.
    const Case cases[] = {
        {"a second", second + 1000000, true, true},
        {"later in that second", second + 9999999, true, true},
        {"the second before", second - 9000000, true, true},
        {"the next second, minute and hour", second + 10000000, true, true},
        {"the same time, date only", second + 10000000, true, false},
        {"the same time, time only", second + 10000000, false, true},
        {"the same time, neither", second + 10000000, false, false},
        {"the last time that converts", lastConvertible, true, true},
        {"its second's time that does not", lastConvertible + 1, true, true},
        {"and back", lastConvertible, true, true},
    };
    LocalTimeRules pageRules;
    for (const Case& c : cases) {
        WIN32_FIND_DATAW findData{};
        // Splits the tick count back into the FILETIME halves.
        findData.ftLastWriteTime.dwLowDateTime = static_cast<DWORD>(c.ticks);
        findData.ftLastWriteTime.dwHighDateTime = static_cast<DWORD>(c.ticks >> 32);
        // A new rules object per case gives text with nothing kept. pageRules is asked the same
        // cases in order, as one page would ask them.
        LocalTimeRules freshRules;
        const std::wstring fresh = Text(FormatFileDateTime(findData, c.date, c.time, &freshRules));
        EXPECT_EQ(Text(pageRules.DateTimeText(findData.ftLastWriteTime, c.date, c.time)), fresh) << c.what;
    }
    // The times around a second's end differ in their text.
    WIN32_FIND_DATAW before{};
    WIN32_FIND_DATAW after{};
    before.ftLastWriteTime = base;
    after.ftLastWriteTime.dwLowDateTime = static_cast<DWORD>(second + 10000000);
    after.ftLastWriteTime.dwHighDateTime = static_cast<DWORD>((second + 10000000) >> 32);
    // 00:59:59 and 01:00:00 lie in different minutes and hours, so their time texts must differ.
    EXPECT_NE(Text(FormatFileDateTime(before, false, true)), Text(FormatFileDateTime(after, false, true)));
}

TEST(ItemNameText, NameWithoutExtensionAndWholeFileName)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* withExtension;
    };
    // Only the last dot of the final path part counts. A dot in a folder name ("Links.old") is
    // ignored, a leading dot (".profile") is kept, and "name." loses only the trailing dot. The
    // extension's case is kept in the whole name.
    const Case cases[] = {
        {L"D:\\Links\\News.url", L"News", L"News.url"},
        {L"D:\\Links\\News.URL", L"News", L"News.URL"},
        {L"D:\\Links\\a.b.c", L"a.b", L"a.b.c"},
        {L"D:\\Links\\Makefile", L"Makefile", L"Makefile"},
        {L"D:\\Links.old\\Makefile", L"Makefile", L"Makefile"},
        {L"D:\\Links\\.profile", L".profile", L".profile"},
        {L"D:\\Links\\name.", L"name", L"name."},
        {L"\\\\srv\\share\\x.pdf", L"x", L"x.pdf"},
    };
    for (const Case& c : cases) {
        TestEntry test(c.path);
        EXPECT_EQ(Text(ItemName(test.entry)), c.name) << Utf8(c.path);
        EXPECT_EQ(Text(ItemNameWithExtension(test.entry)), c.withExtension) << Utf8(c.path);
    }
}

TEST(FileDetailsText, EveryCombinationOfSizeDateAndTime)
{
    TestTree tree;
    const std::wstring path = tree.File(L"report.pdf", std::string(1536, 'x'));
    SYSTEMTIME local{};
    local.wYear = 2020;
    local.wMonth = 12;
    local.wDay = 31;
    local.wHour = 22;
    local.wMinute = 45;
    // Sets the file's write time on disk, so MakeFileDetails reads back this very time.
    const WIN32_FIND_DATAW stamp = FindDataAtLocal(local);
    ASSERT_TRUE(SetLastWriteTime(path, stamp.ftLastWriteTime));
    const std::wstring date = ShortDate(local);
    const std::wstring time = Time24(local);
    const std::wstring size = L"Size: 1.50 KB";

    struct Case {
        bool size, date, time;
        std::wstring details;
    };
    // The size line comes first, then a newline, then "Updated: " with the date and time joined by
    // a space.
    const Case cases[] = {
        {false, false, false, L""},
        {true, false, false, size},
        {false, true, false, L"Updated: " + date},
        {false, false, true, L"Updated: " + time},
        {false, true, true, L"Updated: " + date + L" " + time},
        {true, true, false, size + L"\nUpdated: " + date},
        {true, false, true, size + L"\nUpdated: " + time},
        {true, true, true, size + L"\nUpdated: " + date + L" " + time},
    };
    TestEntry test(path);
    for (const Case& c : cases) {
        for (bool showFileName : {false, true}) {
            ListDirOptions options;
            options.includeAllFiles = true;
            options.incAltText = true;
            options.showFileName = showFileName;
            options.showFileSize = c.size;
            options.showFileDate = c.date;
            options.showFileTime = c.time;
            const ListDir listDir(options);
            // The file name setting puts a newline before the details, even when the details are
            // empty.
            const std::wstring expected = (showFileName ? L"\n" : L"") + c.details;
            EXPECT_EQ(Text(MakeFileDetails(listDir, test.entry)), expected)
                << c.size << c.date << c.time << showFileName;
        }
    }
}

TEST(FileDetailsText, NoLookUpWithoutAltTextAndNothingForAVanishedFile)
{
    TestTree tree;
    const std::wstring present = tree.File(L"a.txt", "abc");
    const std::wstring vanished = tree.Path(L"gone.txt");
    for (bool showFileName : {false, true}) {
        const std::wstring separator = showFileName ? L"\n" : L"";
        ListDirOptions options;
        options.includeAllFiles = true;
        options.showFileName = showFileName;
        options.showFileSize = options.showFileDate = options.showFileTime = true;

        options.incAltText = false;
        const ListDir withoutAlt(options);
        // Without incAltText the file is not looked up, so only the separator remains even though
        // the file exists.
        EXPECT_EQ(Text(MakeFileDetails(withoutAlt, TestEntry(present).entry)), separator);

        options.incAltText = true;
        const ListDir withAlt(options);
        // A file that no longer exists gives only the separator.
        EXPECT_EQ(Text(MakeFileDetails(withAlt, TestEntry(vanished).entry)), separator);
        // rfind(..., 0) == 0 checks that the text starts with the size line. The date that follows
        // is not checked here.
        EXPECT_EQ(Text(MakeFileDetails(withAlt, TestEntry(present).entry)).rfind(separator + L"Size: 03 Bytes\n", 0),
                  0u);
    }
}

TEST(FileDetailsText, SizesBeyondFourGigabytesUseBothHalves)
{
    TestTree tree;
    const std::wstring path = tree.File(L"big.bin");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD ignored = 0;
    // A sparse file needs no disk space for its length. The result is ignored, and only
    // SetEndOfFile decides whether the test goes on.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = (LONGLONG{11} << 30) / 2;  // 5.5 GiB
    const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    if (!sized)
        SKIP_OR_FAIL_UNDER_CI("this file system cannot hold a 5.5 GiB file");

    ListDirOptions options;
    options.includeAllFiles = options.incAltText = options.showFileSize = true;
    const ListDir listDir(options);
    // 5.5 GiB is 5,905,580,032 bytes. Its low 32 bits alone are 1,610,612,736, which would show as
    // "1.50 GB", so this text needs both halves.
    EXPECT_EQ(Text(MakeFileDetails(listDir, TestEntry(path).entry)), L"Size: 5.50 GB");
}
