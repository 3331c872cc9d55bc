#include "ResourceExtractor.h"

#include <windows.h>

#include "ModuleResources.h"
#include "ReplacingFile.h"

VResourceToFileExtractor::~VResourceToFileExtractor()
{
    if (!path.IsEmpty())
        DeleteFileW(path.Buffer());
}

void VResourceToFileExtractor::Extract(const wchar_t* target, const wchar_t* name)
{
    VReplacingFile file;
    Extract(target, name, file);
}

void VResourceToFileExtractor::Extract(const wchar_t* target, const wchar_t* name, VReplacingFile& file)
{
    if (!path.IsEmpty()) {
        DeleteFileW(path.Buffer());
        path.Clear();
    }
    DWORD size = 0;
    const void* bytes = LockModuleResource(MAKEINTRESOURCEW(23), name, &size);
    if (!bytes || size == 0 || !target || !*target)
        return;

    // Written beside the target and put in its place whole: a cut picture
    // or script is worse than the old one, and another run may be writing
    // the same file.
    if (file.Open(target) && file.Write(bytes, size) && file.Commit())
        path.Assign(target);
    else
        file.Discard();
}

void VResourceToFileExtractor::Detach()
{
    path.Clear();
}
