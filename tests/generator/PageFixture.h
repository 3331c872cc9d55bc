// Test helpers for the page generator: a scratch folder, file reading and
// writing, options for a job with the machine's inputs fixed, and a run of a
// job on the test's own thread.
#pragma once

#include <windows.h>

#include <string>

#include "Process.h"

class ScratchFolder {
public:
    // A new, empty folder under the temporary folder.
    ScratchFolder();
    // Removes it with everything below it (read-only files included).
    ~ScratchFolder();

    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder (no trailing "\").
    const std::wstring& Root() const { return root; }
    // Root + "\" + relative ("" gives the root).
    std::wstring Path(const std::wstring& relative) const;
    // Creates the folder with its parents; answers its full path.
    std::wstring Folder(const std::wstring& relative);
    // Creates or replaces a file with the bytes (parents made); full path.
    std::wstring File(const std::wstring& relative, const std::string& bytes);
    // An Internet shortcut for the address.
    std::wstring Shortcut(const std::wstring& relative, const std::string& url);

private:
    std::wstring root;
};

// A file that cannot be written, replaced or deleted while this object
// lives: marked read-only and held open without sharing (a process with
// administrator rights, as tests under Wine often are, may write read-only
// files).
class LockedFile {
public:
    explicit LockedFile(const std::wstring& path);
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    // Lets go of the file (it stays read-only).
    void Release();

private:
    HANDLE handle;
};

bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// The file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::wstring& path);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
std::string Utf8(const std::wstring& text);

// The bytes of a resource of type 23 of the test program.
std::string ResourceBytes(const wchar_t* name);

// The machine's inputs as every page test fixes them: Tue Mar 02 14:07:09
// 2010, 96 pixels per inch, "Brambleleaf" version "1.0.0".
void FixEnvironment(Process& job);

// Options of a plain page of the folder into the page file: None style,
// image path "icons", sub-folders listed and sorted, black on white,
// Arial of height -13.
PageOptions BasicOptions(const std::wstring& favPath, const std::wstring& savePath);

// Builds a job from the options, fixes its environment and runs it on this
// thread. Answers the page file's bytes (empty when none was written).
std::string RunJob(const PageOptions& options, bool* pageWritten = nullptr);

// The page's text after the byte-order mark with CR LF turned into LF.
std::string PageText(const std::string& pageBytes);

// The source folder of these tests as a Windows path, or "".
std::wstring TestSourceFolder();

// A folder named by BG_PAGE_OUT (a Windows path) into which tests copy
// their pages for validation outside the program; "" when not set.
std::wstring PageOutputFolder();
