// Test helpers for the folder listing: a folder tree built at run time in
// the temporary folder, a capture of what the listing writes into
// pageStream, and a small XML well-formedness check.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class TestTree {
public:
    // Creates a new, empty folder under the temporary folder.
    TestTree();
    // Removes the whole tree; folder links are removed without following them.
    ~TestTree();

    TestTree(const TestTree&) = delete;
    TestTree& operator=(const TestTree&) = delete;

    // The tree's top folder (no trailing "\").
    const std::wstring& Root() const { return root; }
    // Root + "\" + relative path ("" gives the root).
    std::wstring Path(const std::wstring& relative) const;

    // Creates the folder with its parents; answers its full path.
    std::wstring Folder(const std::wstring& relative);
    // Creates (or replaces) a file holding the bytes, with its parents.
    std::wstring File(const std::wstring& relative, const std::string& bytes = std::string());
    // An Internet shortcut file for the address.
    std::wstring Shortcut(const std::wstring& relative, const std::string& url);
    bool SetAttributes(const std::wstring& relative, DWORD attributes);

    // Makes linkRelative a folder link (junction, or a symbolic link under
    // Wine) to targetRelative. False when this system cannot make one.
    bool MakeFolderLink(const std::wstring& linkRelative, const std::wstring& targetRelative);

private:
    std::wstring root;
    std::vector<std::wstring> links;
};

// Runs `write` with pageStream open on a scratch page file and answers what
// was written after the byte-order mark, as UTF-8 with CR LF turned into LF.
std::string CapturePage(const std::function<void()>& write);
// The same, but the page file's bytes exactly as written (byte-order mark
// and CR LF line ends included).
std::string CapturePageBytes(const std::function<void()>& write);

// UTF-16 to UTF-8.
std::string Utf8(const std::wstring& text);

// True when the text is one well-formed XML element (with the entities of
// XHTML's base set and numeric references); otherwise error says where.
bool IsWellFormedXml(const std::string& text, std::string* error = nullptr);

// Counts the occurrences of needle in text.
size_t CountOf(const std::string& text, const std::string& needle);
