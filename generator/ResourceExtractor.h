// Writes one of the program's own files (a resource of type 23) to disk.
#pragma once

#include "VString.h"

class VReplacingFile;

// Owns the file it has written until Detach: destroying the extractor, or
// starting another extraction, deletes a file still held.
class VResourceToFileExtractor {
public:
    VResourceToFileExtractor() = default;
    virtual ~VResourceToFileExtractor();

    VResourceToFileExtractor(const VResourceToFileExtractor&) = delete;
    VResourceToFileExtractor& operator=(const VResourceToFileExtractor&) = delete;

    // Writes the resource `name` (type 23, name without regard to case) of
    // the program's resource module to `target`, replacing it in one step.
    // Afterwards path is target when the whole file took the target's place,
    // else empty; a file that could not be written whole leaves an existing
    // target untouched, as does a missing or empty resource.
    void Extract(const wchar_t* target, const wchar_t* name);
    // The same through the given file, which must not be open yet (a test
    // makes it refuse writes).
    void Extract(const wchar_t* target, const wchar_t* name, VReplacingFile& file);
    // Lets go of the held file: it stays on disk.
    void Detach();

    VString path;  // the held file; empty when none
};
