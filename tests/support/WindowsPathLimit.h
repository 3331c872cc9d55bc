// Windows' limit on plain paths, for tests that run under Wine: while an
// object lives, the file functions that this test program imports refuse a
// path of MAX_PATH units or more (counted as a full path) unless it is in
// the "\\?\" form, as Windows does for a program that has not opted in to
// long paths. Wine itself takes such paths, so without this a test could
// not tell whether the code would work past MAX_PATH on Windows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class WindowsPathLimit {
public:
    WindowsPathLimit();
    // Puts the functions back.
    ~WindowsPathLimit();
    WindowsPathLimit(const WindowsPathLimit&) = delete;
    WindowsPathLimit& operator=(const WindowsPathLimit&) = delete;

    // True when every function that the program imports from kernel32 among
    // the guarded ones is guarded.
    bool Active() const { return active; }

    // The paths refused so far, in order.
    static std::vector<std::wstring> Refused();

private:
    bool active = false;
};

// Fixtures past MAX_PATH, made through the "\\?\" form so that they work on
// Windows too. path is an absolute plain path ("C:\..." or "Z:\...").
// Makes the folder with every missing parent; true when it exists.
bool MakeLongFolder(const std::wstring& path);
// Creates or replaces the file with the bytes (its folder must exist).
bool WriteLongFile(const std::wstring& path, const std::string& bytes);

// Folders whose names end in "." or " " beside those that lack the ending,
// as a share or another system may hold them (made in the exact form): Dot
// and Dot., Two and Two.., Space and "Space ", each holding Link.url for
// http://example.com/ and its tag. False when one cannot be made.
struct TaggedFolder {
    std::wstring name;
    std::string tag;  // "dot-plain", "dot-dotted", ...; "plain" for those without the ending
};
bool MakeFoldersEndingInDotsOrBlanks(const std::wstring& parent, std::vector<TaggedFolder>& folders);
