// The functions that this test program imports from kernel32 (or another
// library), reached through its import table: the code under test is linked into the test
// program, so a function replaced there is replaced for that code too.
// Under Wine this is how a test makes the system answer as Windows would,
// or fail where Wine would not.
#pragma once

#include <functional>

// Calls visit(name, slot) for every function imported by name from the
// library ("msvcrt.dll"; its name in any case).
void EachImport(const char* library, const std::function<void(const char* name, void** slot)>& visit);
// The same for kernel32.
void EachKernelImport(const std::function<void(const char* name, void** slot)>& visit);
// Writes a function's address into an import slot.
void StoreKernelImport(void** slot, void* function);

// Replaces one imported function while the object lives; the replacement
// calls the original through Original(). Patches of the same function are
// undone in the reverse order of their making.
class KernelImportPatch {
public:
    KernelImportPatch(const char* name, void* replacement);
    ~KernelImportPatch();
    KernelImportPatch(const KernelImportPatch&) = delete;
    KernelImportPatch& operator=(const KernelImportPatch&) = delete;

    // False when the program does not import the function by name.
    bool Active() const { return original != nullptr; }
    void* Original() const { return original; }

private:
    const char* name;
    void* replacement;
    void* original = nullptr;
};
