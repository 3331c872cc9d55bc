/*
 * Implements a growable wide-character string with a 32-bit length and byte capacity, plus a
 * zero-filled heap block and a narrow-to-wide converter that feed it. Most setters build a
 * complete new buffer, through ExactCopy, Replace or a taken-over VMemoryBlock, before freeing the
 * old one, so their arguments may point into the string itself; Append and ReplaceAll copy such
 * arguments first through GuardAlias. A string may borrow a caller's buffer (ownsBuffer false)
 * until an edit calls MakeOwned to copy it. An empty text is kept as no buffer at all, so many
 * setters answer null for it. A failed allocation is counted both per string and process-wide, and
 * the setters here then return null with the old text kept.
 */
#include "VString.h"

#include "FileUtils.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>

namespace {

// Bytes for a buffer of `units` units plus the terminator; 0 when it does
// not fit the 32-bit capacity.
uint32_t BufferBytes(size_t units)
{
    // With 2-byte units, 5 units give (5 + 1) * 2 = 12 bytes. The test on units runs before bytes
    // is trusted, because on a 32-bit size_t the product could wrap.
    const size_t bytes = (units + 1) * sizeof(wchar_t);
    if (units >= UINT32_MAX / sizeof(wchar_t) || bytes > UINT32_MAX)
        return 0;
    return static_cast<uint32_t>(bytes);
}

// The other-case partner of a unit, or the unit itself when it has none.
wchar_t CasePartner(wchar_t ch)
{
    // Lets FindChar and ReplaceChar match both cases with one extra comparison: 'a' gives 'A', 'A'
    // gives 'a', and '1' stays '1'.
    if (iswlower(ch))
        return static_cast<wchar_t>(towupper(ch));
    if (iswupper(ch))
        return static_cast<wchar_t>(towlower(ch));
    return ch;
}

// Changes only units that iswupper reports as upper case.
wchar_t Lower(wchar_t ch)
{
    return iswupper(ch) ? static_cast<wchar_t>(towlower(ch)) : ch;
}

// The terminator test comes after the comparison, so texts of different lengths differ where the
// shorter one ends (L'\0' against a letter); "ab" and "AB" are equal.
bool EqualIgnoringCase(const wchar_t* a, const wchar_t* b)
{
    for (;; ++a, ++b) {
        if (Lower(*a) != Lower(*b))
            return false;
        if (*a == L'\0')
            return true;
    }
}

// Lowers copies, so the callers' texts stay untouched. A null or empty part leaves lowPart without
// a buffer and counts as contained; an empty text then contains nothing.
bool ContainsIgnoringCase(const wchar_t* text, const wchar_t* part)
{
    VString lowText(text), lowPart(part);
    if (!lowPart.Buffer())
        return true;
    if (!lowText.Buffer())
        return false;
    wchar_t* t = const_cast<wchar_t*>(lowText.Buffer());
    wchar_t* p = const_cast<wchar_t*>(lowPart.Buffer());
    ToLowerInPlace(t);
    ToLowerInPlace(p);
    return wcsstr(t, p) != nullptr;
}

// Compares integer addresses, because relational comparison of pointers into unrelated arrays is
// unspecified. The terminator slot also counts: a buffer at 0x1000 with length 3 accepts 0x1000
// through 0x1006.
bool PointsInto(const wchar_t* text, const wchar_t* buffer, uint32_t length)
{
    if (!text || !buffer)
        return false;
    const auto t = reinterpret_cast<uintptr_t>(text);
    const auto b = reinterpret_cast<uintptr_t>(buffer);
    return t >= b && t <= b + static_cast<uintptr_t>(length) * sizeof(wchar_t);
}

}  // namespace

// ---------------------------------------------------------------------------
// VMemoryBlock

VMemoryBlock::~VMemoryBlock()
{
    // Frees the block unless Release has handed it on.
    Free();
}

// The source is left empty and invalid, so only one of the two frees the memory.
VMemoryBlock::VMemoryBlock(VMemoryBlock&& other) noexcept
    : data(other.data), size(other.size), valid(other.valid)
{
    other.data = nullptr;
    other.size = 0;
    other.valid = false;
}

VMemoryBlock& VMemoryBlock::operator=(VMemoryBlock&& other) noexcept
{
    // Without this check, Free would release the very block about to be taken.
    if (this != &other) {
        Free();
        data = other.data;
        size = other.size;
        valid = other.valid;
        other.data = nullptr;
        other.size = 0;
        other.valid = false;
    }
    return *this;
}

// Any previous block is freed first. The memory comes zero-filled, so every unit past the copied
// text already reads as a terminator. A request for 0 bytes leaves the block empty and invalid.
void* VMemoryBlock::Allocate(uint32_t bytes)
{
    Free();
    if (bytes == 0)
        return nullptr;
    data = std::calloc(bytes, 1);
    if (data) {
        size = bytes;
        valid = true;
    }
    return data;
}

// Hands ownership to the caller; the block forgets the memory, so its destructor no longer frees
// it. ExactCopy, TakeOver and Replace move their finished buffers into a VString this way.
void* VMemoryBlock::Release()
{
    void* block = data;
    data = nullptr;
    size = 0;
    valid = false;
    return block;
}

// std::free of null does nothing, so Free may run on an empty block.
void VMemoryBlock::Free()
{
    std::free(data);
    data = nullptr;
    size = 0;
    valid = false;
}

// ---------------------------------------------------------------------------
// VStringConverter

VStringConverter::VStringConverter(const char* text) : narrow(text), fromWide(false) {}

// Only points at the caller's text, which the caller keeps owning; the destructor frees wide only
// when it was made from narrow text.
VStringConverter::VStringConverter(const wchar_t* text)
    : wide(const_cast<wchar_t*>(text)), fromWide(true)
{
}

VStringConverter::~VStringConverter()
{
    if (!fromWide)
        std::free(wide);
}

// Converts at most once; a later call returns the cached copy. For "Ab", BufferBytes(2) gives 6
// zeroed bytes, and the third unit stays the terminator. Null or empty narrow text gives null.
const wchar_t* VStringConverter::Wide()
{
    if (fromWide || wide)
        return wide;
    if (!narrow || !*narrow)
        return nullptr;
    const size_t count = std::strlen(narrow);
    const uint32_t bytes = BufferBytes(count);
    if (bytes == 0)
        return nullptr;
    wide = static_cast<wchar_t*>(std::calloc(bytes, 1));
    if (!wide)
        return nullptr;
    // Byte-for-unit widening: what the C library's default locale does.
    for (size_t i = 0; i < count; ++i)
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(narrow[i]));
    return wide;
}

// ---------------------------------------------------------------------------
// VString: life cycle

VString::VString() = default;

// Assign with a count of 0 measures the text; null or empty text leaves the string empty.
VString::VString(const wchar_t* text)
{
    Assign(text);
}

// An empty source leaves this string without a buffer. Any other is copied at exact size through
// ExactCopy.
VString::VString(const VString& other) : growBy(other.growBy)
{
    if (other.length != 0)
        AssignCopyOf(other);
}

// Takes the buffer together with its ownership, so a borrowed buffer stays borrowed. The source is
// left empty and owning, and its destructor frees nothing.
VString::VString(VString&& other) noexcept
    : errorCount(other.errorCount.count),
      buffer(other.buffer),
      length(other.length),
      capacity(other.capacity),
      growBy(other.growBy),
      ownsBuffer(other.ownsBuffer)
{
    other.buffer = nullptr;
    other.length = 0;
    other.capacity = 0;
    other.ownsBuffer = true;
    other.isTemporary = false;
    other.errorCount.Reset();
}

VString& VString::operator=(const VString& other)
{
    if (this != &other)
        AssignCopyOf(other);
    return *this;
}

// The old buffer is released first, and only when owned.
VString& VString::operator=(VString&& other) noexcept
{
    if (this != &other) {
        FreeBuffer();
        buffer = other.buffer;
        length = other.length;
        capacity = other.capacity;
        ownsBuffer = other.ownsBuffer;
        errorCount.count = other.errorCount.count;
        other.buffer = nullptr;
        other.length = 0;
        other.capacity = 0;
        other.ownsBuffer = true;
        other.isTemporary = false;
        other.errorCount.Reset();
    }
    return *this;
}

VString& VString::operator=(const wchar_t* text)
{
    Assign(text);
    return *this;
}

VString::~VString()
{
    FreeBuffer();
}

namespace {
// A process-wide tally; relaxed ordering suffices because nothing else is ordered by it.
std::atomic<uint32_t> failedAllocations{0};
}  // namespace

uint32_t FailedAllocations()
{
    return failedAllocations.load(std::memory_order_relaxed);
}

void CountFailedAllocation()
{
    failedAllocations.fetch_add(1, std::memory_order_relaxed);
}

// Raises both the process-wide tally and this string's own error count.
uint32_t VString::CountError()
{
    CountFailedAllocation();
    return errorCount.Increment();
}

// Leaves length and capacity as they are; each caller sets them afterwards. A borrowed buffer is
// only forgotten.
void VString::FreeBuffer()
{
    if (ownsBuffer)
        std::free(buffer);
    buffer = nullptr;
}

// Also resets the error count, which successful setters do as well, so it reflects failures since
// the last good change.
void VString::Clear()
{
    FreeBuffer();
    length = 0;
    capacity = 0;
    ownsBuffer = true;
    errorCount.Reset();
}

// Builds the new buffer completely before the old one is let go, so `text`
// may point into this string.
const wchar_t* VString::ExactCopy(const wchar_t* text, uint32_t count)
{
    // The count may include stored NULs, but length is measured again with wcslen, so the text
    // ends at the first of them: for "ab\0c" with count 4, the buffer gets 10 bytes and length 2.
    // If the first unit is a NUL, the string is cleared at 969 and null is returned.
    if (!text || count == 0) {
        Clear();
        return nullptr;
    }
    // A zero byte count means the text does not fit 32 bits. The error is counted and the old
    // buffer kept.
    const uint32_t bytes = BufferBytes(count);
    VMemoryBlock block;
    if (bytes == 0 || !block.Allocate(bytes)) {
        CountError();
        return nullptr;
    }
    std::memcpy(block.Data(), text, static_cast<size_t>(count) * sizeof(wchar_t));
    FreeBuffer();
    buffer = static_cast<wchar_t*>(block.Release());
    capacity = bytes;
    length = static_cast<uint32_t>(wcslen(buffer));
    ownsBuffer = true;
    errorCount.Reset();
    if (length == 0)
        Clear();
    return buffer;
}

// Copies source.length units, and ExactCopy then cuts them at the first NUL, so NULs kept with
// keepLength do not survive a copy.
const wchar_t* VString::AssignCopyOf(const VString& source)
{
    if (&source == this)
        return buffer;
    if (!source.buffer || source.length == 0) {
        Clear();
        return nullptr;
    }
    return ExactCopy(source.buffer, source.length);
}

// Assign calls this only for an owning temporary, so setting ownsBuffer true is right. The source
// goes back to the default state, with growBy 64.
void VString::TakeFrom(VString& source)
{
    Clear();
    buffer = source.buffer;
    length = source.length;
    capacity = source.capacity;
    errorCount.count = source.errorCount.count;
    ownsBuffer = true;
    isTemporary = false;

    source.buffer = nullptr;
    source.length = 0;
    source.capacity = 0;
    source.growBy = 64;
    source.isTemporary = false;
    source.ownsBuffer = true;
    source.errorCount.Reset();
}

// Copies a borrowed buffer before any edit writes to it or reallocates it, so the lender's memory
// is never changed. The new capacity is exact, length + 1 units.
bool VString::MakeOwned()
{
    if (ownsBuffer || !buffer)
        return true;
    const uint32_t bytes = BufferBytes(length);
    VMemoryBlock block;
    if (bytes == 0 || !block.Allocate(bytes)) {
        CountError();
        return false;
    }
    // Keep every unit, NULs stored with keepLength included.
    std::memcpy(block.Data(), buffer, static_cast<size_t>(length) * sizeof(wchar_t));
    buffer = static_cast<wchar_t*>(block.Release());
    capacity = bytes;
    ownsBuffer = true;
    return true;
}

// ---------------------------------------------------------------------------
// VString: assignment

const wchar_t* VString::Assign(VString& source)
{
    // An owning temporary source, such as the part built in Mid and Left, gives up its buffer
    // instead of being copied. A borrowed temporary is copied, since its memory cannot change
    // owner.
    if (&source == this)
        return buffer;
    if (source.isTemporary && source.ownsBuffer) {
        TakeFrom(source);
        return buffer;
    }
    return AssignCopyOf(source);
}

// A const source is always copied.
const wchar_t* VString::Assign(const VString& source)
{
    return AssignCopyOf(source);
}

// A count of 0 means measure to the terminator. Otherwise count units are copied and cut at the
// first NUL: Assign(L"hello", 3) gives "hel".
const wchar_t* VString::Assign(const wchar_t* text, uint32_t count)
{
    if (!text) {
        Clear();
        return nullptr;
    }
    if (count == 0) {
        const size_t measured = wcslen(text);
        // Can happen only where size_t is wider than 32 bits.
        if (measured > UINT32_MAX) {
            CountError();
            return nullptr;
        }
        count = static_cast<uint32_t>(measured);
    }
    return ExactCopy(text, count);
}

// The converter owns the widened copy until the function returns, after Assign has copied it.
const wchar_t* VString::AssignNarrow(const char* text)
{
    if (!text || !*text) {
        Clear();
        return nullptr;
    }
    VStringConverter converter(text);
    const wchar_t* wide = converter.Wide();
    if (!wide) {
        CountError();
        return nullptr;
    }
    return Assign(wide);
}

// A NUL would make an empty text, which is stored as no buffer.
const wchar_t* VString::AssignChar(wchar_t ch)
{
    if (ch == L'\0') {
        Clear();
        return nullptr;
    }
    const wchar_t text[2] = {ch, L'\0'};
    return ExactCopy(text, 1);
}

const wchar_t* VString::AssignNarrowChar(char ch)
{
    return AssignChar(static_cast<wchar_t>(static_cast<unsigned char>(ch)));
}

// Takes the block in every case: a rejected block is freed here, so the caller never keeps it. A
// 6-byte block holding "abc" with no terminator has 3 units, wcsnlen finds 3, and the third unit
// becomes the terminator, giving "ab" with capacity 6. A 7-byte block is counted as 3 units.
const wchar_t* VString::TakeOver(VMemoryBlock& block)
{
    if (!block.IsValid() || !block.Data() || block.Size() < sizeof(wchar_t)) {
        block.Free();
        Clear();
        return nullptr;
    }
    wchar_t* text = static_cast<wchar_t*>(block.Data());
    const uint32_t units = block.Size() / sizeof(wchar_t);
    const size_t used = wcsnlen(text, units);
    if (used == units)
        text[units - 1] = L'\0';  // never trust a block without terminator
    // A block whose text is empty is freed rather than kept.
    if (text[0] == L'\0') {
        block.Free();
        Clear();
        return nullptr;
    }
    FreeBuffer();
    capacity = units * static_cast<uint32_t>(sizeof(wchar_t));
    buffer = static_cast<wchar_t*>(block.Release());
    length = static_cast<uint32_t>(wcslen(buffer));
    ownsBuffer = true;
    errorCount.Reset();
    return buffer;
}

// Points at the caller's memory without copying. The caller keeps ownership and must keep the
// memory alive while it is borrowed. A count of 0 is measured; a given count is taken as the
// length without measuring.
const wchar_t* VString::Borrow(wchar_t* text, uint32_t units)
{
    if (PointsInto(text, buffer, length))
        return Assign(text, units);  // our own buffer cannot also be borrowed
    if (!text) {
        Clear();
        return nullptr;
    }
    if (units == 0)
        units = static_cast<uint32_t>(wcslen(text));
    const uint32_t bytes = BufferBytes(units);
    if (units == 0 || bytes == 0) {
        Clear();
        return nullptr;
    }
    // Frees an owned previous buffer, which PointsInto has shown does not hold text.
    FreeBuffer();
    buffer = text;
    length = units;
    capacity = bytes;
    ownsBuffer = false;
    errorCount.Reset();
    return buffer;
}

// Answers a private copy when text points into this string's buffer, with aliased true. Null
// together with aliased true means the copy could not be made. Text pointing at the terminator
// gives a copy without a buffer.
std::unique_ptr<VString> VString::GuardAlias(const wchar_t* text, bool& aliased)
{
    aliased = false;
    if (!PointsInto(text, buffer, length))
        return nullptr;
    aliased = true;
    std::unique_ptr<VString> copy(new (std::nothrow) VString);
    if (!copy || (*text != L'\0' && !copy->Assign(text))) {
        CountError();
        return nullptr;
    }
    return copy;
}

// ---------------------------------------------------------------------------
// VString: growing

const wchar_t* VString::Append(const wchar_t* text, uint32_t maxChars, uint32_t knownLength)
{
    // An empty string takes the text as an exact-size copy. knownLength wins over measuring, and
    // maxChars caps the count: Append(L"hello", 3) on an empty string gives "hel".
    if (length == 0) {
        size_t count = knownLength;
        if (count == 0 && text)
            count = maxChars ? wcsnlen(text, maxChars) : wcslen(text);
        if (maxChars != 0 && count > maxChars)
            count = maxChars;
        if (!text || count == 0) {
            Clear();
            return nullptr;
        }
        if (count > UINT32_MAX) {
            CountError();
            return nullptr;
        }
        return ExactCopy(text, static_cast<uint32_t>(count));
    }

    // A null text leaves the string as it is; buffer is not null here, because length is not 0.
    if (!text)
        return buffer;
    // realloc may only be given memory from the C allocator, so a borrowed buffer is copied first.
    if (!MakeOwned())
        return nullptr;

    // Text inside the buffer could be moved away by realloc before it is copied.
    bool aliased = false;
    std::unique_ptr<VString> copy = GuardAlias(text, aliased);
    if (aliased && !copy)
        return nullptr;
    const wchar_t* source = aliased ? copy->buffer : text;
    size_t count;
    if (aliased)
        count = copy->length;
    else if (knownLength != 0)
        count = knownLength;
    else
        count = maxChars ? wcsnlen(text, maxChars) : wcslen(text);
    if (maxChars != 0 && count > maxChars)
        count = maxChars;
    if (!source || count == 0)
        return buffer;

    // A growBy of 0 would divide by zero at 1200.
    if (growBy == 0)
        growBy = 64;
    // growBy is a step in bytes. With length 10 and count 5, need = (10 + 5 + 1) * 2 = 32; if
    // capacity is 22, grown = (32 / 64 + 1) * 64 = 64 bytes.
    const size_t need = (static_cast<size_t>(length) + count + 1) * sizeof(wchar_t);
    if (need > capacity) {
        const size_t grown = (need / growBy + 1) * growBy;
        void* bigger = grown <= UINT32_MAX ? std::realloc(buffer, grown) : nullptr;
        if (!bigger) {
            CountError();
            return nullptr;
        }
        buffer = static_cast<wchar_t*>(bigger);
        // Zeroes the new tail, so units past the terminator read as NULs, as in buffers made by
        // calloc.
        std::memset(reinterpret_cast<char*>(buffer) + capacity, 0, grown - capacity);
        capacity = static_cast<uint32_t>(grown);
    }
    std::memcpy(buffer + length, source, count * sizeof(wchar_t));
    length += static_cast<uint32_t>(count);
    // Needed because count may stop short of the source's own terminator when maxChars cuts it.
    buffer[length] = L'\0';
    return buffer;
}

// knownLength 1 skips measuring. A NUL is ignored rather than ending the text.
const wchar_t* VString::AppendChar(wchar_t ch)
{
    if (ch == L'\0')
        return buffer;
    const wchar_t text[2] = {ch, L'\0'};
    return Append(text, 0, 1);
}

const wchar_t* VString::AppendNarrowChar(char ch)
{
    return AppendChar(static_cast<wchar_t>(static_cast<unsigned char>(ch)));
}

// Unlike Append, null or empty text returns null and leaves the string unchanged. Prepending
// "hello " to "world" copies "hello " into combined, then appends "world".
const wchar_t* VString::Prepend(const wchar_t* text, uint32_t maxChars)
{
    if (!text)
        return nullptr;
    const size_t count = maxChars ? wcsnlen(text, maxChars) : wcslen(text);
    if (count == 0)
        return nullptr;
    if (count > UINT32_MAX) {
        CountError();
        return nullptr;
    }

    // Both parts are read before this string changes, so `text` may alias it.
    VString combined;
    combined.growBy = growBy;
    if (!combined.ExactCopy(text, static_cast<uint32_t>(count))) {
        CountError();
        return nullptr;
    }
    if (buffer && length != 0 && !combined.Append(buffer, 0, length)) {
        CountError();
        return nullptr;
    }
    // combined's fields are cleared below, so its destructor does not free the buffer this string
    // now owns.
    FreeBuffer();
    buffer = combined.buffer;
    length = combined.length;
    capacity = combined.capacity;
    ownsBuffer = true;
    errorCount.Reset();
    combined.buffer = nullptr;
    combined.length = 0;
    combined.capacity = 0;
    return buffer;
}

// ---------------------------------------------------------------------------
// VString: parts

VString VString::Mid(const VString& source, uint32_t index, uint32_t count)
{
    // The part is marked temporary, so result.Assign takes its buffer instead of copying it again.
    // For "abcdef", index 2 with count 3 gives "cde"; count 0, or a count past the end, gives
    // "cdef"; an index at or past the length gives an empty string.
    VString part;
    part.isTemporary = true;
    if (source.buffer && index < source.length) {
        const uint32_t available = source.length - index;
        const uint32_t take = (count == 0 || count > available) ? available : count;
        part.ExactCopy(source.buffer + index, take);
    }
    VString result;
    result.Assign(part);
    return result;
}

// Unlike Mid, a count of 0 gives an empty string. A count past the end takes the whole text:
// Left("abcdef", 10) gives "abcdef".
VString VString::Left(const VString& source, uint32_t count)
{
    VString part;
    part.isTemporary = true;
    if (source.buffer && count != 0 && source.length != 0)
        part.ExactCopy(source.buffer, count < source.length ? count : source.length);
    VString result;
    result.Assign(part);
    return result;
}

VString VString::Mid(uint32_t index, uint32_t count) const
{
    return Mid(*this, index, count);
}

VString VString::Left(uint32_t count) const
{
    return Left(*this, count);
}

// ---------------------------------------------------------------------------
// VString: searching

int32_t VString::Find(const wchar_t* text, bool caseSensitive) const
{
    // The case-sensitive path uses wcsstr, so the search stops at the first NUL, and an empty text
    // matches at 0. The case-insensitive path returns -1 for an empty text. Searching "Hello" for
    // "LL" without case lowers both copies and finds 2.
    if (length == 0 || !buffer || !text)
        return -1;
    if (caseSensitive) {
        const wchar_t* found = wcsstr(buffer, text);
        return found ? static_cast<int32_t>(found - buffer) : -1;
    }
    if (*text == L'\0')
        return -1;
    // If a lowered copy cannot be made, the answer is -1, the same as not found.
    VString lowSelf(buffer), lowText(text);
    if (!lowSelf.buffer || !lowText.buffer)
        return -1;
    ToLowerInPlace(lowSelf.buffer);
    ToLowerInPlace(lowText.buffer);
    return lowSelf.Find(lowText.buffer, true);
}

int32_t VString::ReverseFind(const wchar_t* text, bool caseSensitive) const
{
    if (length == 0 || !buffer || !text)
        return -1;
    if (!caseSensitive) {
        if (*text == L'\0')
            return -1;
        VString lowSelf(buffer), lowText(text);
        if (!lowSelf.buffer || !lowText.buffer)
            return -1;
        ToLowerInPlace(lowSelf.buffer);
        ToLowerInPlace(lowText.buffer);
        return lowSelf.ReverseFind(lowText.buffer, true);
    }
    // Only units before the first NUL are searched. An empty text gives the last index, used - 1.
    // In "abcabc", "bc" is tried from start 4 down and found at 4.
    const size_t textLength = wcslen(text);
    const size_t used = wcsnlen(buffer, length);
    if (textLength == 0)
        return static_cast<int32_t>(used) - 1;
    if (textLength > used)
        return -1;
    // The condition tests start before decrementing it, so start runs from used - textLength down
    // to 0 without wrapping.
    for (size_t start = used - textLength + 1; start-- > 0;) {
        if (wmemcmp(buffer + start, text, textLength) == 0)
            return static_cast<int32_t>(start);
    }
    return -1;
}

int32_t VString::FindChar(wchar_t ch, bool caseSensitive) const
{
    if (length == 0 || !buffer || ch == L'\0')
        return -1;
    const wchar_t partner = caseSensitive ? ch : CasePartner(ch);
    // Stops at length or at the first NUL. Without case, 'B' in "abc" also matches its partner 'b'
    // and gives 1.
    for (uint32_t i = 0; i < length && buffer[i] != L'\0'; ++i) {
        if (buffer[i] == ch || buffer[i] == partner)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t VString::ReverseFindChar(wchar_t ch, bool caseSensitive) const
{
    if (length == 0 || !buffer || ch == L'\0')
        return -1;
    const wchar_t partner = caseSensitive ? ch : CasePartner(ch);
    // Scans back from the last unit before the first NUL.
    const size_t used = wcsnlen(buffer, length);
    for (size_t i = used; i-- > 0;) {
        if (buffer[i] == ch || buffer[i] == partner)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------
// VString: in-place edits

bool VString::SetCharAt(uint32_t index, wchar_t ch, bool keepLength)
{
    // A non-NUL unit is written into an owned copy. A NUL with keepLength is stored while length
    // stays, so MakeOwned and later scans keep the units after it. A NUL without keepLength cuts
    // the string to index units: "abcd" at index 2 becomes "ab", and index 0 clears it.
    if (index >= length || !buffer)
        return false;
    if (ch != L'\0') {
        if (MakeOwned())
            buffer[index] = ch;
        return false;
    }
    if (keepLength) {
        if (!MakeOwned())
            return false;
        buffer[index] = L'\0';
        return true;
    }
    if (index == 0) {
        Clear();
        return true;
    }
    // ExactCopy reads the current buffer fully before freeing it.
    return ExactCopy(buffer, index) != nullptr;
}

// The loop runs to the original length. Kept-length NULs leave later units to be scanned. A
// cutting NUL ends the loop, since the later indexes are gone: in "a.b.c", turning '.' into a
// cutting NUL leaves "a".
const wchar_t* VString::ReplaceChar(wchar_t find, wchar_t replacement, bool caseSensitive, bool keepLength)
{
    if (length == 0 || !buffer)
        return buffer;
    const wchar_t partner = caseSensitive ? find : CasePartner(find);
    const uint32_t end = length;
    // A cut at index 0 clears the string and leaves no buffer to scan.
    for (uint32_t i = 0; i < end && buffer; ++i) {
        if (buffer[i] != find && buffer[i] != partner)
            continue;
        if (replacement != L'\0') {
            SetCharAt(i, replacement);
        } else if (keepLength) {
            SetCharAt(i, L'\0', true);
        } else {
            SetCharAt(i, L'\0', false);
            break;
        }
    }
    return buffer;
}

// Replaces only the first match. Null means nothing changed or the result is empty; ReplaceAll
// uses that to stop. Equal find and replacement give null, so ReplaceAll cannot loop on them.
const wchar_t* VString::Replace(const wchar_t* find, const wchar_t* replacement, bool caseSensitive)
{
    if (!find)
        return buffer;
    if (*find == L'\0')
        return nullptr;  // an empty pattern matches nothing worth replacing
    if (replacement) {
        const bool same = caseSensitive ? wcscmp(find, replacement) == 0 : EqualIgnoringCase(find, replacement);
        if (same)
            return nullptr;
    }
    const int32_t position = Find(find, caseSensitive);
    if (position < 0)
        return nullptr;

    // For "a-b-c", replacing "-" with "+-": position 1, used 5, findLength 1, head 1, tail 3,
    // middle 2, total 6, giving "a+-b-c". The match lies within the used units, because lowering
    // keeps the length, so tail cannot wrap.
    const size_t used = wcsnlen(buffer, length);
    const size_t findLength = wcslen(find);
    const size_t head = static_cast<size_t>(position);
    const size_t tail = used - head - findLength;
    const size_t middle = replacement ? wcslen(replacement) : 0;
    const size_t total = head + middle + tail;
    // The match was the whole text and there is no replacement.
    if (total == 0) {
        Clear();
        return nullptr;
    }
    const uint32_t bytes = total <= UINT32_MAX ? BufferBytes(total) : 0;
    VMemoryBlock block;
    if (bytes == 0 || !block.Allocate(bytes)) {
        CountError();
        return nullptr;
    }
    // Everything is read into the new block before the old buffer goes, so
    // find and replacement may point into this string.
    wchar_t* out = static_cast<wchar_t*>(block.Data());
    wmemcpy(out, buffer, head);
    if (middle)
        wmemcpy(out + head, replacement, middle);
    wmemcpy(out + head + middle, buffer + head + findLength, tail);
    FreeBuffer();
    buffer = static_cast<wchar_t*>(block.Release());
    capacity = bytes;
    length = static_cast<uint32_t>(wcslen(buffer));
    ownsBuffer = true;
    errorCount.Reset();
    if (length == 0) {
        Clear();
        return nullptr;
    }
    return buffer;
}

// Each round rebuilds the whole buffer through Replace. Replacing "a" with "aa" would find its own
// output again, so in that case only one replacement is made. Answers the buffer if anything was
// replaced, otherwise null.
const wchar_t* VString::ReplaceAll(const wchar_t* find, const wchar_t* replacement, bool caseSensitive)
{
    if (!find)
        return nullptr;
    // The first replacement frees the old buffer: keep own copies of
    // arguments that point into it.
    bool findAliased = false, replacementAliased = false;
    std::unique_ptr<VString> findCopy = GuardAlias(find, findAliased);
    if (findAliased && !findCopy)
        return nullptr;
    std::unique_ptr<VString> replacementCopy = GuardAlias(replacement, replacementAliased);
    if (replacementAliased && !replacementCopy)
        return nullptr;
    if (findAliased)
        find = findCopy->String();
    if (replacementAliased)
        replacement = replacementCopy->String();

    // A replacement that holds the pattern would be found again for ever.
    bool onlyOnce = false;
    if (replacement) {
        onlyOnce = caseSensitive ? wcsstr(replacement, find) != nullptr
                                 : ContainsIgnoringCase(replacement, find);
    }
    bool replacedAny = false;
    while (Replace(find, replacement, caseSensitive)) {
        replacedAny = true;
        if (onlyOnce)
            break;
    }
    return replacedAny ? buffer : nullptr;
}

// All-space text clears the string. If the copy fails, the old text is returned unchanged.
const wchar_t* VString::TrimLeft()
{
    if (length == 0 || !buffer)
        return buffer;
    uint32_t first = 0;
    while (first < length && iswspace(buffer[first]))
        ++first;
    if (first == length) {
        Clear();
        return nullptr;
    }
    if (first == 0)
        return buffer;
    const wchar_t* old = buffer;
    const wchar_t* result = ExactCopy(buffer + first, length - first);
    return result ? result : old;
}

// All-space text clears the string. If the copy fails, the old text is returned unchanged.
const wchar_t* VString::TrimRight()
{
    if (length == 0 || !buffer)
        return buffer;
    uint32_t end = length;
    while (end > 0 && iswspace(buffer[end - 1]))
        --end;
    if (end == 0) {
        Clear();
        return nullptr;
    }
    if (end == length)
        return buffer;
    const wchar_t* old = buffer;
    const wchar_t* result = ExactCopy(buffer, end);
    return result ? result : old;
}

// The whole text must equal one of the words, ignoring case: "yes" is true and "yes " is not. A
// string holding a kept-length NUL before its end is never true.
bool VString::IsTrue() const
{
    if (length == 0 || !buffer)
        return false;
    static const wchar_t* const kTrueWords[] = {L"TRUE", L"YES", L"Y", L"ON", L"1"};
    if (wcsnlen(buffer, length) != length)
        return false;
    for (const wchar_t* word : kTrueWords) {
        if (EqualIgnoringCase(buffer, word))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// VNumberString

const wchar_t* VNumberString::FormatInt(int32_t value)
{
    // Written into a local buffer, then copied into the target; without a target, null is
    // returned.
    wchar_t text[kIntTextBufferSize];
    IntToText(value, text, 10);
    return target ? target->Assign(text) : nullptr;
}

const wchar_t* VNumberString::FormatUInt(uint32_t value)
{
    wchar_t text[kIntTextBufferSize];
    UIntToText(value, text, 10);
    return target ? target->Assign(text) : nullptr;
}

// Turns each CR, LF, CR LF or LF CR into one replacement unit; two equal breaks in a row count as
// two. With ' ', "a\r\nb\n\nc" becomes "a b  c". A NUL replacement is ignored by AppendChar, so
// breaks are dropped. Null text gives an empty string.
VString OneLine(const wchar_t* text, wchar_t replacement)
{
    VString line;
    for (const wchar_t* at = text ? text : L""; *at; ++at) {
        const bool lineBreak = *at == L'\r' || *at == L'\n';
        line.AppendChar(lineBreak ? replacement : *at);
        // CR LF and LF CR are one break each.
        if (lineBreak && (at[1] == L'\r' || at[1] == L'\n') && at[1] != *at)
            ++at;
    }
    return line;
}
