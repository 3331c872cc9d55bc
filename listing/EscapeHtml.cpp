/*
 * Replaces the four characters that XHTML text and attribute values cannot carry as they are with
 * their entities. Each public overload funnels into EscapeUnits, which measures first, allocates
 * once and then fills.
 */
#include "EscapeHtml.h"

#include <cwchar>
#include <utility>

namespace {

const wchar_t* EntityFor(wchar_t unit)
{
    switch (unit) {
    case L'&':
        return L"&amp;";
    case L'"':
        return L"&quot;";
    case L'<':
        return L"&lt;";
    case L'>':
        return L"&gt;";
    default:
        return nullptr;
    }
}

// One pass to size the result, one allocation, one pass to fill it.
VString EscapeUnits(const wchar_t* text, uint32_t length)
{
    VString result;
    if (text == nullptr || length == 0)
        return result;

    // Counted in 64 bits so that a long text full of "&" cannot wrap. For example, 10 units with
    // two "&" give 10 + 2 × 4 = 18.
    uint64_t escapedLength = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const wchar_t* entity = EntityFor(text[i]);
        escapedLength += entity ? std::wcslen(entity) : 1;
    }
    // An equal length means no unit needed an entity, so the text is assigned as it is.
    if (escapedLength == length) {
        result.Assign(text, length);
        return result;
    }
    // The text type's sizes are 32-bit byte counts.
    if ((escapedLength + 1) * sizeof(wchar_t) > UINT32_MAX)
        return result;

    VMemoryBlock block;
    auto* out = static_cast<wchar_t*>(block.Allocate(static_cast<uint32_t>((escapedLength + 1) * sizeof(wchar_t))));
    if (out == nullptr)
        return result;
    for (uint32_t i = 0; i < length; ++i) {
        if (const wchar_t* entity = EntityFor(text[i])) {
            while (*entity)
                *out++ = *entity++;
        } else {
            *out++ = text[i];
        }
    }
    *out = 0;
    result.TakeOver(block);
    return result;
}

}  // namespace

VString EscapeHtml(VString text)
{
    return EscapeUnits(text.Buffer(), text.GetLength());
}

VString EscapeHtmlCopy(VString text)
{
    return EscapeHtml(std::move(text));
}

VString EscapeHtml(const wchar_t* text)
{
    // A null pointer gives length 0, and so an empty result.
    return EscapeUnits(text, text ? static_cast<uint32_t>(std::wcslen(text)) : 0);
}
