// Writes one of the program's own files (a resource of type 23) to disk.
#pragma once

#include "VString.h"

// Owns the file it has written until Detach: destroying the extractor, or
// starting another extraction, deletes a file still held.
class VResourceToFileExtractor {
public:
    VResourceToFileExtractor() = default;
    virtual ~VResourceToFileExtractor();

    VResourceToFileExtractor(const VResourceToFileExtractor&) = delete;
    VResourceToFileExtractor& operator=(const VResourceToFileExtractor&) = delete;

    // Writes the resource `name` (type 23, name without regard to case) of
    // the program's resource module to `target`, replacing it. Afterwards
    // path is target when the whole file was written and closed, else empty:
    // a file whose open, write or close failed is deleted where possible. A
    // missing or empty resource leaves an existing target untouched.
    void Extract(const wchar_t* target, const wchar_t* name);
    // Lets go of the held file: it stays on disk.
    void Detach();

    VString path;  // the held file; empty when none
};
