// Helpers shared by the test programs: a scratch folder removed again with
// everything in it, whole files written and read, UTF-8 text for messages,
// the test program's own path, private registry keys, test window classes
// and the pair lists of the settings reader as comparable values.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

class VCommandParameterPairList;
class VSortedStringLinkedList;

// A new, empty folder under the temporary folder, named after the tag, the
// process and a sequence number. A folder that cannot be made fails the
// running test.
class ScratchFolder {
public:
    // In parent when given, else in the temporary folder.
    explicit ScratchFolder(const wchar_t* tag = L"bg-test", std::wstring parent = std::wstring());
    // Removes it with everything below it (read-only files included; folder
    // links are not descended into). Under Wine, removing a host symlink to a
    // folder removes the target instead: tests that make links remove them
    // themselves first (see the listing's TestTree).
    ~ScratchFolder();

    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder (no trailing "\").
    const std::wstring& Root() const { return root; }
    // Root + "\" + relative ("" gives the root).
    std::wstring Path(const std::wstring& relative) const;
    // Creates the folder with its parents; answers its full path.
    std::wstring Folder(const std::wstring& relative);
    // Creates or replaces a file with the bytes (parents made); answers its
    // full path. A file that cannot be written fails the running test.
    std::wstring File(const std::wstring& relative, const std::string& bytes = std::string());
    // An Internet shortcut for the address.
    std::wstring Shortcut(const std::wstring& relative, const std::string& url);

private:
    std::wstring root;
};

// Removes the folder with everything below it; links are not descended into.
void RemoveTree(const std::wstring& folder);

// The process's current folder while the object lives.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::wstring& folder)
    {
        GetCurrentDirectoryW(MAX_PATH, before);
        entered = SetCurrentDirectoryW(folder.c_str()) != FALSE;
    }
    ~CurrentFolder() { SetCurrentDirectoryW(before); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

    bool entered = false;

private:
    wchar_t before[MAX_PATH] = {};
};

// Creates or replaces the file with exactly these bytes.
bool WriteBytes(const std::wstring& path, const std::string& bytes);
// The file's bytes; false (and no bytes) when it cannot be opened.
bool ReadBytes(const std::wstring& path, std::string& bytes);
// The file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::wstring& path);

// A file or a folder.
bool PathExists(const std::wstring& path);
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);

// The names of the files in the folder (hidden ones too, not its folders),
// in ascending order.
std::vector<std::wstring> FilesIn(const std::wstring& folder);
// The same for its folders (as spelled, sorted; "." and ".." left out).
std::vector<std::wstring> FoldersIn(const std::wstring& folder);

// Sets the file's last-write time; false when it cannot be set.
bool SetLastWriteTime(const std::wstring& path, const FILETIME& time);

// The short name a folder search gives the path's last name ("" when none
// or the path is not found).
std::wstring ShortNameOf(const std::wstring& path);

// UTF-16 to UTF-8.
std::string Utf8(const std::wstring& text);

// The environment variable's value; "" when it is not set.
std::wstring EnvironmentText(const wchar_t* name);

// An environment variable set, or taken away for an empty value, while the
// object lives (a drive's own current folder is one: "=Q:").
class ScopedEnvironment {
public:
    ScopedEnvironment(const std::wstring& name, const std::wstring& value)
        : name(name), before(EnvironmentText(name.c_str()))
    {
        SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
    }
    ~ScopedEnvironment() { SetEnvironmentVariableW(name.c_str(), before.empty() ? nullptr : before.c_str()); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::wstring name;
    std::wstring before;
};

// The full path of the running test program.
std::wstring ProgramPath();

// A host (Unix) absolute path as Wine shows it: under Z:, with "\"
// separators; "" for a path that is not absolute.
std::wstring WinePathOfHostPath(const std::string& hostPath);

#ifdef BG_TEST_SOURCE_DIR
// The source folder of the running test program as a Windows path.
inline std::wstring TestSourceFolder()
{
    return WinePathOfHostPath(BG_TEST_SOURCE_DIR);
}
#endif

// A key path below HKEY_CURRENT_USER\Software\BrambleleafTest-<process id>,
// private to this process.
std::wstring TestRegistryKeyPath(const wchar_t* name);
// Deletes that key with everything below it, and the process's
// BrambleleafTest key itself when nothing else is left in it.
void DeleteTestRegistryKey(const std::wstring& path);

// The CRC-32 of PNG and gzip over the bytes, continuing from crc (0 to start).
uint32_t Crc32(const void* bytes, size_t count, uint32_t crc = 0);

// Registers a window class of the test program (once; later calls only
// answer the name) with an arrow cursor and the background.
const wchar_t* TestWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background);

// The text a tooltip window shows for a control of its owner.
std::wstring ToolTipText(HWND tip, HWND owner, HWND control);

// One pair of a settings pair list, as a value that tests can compare.
struct PairText {
    std::wstring key;
    std::wstring value;
    bool isConstant;
    bool operator==(const PairText& other) const
    {
        return key == other.key && value == other.value && isConstant == other.isConstant;
    }
};
using PairTexts = std::vector<PairText>;

// Prints "[key=value]" (" const]" for a constant), non-ASCII as \u escapes.
std::ostream& operator<<(std::ostream& out, const PairText& pair);

// The texts of a string list, head first.
std::vector<std::wstring> TextsOf(const VSortedStringLinkedList& list);
// Replaces the list's items by these texts, each added in the list's order.
void SetTexts(VSortedStringLinkedList& list, const std::vector<std::wstring>& texts);

// The list's pairs from head to tail; also checks the list's count.
PairTexts PairTextsOf(const VCommandParameterPairList& list);

// Runs the function inside a reading of a settings file in memory, which
// holds the line buffers that readings share: a reading the function
// starts makes line buffers of its own, as one on another thread does.
void WhileLineBuffersAreTaken(const std::function<void()>& run);
