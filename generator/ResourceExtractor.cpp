#include "ResourceExtractor.h"

#include <windows.h>

#include <cstdio>

#include "ModuleResources.h"

VResourceToFileExtractor::~VResourceToFileExtractor()
{
    if (!path.IsEmpty())
        DeleteFileW(path.Buffer());
}

void VResourceToFileExtractor::Extract(const wchar_t* target, const wchar_t* name)
{
    if (!path.IsEmpty()) {
        DeleteFileW(path.Buffer());
        path.Clear();
    }
    DWORD size = 0;
    const void* bytes = LockModuleResource(MAKEINTRESOURCEW(23), name, &size);
    if (!bytes || size == 0 || !target || !*target)
        return;

    path.Assign(target);
    FILE* file = _wfopen(path.Buffer(), L"wb");
    if (!file) {
        DeleteFileW(path.Buffer());
        path.Clear();
        return;
    }
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    // A cut picture or script is worse than none.
    if (!written || !closed) {
        DeleteFileW(path.Buffer());
        path.Clear();
    }
}

void VResourceToFileExtractor::Detach()
{
    path.Clear();
}
