/*
 * Finds and rewrites import slots of the program's own executable. EachImport walks the image's
 * import table and hands each name-imported function's name and slot to a visitor.
 * KernelImportPatch uses that walk to put a replacement into a kernel32 slot, and later to write
 * the saved address back.
 */
#include "KernelImports.h"

#include <windows.h>

#include <cstring>

void EachImport(const char* library, const std::function<void(const char* name, void** slot)>& visit)
{
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return;
    // The table ends at a descriptor whose Name is zero; a descriptor without a name table
    // (OriginalFirstThunk) is skipped.
    for (auto* imported = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); imported->Name;
         ++imported) {
        if (_stricmp(reinterpret_cast<const char*>(base + imported->Name), library) != 0 ||
            imported->OriginalFirstThunk == 0)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imported->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imported->FirstThunk);
        // Names and slots advance in step, one entry per function; ordinal imports have no name to
        // pass and are passed over.
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            visit(reinterpret_cast<const char*>(byName->Name), reinterpret_cast<void**>(&slots->u1.Function));
        }
    }
}

void EachKernelImport(const std::function<void(const char* name, void** slot)>& visit)
{
    EachImport("kernel32.dll", visit);
}

void StoreKernelImport(void** slot, void* function)
{
    DWORD protection = 0;
    // If the page cannot be made writable, the slot is left unchanged and the caller is not told.
    if (VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &protection)) {
        *slot = function;
        VirtualProtect(slot, sizeof(void*), protection, &protection);
    }
}

KernelImportPatch::KernelImportPatch(const char* name, void* replacement) : name(name), replacement(replacement)
{
    EachKernelImport([this](const char* imported, void** slot) {
        // A slot already holding the replacement is not taken as the original; with several
        // matching slots, the last one seen gives Original().
        if (std::strcmp(imported, this->name) == 0 && *slot != this->replacement) {
            original = *slot;
            StoreKernelImport(slot, this->replacement);
        }
    });
}

KernelImportPatch::~KernelImportPatch()
{
    if (original == nullptr)
        return;
    EachKernelImport([this](const char* imported, void** slot) {
        // A slot that a later patch of the same function has since rewritten is left to that
        // patch.
        if (std::strcmp(imported, name) == 0 && *slot == replacement)
            StoreKernelImport(slot, original);
    });
}
