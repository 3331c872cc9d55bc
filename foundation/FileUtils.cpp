#include "FileUtils.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <sys/stat.h>
#include <sys/types.h>

#include "Path.h"

namespace {

// Paths of this many units or more do not fit the private copies below and
// are treated as missing.
constexpr size_t kPathBufferUnits = 2047;

}  // namespace

uint16_t FileMode(const wchar_t* path)
{
    if (!path)
        return 0;
    struct _stat status;
    if (_wstat(path, &status) != 0)
        return 0;
    return static_cast<uint16_t>(status.st_mode);
}

bool IsRegularFile(const wchar_t* path)
{
    const uint16_t mode = FileMode(path);
    return mode != 0 && (mode & kFileModeRegular) && !(mode & kFileModeDirectory);
}

bool IsDirectory(const wchar_t* typedPath)
{
    if (!typedPath || !*typedPath)
        return false;
    // A drive named alone ("C" or "C:") is tested by its root; the rule
    // looks at the path as typed: ".\" is the current folder, not a drive
    // "." left once its separator is taken off.
    if (typedPath[1] == 0 || (typedPath[1] == L':' && typedPath[2] == 0)) {
        const wchar_t root[] = {typedPath[0], L':', L'\\', 0};
        return (FileMode(root) & kFileModeDirectory) != 0;
    }
    // Any run of separators at the end names the folder itself ("C:\Fav\\\",
    // "\\server\share\\"), and the status call refuses them except on a drive
    // root, which keeps its one.
    const VString folder = WithoutTrailingSeparators(typedPath);
    const wchar_t* path = folder.String();
    // Past MAX_PATH Windows takes a path only in its "\\?\" form, which the
    // status call does not know; every device form is asked of the system.
    const VString form = LongPathForm(path);
    if (std::wcscmp(form.String(), path) != 0 || HasDeviceForm(path)) {
        const DWORD attributes = GetFileAttributesW(form.String());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    const size_t length = wcsnlen(path, kPathBufferUnits + 1);
    if (length > kPathBufferUnits)
        return false;

    wchar_t copy[kPathBufferUnits + 1];
    wmemcpy(copy, path, length + 1);
    return (FileMode(copy) & kFileModeDirectory) != 0;
}

bool CreateDirectoryPath(const wchar_t* path, bool pathNamesFile)
{
    if (!path || !*path)
        return false;
    const size_t length = wcsnlen(path, kPathBufferUnits);
    if (length >= kPathBufferUnits)
        return false;

    wchar_t copy[kPathBufferUnits];
    wmemcpy(copy, path, length + 1);
    for (size_t i = 0; i < length; ++i) {
        if (copy[i] == L'/')
            copy[i] = L'\\';
    }

    // A file standing where the folder should be means the folder can never exist.
    if (!pathNamesFile && IsRegularFile(copy))
        return false;

    if (pathNamesFile) {
        wchar_t* last = wcsrchr(copy, L'\\');
        if (!last)
            return true;
        *last = L'\0';
    }

    if (IsDirectory(copy))
        return true;

    size_t end = wcslen(copy);
    if (end > 0 && copy[end - 1] == L'\\')
        copy[--end] = L'\0';

    // Find the root's closing backslash: the first one, or the fourth of a
    // network path (\\server\share\), in the path without its device form
    // ("\\?\C:\", "\??\UNC\server\share\"), which lies before the root.
    const VString plain = WithoutLongPathPrefix(copy);
    const wchar_t* root = plain.String();
    const size_t prefix = end - plain.GetLength();
    const bool network = root[0] == L'\\' && root[1] == L'\\';
    const int wanted = network ? 4 : 1;
    int seen = 0;
    size_t rootEnd = 0;
    for (size_t i = 0; root[i] != 0; ++i) {
        if (root[i] == L'\\' && ++seen == wanted) {
            rootEnd = prefix + i;
            break;
        }
    }
    if (seen < wanted)
        return false;

    for (size_t i = rootEnd + 1; i < end; ++i) {
        if (copy[i] != L'\\')
            continue;
        copy[i] = L'\0';
        if (!IsDirectory(copy) && !CreateDirectoryW(copy, nullptr) && !IsDirectory(copy))
            return false;
        copy[i] = L'\\';
    }
    CreateDirectoryW(copy, nullptr);
    return IsDirectory(copy);
}

int CopyFileContents(const wchar_t* source, const wchar_t* destination)
{
    if (!source || !destination)
        return CopyNullPath;

    FILE* in = _wfopen(source, L"rb");
    if (!in)
        return CopyCannotOpenSource;

    if (!CreateDirectoryPath(destination, true)) {
        fclose(in);
        return CopyCannotOpenDestination;
    }
    FILE* out = _wfopen(destination, L"wb");
    if (!out) {
        fclose(in);
        return CopyCannotOpenDestination;
    }

    int result = CopyOk;
    static constexpr size_t kChunk = 8192;
    char chunk[kChunk];
    for (;;) {
        const size_t got = fread(chunk, 1, kChunk, in);
        if (ferror(in)) {
            result = CopyReadFailed;
            break;
        }
        if (got > 0 && (fwrite(chunk, 1, got, out) != got || ferror(out))) {
            result = CopyWriteFailed;
            break;
        }
        if (feof(in))
            break;
        if (got == 0) {
            result = CopyReadFailed;
            break;
        }
    }
    // Buffered bytes may only fail to reach the disk when flushed.
    if (result == CopyOk && fflush(out) != 0)
        result = CopyWriteFailed;
    if (fclose(out) != 0 && result == CopyOk)
        result = CopyWriteFailed;
    if (result != CopyOk)
        _wremove(destination);
    fclose(in);
    return result;
}

bool GetFileIndex(const wchar_t* path, uint64_t& index)
{
    using QueryFile = LONG(WINAPI*)(HANDLE, void*, void*, ULONG, int);
    static const auto query = reinterpret_cast<QueryFile>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    if (query == nullptr || path == nullptr || *path == 0)
        return false;
    const HANDLE file = CreateFileW(LongPathForm(path).String(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ULONG_PTR status[2] = {};  // the call's IO_STATUS_BLOCK
    uint64_t internal = 0;
    const int fileInternalInformation = 6;
    index = query(file, status, &internal, sizeof internal, fileInternalInformation) >= 0 ? internal : 0;
    CloseHandle(file);
    return true;
}

int MoveFileContents(const wchar_t* source, const wchar_t* destination)
{
    const int result = CopyFileContents(source, destination);
    if (result == CopyOk)
        _wremove(source);
    return result;
}

unsigned ArgumentCount()
{
    return __argc > 0 ? static_cast<unsigned>(__argc) : 0u;
}

const char* ArgumentAt(unsigned index)
{
    if (index >= ArgumentCount() || !__argv)
        return nullptr;
    return __argv[index];
}

wchar_t* IntegerToText(uint32_t value, wchar_t* buffer, int radix, bool negative)
{
    if (!buffer)
        return nullptr;
    if (radix < 2 || radix > 36)
        radix = 10;
    const uint32_t base = static_cast<uint32_t>(radix);

    wchar_t* out = buffer;
    if (negative) {
        *out++ = L'-';
        value = 0u - value;  // two's complement, so INT_MIN survives
    }
    wchar_t* digits = out;
    do {
        const uint32_t digit = value % base;
        *out++ = static_cast<wchar_t>(digit < 10 ? L'0' + digit : L'a' + (digit - 10));
        value /= base;
    } while (value != 0);
    *out = L'\0';

    for (wchar_t* left = digits, *right = out - 1; left < right; ++left, --right) {
        const wchar_t swap = *left;
        *left = *right;
        *right = swap;
    }
    return buffer;
}

wchar_t* IntToText(int32_t value, wchar_t* buffer, int radix)
{
    if (radix < 2 || radix > 36)
        radix = 10;
    return IntegerToText(static_cast<uint32_t>(value), buffer, radix, radix == 10 && value < 0);
}

wchar_t* UIntToText(uint32_t value, wchar_t* buffer, int radix)
{
    return IntegerToText(value, buffer, radix, false);
}

wchar_t* LongToText(long value, wchar_t* buffer, int radix)
{
    return IntToText(static_cast<int32_t>(value), buffer, radix);
}

wchar_t* ULongToText(unsigned long value, wchar_t* buffer, int radix)
{
    return UIntToText(static_cast<uint32_t>(value), buffer, radix);
}

wchar_t* ToLowerInPlace(wchar_t* text)
{
    if (!text)
        return nullptr;
    for (wchar_t* p = text; *p; ++p) {
        if (iswupper(*p))
            *p = static_cast<wchar_t>(towlower(*p));
    }
    return text;
}

wchar_t* ToUpperInPlace(wchar_t* text)
{
    if (!text)
        return nullptr;
    for (wchar_t* p = text; *p; ++p) {
        if (iswlower(*p))
            *p = static_cast<wchar_t>(towupper(*p));
    }
    return text;
}
