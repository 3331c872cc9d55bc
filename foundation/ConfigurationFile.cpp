#include "ConfigurationFile.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <new>

#include "Path.h"

namespace {

// ---------------------------------------------------------------------------
// Byte order

std::atomic<bool> byteOrderKnown{false};
std::atomic<bool> byteOrderLittle{false};

// ---------------------------------------------------------------------------
// Where the bytes come from

// Read fills as much of the request as the source holds, so a short answer
// means the end of the data or a read error (then Failed is true).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual size_t Read(unsigned char* into, size_t wanted) = 0;
    bool Failed() const { return failed; }

protected:
    bool failed = false;
};

class StreamSource : public ByteSource {
public:
    explicit StreamSource(FILE* source) : file(source) {}
    size_t Read(unsigned char* into, size_t wanted) override
    {
        const size_t got = std::fread(into, 1, wanted, file);
        if (got < wanted && std::ferror(file) != 0)
            failed = true;
        return got;
    }

private:
    FILE* file;
};

// The plain system calls: no run-time library stream with its own buffer,
// file-type query and seeks, which cost as much again per small file.
class HandleSource : public ByteSource {
public:
    explicit HandleSource(HANDLE source) : file(source) {}
    size_t Read(unsigned char* into, size_t wanted) override
    {
        size_t total = 0;
        while (total < wanted) {
            DWORD got = 0;
            if (!ReadFile(file, into + total, static_cast<DWORD>(wanted - total), &got, nullptr)) {
                failed = true;
                break;
            }
            if (got == 0)
                break;
            total += got;
        }
        return total;
    }

private:
    HANDLE file;
};

// Bytes already in memory.
class MemorySource : public ByteSource {
public:
    MemorySource(const void* data, size_t count) : bytes(static_cast<const unsigned char*>(data)), size(count) {}
    size_t Read(unsigned char* into, size_t wanted) override
    {
        const size_t got = wanted < size - position ? wanted : size - position;
        if (got > 0)
            std::memcpy(into, bytes + position, got);
        position += got;
        return got;
    }

private:
    const unsigned char* bytes;
    size_t size;
    size_t position = 0;
};

// A read window over the source that counts the bytes taken from it, so the
// caller can put a stream right after the last byte it used.
class ByteWindow {
public:
    explicit ByteWindow(ByteSource& from) : source(from) {}

    // Makes at least `need` bytes (need <= 4) available; answers how many
    // are, fewer only at the end of the data or after a read error.
    size_t Ensure(size_t need)
    {
        size_t available = length - position;
        if (available >= need || atEnd)
            return available;
        if (position > 0) {
            std::memmove(bytes, bytes + position, available);
            length = available;
            position = 0;
        }
        while (length < need && !atEnd) {
            size_t wanted = sizeof(bytes) - length;
            size_t got = source.Read(bytes + length, wanted);
            length += got;
            if (got < wanted) {
                atEnd = true;
                readError = source.Failed();
            }
        }
        return length - position;
    }

    const unsigned char* Data() const { return bytes + position; }

    void Consume(size_t count)
    {
        position += count;
        consumed += count;
    }

    long long Consumed() const { return consumed; }
    bool ReadError() const { return readError; }

    // Every byte the source gave has been used: a stream already stands there.
    bool Exhausted() const { return atEnd && position == length; }

private:
    ByteSource& source;
    unsigned char bytes[4096];
    size_t position = 0;
    size_t length = 0;
    long long consumed = 0;
    bool atEnd = false;
    bool readError = false;
};

// One character of the file: one UTF-16 unit, or a surrogate pair from a
// UTF-8 sequence beyond the basic plane.
struct FileChar {
    wchar_t units[2];
    int unitCount;
    size_t byteCount;
};

bool IsUtf8Continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Decodes the well-formed UTF-8 sequence (shortest form, no surrogates, at
// most U+10FFFF) that the bytes begin with; available counts the bytes
// there are. False when they do not begin with one.
bool DecodeUtf8(const unsigned char* b, size_t available, FileChar& out)
{
    const unsigned char lead = b[0];
    size_t sequenceLength;
    if (lead >= 0xC2 && lead <= 0xDF)
        sequenceLength = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        sequenceLength = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        sequenceLength = 4;
    else
        return false;

    if (available < sequenceLength)
        return false;
    for (size_t i = 1; i < sequenceLength; ++i) {
        if (!IsUtf8Continuation(b[i]))
            return false;
    }
    if ((lead == 0xE0 && b[1] < 0xA0) || (lead == 0xED && b[1] > 0x9F) ||
        (lead == 0xF0 && b[1] < 0x90) || (lead == 0xF4 && b[1] > 0x8F))
        return false;

    uint32_t codePoint;
    if (sequenceLength == 2)
        codePoint = ((lead & 0x1Fu) << 6) | (b[1] & 0x3Fu);
    else if (sequenceLength == 3)
        codePoint = ((lead & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
    else
        codePoint = ((lead & 0x07u) << 18) | ((b[1] & 0x3Fu) << 12) | ((b[2] & 0x3Fu) << 6) | (b[3] & 0x3Fu);

    if (codePoint >= 0x10000) {
        codePoint -= 0x10000;
        out.units[0] = static_cast<wchar_t>(0xD800 + (codePoint >> 10));
        out.units[1] = static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
        out.unitCount = 2;
    } else {
        out.units[0] = static_cast<wchar_t>(codePoint);
        out.unitCount = 1;
    }
    out.byteCount = sequenceLength;
    return true;
}

// The same at the window's read point.
bool DecodeUtf8(ByteWindow& window, FileChar& out)
{
    const size_t available = window.Ensure(4);
    return DecodeUtf8(window.Data(), available, out);
}

// A line of a file without a mark, as the reader takes it: decoded as UTF-8
// when all of it is well-formed UTF-8, else one character per byte of the
// same value, so that a line saved in UTF-8 beside lines in 8-bit text reads
// as it was written, and so does every 8-bit line. Answers the number of
// units put into out, or -1 when there would be more than room.
int DecodeUnmarkedLine(const unsigned char* bytes, size_t count, wchar_t* out, size_t room)
{
    size_t units = 0;
    for (size_t i = 0; i < count;) {
        if (bytes[i] < 0x80) {
            if (units >= room)
                return -1;
            out[units++] = bytes[i++];
            continue;
        }
        FileChar c;
        if (!DecodeUtf8(bytes + i, count - i, c)) {
            // Not UTF-8: every byte its own character. There are never fewer
            // bytes than units, so a line too long here is too long as 8-bit
            // text as well.
            if (count > room)
                return -1;
            for (size_t j = 0; j < count; ++j)
                out[j] = bytes[j];
            return static_cast<int>(count);
        }
        if (units + static_cast<size_t>(c.unitCount) > room)
            return -1;
        for (int j = 0; j < c.unitCount; ++j)
            out[units++] = c.units[j];
        i += c.byteCount;
    }
    return static_cast<int>(units);
}

// Whether the line, read without a mark, is decoded as UTF-8: well-formed
// UTF-8 holding a sequence of more than one byte.
bool UnmarkedLineIsUtf8(const unsigned char* bytes, size_t count)
{
    bool multiByte = false;
    for (size_t i = 0; i < count;) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        FileChar c;
        if (!DecodeUtf8(bytes + i, count - i, c))
            return false;
        multiByte = true;
        i += c.byteCount;
    }
    return multiByte;
}

// The next character at the window's read point, without taking it. False
// at the end of the data (a trailing half UTF-16 unit counts as the end).
bool PeekChar(ByteWindow& window, TextEncoding encoding, FileChar& out)
{
    if (encoding == TextEncoding::Utf16BigEndian || encoding == TextEncoding::Utf16LittleEndian) {
        if (window.Ensure(2) < 2)
            return false;
        const unsigned char* b = window.Data();
        unsigned first = b[0];
        unsigned second = b[1];
        unsigned unit = encoding == TextEncoding::Utf16BigEndian ? (first << 8) | second : (second << 8) | first;
        out.units[0] = static_cast<wchar_t>(unit);
        out.unitCount = 1;
        out.byteCount = 2;
        return true;
    }

    if (window.Ensure(1) < 1)
        return false;
    const unsigned char byte = window.Data()[0];
    if (encoding == TextEncoding::Utf8 && byte >= 0x80 && DecodeUtf8(window, out))
        return true;
    // 8-bit text, and every byte that is not part of a valid UTF-8
    // sequence: the unit of the same value.
    out.units[0] = static_cast<wchar_t>(byte);
    out.unitCount = 1;
    out.byteCount = 1;
    return true;
}

// TooLong: a line longer than the buffer holds, passed over up to its break.
enum class LineResult { Line, TooLong, End, Error };

// ReadLineFromWindow for 8-bit text, where every byte is one character:
// the bytes up to the break are copied in runs, not looked at one by one.
LineResult ReadNarrowLine(ByteWindow& window, char* narrowLine, int maxChars, int& length)
{
    const size_t limit = static_cast<size_t>(maxChars - 1);
    size_t count = 0;
    bool tooLong = false;
    bool lineBroken = false;

    size_t available;
    while ((available = window.Ensure(1)) > 0) {
        const unsigned char* bytes = window.Data();
        size_t run = 0;
        while (run < available && !VLineFileReader::IsLineBreakByte(static_cast<char>(bytes[run])))
            ++run;
        tooLong = tooLong || run > limit - count;
        if (!tooLong) {
            std::memcpy(narrowLine + count, bytes, run);
            count += run;
        }
        window.Consume(run);
        if (run == available)
            continue;  // more of the line in the next bytes
        // CR LF and LF CR are one break; CR CR and LF LF are two.
        const unsigned char lineBreak = bytes[run];
        window.Consume(1);
        if (window.Ensure(1) > 0) {
            const unsigned char following = window.Data()[0];
            if (VLineFileReader::IsLineBreakByte(static_cast<char>(following)) && following != lineBreak)
                window.Consume(1);
        }
        lineBroken = true;
        break;
    }

    if (window.ReadError())
        return LineResult::Error;
    if (tooLong)
        return LineResult::TooLong;
    if (count == 0 && !lineBroken)
        return LineResult::End;
    narrowLine[count] = 0;
    length = static_cast<int>(count);
    return LineResult::Line;
}

// Reads one line through the window into exactly one buffer (the wide one
// for wide encodings). A line of more than maxChars - 1 characters is
// passed over up to its break and answered TooLong.
LineResult ReadLineFromWindow(ByteWindow& window, wchar_t* wideLine, char* narrowLine, int maxChars,
                              TextEncoding encoding, int& length)
{
    if (!IsWideEncoding(encoding))
        return ReadNarrowLine(window, narrowLine, maxChars, length);
    const int limit = maxChars - 1;
    int count = 0;
    bool tooLong = false;
    bool lineBroken = false;

    FileChar c;
    while (PeekChar(window, encoding, c)) {
        if (c.unitCount == 1 && VLineFileReader::IsLineBreakChar(c.units[0])) {
            window.Consume(c.byteCount);
            // CR LF and LF CR are one break; CR CR and LF LF are two.
            FileChar following;
            if (PeekChar(window, encoding, following) && following.unitCount == 1 &&
                VLineFileReader::IsLineBreakChar(following.units[0]) && following.units[0] != c.units[0])
                window.Consume(following.byteCount);
            lineBroken = true;
            break;
        }
        tooLong = tooLong || count + c.unitCount > limit;
        if (!tooLong) {
            for (int i = 0; i < c.unitCount; ++i)
                wideLine[count++] = c.units[i];
        }
        window.Consume(c.byteCount);
    }

    if (window.ReadError())
        return LineResult::Error;
    if (tooLong)
        return LineResult::TooLong;
    if (count == 0 && !lineBroken)
        return LineResult::End;
    wideLine[count] = 0;
    length = count;
    return LineResult::Line;
}

// The next line that fits, passing over those that do not.
LineResult ReadFittingLine(ByteWindow& window, wchar_t* wideLine, char* narrowLine, int maxChars,
                           TextEncoding encoding, int& length)
{
    LineResult result;
    do
        result = ReadLineFromWindow(window, wideLine, narrowLine, maxChars, encoding, length);
    while (result == LineResult::TooLong);
    return result;
}

bool CanReadLine(const wchar_t* wideLine, const char* narrowLine, int maxChars, TextEncoding encoding)
{
    if (!IsValidEncoding(encoding))
        return false;
    if (IsWideEncoding(encoding))
        return wideLine != nullptr && maxChars >= 3;  // room for a surrogate pair
    return wideLine == nullptr && narrowLine != nullptr && maxChars >= 2;
}

// The same decision made from the window's first bytes, which stay in the
// window: no seek back and no second read of the file's start.
TextEncoding DetectEncodingInWindow(ByteWindow& window, long& markLength)
{
    markLength = 0;
    const size_t available = window.Ensure(3);
    if (available == 0)
        return TextEncoding::Unknown;
    unsigned char first[3] = {0, 0, 0};
    std::memcpy(first, window.Data(), available < 3 ? available : 3);
    if (first[0] == 0xFE && first[1] == 0xFF) {
        markLength = 2;
        return TextEncoding::Utf16BigEndian;
    }
    if (first[0] == 0xFF && first[1] == 0xFE) {
        markLength = 2;
        return TextEncoding::Utf16LittleEndian;
    }
    if (first[0] == 0xEF && first[1] == 0xBB && first[2] == 0xBF) {
        markLength = 3;
        return TextEncoding::Utf8;
    }
    return first[0] < 0x80 ? TextEncoding::Ascii : TextEncoding::Ansi;
}

// White space before a value: tab, LF, VT, FF, CR and blank; above U+00FF
// whatever the platform counts as space.
bool IsValueSpace(wchar_t unit)
{
    if (unit == L' ' || (unit >= 0x09 && unit <= 0x0D))
        return true;
    return static_cast<uint16_t>(unit) > 0xFF && std::iswspace(unit);
}

// The key's text without white space at either end, as the pair list trims it.
void TrimKey(const wchar_t*& key, size_t& keyLength)
{
    while (keyLength > 0 && std::iswspace(key[0])) {
        ++key;
        --keyLength;
    }
    while (keyLength > 0 && std::iswspace(key[keyLength - 1]))
        --keyLength;
}

// Whether the text is a number as the program writes one: decimal digits,
// no leading zero, at most ten of them.
bool IsWrittenNumber(const wchar_t* text, size_t length)
{
    if (length == 0 || length > 10 || (text[0] == L'0' && length > 1))
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    }
    return true;
}

// The entry of the table that the key (trimmed) names, a-z compared
// ignoring case, as the lists compare keys; null when none does.
const KeptKey* FindKeptKey(const wchar_t* key, size_t keyLength, const KeptKey* keys)
{
    for (; keys->name != nullptr; ++keys) {
        const wchar_t* wanted = keys->name;
        size_t i = 0;
        while (i < keyLength && wanted[i] != 0 &&
               VSortedStringLinkedList::FoldedUnit(key[i]) == VSortedStringLinkedList::FoldedUnit(wanted[i]))
            ++i;
        if (wanted[i] == 0 && (keys->numbered ? IsWrittenNumber(key + i, keyLength - i) : i == keyLength))
            return keys;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Line buffers

// The most bytes a UTF-8 line takes for each of its UTF-16 units.
constexpr size_t kBytesPerUnit = 3;

// The line buffers of one reading: maxLineChars UTF-16 units, and three
// bytes for each of them for files without a mark, whose lines may be
// UTF-8 (up to three bytes a unit).
struct LineBuffers {
    std::unique_ptr<wchar_t[]> wide;
    std::unique_ptr<char[]> narrow;
    size_t units = 0;

    bool Reserve(size_t wanted)
    {
        if (units >= wanted)
            return true;
        wide.reset(new (std::nothrow) wchar_t[wanted]);
        narrow.reset(new (std::nothrow) char[kBytesPerUnit * wanted]);
        units = wide && narrow ? wanted : 0;
        return units != 0;
    }
};

// One set of default-sized buffers kept for the next reading: the folder
// listing reads thousands of small files one after another. A reading that
// finds the set taken (by another thread, or by a reader called from an
// OnLine) uses buffers of its own.
LineBuffers sharedBuffers;
std::atomic<bool> sharedBuffersTaken{false};

class LineBufferLease {
public:
    explicit LineBufferLease(size_t units)
        : shared(units <= static_cast<size_t>(kDefaultMaxLineChars) &&
                 !sharedBuffersTaken.exchange(true, std::memory_order_acquire)),
          buffers(shared ? sharedBuffers : own)
    {
        ready = buffers.Reserve(shared ? static_cast<size_t>(kDefaultMaxLineChars) : units);
    }
    ~LineBufferLease()
    {
        if (shared)
            sharedBuffersTaken.store(false, std::memory_order_release);
    }
    LineBufferLease(const LineBufferLease&) = delete;
    LineBufferLease& operator=(const LineBufferLease&) = delete;

    bool Ready() const { return ready; }
    wchar_t* Wide() const { return buffers.wide.get(); }
    char* Narrow() const { return buffers.narrow.get(); }

private:
    bool shared;
    LineBuffers own;
    LineBuffers& buffers;
    bool ready = false;
};

// Hands every line of the window's data to the reader's OnLine, from the
// data's start. True when at least one line was delivered.
bool DeliverLines(VLineFileReader& reader, ByteWindow& window, bool keepEmptyLines, int maxLineChars)
{
    long markLength = 0;
    TextEncoding encoding = DetectEncodingInWindow(window, markLength);
    if (!IsValidEncoding(encoding))
        return false;
    window.Consume(static_cast<size_t>(markLength));

    if (maxLineChars == 0)
        maxLineChars = kDefaultMaxLineChars;
    const int maxChars = maxLineChars - 1;
    const bool wide = IsWideEncoding(encoding);
    if (!CanReadLine(wide ? L"" : nullptr, wide ? nullptr : "", maxChars, encoding))
        return false;
    // Lines of a file without a mark are read as bytes, as many as the
    // longest UTF-8 line may take, then decoded into the wide buffer.
    const size_t unitLimit = static_cast<size_t>(maxChars - 1);
    const int narrowMaxChars = static_cast<int>(kBytesPerUnit * unitLimit + 1);

    LineBufferLease buffers(static_cast<size_t>(maxLineChars));
    if (!buffers.Ready()) {
        reader.outOfMemory = true;
        CountFailedAllocation();
        return false;
    }
    wchar_t* wideLine = buffers.Wide();
    char* narrowLine = buffers.Narrow();

    bool delivered = false;
    int lineNumber = 0;
    for (;;) {
        int length = 0;
        LineResult result = wide ? ReadFittingLine(window, wideLine, nullptr, maxChars, encoding, length)
                                 : ReadFittingLine(window, nullptr, narrowLine, narrowMaxChars, encoding, length);
        if (result != LineResult::Line)
            break;
        if (length == 0 && !keepEmptyLines)
            continue;
        if (!wide) {
            length = DecodeUnmarkedLine(reinterpret_cast<const unsigned char*>(narrowLine),
                                        static_cast<size_t>(length), wideLine, unitLimit);
            if (length < 0)
                continue;  // longer than a line may be: passed over whole
            wideLine[length] = 0;
        }

        ++lineNumber;
        delivered = true;
        if (!reader.OnLine(length > 0 ? wideLine : nullptr, lineNumber, length))
            break;
    }
    return delivered;
}

// Delivers the lines to the reader's OnLine; Finish ends the reading.
bool LoadFrom(VConfigurationFile& reader, VCommandParameterPairList* pairs, ByteSource& source)
{
    reader.pairs = pairs;
    reader.keyLines = 0;
    reader.outOfMemory = false;
    ByteWindow window(source);
    return DeliverLines(reader, window, false, 0);
}

}  // namespace

// ---------------------------------------------------------------------------

bool IsValidEncoding(TextEncoding encoding)
{
    return encoding != TextEncoding::Empty && encoding != TextEncoding::Unknown;
}

bool IsWideEncoding(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf16BigEndian ||
           encoding == TextEncoding::Utf16LittleEndian;
}

bool ReadsAsUtf8WithoutMark(const void* bytes, size_t count)
{
    const auto* data = static_cast<const unsigned char*>(bytes);
    size_t start = 0;
    for (size_t i = 0; i <= count; ++i) {
        if (i == count || data[i] == '\r' || data[i] == '\n') {
            if (UnmarkedLineIsUtf8(data + start, i - start))
                return true;
            start = i + 1;
        }
    }
    return false;
}

bool IsLittleEndian()
{
    if (!byteOrderKnown.load(std::memory_order_acquire)) {
        const uint32_t one = 1;
        unsigned char firstByte;
        std::memcpy(&firstByte, &one, 1);
        byteOrderLittle.store(firstByte == 1, std::memory_order_relaxed);
        byteOrderKnown.store(true, std::memory_order_release);
    }
    return byteOrderLittle.load(std::memory_order_relaxed);
}

bool IsBigEndian()
{
    return !IsLittleEndian();
}

// ---------------------------------------------------------------------------
// VLineFileReader

bool VLineFileReader::OnLine(const wchar_t*, int, int)
{
    return true;
}

bool VLineFileReader::ReadLine(FILE* file, wchar_t* wideLine, char* narrowLine, int maxChars,
                               TextEncoding encoding, int* length)
{
    const bool wide = IsWideEncoding(encoding);
    if (wide && wideLine != nullptr)
        wideLine[0] = 0;
    if (!wide && narrowLine != nullptr)
        narrowLine[0] = 0;
    if (length != nullptr)
        *length = 0;
    if (file == nullptr || !CanReadLine(wideLine, narrowLine, maxChars, encoding))
        return false;

    const long long start = _ftelli64(file);
    if (start < 0)
        return false;

    // Units are assembled from bytes in the file's order, so the machine's
    // own byte order plays no part.
    StreamSource source(file);
    ByteWindow window(source);
    int count = 0;
    LineResult result = ReadFittingLine(window, wideLine, narrowLine, maxChars, encoding, count);
    if (result == LineResult::Line && _fseeki64(file, start + window.Consumed(), SEEK_SET) == 0) {
        if (length != nullptr)
            *length = count;
        return true;
    }
    if (wide)
        wideLine[0] = 0;
    else
        narrowLine[0] = 0;
    _fseeki64(file, start, SEEK_SET);
    return false;
}

bool VLineFileReader::ReadLines(FILE* file, bool keepEmptyLines, int maxLineChars)
{
    outOfMemory = false;
    if (file == nullptr || _fseeki64(file, 0, SEEK_SET) != 0)
        return false;
    StreamSource source(file);
    ByteWindow window(source);
    const bool delivered = DeliverLines(*this, window, keepEmptyLines, maxLineChars);
    // Leave the stream after the last byte used, as line-by-line reading would.
    if (!window.Exhausted())
        _fseeki64(file, window.Consumed(), SEEK_SET);
    return delivered;
}

// ---------------------------------------------------------------------------
// VConfigurationFile

bool VConfigurationFile::Load(VCommandParameterPairList* pairList, const wchar_t* path)
{
    if (pairList == nullptr)
        return false;

    VString defaultPath;
    if (path == nullptr || path[0] == 0) {
        VPathString modulePath(defaultPath);
        if (modulePath.SetModulePath(false, false, nullptr, false) == nullptr)
            return false;
        const int32_t dot = defaultPath.ReverseFindChar(L'.', true);
        if (dot > 0)
            defaultPath.SetCharAt(static_cast<uint32_t>(dot), 0, false);
        if (defaultPath.Append(L".config") == nullptr)
            return false;
        path = defaultPath.Buffer();
    }

    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    HandleSource source(file);
    const bool delivered = LoadFrom(*this, pairList, source);
    CloseHandle(file);
    return Finish(delivered);
}

bool VConfigurationFile::LoadBytes(VCommandParameterPairList* pairList, const void* bytes, size_t count)
{
    if (pairList == nullptr || (bytes == nullptr && count != 0))
        return false;
    MemorySource source(bytes, count);
    return Finish(LoadFrom(*this, pairList, source));
}

bool VConfigurationFile::Finish(bool delivered)
{
    if (!outOfMemory && !AddJoinedLines())
        outOfMemory = true;
    joined.reset();
    joinedLength = 0;
    joinedKey = nullptr;
    pairs = nullptr;
    return delivered && !outOfMemory;
}

bool VConfigurationFile::AddJoinedLines()
{
    if (joinedKey == nullptr)
        return true;
    joined[joinedLength] = 0;
    const bool added = pairs->AddPair(joinedKey->name, joined.get()) != nullptr || !pairs->OutOfMemory();
    joinedLength = 0;
    joinedKey = nullptr;
    return added;
}

bool VConfigurationFile::JoinLine(const KeptKey& key, const wchar_t* value)
{
    // Trimmed as a pair's value is.
    size_t length = 0;
    if (value != nullptr) {
        while (*value != 0 && std::iswspace(*value))
            ++value;
        length = std::wcslen(value);
        while (length > 0 && std::iswspace(value[length - 1]))
            --length;
    }
    // Another key's lines, or no room left: the joined lines so far become
    // a pair. A line's value always fits an empty buffer.
    if (joinedKey != nullptr &&
        (joinedKey != &key || joinedLength + 1 + length > static_cast<size_t>(kLongestLine)) && !AddJoinedLines())
        return false;
    if (!joined) {
        joined.reset(new (std::nothrow) wchar_t[kLongestLine + 1]);
        if (!joined) {
            CountFailedAllocation();
            return false;
        }
    }
    if (joinedKey != nullptr)
        joined[joinedLength++] = L'\n';
    joinedKey = &key;
    std::wmemcpy(joined.get() + joinedLength, value, length);
    joinedLength += length;
    return true;
}

bool VConfigurationFile::OnLine(const wchar_t* line, int, int length)
{
    if (line == nullptr || length <= 0 || pairs == nullptr)
        return true;
    const wchar_t first = line[0];
    if (first == 0 || first == L'#' || first == L';' || first == L'=')
        return true;
    ++keyLines;

    const wchar_t* equals = std::wcschr(line, L'=');
    size_t keyLength = equals != nullptr ? static_cast<size_t>(equals - line) : std::wcslen(line);
    const KeptKey* kept = nullptr;
    if (keptKeys != nullptr) {
        TrimKey(line, keyLength);
        kept = FindKeptKey(line, keyLength, keptKeys);
        if (kept == nullptr)
            return true;
    }

    // The key needs its own terminator; the folder listing reads thousands of
    // short keys, which are cut out on the stack rather than the heap.
    wchar_t shortKey[64];
    VString longKey;
    const wchar_t* key = shortKey;
    if (keyLength < sizeof shortKey / sizeof shortKey[0]) {
        std::wmemcpy(shortKey, line, keyLength);
        shortKey[keyLength] = 0;
    } else if (longKey.Assign(line, static_cast<uint32_t>(keyLength)) != nullptr) {
        key = longKey.Buffer();
    } else {
        outOfMemory = true;
        return false;
    }
    const wchar_t* value = nullptr;
    bool constant = false;
    if (equals != nullptr) {
        value = equals + 1;
        while (*value != 0 && IsValueSpace(*value))
            ++value;
        if (std::wcsncmp(value, L"const ", 6) == 0) {
            value += 6;
            constant = true;
        }
    }

    if (kept != nullptr && kept->everyLine && kept->joined) {
        outOfMemory = !JoinLine(*kept, value);
        return !outOfMemory;
    }
    bool keptBefore = false;
    if (kept != nullptr && !kept->everyLine) {
        if (VCommandParameterPair* earlier = pairs->Find(key)) {
            keptBefore = true;
            if (pairs->LaterDefinitionWins() && !earlier->SetTrimmedValue(value, constant))
                outOfMemory = true;
        }
    }
    if (!keptBefore)
        pairs->AddPair(key, value, constant);
    // Memory that ran short for the list (a pair, or the index that keeps
    // each line's cost from growing with the list) ends the reading.
    outOfMemory = outOfMemory || pairs->OutOfMemory();
    return !outOfMemory;
}
