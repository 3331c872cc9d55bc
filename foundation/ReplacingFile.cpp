#include "ReplacingFile.h"

#include <windows.h>

#include <atomic>
#include <cwchar>

namespace {

// Tells apart the new files of one process; the process id tells apart
// those of several.
std::atomic<unsigned> fileCounter{0};

void AppendHex(VString& text, uint32_t value)
{
    wchar_t digits[9];
    swprintf(digits, 9, L"%x", static_cast<unsigned>(value));
    text.Append(digits);
}

// "~" + the target's name + "." + process and counter + ".tmp", in the
// target's folder: the same volume, so the move is a rename.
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
    result.AppendChar(L'~');
    result.Append(name);
    result.AppendChar(L'.');
    AppendHex(result, GetCurrentProcessId());
    result.AppendChar(L'-');
    AppendHex(result, ++fileCounter);
    result.Append(L".tmp");
    return result;
}

}  // namespace

VReplacingFile::~VReplacingFile()
{
    Discard();
}

bool VReplacingFile::Open(const wchar_t* targetPath)
{
    Discard();
    if (!targetPath || !*targetPath)
        return false;
    target.Assign(targetPath);
    // A name left by a process that died is skipped; anything else is final.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const VString candidate = NewFileName(target);
        HANDLE file = CreateFileW(candidate.Buffer(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle = file;
            temporary = candidate;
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
    // The page takes the attributes of a new file, not the hidden mark.
    bool ok = !failed && closed && SetFileAttributesW(temporary.Buffer(), FILE_ATTRIBUTE_NORMAL);
    ok = ok && MoveFileExW(temporary.Buffer(), target.Buffer(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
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
