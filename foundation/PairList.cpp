/*
 * Builds lists of key/value pairs whose texts are trimmed at both ends, and fills them from
 * delimited text. MakeTrimmed puts a pair and both of its texts into one heap block. AddPair looks
 * up the key and then either replaces the found pair's value, joins the new value onto it with
 * valueSeparator, or adds a new pair. Parse splits a writable text into tokens, cuts each token at
 * its first separator and hands the key and value to AddPair. Every failed allocation goes through
 * ShortOfMemory, which notes the failure and answers null.
 */
#include "PairList.h"

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <new>
#include <utility>

namespace {

bool IsEmptyText(const wchar_t* text)
{
    return text == nullptr || text[0] == 0;
}

// The part of a text left when white space (as VString's trims see it) is
// taken off both ends.
struct TrimmedText {
    const wchar_t* start = nullptr;
    size_t length = 0;
};

// Skips white space at the start, then counts back from the end; a null or empty text gives a null
// start with length 0. For example, "  a b " gives a start at 'a' with length 3.
TrimmedText Trimmed(const wchar_t* text)
{
    TrimmedText trimmed;
    if (IsEmptyText(text))
        return trimmed;
    while (*text != 0 && iswspace(*text))
        ++text;
    size_t length = wcslen(text);
    while (length > 0 && iswspace(text[length - 1]))
        --length;
    trimmed.start = text;
    trimmed.length = length;
    return trimmed;
}

// A copy of the text trimmed at both ends, made in one exact copy of the
// trimmed part. False only when an allocation failed (an empty result is
// not a failure).
bool AssignTrimmed(VString& target, const wchar_t* text)
{
    const TrimmedText trimmed = Trimmed(text);
    if (trimmed.length == 0) {
        target.Clear();
        return true;
    }
    // A length beyond uint32_t cannot be passed to Assign, so it counts as a failure.
    return trimmed.length <= UINT32_MAX &&
           target.Assign(trimmed.start, static_cast<uint32_t>(trimmed.length)) != nullptr;
}

// Copies the text behind `into` with a terminator and lets the string refer
// to the copy; answers where the next text goes.
wchar_t* BorrowCopy(VString& target, const TrimmedText& text, wchar_t* into)
{
    // An empty text is not borrowed, so the string stays empty and takes no units of the block.
    if (text.length == 0)
        return into;
    std::wmemcpy(into, text.start, text.length);
    into[text.length] = 0;
    target.Borrow(into, static_cast<uint32_t>(text.length));
    // The next text starts one unit past this text's terminator.
    return into + text.length + 1;
}

}  // namespace

VCommandParameterPair* VCommandParameterPair::MakeTrimmed(const wchar_t* key, const wchar_t* value, bool isConstant)
{
    const TrimmedText keyText = Trimmed(key);
    const TrimmedText valueText = Trimmed(value);
    // Keeping each length below a quarter of UINT32_MAX keeps it inside uint32_t for Borrow and
    // leaves room in the size sum below.
    if (keyText.length >= UINT32_MAX / 4 || valueText.length >= UINT32_MAX / 4)
        return nullptr;
    // The extra 2 units hold one terminator per text: key "a" and value "bc" need 1 + 2 + 2 = 5
    // units.
    const size_t units = keyText.length + valueText.length + 2;
    void* block = ::operator new(sizeof(VCommandParameterPair) + units * sizeof(wchar_t), std::nothrow);
    if (block == nullptr)
        return nullptr;
    auto* pair = ::new (block) VCommandParameterPair();
    // The texts start right after the object; since the class's operator delete hands the whole
    // block to ::operator delete, deleting the pair frees its texts too.
    wchar_t* texts = reinterpret_cast<wchar_t*>(pair + 1);
    // The key goes into the item's own string.
    texts = BorrowCopy(*pair, keyText, texts);
    BorrowCopy(pair->value, valueText, texts);
    pair->isConstant = isConstant;
    return pair;
}

bool VCommandParameterPair::SetTrimmedValue(const wchar_t* text, bool constant)
{
    if (!AssignTrimmed(value, text))
        return false;
    isConstant = constant;
    return true;
}

void* VCommandParameterPair::operator new(size_t size)
{
    return ::operator new(size);
}

void* VCommandParameterPair::operator new(size_t size, const std::nothrow_t&) noexcept
{
    return ::operator new(size, std::nothrow);
}

void VCommandParameterPair::operator delete(void* block) noexcept
{
    ::operator delete(block);
}

void VCommandParameterPair::operator delete(void* block, const std::nothrow_t&) noexcept
{
    ::operator delete(block);
}

VCommandParameterPairList::VCommandParameterPairList()
{
    flags.bits = Unsorted;
}

VCommandParameterPair* VCommandParameterPairList::AddPair(const wchar_t* key, const wchar_t* value, bool isConstant)
{
    if (IsEmptyText(key))
        return nullptr;

    VCommandParameterPair* found = Find(key);
    VCommandParameterPair* result = nullptr;

    // Under protectConstants, a constant pair is still answered but its value is never changed.
    const bool foundProtected = found != nullptr && protectConstants && found->isConstant;
    // Here the value is stored as given, not trimmed.
    if (found != nullptr && replaceValues) {
        if (!foundProtected) {
            if (IsEmptyText(value))
                found->value.Clear();
            else if (found->value.Assign(value) == nullptr)
                return ShortOfMemory();
        }
        result = found;
    } else if (found != nullptr && valueSeparator != 0 && value != nullptr) {
        if (!foundProtected) {
            VString trimmed;
            if (!AssignTrimmed(trimmed, value))
                return ShortOfMemory();
            if (!trimmed.IsEmpty()) {
                if (found->value.IsEmpty()) {
                    if (found->value.Assign(trimmed) == nullptr)
                        return ShortOfMemory();
                } else {
                    // With separator ';', an old value "a" and a new value "b" give "a;b".
                    const wchar_t separator[2] = {valueSeparator, 0};
                    VString joined(found->value);
                    // The length check catches a copy that did not take the whole old value.
                    if (joined.GetLength() != found->value.GetLength() ||
                        joined.Append(separator) == nullptr ||
                        joined.Append(trimmed.Buffer(), 0, trimmed.GetLength()) == nullptr)
                        return ShortOfMemory();
                    // The value is replaced only after every step has succeeded, so a failure
                    // leaves it unchanged.
                    found->value = std::move(joined);
                }
            }
        }
        result = found;
    } else {
        VCommandParameterPair* pair = VCommandParameterPair::MakeTrimmed(key, value, isConstant);
        if (pair == nullptr)
            return ShortOfMemory();
        // Only a Unique list can refuse; the pair is then not taken.
        if (!Add(pair)) {
            delete pair;
            return nullptr;
        }
        result = pair;
    }

    // This also applies to a found pair, so a replaced value that is empty removes the existing
    // pair.
    if (!keepEmptyValues && result->value.IsEmpty()) {
        RemoveNode(result, true);
        return nullptr;
    }
    return result;
}

VCommandParameterPair* VCommandParameterPairList::ShortOfMemory()
{
    NoteOutOfMemory();
    return nullptr;
}

int32_t VCommandParseMap::Parse(wchar_t* text, VCommandParameterPairList* pairs) const
{
    if (IsEmptyText(text) || pairs == nullptr)
        return 0;
    // With a prefix set, a text that does not begin with it yields no pairs.
    if (prefix != 0 && text[0] != prefix)
        return 0;

    int32_t handed = 0;
    auto handOver = [&](wchar_t* token) {
        if (prefix != 0 && token[0] == prefix)
            ++token;
        wchar_t* value = nullptr;
        for (wchar_t* p = token; *p != 0; ++p) {
            // Only the first separator splits the token, so later separators stay in the value; a
            // token without one gets a null value, and so an empty one.
            if (*p == separator) {
                *p = 0;
                value = p + 1;
                break;
            }
        }
        pairs->AddPair(token, value, false);
        // Every token is counted, whether or not AddPair kept a pair for it.
        ++handed;
    };

    if (delimiter == 0) {
        handOver(text);
    } else {
        VDelimitedString splitter(text, delimiter);
        for (wchar_t* token = splitter.Next(); token != nullptr; token = splitter.Next())
            handOver(token);
    }
    return handed;
}
