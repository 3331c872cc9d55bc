// A file that replaces another in one step. Its bytes go to a new file
// beside the target, under a name of its own and open to this writer alone;
// only when all of them are written and the file is closed without error is
// it moved onto the target. A second writer of the same target therefore
// never mixes its bytes in, and a write that fails (or a process that dies)
// leaves the old target as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "VString.h"

// The name of the new file that replaces the file targetName: "~" + the
// target's name + "." + process id + "-" + counter + ".tmp", both numbers in
// lower-case hexadecimal ("~page.htm.28c-1.tmp").
VString ReplacingFileTemporaryName(const wchar_t* targetName, uint32_t processId, uint32_t counter);
// True when the file name has that form: a file being written, or one left
// by a process that died.
bool IsReplacingFileTemporaryName(const wchar_t* name);

class VReplacingFile {
public:
    VReplacingFile() = default;
    // Discards a file that was not committed.
    ~VReplacingFile();

    VReplacingFile(const VReplacingFile&) = delete;
    VReplacingFile& operator=(const VReplacingFile&) = delete;

    // Creates the new file in the target's folder (hidden until it takes the
    // target's place, so a listing of that folder does not show it). False
    // when it cannot be made: the folder is missing or not writable.
    bool Open(const wchar_t* target);
    bool IsOpen() const { return handle != nullptr; }

    // Appends the bytes; false when the file refused any of them. A refused
    // write makes Commit fail.
    bool Write(const void* bytes, size_t count);

    // Closes the new file and moves it onto the target, replacing it; a
    // target that another program holds open is waited for about a second.
    // On any failure, now or earlier, the new file is deleted and the target
    // left untouched; false then.
    bool Commit();
    // Closes and deletes the new file; the target is left untouched.
    void Discard();

    // The new file's path while it is open (empty otherwise).
    const VString& TemporaryPath() const { return temporary; }

    // After this many bytes every write is refused, as on a full disk (for
    // tests of the failure path; no limit by default).
    uint64_t refuseAfterBytes = UINT64_MAX;

private:
    void* handle = nullptr;
    VString target;
    VString temporary;
    uint64_t written = 0;
    bool failed = false;
};
