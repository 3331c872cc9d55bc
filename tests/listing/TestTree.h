// Test helpers for the folder listing: a scratch folder tree that may hold
// folder links, a capture of what the listing writes into pageStream, an
// entry and options as the level writer makes them, file times, and a small
// XML well-formedness check. Scratch folders, file bytes and UTF-8 text come
// from TestSupport.h.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "CiSkip.h"
#include "ListDir.h"
#include "ListItems.h"
#include "TestSupport.h"

// A scratch folder in which folder links can be made too.
class TestTree : public ScratchFolder {
public:
    TestTree();
    // Removes the links first: under Wine they are host symbolic links,
    // which Wine's own functions would follow.
    ~TestTree();

    bool SetAttributes(const std::wstring& relative, DWORD attributes);

    // Makes linkRelative a folder link (junction, or a symbolic link under
    // Wine) to targetRelative. False when this system cannot make one.
    bool MakeFolderLink(const std::wstring& linkRelative, const std::wstring& targetRelative);

private:
    std::vector<std::wstring> links;
};

// A test of the listing: the process-wide omit list is empty when it starts
// and when it ends.
class ListingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The listing of the folder as the page generator starts it: level 0, the
// folder and "\" as the root prefix, no file-type pictures.
std::string ListFolder(ListDir& listDir, const std::wstring& folder);

// Runs `write` with pageStream open on a scratch page file and answers what
// was written after the byte-order mark, as UTF-8 with CR LF turned into LF.
std::string CapturePage(const std::function<void()>& write);
// The same, but the page file's bytes exactly as written (byte-order mark
// and CR LF line ends included).
std::string CapturePageBytes(const std::function<void()>& write);

// True when the text is one well-formed XML element (with the entities of
// XHTML's base set and numeric references) holding only characters that
// XML allows; otherwise error says where.
bool IsWellFormedXml(const std::string& text, std::string* error = nullptr);

// Counts the occurrences of needle in text.
size_t CountOf(const std::string& text, const std::string& needle);

// The text as a standard string.
std::wstring Text(const VString& text);
// The list's texts from head to tail.
std::vector<std::wstring> Texts(const VSortedStringLinkedList& list);

// Options of one item: the image folder "icons", the rest as by default.
ListDirOptions ItemOptions();
// Options of a whole listing: the style, image folder "icons", sub-folders
// listed, folders first, sorted.
ListDirOptions ListingOptions(const wchar_t* animation);

// An entry as the level writer makes it for a file, with the id 1_7.
struct TestEntry {
    explicit TestEntry(const std::wstring& path, const std::wstring& rootPrefix = std::wstring());
    TestEntry(const TestEntry&) = delete;
    TestEntry& operator=(const TestEntry&) = delete;

    VString root;
    VCommandParameterPairList images;
    ListEntry entry;
};

// Writes the item of the file (id 1_7, root prefix "D:\Links\") with the
// writer as the level writer would, and answers the page text.
std::string ItemPage(void (*write)(const ListDir&, const ListEntry&), const ListDirOptions& options,
                     const std::wstring& path);

// One change to the base options and the item that it must give.
struct OptionCase {
    const char* what;
    std::function<void(ListDirOptions&)> set;
    std::string expected;
};
// For each case the item written with the base options so changed must be
// the case's one and well-formed.
void ExpectEachOption(const ListDirOptions& base, const std::vector<OptionCase>& cases,
                      const std::function<std::string(const ListDirOptions&)>& item);

// The find data of a file whose last write was at the given local time.
WIN32_FIND_DATAW FindDataAtLocal(const SYSTEMTIME& local);
// The user's short date and 24-hour time of the moment.
std::wstring ShortDate(const SYSTEMTIME& local);
std::wstring Time24(const SYSTEMTIME& local);
