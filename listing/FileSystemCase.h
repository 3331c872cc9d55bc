// Names compared as the file system compares them: every letter in either
// case (É as é, П as п), not a-z only. The omit entries and the omit
// patterns both fold so.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <string>

// The system's invariant upper case of every unit, made once: one call for
// the whole table rather than one per name compared.
struct UpperCaseTable {
    UpperCaseTable();
    std::array<wchar_t, 0x10000> units;

private:
    void MapRange(size_t first, size_t end);
};

// The table, made at its first use.
const UpperCaseTable& UpperCase();

// The text with every unit in that upper case: a key for names and paths
// that the file system takes as one.
std::wstring FoldedCase(const wchar_t* text, size_t length);
