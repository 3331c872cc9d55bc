// File, folder, command-line and number helpers on plain NUL-terminated texts.
// They keep no state and report only by their results.
#pragma once

#include <cstdint>

// Mode bits as the file status call reports them.
constexpr uint16_t kFileModeDirectory = 0x4000;
constexpr uint16_t kFileModeRegular = 0x8000;

// Units a number text may need: sign, 32 binary digits, terminator.
constexpr unsigned kIntTextBufferSize = 34;

// Result codes of CopyFileContents / MoveFileContents.
enum CopyFileResult : int {
    CopyOk = 0,
    CopyNullPath = 1,
    CopyCannotOpenSource = 2,
    CopyReadFailed = 3,
    CopyCannotOpenDestination = 4,
    CopyWriteFailed = 5,
};

// Mode bits of the path; 0 for a null path or when its status cannot be read.
uint16_t FileMode(const wchar_t* path);
bool IsRegularFile(const wchar_t* path);
// True when the path names an existing folder ("C" and "C:" test "C:\";
// any run of "\" or "/" at the end is ignored).
bool IsDirectory(const wchar_t* path);
// Creates the folder with all its parents (for pathNamesFile, the folder of
// the file path). True when the folder exists at the end.
bool CreateDirectoryPath(const wchar_t* path, bool pathNamesFile = false);
// Byte-for-byte copy; result code 0..5 (CopyFileResult).
int CopyFileContents(const wchar_t* source, const wchar_t* destination);
// CopyFileContents, then the source is deleted when the copy succeeded.
int MoveFileContents(const wchar_t* source, const wchar_t* destination);

// The index of the file at path on its volume, links followed (with the
// volume's serial number, the file's identity), read from one opening
// without access to its data, so a file held without sharing answers too.
// The volume is not asked: Wine asks another process for it, which costs
// ten times the opening. False when nothing can be opened there; index 0
// where the system reports none.
bool GetFileIndex(const wchar_t* path, uint64_t& index);

// The process's command-line arguments as the run-time library split them;
// argument 0 is the program's own path.
unsigned ArgumentCount();
const char* ArgumentAt(unsigned index);

// Number texts. `buffer` must hold kIntTextBufferSize units (12 suffice for
// radix 10). Radix 2..36; any other radix is taken as 10. Digits above 9
// are lower-case letters. Each answers the buffer, or null for a null buffer.
wchar_t* IntegerToText(uint32_t value, wchar_t* buffer, int radix, bool negative);
wchar_t* IntToText(int32_t value, wchar_t* buffer, int radix = 10);
wchar_t* UIntToText(uint32_t value, wchar_t* buffer, int radix = 10);
wchar_t* LongToText(long value, wchar_t* buffer, int radix = 10);
wchar_t* ULongToText(unsigned long value, wchar_t* buffer, int radix = 10);

// Case conversion in place; answer the same text (null for null).
wchar_t* ToLowerInPlace(wchar_t* text);
wchar_t* ToUpperInPlace(wchar_t* text);
