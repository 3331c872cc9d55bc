#include "ItemDetails.h"

#include <cwchar>

#include "ListItems.h"

namespace {

constexpr int kPartBufferSize = 1024;

// The file time as the user's clock showed it at that moment (the rules of
// daylight saving time of that date, not today's).
bool ToLocalSystemTime(const FILETIME& fileTime, SYSTEMTIME& local)
{
    SYSTEMTIME utc{};
    if (!FileTimeToSystemTime(&fileTime, &utc))
        return false;
    if (SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return true;
    FILETIME localFileTime{};
    return FileTimeToLocalFileTime(&fileTime, &localFileTime) && FileTimeToSystemTime(&localFileTime, &local);
}

}  // namespace

VString FormatFileDateTime(const WIN32_FIND_DATAW& findData, bool showDate, bool showTime)
{
    VString text;
    if (!showDate && !showTime)
        return text;
    SYSTEMTIME local{};
    if (!ToLocalSystemTime(findData.ftLastWriteTime, local))
        return text;

    wchar_t part[kPartBufferSize];
    if (showDate) {
        part[0] = L'\0';
        if (GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, part, kPartBufferSize) > 0)
            text.Append(part);
    }
    if (showTime) {
        part[0] = L'\0';
        if (GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_FORCE24HOURFORMAT, &local, nullptr, part, kPartBufferSize) > 0) {
            if (!text.IsEmpty())
                text.AppendChar(L' ');
            text.Append(part);
        }
    }
    return text;
}

VString FormatFileSize(uint64_t bytes)
{
    // double, not long double: the run-time's printf cannot print the latter.
    wchar_t buffer[64];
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

bool LookUpFile(const wchar_t* path, WIN32_FIND_DATAW& findData)
{
    if (!path || !*path)
        return false;
    findData = WIN32_FIND_DATAW{};
    // The attributes call answers from the file's own record: no search
    // handle to open and close, many times cheaper per file.
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &attributes))
        return false;
    findData.dwFileAttributes = attributes.dwFileAttributes;
    findData.ftCreationTime = attributes.ftCreationTime;
    findData.ftLastAccessTime = attributes.ftLastAccessTime;
    findData.ftLastWriteTime = attributes.ftLastWriteTime;
    findData.nFileSizeHigh = attributes.nFileSizeHigh;
    findData.nFileSizeLow = attributes.nFileSizeLow;
    const wchar_t* name = std::wcsrchr(path, L'\\');
    name = name != nullptr ? name + 1 : path;
    std::wcsncpy(findData.cFileName, name, MAX_PATH - 1);
    return true;
}

VString MakeFileDetails(const ListDir& listDir, const ListEntry& entry)
{
    VString details;
    if (listDir.showFileName)
        details.AppendChar(L'\n');
    if (!listDir.incAltText || !(listDir.showFileSize || listDir.showFileDate || listDir.showFileTime))
        return details;

    WIN32_FIND_DATAW findData;
    if (!LookUpFile(entry.entryPath.Buffer(), findData))
        return details;
    if (listDir.showFileSize) {
        const uint64_t size = (static_cast<uint64_t>(findData.nFileSizeHigh) << 32) | findData.nFileSizeLow;
        details.Append(FormatFileSize(size).Buffer());
    }
    if (listDir.showFileDate || listDir.showFileTime) {
        if (listDir.showFileSize)
            details.AppendChar(L'\n');
        details.Append(L"Updated: ");
        details.Append(FormatFileDateTime(findData, listDir.showFileDate, listDir.showFileTime).Buffer());
    }
    return details;
}

namespace {

// The last component of the entry's path.
VString FileNameOf(const VString& path)
{
    const int32_t slash = path.ReverseFindChar(L'\\');
    return slash < 0 ? VString(path) : path.Mid(static_cast<uint32_t>(slash) + 1);
}

}  // namespace

VString ItemName(const ListEntry& entry)
{
    VString fileName = FileNameOf(entry.entryPath);
    const VString& extension = entry.entryParts.extension;
    const uint32_t nameLength = fileName.GetLength();
    const uint32_t extensionLength = extension.GetLength();
    if (extensionLength == 0 || extensionLength >= nameLength)
        return fileName;
    return fileName.Left(nameLength - extensionLength);
}

VString ItemNameWithExtension(const ListEntry& entry)
{
    return FileNameOf(entry.entryPath);
}
