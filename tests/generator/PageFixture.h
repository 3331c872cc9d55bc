// Test helpers for the page generator: a locked file, options for a job
// with the machine's inputs fixed, and a run of a job on the test's own
// thread. Scratch folders and file bytes come from TestSupport.h.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "KernelImports.h"
#include "Process.h"
#include "TestSupport.h"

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

// The bytes of a resource of type 23 of the test program.
std::string ResourceBytes(const wchar_t* name);

// The machine's inputs as every page test fixes them: Tue Mar 02 14:07:09
// 2010, 96 pixels per inch, "Brambleleaf" version "1.0.0".
PageEnvironment FixedEnvironment();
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

// Copies the page's bytes under fileName into the folder named by
// BG_PAGE_OUT (a Windows path, created when missing), where the checks
// outside the program validate every page; nothing when it is not set.
void KeepPageForChecks(const std::wstring& fileName, const std::string& pageBytes);

// Below relative: three folders whose names differ only in case, "Case",
// "CASE" and "case", each with a shortcut of its own ("One.url" to
// http://example.com/one, "Two.url" .../two, "Three.url" .../three). Made
// on the host, since Wine's own functions would find "Case" for all three.
// False when this system cannot hold them side by side.
bool MakeFoldersDifferingInCase(ScratchFolder& scratch, const std::wstring& relative);

// The paths the code under test opens with CreateFileW while the object
// lives (Active: when the test program's imports could be patched).
class OpenedFiles {
public:
    OpenedFiles();
    bool Active() const { return patch.Active(); }
    static std::vector<std::wstring>& Paths();

private:
    static HANDLE WINAPI Open(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE model);
    KernelImportPatch patch;
};
