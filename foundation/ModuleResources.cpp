/*
 * Loads a file's version resource into an owned block and answers string-entry lookups under a
 * query prefix built from the first translation entry; Load must succeed before GetString finds
 * anything. It also copies string-table entries into owned memory, and finds, loads and locks raw
 * module resources, falling back to GetAppResources() when no module is given.
 */
#include "ModuleResources.h"

#include <cwchar>
#include <new>

#include "AppModule.h"

VVersionInfo appVersionInfo;

namespace {

constexpr int kResourceStringUnits = 8192;

}  // namespace

bool VVersionInfo::Load(const wchar_t* path)
{
    // Cleared first, so a failed load leaves nothing loaded.
    data.reset();
    queryPrefix.Clear();
    if (!path || !*path)
        return false;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0)
        return false;
    // Twice the size: the platform may need room beyond the raw resource.
    const DWORD blockSize = size * 2;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[blockSize]());
    if (!block)
        return false;
    if (!GetFileVersionInfoW(path, 0, blockSize, block.get()))
        return false;

    void* translation = nullptr;
    UINT translationBytes = 0;
    if (!VerQueryValueW(block.get(), L"\\VarFileInfo\\Translation", &translation, &translationBytes) ||
        !translation || translationBytes < 2 * sizeof(WORD))
        return false;
    const WORD* entry = static_cast<const WORD*>(translation);
    // Each translation entry is two WORDs; the first goes into the high half, so entries 0x0409
    // and 0x04B0 give 0x040904B0.
    const uint32_t languageAndCodePage = (static_cast<uint32_t>(entry[0]) << 16) | entry[1];

    wchar_t prefix[32] = L"\\StringFileInfo\\";
    static const wchar_t digits[] = L"0123456789abcdef";
    size_t at = std::wcslen(prefix);
    // Writes eight lowercase hex digits, highest nibble first: 0x040904B0 becomes "040904b0". With
    // the 16-unit head, the closing backslash and the terminator, that fills 26 of the 32 units.
    for (int shift = 28; shift >= 0; shift -= 4)
        prefix[at++] = digits[(languageAndCodePage >> shift) & 0xF];
    prefix[at++] = L'\\';
    prefix[at] = L'\0';
    if (!queryPrefix.Assign(prefix))
        return false;
    // The block is adopted only once the prefix is set, so data and queryPrefix always come from
    // the same load.
    data = std::move(block);
    return true;
}

const wchar_t* VVersionInfo::GetString(const wchar_t* name) const
{
    if (!data || !name)
        return nullptr;
    VString query(queryPrefix);
    if (!query.Append(name))
        return nullptr;
    void* value = nullptr;
    UINT units = 0;
    if (!VerQueryValueW(data.get(), query.Buffer(), &value, &units) || !value || units == 0)
        return nullptr;
    const wchar_t* text = static_cast<const wchar_t*>(value);
    // An entry that is present but empty answers null, just like a missing one.
    return *text ? text : nullptr;
}

const wchar_t* VResourceString::Load(UINT id, HMODULE module)
{
    if (id == 0) {
        text.Free();
        return nullptr;
    }
    // LoadStringW cuts longer entries to fit this buffer, terminator included.
    std::unique_ptr<wchar_t[]> buffer(new (std::nothrow) wchar_t[kResourceStringUnits]);
    if (!buffer)
        return nullptr;
    const int units = LoadStringW(module ? module : GetAppResources(), id, buffer.get(), kResourceStringUnits);
    if (units <= 0)
        return nullptr;
    VMemoryBlock fresh;
    const uint32_t bytes = (static_cast<uint32_t>(units) + 1) * sizeof(wchar_t);
    void* block = fresh.Allocate(bytes);
    if (!block)
        return nullptr;
    std::wmemcpy(static_cast<wchar_t*>(block), buffer.get(), static_cast<size_t>(units));
    // The held text is replaced only after the copy succeeds; every earlier failure keeps it.
    text = std::move(fresh);
    return Text();
}

HGLOBAL LoadModuleResource(const wchar_t* type, const wchar_t* name, DWORD* size, HMODULE module)
{
    if (size)
        *size = 0;
    if (!module)
        module = GetAppResources();
    if (!type || !name || !module)
        return nullptr;
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return nullptr;
    const DWORD bytes = SizeofResource(module, found);
    // A resource of zero bytes is reported as missing.
    if (bytes == 0)
        return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded && size)
        *size = bytes;
    return loaded;
}

const void* LockModuleResource(const wchar_t* type, const wchar_t* name, DWORD* size, HMODULE module)
{
    HGLOBAL loaded = LoadModuleResource(type, name, size, module);
    if (!loaded)
        return nullptr;
    const void* bytes = LockResource(loaded);
    // If locking fails, size goes back to 0 so callers never see a size without bytes.
    if (!bytes && size)
        *size = 0;
    return bytes;
}
