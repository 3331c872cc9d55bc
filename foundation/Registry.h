// Holder of one open registry key.
#pragma once

#include <windows.h>

#include "VString.h"

class VRegistry {
public:
    VRegistry() = default;
    explicit VRegistry(HKEY openKey) : key(openKey) {}
    virtual ~VRegistry();

    VRegistry(const VRegistry&) = delete;
    VRegistry& operator=(const VRegistry&) = delete;

    // Reads a text value (REG_SZ or REG_EXPAND_SZ, taken as it is stored)
    // into `out`: the data up to its first zero unit, always terminated.
    // Answers out's text; null when no key is open, the value is missing,
    // of another type or larger than 2,048 bytes (out untouched), or the
    // text is empty (out emptied). A null name reads the key's default value.
    const wchar_t* ReadString(const wchar_t* valueName, VString& out) const;

    // As ReadString, but reads the value whole whatever its length, so a long
    // path or pattern is never mistaken for a missing one. Data stored with
    // or without a terminating zero read the same.
    const wchar_t* ReadWholeString(const wchar_t* valueName, VString& out) const;

    // Deletes subKeyName of parentKey with everything below it. A missing
    // sub-key is created and deleted again (true). False when a key on the
    // way cannot be opened or deleted.
    static bool DeleteKeyTree(HKEY parentKey, const wchar_t* subKeyName);

    // The open key; users open it themselves (RegCreateKeyExW /
    // RegOpenKeyExW into &key). Null when none is open.
    HKEY key = nullptr;
};
