#include "ReplacingFile.h"

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <utility>

namespace {

// Tells apart the new files of one process; the process id tells apart
// those of several.
std::atomic<unsigned> fileCounter{0};

constexpr wchar_t kHexDigits[] = L"0123456789abcdef";
constexpr wchar_t kTemporaryMark = L'~';
constexpr wchar_t kTemporaryEnd[] = L".tmp";
constexpr size_t kTemporaryEndLength = 4;
constexpr size_t kMostHexDigits = 8;  // of a 32-bit number
// The new file is hidden until it takes the target's place: a listing of
// the folder passes over it (the mark and the name tell it from a user's file).
constexpr DWORD kNewFileAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// A target held open by another program for a moment (a browser or virus
// scanner reading the page, another run looking at it) cannot be replaced
// meanwhile: it is tried again for about a second.
constexpr int kHeldTargetPauses = 20;
constexpr DWORD kHeldTargetPauseMilliseconds = 50;

void AppendHex(VString& text, uint32_t value)
{
    wchar_t digits[kMostHexDigits];
    size_t count = 0;
    do {
        digits[count++] = kHexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (count > 0)
        text.AppendChar(digits[--count]);
}

// Steps back over the hexadecimal number that ends just before end (not
// before start): where it begins, or null when there is none.
const wchar_t* HexNumberBefore(const wchar_t* start, const wchar_t* end)
{
    const wchar_t* begin = end;
    while (begin > start && end - begin < static_cast<ptrdiff_t>(kMostHexDigits) &&
           std::wcschr(kHexDigits, begin[-1]) != nullptr && begin[-1] != 0)
        --begin;
    return begin == end ? nullptr : begin;
}

// The new file in the target's folder: the same volume, so the move is a
// rename.
VString NewFileName(const VString& target)
{
    const wchar_t* path = target.String();
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p) {
        if (*p == L'\\' || *p == L'/' || (*p == L':' && p == path + 1))
            name = p + 1;
    }
    VString result;
    if (name > path)
        result.Assign(path, static_cast<uint32_t>(name - path));
    result.Append(ReplacingFileTemporaryName(name, GetCurrentProcessId(), ++fileCounter).Buffer());
    return result;
}

bool HeldOpen(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool IsFolder(const wchar_t* path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Moves the closed new file onto the target. A folder in the target's
// place is no file held open: it is not waited for.
bool MoveOntoTarget(const wchar_t* newFile, const wchar_t* target)
{
    for (int pause = 0;; ++pause) {
        // The page takes the attributes of a new file, not the hidden mark.
        if (!SetFileAttributesW(newFile, FILE_ATTRIBUTE_NORMAL))
            return false;
        if (MoveFileExW(newFile, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        if (pause == kHeldTargetPauses || !HeldOpen(error) || IsFolder(target))
            return false;
        SetFileAttributesW(newFile, kNewFileAttributes);
        Sleep(kHeldTargetPauseMilliseconds);
    }
}

}  // namespace

VString ReplacingFileTemporaryName(const wchar_t* targetName, uint32_t processId, uint32_t counter)
{
    VString name;
    name.AppendChar(kTemporaryMark);
    name.Append(targetName);
    name.AppendChar(L'.');
    AppendHex(name, processId);
    name.AppendChar(L'-');
    AppendHex(name, counter);
    name.Append(kTemporaryEnd);
    return name;
}

bool IsReplacingFileTemporaryName(const wchar_t* name)
{
    if (name == nullptr || name[0] != kTemporaryMark)
        return false;
    const size_t length = std::wcslen(name);
    // "~", a name of at least one unit, ".", two numbers, "-" and the end.
    if (length < 1 + 1 + 1 + 1 + 1 + 1 + kTemporaryEndLength ||
        std::wcscmp(name + length - kTemporaryEndLength, kTemporaryEnd) != 0)
        return false;
    const wchar_t* start = name + 1;
    const wchar_t* counter = HexNumberBefore(start, name + length - kTemporaryEndLength);
    if (counter == nullptr || counter - start < 1 || counter[-1] != L'-')
        return false;
    const wchar_t* process = HexNumberBefore(start, counter - 1);
    return process != nullptr && process - start >= 2 && process[-1] == L'.';
}

VReplacingFile::~VReplacingFile()
{
    Discard();
}

bool VReplacingFile::Open(const wchar_t* targetPath)
{
    Discard();
    // A target that memory could not copy would leave the new file nowhere
    // to go.
    if (!targetPath || !*targetPath || target.Assign(targetPath) == nullptr)
        return false;
    // A name left by a process that died is skipped; anything else is final.
    for (int attempt = 0; attempt < 16; ++attempt) {
        VString candidate = NewFileName(target);
        HANDLE file =
            CreateFileW(candidate.Buffer(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, kNewFileAttributes, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle = file;
            // Taken over, not copied: a copy that memory refused would leave
            // the new file behind, nameless to Discard.
            temporary = std::move(candidate);
            written = 0;
            failed = false;
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    target.Clear();
    return false;
}

bool VReplacingFile::Write(const void* bytes, size_t count)
{
    if (!handle || failed) {
        failed = true;
        return false;
    }
    const auto* next = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        DWORD piece = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
        if (written + piece > refuseAfterBytes)
            piece = static_cast<DWORD>(refuseAfterBytes - written);
        DWORD done = 0;
        if (piece == 0 || !WriteFile(static_cast<HANDLE>(handle), next, piece, &done, nullptr) || done != piece) {
            failed = true;
            return false;
        }
        written += done;
        next += done;
        count -= done;
    }
    return true;
}

bool VReplacingFile::Commit()
{
    if (!handle)
        return false;
    const bool closed = CloseHandle(static_cast<HANDLE>(handle)) != FALSE;
    handle = nullptr;
    const bool ok = !failed && closed && MoveOntoTarget(temporary.Buffer(), target.Buffer());
    if (!ok)
        DeleteFileW(temporary.Buffer());
    temporary.Clear();
    target.Clear();
    return ok;
}

void VReplacingFile::Discard()
{
    if (handle) {
        CloseHandle(static_cast<HANDLE>(handle));
        handle = nullptr;
        DeleteFileW(temporary.Buffer());
    }
    temporary.Clear();
    target.Clear();
}
