// What the benchmarks share: a synthetic tree of Internet shortcuts in a
// temporary folder, and the floor that any listing of it has to pay
// (walking the folders and reading every shortcut with plain system calls).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// UTF-16 to UTF-8, for messages.
std::string Narrow(const std::wstring& text);
// folder + "\" + name.
std::wstring Join(const std::wstring& folder, const std::wstring& name);

// Shortcuts sit in the leaf folders: topFolders x subFolders of them, or the
// top folders themselves when subFolders is 0, or the tree's own folder when
// topFolders is 0 as well.
struct TreeShape {
    const char* label;
    int topFolders;
    int subFolders;
    int shortcutsPerFolder;
    double targetRatio;

    int LeafFolders() const
    {
        if (topFolders == 0)
            return 1;
        return subFolders == 0 ? topFolders : topFolders * subFolders;
    }
    int Shortcuts() const { return LeafFolders() * shortcutsPerFolder; }
    int Folders() const { return topFolders + topFolders * subFolders; }
};

// Makes the folder root (which must not exist) with the shape's folders and
// shortcuts. Names and contents vary the way a real Favorites folder does.
bool BuildTree(const std::wstring& root, const TreeShape& shape);

// The names BuildTree gives: a top folder, a folder below one, and the path
// of leaf folder `leaf` (0 to LeafFolders() - 1) below the tree's folder,
// empty when the shortcuts lie in the tree's folder itself.
std::wstring TopFolderName(int top);
std::wstring SubFolderName(int sub);
std::wstring LeafFolderPath(const TreeShape& shape, int leaf);

// Deletes the folder and everything in it; true when all of it is gone.
bool DeleteTree(const std::wstring& folder);

// A new folder under the temporary path, named after the tag, the process
// and the time; removed with everything in it however the run ends.
class TempFolder {
public:
    explicit TempFolder(const wchar_t* tag);
    ~TempFolder() { Remove(); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Remove();

    std::wstring path;  // empty when it could not be made
};

// Makes a temporary folder (named after the tag), hands it to measure, and
// removes it again; prints the end of the run. Answers the exit code: 0 when
// measure and the removal worked, 1 otherwise.
int MeasureInTempFolder(const wchar_t* tag, const std::function<bool(const std::wstring& folder)>& measure);

// A target's verdict; smoke runs are too small for targets to mean anything.
const char* Verdict(bool met, bool smokeRun);

// What the floor walk found.
struct FloorCount {
    uint64_t shortcuts = 0;
    uint64_t bytes = 0;
    bool ok = true;
};

// FindFirstFileW/FindNextFileW through every folder, CreateFileW and
// ReadFile to the end of every .url file.
void WalkFloor(const std::wstring& folder, FloorCount& count);

// Makes the file (or, with replace, makes it anew) with the contents in one
// write; false when any step failed.
bool WriteWholeFile(const std::wstring& path, const std::string& contents, bool replace = false);

// The whole file; false when it cannot be opened.
bool ReadFileBytes(const std::wstring& path, std::string& bytes);

// What a file holds, read in pieces (a page of 200,000 shortcuts is checked
// without holding its 57 MB): its size, its first and last bytes, and how
// often each text occurs in it.
struct FileScan {
    static constexpr size_t kEdge = 16;
    uint64_t size = 0;
    std::string head;  // the first kEdge bytes (fewer in a shorter file)
    std::string tail;  // the last kEdge bytes
    std::vector<size_t> counts;
};
// False when the file cannot be opened.
bool ScanFile(const std::wstring& path, const std::vector<const char*>& texts, FileScan& scan);

bool EndsWith(const std::string& text, const char* end);
