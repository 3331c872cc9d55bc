/*
 * Builds, once, a table giving each 16-bit unit its invariant upper case, and folds names through
 * it unit by unit, so a folded text keeps its length and can serve as a key.
 */
#include "FileSystemCase.h"

#include <algorithm>
#include <vector>

UpperCaseTable::UpperCaseTable()
{
    // Each unit starts as itself, so any unit that a range leaves unmapped keeps its own value.
    for (size_t unit = 0; unit < units.size(); ++unit)
        units[unit] = static_cast<wchar_t>(unit);
    // Surrogates and NUL map to themselves; the rest as the system says.
    MapRange(1, 0xD800);
    // The second range skips 0xD800 to 0xDFFF, the surrogates.
    MapRange(0xE000, 0x10000);
}

void UpperCaseTable::MapRange(size_t first, size_t end)
{
    const int count = static_cast<int>(end - first);
    std::vector<wchar_t> upper(static_cast<size_t>(count));
    const int mapped = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, units.data() + first, count,
                                     upper.data(), count, nullptr, nullptr, 0);
    // Only a one-for-one result is taken, since each table position must match its own unit.
    if (mapped == count) {
        std::copy(upper.begin(), upper.begin() + count, units.begin() + first);
        return;
    }
    // Should the system not map unit for unit, a-z at least.
    for (size_t unit = first; unit < end; ++unit) {
        if (unit >= L'a' && unit <= L'z')
            units[unit] = static_cast<wchar_t>(unit - (L'a' - L'A'));
    }
}

const UpperCaseTable& UpperCase()
{
    // A static local is built on the first call, and C++11 makes that first construction
    // thread-safe.
    static const UpperCaseTable table;
    return table;
}

std::wstring FoldedCase(const wchar_t* text, size_t length)
{
    const auto& upper = UpperCase().units;
    std::wstring folded(text, length);
    for (wchar_t& unit : folded)
        unit = upper[static_cast<uint16_t>(unit)];
    return folded;
}
