#include "PairList.h"

#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <new>
#include <utility>

namespace {

bool IsEmptyText(const wchar_t* text)
{
    return text == nullptr || text[0] == 0;
}

// A copy of the text trimmed at both ends (white space as VString's trims
// see it), made in one exact copy of the trimmed part. False only when an
// allocation failed (an empty result is not a failure).
bool AssignTrimmed(VString& target, const wchar_t* text)
{
    if (IsEmptyText(text)) {
        target.Clear();
        return true;
    }
    while (*text != 0 && iswspace(*text))
        ++text;
    size_t length = wcslen(text);
    while (length > 0 && iswspace(text[length - 1]))
        --length;
    if (length == 0) {
        target.Clear();
        return true;
    }
    return length <= UINT32_MAX && target.Assign(text, static_cast<uint32_t>(length)) != nullptr;
}

}  // namespace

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

    const bool foundProtected = found != nullptr && protectConstants && found->isConstant;
    if (found != nullptr && replaceValues) {
        if (!foundProtected) {
            if (IsEmptyText(value))
                found->value.Clear();
            else if (found->value.Assign(value) == nullptr)
                return nullptr;
        }
        result = found;
    } else if (found != nullptr && valueSeparator != 0 && value != nullptr) {
        if (!foundProtected) {
            VString trimmed;
            if (!AssignTrimmed(trimmed, value))
                return nullptr;
            if (!trimmed.IsEmpty()) {
                if (found->value.IsEmpty()) {
                    if (found->value.Assign(trimmed) == nullptr)
                        return nullptr;
                } else {
                    const wchar_t separator[2] = {valueSeparator, 0};
                    VString joined(found->value);
                    if (joined.GetLength() != found->value.GetLength() ||
                        joined.Append(separator) == nullptr ||
                        joined.Append(trimmed.Buffer(), 0, trimmed.GetLength()) == nullptr)
                        return nullptr;
                    found->value = std::move(joined);
                }
            }
        }
        result = found;
    } else {
        auto* pair = new (std::nothrow) VCommandParameterPair();
        if (pair == nullptr)
            return nullptr;
        if (!AssignTrimmed(*pair, key) || !AssignTrimmed(pair->value, value)) {
            delete pair;
            return nullptr;
        }
        pair->isConstant = isConstant;
        // Only a Unique list can refuse; the pair is then not taken.
        if (!Add(pair)) {
            delete pair;
            return nullptr;
        }
        result = pair;
    }

    if (!keepEmptyValues && result->value.IsEmpty()) {
        RemoveNode(result, true);
        return nullptr;
    }
    return result;
}

int32_t VCommandParseMap::Parse(wchar_t* text, VCommandParameterPairList* pairs) const
{
    if (IsEmptyText(text) || pairs == nullptr)
        return 0;
    if (prefix != 0 && text[0] != prefix)
        return 0;

    int32_t handed = 0;
    auto handOver = [&](wchar_t* token) {
        if (prefix != 0 && token[0] == prefix)
            ++token;
        wchar_t* value = nullptr;
        for (wchar_t* p = token; *p != 0; ++p) {
            if (*p == separator) {
                *p = 0;
                value = p + 1;
                break;
            }
        }
        pairs->AddPair(token, value, false);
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
