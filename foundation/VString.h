// VString: the growable UTF-16 text type used everywhere in the program, and
// its small companions (failure counter, allocation block, 8-bit widening,
// manipulators that write into a target string).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Every allocation of the program's texts and lists that failed so far, in
// all threads: work that must not go on short of memory (a page, a file
// read) notes the count when it starts and stops once it has grown.
uint32_t FailedAllocations();
void CountFailedAllocation();

// Counts failed allocations; kept only for diagnostics.
class VReferenceCount {
public:
    VReferenceCount() = default;
    explicit VReferenceCount(uint32_t initial) : count(initial) {}
    virtual ~VReferenceCount() = default;

    uint32_t Increment() { return ++count; }
    void Reset() { count = 0; }
    uint32_t Get() const { return count; }

    uint32_t count = 0;
};

// An owned, zero-filled heap block. New string buffers are built in one and
// handed over only when complete, so a failed operation changes nothing.
class VMemoryBlock {
public:
    VMemoryBlock() = default;
    virtual ~VMemoryBlock();

    VMemoryBlock(const VMemoryBlock&) = delete;
    VMemoryBlock& operator=(const VMemoryBlock&) = delete;
    VMemoryBlock(VMemoryBlock&& other) noexcept;
    VMemoryBlock& operator=(VMemoryBlock&& other) noexcept;

    // Frees any held block, then allocates `bytes` zero-filled bytes.
    // Returns the new block or null (0 bytes counts as a failure).
    void* Allocate(uint32_t bytes);
    // Gives up ownership: returns the block and leaves this one empty.
    // The block must be freed with std::free (VString does this).
    void* Release();
    void Free();

    void* Data() const { return data; }
    uint32_t Size() const { return size; }
    bool IsValid() const { return valid; }

    void* data = nullptr;
    uint32_t size = 0;
    bool valid = false;
};

// Presents an 8-bit or UTF-16 text as UTF-16. Each 8-bit byte becomes the
// UTF-16 unit of the same value (0 to 255).
class VStringConverter {
public:
    explicit VStringConverter(const char* text);
    explicit VStringConverter(const wchar_t* text);
    virtual ~VStringConverter();

    VStringConverter(const VStringConverter&) = delete;
    VStringConverter& operator=(const VStringConverter&) = delete;

    // The UTF-16 form; null for a null or empty 8-bit text (or on allocation
    // failure). A UTF-16 source is passed through unchanged.
    const wchar_t* Wide();
    operator const wchar_t*() { return Wide(); }

    wchar_t* wide = nullptr;
    const char* narrow = nullptr;
    bool fromWide = false;
};

class VString {
public:
    VString();
    // Convenience: a string holding a copy of the text (null/empty: empty).
    explicit VString(const wchar_t* text);
    // Copies never share an owned buffer; the copy takes the source's growBy.
    VString(const VString& other);
    // Takes the source's buffer; the source is left empty.
    VString(VString&& other) noexcept;
    VString& operator=(const VString& other);
    VString& operator=(VString&& other) noexcept;
    VString& operator=(const wchar_t* text);
    virtual ~VString();

    // Increments the failure counter; answers the new count.
    virtual uint32_t CountError();

    // --- reading --------------------------------------------------------
    // The buffer: null when the string is empty.
    const wchar_t* Buffer() const { return buffer; }
    operator const wchar_t*() const { return buffer; }
    // Never null: "" when the string is empty.
    const wchar_t* String() const { return buffer ? buffer : L""; }
    uint32_t GetLength() const { return length; }
    bool IsEmpty() const { return length == 0; }
    uint32_t GetCapacity() const { return capacity; }
    uint32_t GetGrowBy() const { return growBy; }
    void SetGrowBy(uint32_t bytes) { growBy = bytes; }
    bool OwnsBuffer() const { return ownsBuffer; }
    bool IsTemporary() const { return isTemporary; }
    uint32_t GetErrorCount() const { return errorCount.count; }
    // The unit at index, or 0 at or beyond the length.
    wchar_t CharAt(uint32_t index) const { return index < length && buffer ? buffer[index] : L'\0'; }

    // --- whole-text changes ------------------------------------------------
    void Clear();
    // Hand-over from a temporary (Mid/Left result) or exact copy.
    const wchar_t* Assign(VString& source);
    // Exact copy (a const source is never handed over).
    const wchar_t* Assign(const VString& source);
    // Exact copy of `count` units (0 = up to the NUL); null/empty empties.
    const wchar_t* Assign(const wchar_t* text, uint32_t count = 0);
    const wchar_t* AssignNarrow(const char* text);
    const wchar_t* AssignChar(wchar_t ch);
    const wchar_t* AssignNarrowChar(char ch);
    // Takes over a complete block (e.g. filled by a platform call); the
    // length becomes the units before the first NUL. An empty text or
    // invalid block empties the string (the block is freed).
    const wchar_t* TakeOver(VMemoryBlock& block);
    // Refers to a buffer the string does not own (left alone on
    // destruction; copied before any in-place change). `units` is the
    // text's length (0 = measure); capacity becomes (units + 1) * 2.
    const wchar_t* Borrow(wchar_t* text, uint32_t units = 0);

    // Alias guard: a heap copy of `text` when it points into this string's
    // buffer (aliased set), otherwise null. On allocation failure the
    // result is null with aliased set.
    std::unique_ptr<VString> GuardAlias(const wchar_t* text, bool& aliased);

    // --- growing ---------------------------------------------------------
    const wchar_t* Append(const wchar_t* text, uint32_t maxChars = 0, uint32_t knownLength = 0);
    const wchar_t* AppendChar(wchar_t ch);
    const wchar_t* AppendNarrowChar(char ch);
    const wchar_t* Prepend(const wchar_t* text, uint32_t maxChars = 0);
    VString& operator+=(const wchar_t* text) { Append(text); return *this; }
    VString& operator+=(wchar_t ch) { AppendChar(ch); return *this; }

    // --- parts -------------------------------------------------------------
    // `count` units of this string from `index` (count 0 = to the end).
    VString Mid(uint32_t index, uint32_t count = 0) const;
    // The first `count` units (0 gives an empty string).
    VString Left(uint32_t count) const;
    static VString Mid(const VString& source, uint32_t index, uint32_t count = 0);
    static VString Left(const VString& source, uint32_t count);

    // --- searching (positions or -1) ----------------------------------------
    int32_t Find(const wchar_t* text, bool caseSensitive = true) const;
    int32_t ReverseFind(const wchar_t* text, bool caseSensitive = true) const;
    int32_t FindChar(wchar_t ch, bool caseSensitive = true) const;
    int32_t ReverseFindChar(wchar_t ch, bool caseSensitive = true) const;

    // --- in-place edits -----------------------------------------------------
    // Stores a unit (answers false even then) or, for 0, cuts the text /
    // stores a NUL with keepLength (answers true). Index >= length: false.
    bool SetCharAt(uint32_t index, wchar_t ch, bool keepLength = false);
    const wchar_t* ReplaceChar(wchar_t find, wchar_t replacement, bool caseSensitive = true, bool keepLength = false);
    // Replaces the first occurrence; null replacement removes it. Null when
    // nothing was replaced (or the result is empty).
    const wchar_t* Replace(const wchar_t* find, const wchar_t* replacement, bool caseSensitive = true);
    const wchar_t* ReplaceAll(const wchar_t* find, const wchar_t* replacement, bool caseSensitive = true);
    const wchar_t* TrimLeft();
    const wchar_t* TrimRight();

    // True for "TRUE", "YES", "Y", "ON" or "1" in any case (no trimming).
    bool IsTrue() const;

protected:
    VReferenceCount errorCount;
    wchar_t* buffer = nullptr;
    uint32_t length = 0;
    uint32_t capacity = 0;
    uint32_t growBy = 64;
    bool ownsBuffer = true;
    bool isTemporary = false;

private:
    const wchar_t* ExactCopy(const wchar_t* text, uint32_t count);
    const wchar_t* AssignCopyOf(const VString& source);
    void TakeFrom(VString& source);
    bool MakeOwned();
    void FreeBuffer();
};

// Base of objects that write a text into a string they do not own.
class VStringManipulator {
public:
    explicit VStringManipulator(VString& targetString) : target(&targetString) {}
    explicit VStringManipulator(VString* targetString) : target(targetString) {}
    virtual ~VStringManipulator() = default;

    VString* target;
};

// Writes the decimal text of a number into the target, replacing its text.
class VNumberString : public VStringManipulator {
public:
    using VStringManipulator::VStringManipulator;

    const wchar_t* FormatInt(int32_t value);
    const wchar_t* FormatUInt(uint32_t value);
    // Real numbers; defined by the window framework.
    const wchar_t* FormatDouble(double value, bool append = false);
};

// The text on one line: each line break (CR LF, LF CR, CR or LF) becomes
// replacement. Null counts as empty.
VString OneLine(const wchar_t* text, wchar_t replacement);
