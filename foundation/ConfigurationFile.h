// Reading text files of key=value lines: a line reader that tells the file's
// encoding from its first bytes, and the settings-file reader built on it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "PairList.h"

// The encoding of a file, decided once from its first bytes.
enum class TextEncoding : int {
    Ascii = 0,              // no byte-order mark, first byte below 0x80
    Ansi = 1,               // no byte-order mark, first byte 0x80 or above
    Utf8 = 2,               // EF BB BF
    Utf16BigEndian = 3,     // FE FF
    Utf16LittleEndian = 4,  // FF FE
    Empty = 5,              // never detected
    Unknown = 6             // position unknown, or not one byte readable
};

bool IsValidEncoding(TextEncoding encoding);
// The encodings read through a UTF-16 line buffer.
bool IsWideEncoding(TextEncoding encoding);

// Byte order of this machine; the answer is cached.
bool IsLittleEndian();
bool IsBigEndian();

// Whether any line of these bytes, read without a byte-order mark, is read
// as UTF-8: all of the line valid UTF-8 (shortest forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short) with at least one sequence
// of more than one byte. Any other line is 8-bit text, one character per
// byte.
bool ReadsAsUtf8WithoutMark(const void* bytes, size_t count);

// The longest line read, in characters (UTF-16 units; bytes for 8-bit
// files): a key and a whole path of Windows' longest, 32,767 units, fit
// with room to spare.
constexpr int kLongestLine = 65536;
// Default number of units of the line buffer (maxLineChars 0): the longest
// line, its terminator and one unit more.
constexpr int kDefaultMaxLineChars = kLongestLine + 2;

// Hands a file line by line to OnLine.
//
// Files with a UTF-8 byte-order mark are decoded as UTF-8 (a byte that is
// not part of a valid sequence stays one character of its own value). In a
// file without a mark each line is decoded as UTF-8 when all of it is
// valid UTF-8, as editors save it, and is otherwise 8-bit text, one
// character per byte of the same value: a line added in UTF-8 to a file
// saved in 8-bit text reads as it was written, and so do the others.
// UTF-16 files are read in their marked byte order; a half unit at the
// very end is ignored.
//
// CR, LF, CR LF and LF CR each end one line. A line longer than the buffer
// allows (maxLineChars - 2 characters) is passed over whole, up to its
// break: it is never delivered, nor is any part of it, since a cut line
// could mean something else (a path cut short names another folder).
class VLineFileReader {
public:
    VLineFileReader() = default;
    virtual ~VLineFileReader() = default;

    // Called once per delivered line, in file order. line is the text
    // without its break (null for an empty line), lineNumber counts the
    // delivered lines from 1, length is the number of characters (bytes for
    // 8-bit files). The buffer is reused for the next line. False stops.
    virtual bool OnLine(const wchar_t* line, int lineNumber, int length);

    // Reads the open binary stream from its start (it stays open). True
    // when at least one line went to OnLine. maxLineChars 0 = kDefaultMaxLineChars.
    // Readings may run on several threads at once, and OnLine may start
    // another reading.
    bool ReadLines(FILE* file, bool keepEmptyLines = false, int maxLineChars = 0);

    // Set when the last reading stopped because memory ran short (its line
    // buffer, or what OnLine keeps of a line, could not be had).
    bool outOfMemory = false;

    // Reads the next line from the current position into wideLine (UTF-8
    // and UTF-16 files) or narrowLine (8-bit files), each holding at least
    // maxChars units: at most maxChars - 1 characters plus a terminator; a
    // longer line is passed over and the one after it read. The encoding is
    // taken as given. Leaves the file after the line's break. False at the
    // end of the file or on a read error (the file is then back where it was).
    bool ReadLine(FILE* file, wchar_t* wideLine, char* narrowLine, int maxChars,
                  TextEncoding encoding, int* length);

    static bool IsLineBreakChar(wchar_t unit) { return unit == L'\r' || unit == L'\n'; }
    static bool IsLineBreakByte(char byte) { return byte == '\r' || byte == '\n'; }
};

// A key that a reader keeps (VConfigurationFile::keptKeys).
struct KeptKey {
    const wchar_t* name;     // null ends a table
    bool everyLine = false;  // every line of the key becomes a pair (a key that may repeat)
    bool numbered = false;   // the name followed by a number: "image" keeps image0, image4, ...
    // With everyLine: the values of the key's lines, each as its pair would
    // hold it (trimmed, "const " taken off), are joined in file order with
    // a line feed between two (no value holds one) into pairs keyed by the
    // name, of up to kLongestLine units each, so that a line costs its text
    // and one unit more.
    bool joined = false;
};

// Reads a settings file of key=value lines into a pair list. A line whose
// first character is "#", ";" or "=" is a comment; "const " at the start
// of a value makes the pair constant. There are no sections, quotes or
// escapes.
class VConfigurationFile : public VLineFileReader {
public:
    VConfigurationFile() = default;
    ~VConfigurationFile() override = default;

    // Reads the file at path (null or empty: the program's own path with its
    // extension replaced by ".config") into pairs, whose flags the caller
    // has set. The file is opened read-only, letting others read and write
    // it meanwhile, and closed again before Load returns. False when the
    // file cannot be opened (pairs untouched) or no line was delivered.
    // False also when memory ran short (outOfMemory): the reading stops at
    // the line it could not keep, and what pairs holds is not the file.
    bool Load(VCommandParameterPairList* pairList, const wchar_t* path);
    // Reads the bytes of a settings file already in memory as Load reads
    // the file.
    bool LoadBytes(VCommandParameterPairList* pairList, const void* bytes, size_t count);

    bool OnLine(const wchar_t* line, int lineNumber, int length) override;

    VCommandParameterPairList* pairs = nullptr;  // not owned; set during Load
    bool substitute = false;                     // cross-substitution is not offered
    // When set, only lines whose key, trimmed, is one of these (a-z compared
    // ignoring case) become pairs; the others are passed over without a
    // copy, so a file costs the memory of what is kept, whatever its size.
    // Of a key that is not kept on every line, only the definition that
    // counts is kept: where a later one wins (a sorted list that takes
    // repeated keys) a later line gives the kept pair its value, elsewhere
    // later lines are passed over. Find answers the same values as if every
    // line had become a pair.
    const KeptKey* keptKeys = nullptr;
    // The lines of the last reading that named a key, kept or passed over.
    int32_t keyLines = 0;

private:
    // Adds the value to the joined lines of its key.
    bool JoinLine(const KeptKey& key, const wchar_t* value);
    // Makes a pair of the joined lines, if there are any.
    bool AddJoinedLines();
    // The end of a reading: the joined lines kept, pairs let go. The
    // reading's result, false when memory ran short.
    bool Finish(bool delivered);

    std::unique_ptr<wchar_t[]> joined;  // kLongestLine units and a terminator, once needed
    size_t joinedLength = 0;
    const KeptKey* joinedKey = nullptr;
};
