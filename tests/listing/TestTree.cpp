/*
 * Implements the listing test helpers. TestTree records each folder link it makes so its
 * destructor can remove them before the ScratchFolder base is destroyed. CapturePageBytes points
 * the process-wide pageStream at a scratch file while a writer runs, and CapturePage then
 * normalises the bytes. TestEntry, ItemPage and ExpectEachOption drive single-item writers with
 * chosen options, and XmlChecker backs IsWellFormedXml with a small single-pass parser.
 */
#include "TestTree.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "FolderLevel.h"
#include "HTMLStream.h"
#include "HostFiles.h"
#include "OmitFolders.h"

TestTree::TestTree() : ScratchFolder(L"bgListing") {}

TestTree::~TestTree()
{
    // This body runs before the base destructor, as C++ orders derived then base.
    for (const std::wstring& link : links)
        RemoveFolderLink(link);
}

bool TestTree::SetAttributes(const std::wstring& relative, DWORD attributes)
{
    return SetFileAttributesW(Path(relative).c_str(), attributes) != FALSE;
}

bool TestTree::MakeFolderLink(const std::wstring& linkRelative, const std::wstring& targetRelative)
{
    // Makes the link's parent folder first. A name with no backslash lies directly in the tree.
    const size_t slash = linkRelative.rfind(L'\\');
    if (slash != std::wstring::npos)
        Folder(linkRelative.substr(0, slash));
    const std::wstring link = Path(linkRelative);
    const std::wstring target = Path(targetRelative);
    if (MakeFolderLinkTo(link, target)) {
        // Only links actually made are recorded, so the destructor removes nothing it did not
        // create.
        links.push_back(link);
        return true;
    }
    return false;
}

void ListingTest::SetUp()
{
    // omitFolders is shared by the whole process. Clearing it at both ends keeps one test's
    // omissions from reaching the next, even after a failed assertion, since gtest still runs
    // TearDown.
    omitFolders.DeleteAll();
}

void ListingTest::TearDown()
{
    omitFolders.DeleteAll();
}

std::string ListFolder(ListDir& listDir, const std::wstring& folder)
{
    VString top(folder.c_str());
    // For folder F the root prefix is "F\". fileImages stays empty, so no file-type pictures are
    // used.
    VString rootPrefix((folder + L"\\").c_str());
    VCommandParameterPairList fileImages;
    // A false result from WriteFolderLevel is recorded as a failure, but the captured text is
    // still returned for further checks.
    return CapturePage([&] { EXPECT_TRUE(WriteFolderLevel(listDir, top, rootPrefix, fileImages, 0)); });
}

std::string CapturePageBytes(const std::function<void()>& write)
{
    // Each capture gets its own scratch folder, so repeated captures never share a page file.
    ScratchFolder scratch(L"bgListing");
    const std::wstring pagePath = scratch.Path(L"page.htm");
    favOut* stream = new favOut(pagePath.c_str());
    // pageStream is global: it is swapped for the capture and restored to its previous value
    // afterwards. The stream is destroyed before ReadBytes reads the file back.
    favOut* previous = pageStream;
    pageStream = stream;
    write();
    pageStream = previous;
    delete stream;
    return ReadBytes(pagePath);
}

std::string CapturePage(const std::function<void()>& write)
{
    std::string bytes = CapturePageBytes(write);
    // Drops a leading UTF-8 byte-order mark. On text shorter than three bytes the compare just
    // fails to match.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A CR is dropped only when an LF follows, so a lone CR stays: "a\r\nb\r" becomes
        // "a\nb\r".
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text.push_back(bytes[i]);
    }
    return text;
}

size_t CountOf(const std::string& text, const std::string& needle)
{
    size_t count = 0;
    // An empty needle counts zero rather than matching at every position.
    if (needle.empty())
        return 0;
    // The search resumes after each whole match, so matches never overlap: "aa" in "aaa" counts 1.
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

std::wstring Text(const VString& text)
{
    return std::wstring(text.String());
}

std::vector<std::wstring> Texts(const VSortedStringLinkedList& list)
{
    std::vector<std::wstring> texts;
    // Walks the raw nodes from head and casts each to a string item.
    for (VLinkedListItem* node = list.head; node != nullptr; node = node->next)
        texts.emplace_back(static_cast<VLinkedListStringItem*>(node)->String());
    return texts;
}

ListDirOptions ItemOptions()
{
    ListDirOptions options;
    // Only the image folder differs from default, which gives pictures the "icons/" prefix the
    // item tests expect.
    options.iconPath = L"icons";
    return options;
}

ListDirOptions ListingOptions(const wchar_t* animation)
{
    ListDirOptions options = ItemOptions();
    options.animation = animation;
    options.incSubFolders = true;
    options.foldersFirst = true;
    options.sortedOutput = true;
    return options;
}

// root and images are declared before entry, so they are constructed before entry receives them.
TestEntry::TestEntry(const std::wstring& path, const std::wstring& rootPrefix) : entry(root, images)
{
    // An empty prefix leaves root as constructed.
    if (!rootPrefix.empty())
        root = rootPrefix.c_str();
    entry.entryPath = path.c_str();
    entry.itemId = L"1_7";
    // entryParts is parsed from the entry's own buffer once the path is set.
    entry.entryParts.Parse(entry.entryPath.Buffer());
}

std::string ItemPage(void (*write)(const ListDir&, const ListEntry&), const ListDirOptions& options,
                     const std::wstring& path)
{
    // listDir and test live on this frame, so the lambda's references stay valid while the capture
    // runs.
    const ListDir listDir(options);
    const TestEntry test(path, L"D:\\Links\\");
    return CapturePage([&] { write(listDir, test.entry); });
}

void ExpectEachOption(const ListDirOptions& base, const std::vector<OptionCase>& cases,
                      const std::function<std::string(const ListDirOptions&)>& item)
{
    for (const OptionCase& c : cases) {
        ListDirOptions options = base;
        c.set(options);
        const std::string written = item(options);
        EXPECT_EQ(written, c.expected) << c.what;
        // Checked even when the text differs, so one run reports both the mismatch and any XML
        // problem.
        EXPECT_TRUE(IsWellFormedXml(written)) << c.what << ": " << written;
    }
}

WIN32_FIND_DATAW FindDataAtLocal(const SYSTEMTIME& local)
{
    SYSTEMTIME utc{};
    // A null time zone means the current one. Failures are recorded with EXPECT and the zeroed
    // structures are still returned, so callers check HasFailure.
    EXPECT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
    WIN32_FIND_DATAW findData{};
    EXPECT_TRUE(SystemTimeToFileTime(&utc, &findData.ftLastWriteTime));
    return findData;
}

std::wstring ShortDate(const SYSTEMTIME& local)
{
    wchar_t text[256] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, text, 256);
    return text;
}

std::wstring Time24(const SYSTEMTIME& local)
{
    wchar_t text[256] = {};
    GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_FORCE24HOURFORMAT, &local, nullptr, text, 256);
    return text;
}

// ---------------------------------------------------------------------------
// Well-formedness

namespace {

// Scans the text once with one cursor, at. CheckDocument first screens every byte, then walks the
// markup with a stack of open element names, stopping at the first problem. Check turns that
// problem into a message with its offset and up to 60 following characters.
class XmlChecker {
public:
    explicit XmlChecker(const std::string& source) : text(source) {}

    bool Check(std::string* error)
    {
        bool ok = CheckDocument();
        if (!ok && error != nullptr)
            *error = problem + " at offset " + std::to_string(at) + ": ..." + text.substr(at, 60);
        return ok;
    }

private:
    bool Fail(const std::string& why)
    {
        problem = why;
        return false;
    }

    static bool IsNameChar(char c)
    {
        // Bytes from 0x80 up count as name characters, so UTF-8 names pass without decoding. No
        // separate rule applies to a name's first character.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':' ||
               (static_cast<unsigned char>(c) >= 0x80);
    }

    void SkipBlanks()
    {
        // strchr would match a NUL byte against its string's terminator, so NUL is excluded
        // explicitly.
        while (at < text.size() && std::strchr(" \t\r\n", text[at]) != nullptr && text[at] != 0)
            ++at;
    }

    bool ReadName(std::string& name)
    {
        const size_t start = at;
        while (at < text.size() && IsNameChar(text[at]))
            ++at;
        if (at == start)
            return Fail("name expected");
        name = text.substr(start, at - start);
        return true;
    }

    bool CheckReference()
    {
        // at is on "&"
        const size_t end = text.find(';', at);
        // A ";" more than 12 characters on counts as a bare ampersand. For "&amp;" the distance is
        // 4.
        if (end == std::string::npos || end - at > 12)
            return Fail("bare ampersand");
        const std::string name = text.substr(at + 1, end - at - 1);
        static const char* const known[] = {"amp", "lt", "gt", "quot", "apos", "nbsp", "copy"};
        bool ok = false;
        for (const char* word : known)
            ok = ok || name == word;
        // Numeric references are "#" then decimal digits, or "#x" (lowercase only) then hex
        // digits.
        if (!ok && name.size() > 1 && name[0] == '#') {
            ok = true;
            const bool hex = name[1] == 'x';
            for (size_t i = hex ? 2 : 1; i < name.size(); ++i)
                ok = ok && (hex ? std::isxdigit(static_cast<unsigned char>(name[i])) != 0
                                : std::isdigit(static_cast<unsigned char>(name[i])) != 0);
        }
        if (!ok)
            return Fail("unknown entity &" + name + ";");
        at = end + 1;
        return true;
    }

    bool CheckComment()
    {
        // at is on "<!--"
        const size_t end = text.find("-->", at + 4);
        if (end == std::string::npos)
            return Fail("unterminated comment");
        const std::string body = text.substr(at + 4, end - at - 4);
        // A body ending in "-" would put "--" right before the closing ">", which XML forbids like
        // "--" anywhere in it.
        if (body.find("--") != std::string::npos || (!body.empty() && body.back() == '-'))
            return Fail("\"--\" inside a comment");
        at = end + 3;
        return true;
    }

    bool CheckAttributes(bool& empty)
    {
        std::vector<std::string> seen;
        for (;;) {
            // before marks where this pass started, so an attribute that follows a value with no
            // blank between is refused.
            const size_t before = at;
            SkipBlanks();
            if (at >= text.size())
                return Fail("unterminated tag");
            if (text.compare(at, 2, "/>") == 0) {
                at += 2;
                empty = true;
                return true;
            }
            if (text[at] == '>') {
                ++at;
                empty = false;
                return true;
            }
            if (at == before)
                return Fail("blank expected before attribute");
            std::string name;
            if (!ReadName(name))
                return false;
            for (const std::string& other : seen) {
                if (other == name)
                    return Fail("repeated attribute " + name);
            }
            seen.push_back(name);
            if (at >= text.size() || text[at] != '=')
                return Fail("= expected after " + name);
            ++at;
            if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
                return Fail("quoted value expected");
            // The value ends at the same quote kind it opened with, so the other kind may appear
            // inside, but "<" and a bare "&" may not.
            const char quote = text[at++];
            while (at < text.size() && text[at] != quote) {
                if (text[at] == '<')
                    return Fail("< inside an attribute value");
                if (text[at] == '&') {
                    if (!CheckReference())
                        return false;
                } else {
                    ++at;
                }
            }
            if (at >= text.size())
                return Fail("unterminated attribute value");
            ++at;
        }
    }

    // Bytes of characters that XML 1.0 does not allow anywhere: controls
    // other than tab, line feed and carriage return, U+FFFE and U+FFFF.
    bool CheckCharacters()
    {
        for (at = 0; at < text.size(); ++at) {
            const unsigned char byte = static_cast<unsigned char>(text[at]);
            if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
                return Fail("control character " + std::to_string(byte));
            // U+FFFE and U+FFFF are EF BF BE and EF BF BF in UTF-8, and masking the third byte
            // with 0xFE matches both.
            if (byte == 0xEF && text.compare(at, 2, "\xEF\xBF") == 0 && at + 2 < text.size() &&
                (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xBE)
                return Fail("U+FFFE or U+FFFF");
        }
        // Resets the cursor for the markup walk that follows.
        at = 0;
        return true;
    }

    bool CheckDocument()
    {
        if (!CheckCharacters())
            return false;
        std::vector<std::string> open;
        bool rootSeen = false;
        while (at < text.size()) {
            // Comments are tested before end tags and start tags, as all three begin with "<".
            if (text.compare(at, 4, "<!--") == 0) {
                if (!CheckComment())
                    return false;
            } else if (text.compare(at, 2, "</") == 0) {
                at += 2;
                std::string name;
                if (!ReadName(name))
                    return false;
                SkipBlanks();
                if (at >= text.size() || text[at] != '>')
                    return Fail("> expected");
                ++at;
                // An end tag must close the innermost open element.
                if (open.empty() || open.back() != name)
                    return Fail("end tag </" + name + "> does not match");
                open.pop_back();
            } else if (text[at] == '<') {
                ++at;
                std::string name;
                if (!ReadName(name))
                    return false;
                // An element that opens while nothing is open is the root, and a second such
                // element fails.
                if (open.empty()) {
                    if (rootSeen)
                        return Fail("second root element");
                    rootSeen = true;
                }
                bool empty = false;
                if (!CheckAttributes(empty))
                    return false;
                // Self-closed elements never enter the stack.
                if (!empty)
                    open.push_back(name);
            } else if (text[at] == '&') {
                if (!CheckReference())
                    return false;
            } else {
                // Outside every element only whitespace and comments may appear. Text inside
                // elements is passed over byte by byte.
                if (open.empty() && std::strchr(" \t\r\n", text[at]) == nullptr)
                    return Fail("text outside the root element");
                ++at;
            }
        }
        if (!open.empty())
            return Fail("unclosed <" + open.back() + ">");
        if (!rootSeen)
            return Fail("no root element");
        return true;
    }

    const std::string& text;
    size_t at = 0;
    std::string problem;
};

}  // namespace

bool IsWellFormedXml(const std::string& text, std::string* error)
{
    XmlChecker checker(text);
    return checker.Check(error);
}
