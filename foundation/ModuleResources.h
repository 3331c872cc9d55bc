// The version resource of a file, string-table entries, and raw module
// resources by type and name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "VString.h"

// The version resource of one file and its text entries, looked up under
// the first language and code page of its translation table.
class VVersionInfo {
public:
    VVersionInfo() = default;
    virtual ~VVersionInfo() = default;

    VVersionInfo(const VVersionInfo&) = delete;
    VVersionInfo& operator=(const VVersionInfo&) = delete;

    // Loads the version resource of the file at path. Frees what was loaded
    // before, also when this load fails.
    bool Load(const wchar_t* path);

    // The text of one string entry ("ProductName", "ProductVersion",
    // "LegalCopyright", "InternalName", ...); null when nothing is loaded or
    // the entry is missing or empty. Valid until the next Load.
    const wchar_t* GetString(const wchar_t* name) const;

    bool IsLoaded() const { return data != nullptr; }

    VString queryPrefix;  // "\StringFileInfo\llllcccc\"
    std::unique_ptr<uint8_t[]> data;
};

// The program's own version resource, loaded once at start-up.
extern VVersionInfo appVersionInfo;

// One string-table entry.
class VResourceString {
public:
    VResourceString() = default;
    virtual ~VResourceString() = default;

    VResourceString(const VResourceString&) = delete;
    VResourceString& operator=(const VResourceString&) = delete;

    // Loads string `id` of `module` (null: GetAppResources()); entries longer
    // than 8,191 units are cut. Null when the entry is missing or empty (the
    // text held so far stays); id 0 frees the held text and answers null.
    const wchar_t* Load(UINT id, HMODULE module = nullptr);

    // The held text, or null.
    const wchar_t* Text() const { return static_cast<const wchar_t*>(text.Data()); }

    VMemoryBlock text;
};

// Finds and loads a resource (names and types may be MAKEINTRESOURCEW values;
// names compare without case). `size`, when given, receives its size in bytes
// (0 on failure). module null: GetAppResources(). Null when missing or empty.
HGLOBAL LoadModuleResource(const wchar_t* type, const wchar_t* name, DWORD* size = nullptr,
                           HMODULE module = nullptr);

// The bytes of a resource; they belong to the module and stay valid while
// it is loaded. Null when missing or empty.
const void* LockModuleResource(const wchar_t* type, const wchar_t* name, DWORD* size = nullptr,
                               HMODULE module = nullptr);
