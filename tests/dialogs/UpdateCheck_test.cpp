// The update check: version ordering and form, the check against version
// lists and hostile answers that the tests' web server serves on 127.0.0.1
// (what ends it, what it leaves on disk, when its connection closes), checks
// in a row, the whole command with its three outcomes, the window while it
// waits and after, and the download link of the "Update Available" box.
#include <gtest/gtest.h>

#include <winsock2.h>  // before windows.h, for the server's header
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "DialogsTestSupport.h"
#include "HttpRules.h"
#include "LocalWebServer.h"
#include "MainDialog.h"
#include "Screenshot.h"
#include "UpdateCheck.h"
#include "VersionListDownload.h"
#include "WebAddresses.h"
#include "resource.h"

namespace {

const wchar_t kUpdateCaption[] = L"Update Available";
const wchar_t kBoxCaption[] = L"Brambleleaf";
const wchar_t kRunningVersion[] = L"2.2.18 Gold";

// Every list gets a path of its own, so that no answer is another's.
std::string NextPath()
{
    static int count = 0;
    return "/list" + std::to_string(++count) + "/versions.txt";
}

// A list offering a newer version in its first line, filled up with filler
// lines to exactly the given size.
std::string NewerListOfSize(size_t bytes)
{
    std::string list = "bleafgold=2.3.0 Gold\r\n";
    while (list.size() + kFillerLine.size() <= bytes)
        list += kFillerLine;
    list += "#" + std::string(bytes - list.size() - 1, '-');
    return list;
}

// A gzip stream that decodes to filler lines, at least `decodedBytes` of them
// and at most 257 more: one deflate block with the fixed codes holding the
// first line as it is and then copies of 258 bytes from 32 back, two bytes
// each, so it is 129 times smaller than what it decodes to.
std::string GzipOfFiller(size_t decodedBytes)
{
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    uint32_t pending = 0;
    int pendingBits = 0;
    auto bits = [&](uint32_t value, int count) {  // least significant bit first
        pending |= value << pendingBits;
        pendingBits += count;
        for (; pendingBits >= 8; pendingBits -= 8, pending >>= 8)
            out += static_cast<char>(pending & 0xFF);
    };
    auto code = [&](uint32_t value, int count) {  // a code goes most significant bit first
        for (int bit = count - 1; bit >= 0; --bit)
            bits((value >> bit) & 1, 1);
    };
    bits(1, 1);  // the last block,
    bits(1, 2);  // fixed codes
    for (char byte : kFillerLine)
        code(0x30 + static_cast<unsigned char>(byte), 8);  // literals below 144
    size_t decoded = kFillerLine.size();
    for (; decoded < decodedBytes; decoded += 258) {
        code(0xC5, 8);  // length 258 (code 285)
        code(9, 5);     // distance 25 to 32 (code 9) ...
        bits(7, 3);     // ... 32
    }
    code(0, 7);  // end of the block (256)
    if (pendingBits > 0)
        bits(0, 8 - pendingBits);
    uint32_t crc = 0;
    for (size_t done = 0; done < decoded; done += kFillerLine.size())
        crc = Crc32(kFillerLine.data(), std::min(kFillerLine.size(), decoded - done), crc);
    for (uint32_t word : {crc, static_cast<uint32_t>(decoded)})
        for (int byte = 0; byte < 4; ++byte)
            out += static_cast<char>((word >> (8 * byte)) & 0xFF);
    return out;
}

// Whether the file holds a filler line of the test's bodies.
bool HoldsFiller(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::vector<char> buffer(1 << 20);
    std::string tail;
    bool found = false;
    DWORD got = 0;
    while (!found && ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) {
        tail.append(buffer.data(), got);
        found = tail.find(kFillerMark) != std::string::npos;
        tail.erase(0, tail.size() - std::min(tail.size(), kFillerMark.size()));
    }
    CloseHandle(file);
    return found;
}

// What is written below the prefix's users folder (C:\users) while it
// lives: the files that are new or changed, and of those the ones that hold
// part of a body the test's server sent. The links that a new prefix makes
// into the host's home folder are not followed.
class UserFolderWatch {
public:
    UserFolderWatch()
    {
        const std::wstring profile = EnvironmentText(L"USERPROFILE");
        root_ = profile.substr(0, profile.find_last_of(L'\\'));
        List(root_, before_);
    }

    struct Written {
        int files = 0;                  // new or changed
        unsigned long long bytes = 0;   // their growth
        int bodyFiles = 0;              // of those, the ones holding body bytes
        unsigned long long bodyBytes = 0;
        std::wstring bodyPaths;
    };
    Written Now() const
    {
        std::map<std::wstring, Entry> after;
        List(root_, after);
        Written written;
        for (const auto& file : after) {
            auto old = before_.find(file.first);
            if (old != before_.end() && old->second.size == file.second.size &&
                old->second.written == file.second.written)
                continue;
            const unsigned long long was = old == before_.end() ? 0 : old->second.size;
            ++written.files;
            written.bytes += file.second.size > was ? file.second.size - was : 0;
            if (HoldsFiller(file.first)) {
                ++written.bodyFiles;
                written.bodyBytes += file.second.size;
                written.bodyPaths += L"\n  " + file.first + L" (" + std::to_wstring(file.second.size) + L" bytes)";
            }
        }
        return written;
    }
    // A new prefix may hold no file there yet: the folder itself must be.
    bool Found() const
    {
        if (root_.empty())
            return false;
        const DWORD attributes = GetFileAttributesW(root_.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }

private:
    struct Entry {
        unsigned long long size;
        unsigned long long written;
    };

    static void List(const std::wstring& folder, std::map<std::wstring, Entry>& files)
    {
        WIN32_FIND_DATAW entry;
        HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE)
            return;
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L".." || (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                continue;
            const std::wstring path = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                List(path, files);
                continue;
            }
            files[path] = {(static_cast<unsigned long long>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow,
                           (static_cast<unsigned long long>(entry.ftLastWriteTime.dwHighDateTime) << 32) |
                               entry.ftLastWriteTime.dwLowDateTime};
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }

    std::wstring root_;
    std::map<std::wstring, Entry> before_;
};

// Counts the dialogs and message boxes this thread creates while it lives,
// also those that close again before anyone could see them.
class DialogCounter {
public:
    DialogCounter()
    {
        count_ = 0;
        hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~DialogCounter() { UnhookWindowsHookEx(hook_); }
    bool Hooked() const { return hook_ != nullptr; }
    int Count() const { return count_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_CREATEWND) {
            wchar_t name[16] = {};
            GetClassNameW(reinterpret_cast<HWND>(wParam), name, 16);
            if (std::wstring(name) == L"#32770")
                ++count_;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static int count_;
    HHOOK hook_ = nullptr;
};
int DialogCounter::count_ = 0;

// A crash ends the test program at once with the exception's code: under
// Wine a debugger would hold the crashed program open until its time limit.
LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* crash)
{
    fprintf(stderr, "crashed: exception 0x%08lX at %p\n", crash->ExceptionRecord->ExceptionCode,
            crash->ExceptionRecord->ExceptionAddress);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), crash->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Under Wine, whose WinHTTP ends no call that waits for the server when its
// handles are closed (see the README's notes on Wine).
bool UnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

BOOL CALLBACK NoteFound(HMODULE, LPCWSTR, LPWSTR, LONG_PTR found)
{
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

bool HoldsMessageTable(HMODULE module)
{
    bool found = false;
    EnumResourceNamesW(module, RT_MESSAGETABLE, NoteFound, reinterpret_cast<LONG_PTR>(&found));
    return found;
}

// What a refused connection (WinHTTP's error 12029) reads as: the system's
// words from winhttp.dll's message table, the number after them; where
// winhttp.dll holds no message table (Wine's), the number alone.
std::wstring RefusedConnection()
{
    return HoldsMessageTable(GetModuleHandleW(L"winhttp.dll"))
               ? L"The version list could not be downloaded. A connection with the server could not be "
                 L"established (error 12029)."
               : L"The version list could not be downloaded (error 12029).";
}

// One check against one answer of the tests' server (a path of it, or an
// address of its own): the message it ends with ("" when the list is read
// and offers a newer version), its time limit, whether the check ends the
// connection itself (within seconds of its end), the most it may take (0:
// its limit and 15 s more, where an idle machine needs a few ms or the
// limit), and another message it may end with instead (a reset at once
// races the end of a body: Wine either fails the read or ends the body as
// if whole, and the list's form tells).
struct AnswerCase {
    const char* name;
    std::string path;
    std::wstring reason;
    DWORD timeLimit = CheckUpdate::kTimeLimit;
    bool hangsUp = false;
    DWORD most = 0;
    std::wstring orReason{};
};

class UpdateCheckTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        previousFilter = SetUnhandledExceptionFilter(EndOnCrash);
        ASSERT_TRUE(server.Running());
    }
    void TearDown() override { SetUnhandledExceptionFilter(previousFilter); }

    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

    // A path of its own, that `give` sets up on the server.
    std::string Given(const std::function<void(const std::string&)>& give)
    {
        const std::string path = NextPath();
        give(path);
        return path;
    }
    std::string Served(const std::string& list)
    {
        return Given([&](const std::string& at) { server.Serve(at, list); });
    }
    std::string Answered(const std::string& answer)
    {
        return Given([&](const std::string& at) { server.Answer(at, answer); });
    }
    std::wstring Publish(const std::string& list) { return server.Address(Served(list)); }
    std::wstring Answer(const std::string& answer) { return server.Address(Answered(answer)); }

    // Each case in turn, in this process; what each leaves below the users
    // folder is watched.
    template <size_t N>
    void CheckEach(const AnswerCase (&cases)[N])
    {
        for (const AnswerCase& c : cases) {
            SCOPED_TRACE(c.name);
            UserFolderWatch watch;
            ASSERT_TRUE(watch.Found()) << "no users folder to watch";
            const std::wstring address =
                c.path.rfind("http://", 0) == 0 ? std::wstring(c.path.begin(), c.path.end()) : server.Address(c.path);
            CheckUpdate check;
            check.Assign(kRunningVersion);
            check.timeLimit = c.timeLimit;
            const ULONGLONG start = GetTickCount64();
            EXPECT_EQ(check.IsNewer(VString(address.c_str()), L"bleafgold"), c.reason.empty());
            const ULONGLONG end = GetTickCount64();
            const std::wstring reason = check.failureReason.String();
            if (c.orReason.empty() || reason != c.orReason) {
                EXPECT_EQ(reason, c.reason);
            }
            EXPECT_LE(check.pairs.count, 1) << "only the entry is kept";
            const DWORD most = c.most ? c.most : (c.timeLimit == CheckUpdate::kTimeLimit ? 0 : c.timeLimit) + 15000;
            EXPECT_LT(end - start, most);
            std::string closed = "-";
            if (c.hangsUp) {
                const ULONGLONG hungUp = server.AwaitHangUp(c.path, 15000);
                EXPECT_NE(hungUp, 0u) << "the connection is still open";
                const long long after = static_cast<long long>(hungUp) - static_cast<long long>(end);
                EXPECT_LT(after, 10000) << "the connection was closed long after the check";
                closed = hungUp == 0 ? "never" : std::to_string(after) + " ms after the end";
            }
            const UserFolderWatch::Written written = watch.Now();
            EXPECT_EQ(written.bodyFiles, 0) << Utf8(written.bodyPaths);
            printf("  %-50s %7.3f s, connection closed %s; in users\\: %llu bytes of the body in %d files, "
                   "%llu bytes in %d files in all\n",
                   c.name, (end - start) / 1000.0, closed.c_str(), written.bodyBytes, written.bodyFiles,
                   written.bytes, written.files);
        }
    }

    LocalWebServer server;
    VWindow owner;
};

TEST(VersionOrder, NumbersCompareAsNumbersThenTheEditionAsText)
{
    const struct {
        const wchar_t* left;
        const wchar_t* right;
        int order;
    } cases[] = {
        {L"2.2.18 Gold", L"2.2.18 Gold", 0},
        {L"2.2.9 Gold", L"2.2.18 Gold", -1},
        {L"2.10", L"2.9.9", 1},
        {L"2.2", L"2.2.0", 0},
        {L"02.2.18", L"2.2.18", 0},
        {L" 3.0 ", L"3", 0},
        {L"2.2.18 gold", L"2.2.18 Gold", 0},
        {L"2.2.18 Silver", L"2.2.18 Gold", 1},
        {L"2.2.18", L"2.2.18 Gold", -1},
        {L"", L"1.0", -1},
        {L"", L"", 0},
        {L"123456789012345678901.1", L"123456789012345678900.9", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareVersions(c.left, c.right), c.order) << Utf8(c.left) << " vs " << Utf8(c.right);
        EXPECT_EQ(CompareVersions(c.right, c.left), -c.order) << Utf8(c.right) << " vs " << Utf8(c.left);
    }
}

TEST_F(UpdateCheckTest, OnlyAHigherListedVersionIsNewerAndAListWithoutOneIsAFailure)
{
    const struct {
        const char* name;
        std::string list;
        const wchar_t* key;
        bool newer;
        bool fails;
        const wchar_t* running = kRunningVersion;
    } cases[] = {
        {"same version", "bleafgold=2.2.18 Gold\r\n", L"bleafgold", false, false},
        {"key in another case, blanks around =", "BleafGold = 2.2.18 Gold\r\n", L"bleafgold", false, false},
        {"higher last number", "bleafgold=2.2.19 Gold\r\n", L"bleafgold", true, false},
        {"2.2.9 is older than 2.2.18", "bleafgold=2.2.9 Gold\r\n", L"bleafgold", false, false},
        {"2.10 is newer than 2.2", "bleafgold=2.10.0 Gold\r\n", L"bleafgold", true, false},
        {"older", "bleafgold=2.1.30 Gold\r\n", L"bleafgold", false, false},
        {"edition in another case", "bleafgold=2.2.18 GOLD\r\n", L"bleafgold", false, false},
        {"the first line of the key counts", "bleafgold=2.2.19 Gold\r\nbleafgold=2.2.17 Gold\r\n", L"bleafgold", true,
         false},
        {"comments and a byte-order mark",
         "\xEF\xBB\xBF# versions\r\n;bleafgold=9.9\r\n=bleafgold=9.9\r\nother=9.9\r\nbleafgold=2.2.18 Gold\r\n",
         L"bleafgold", false, false},
        {"key from the internal name", "bleafgold=3.0.0 Gold\n", nullptr, true, false},
        {"no entry", "other=3.0\r\n", L"bleafgold", false, true},
        {"entry without a version", "bleafgold=\r\n", L"bleafgold", false, true},
        // Not the running version's whole form, its numbers and its edition:
        // a list cut short, or no list of this edition.
        {"fewer numbers", "bleafgold=2.3 Gold\r\n", L"bleafgold", false, true},
        {"more numbers", "bleafgold=2.2.18.1 Gold\r\n", L"bleafgold", false, true},
        {"no edition", "bleafgold=2.2.19\r\n", L"bleafgold", false, true},
        {"another edition", "bleafgold=2.2.19 Silver\r\n", L"bleafgold", false, true},
        {"the edition alone", "bleafgold=Gold\r\n", L"bleafgold", false, true},
        {"cut within the number", "bleafgold=2.\r\n", L"bleafgold", false, true},
        {"cut within the edition", "bleafgold=2.3.0 Go\r\n", L"bleafgold", false, true},
        {"empty list", "", L"bleafgold", false, true},
        // Without a version resource any version is another.
        {"running version unknown", "bleafgold=2.3\r\n", L"bleafgold", true, false, L""},
        {"running version unknown, no number listed", "bleafgold=Gold\r\n", L"bleafgold", false, true, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckUpdate check;
        check.Assign(c.running);
        check.internalName.Assign(L"bleafgold");
        EXPECT_EQ(check.IsNewer(VString(Publish(c.list).c_str()), c.key), c.newer);
        EXPECT_EQ(check.failureReason.IsEmpty(), !c.fails) << Utf8(check.failureReason.String());
    }
}

// What a server may answer, each a row: a whole list, long lists and one
// past the largest size, an address that leads nowhere, error statuses,
// encodings, lengths, redirections, bodies without end, fast, chunked or
// slow, resets within the head and the body, lists cut short within the
// version's value, and a list in one-byte chunks that comes faster than it
// is read. Each check ends within its bound with its own message (a newer
// version offered only for a list read whole); only the entry is kept; no
// byte of a body is left in any file below the prefix's users folder (the
// browser's cache and cookies are there); a connection that the check gave
// up is closed within seconds; and no reset crashes the program (under Wine
// a reset within the head made WinHTTP hand over the head so far as if
// whole, with 4294967295 bytes ready, and the read that followed ran past
// its buffer). All in one process: the healthy list after the resets is
// read. Where the transport cannot tell a list cut short (Wine ends a
// chunked body at a reset as if whole; a length may be the cut list's own),
// the version's form does: it is not the running version's whole form.
TEST_F(UpdateCheckTest, EachAnswerEndsTheCheckWithinItsBoundsWithItsOwnMessage)
{
    const std::string entry = "bleafgold=2.3.0 Gold\r\n";
    const size_t mb = CheckUpdate::kMaxVersionListBytes;
    auto head = [](const char* status, const std::string& fields) {
        return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: text/plain\r\n" + fields +
               "Connection: close\r\n\r\n";
    };
    auto length = [](const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n"; };
    const std::string chunked = "Transfer-Encoding: chunked\r\n";
    // An answer of a status with the entry as its body, its length as given.
    auto withEntry = [&](const char* status, size_t bytes, const std::string& fields = std::string()) {
        return Answered(head(status, fields + "Content-Length: " + std::to_string(bytes) + "\r\n") + entry);
    };
    auto reset = [&](const std::string& start, DWORD pause = 200) {
        return Given([&](const std::string& at) { server.Reset(at, start, pause); });
    };
    // `hops` redirections that end at the list.
    auto chain = [&](int hops) {
        std::string target = Given([&](const std::string& at) { server.Serve(at, entry); });
        for (int hop = 0; hop < hops; ++hop)
            target = Given([&](const std::string& at) { server.Redirect(at, target); });
        return target;
    };
    // 40,000 lines, the entry last, or the entry 40,000 times: only the
    // entry (its first line) becomes a pair.
    std::string longList;
    std::string repeatedEntry;
    for (int line = 1; line < 40000; ++line) {
        longList += "app" + std::to_string(line) + "=1.0\r\n";
        repeatedEntry += entry;
    }
    longList += entry;
    repeatedEntry += "bleafgold=2.1.0 Gold\r\n";
    ASSERT_LE(longList.size(), mb);
    ASSERT_LE(repeatedEntry.size(), mb);
    ASSERT_EQ(kFillerLine.size(), 32u) << "the gzip body copies whole lines";
    const std::string gzip = GzipOfFiller(64u << 20);
    ASSERT_LT(gzip.size(), mb) << "only its decoding is past the bound";
    // A cookie that a browser would keep after the program has ended.
    const std::string cookie =
        "Set-Cookie: note=" + kFillerMark + "; Expires=Wed, 01 Jan 2048 00:00:00 GMT; Path=/\r\n";
    std::string half = entry;
    while (half.size() < 300000)
        half += kFillerLine;
    const std::string toItself = Given([&](const std::string& at) { server.Redirect(at, at); });
    const std::string endless = Given([&](const std::string& at) { server.Endless(at, entry); });
    const std::string chunksWithoutEnd = Given([&](const std::string& at) { server.Chunked(at, entry); });
    const std::string relative = Given([&](const std::string& at) {
        server.Redirect(at, "moved.txt");
        server.Serve(at.substr(0, at.rfind('/')) + "/moved.txt", entry);
    });
    const std::wstring larger = L"The version list is larger than 1 MB.";
    const std::wstring gzipped = L"The server sent the version list encoded (gzip).";
    const std::wstring redirections = L"The server redirected the request more than 10 times.";
    const std::wstring headCut = L"The server broke off its answer before the end of its head.";
    auto brokenOff = [](int bytes) {
        return L"The version list arrived incomplete (the server broke off after " + std::to_wstring(bytes) +
               L" bytes).";
    };
    auto cut = [](const wchar_t* version) {
        return L"The version list could not be read (\"" + std::wstring(version) + L"\" is no whole version).";
    };
    constexpr DWORD kAtOnce = 1000;  // the server resets 0.2 s after its last byte; far above an idle machine's need
    const DWORD kLimit = CheckUpdate::kTimeLimit;
    const AnswerCase cases[] = {
        {"a whole answer", withEntry("200 OK", entry.size()), L""},
        {"40,000 lines", Served(longList), L""},
        {"the entry 40,000 times", Served(repeatedEntry), L""},
        {"exactly the largest size", Served(NewerListOfSize(mb)), L""},
        {"one byte more", Served(NewerListOfSize(mb + 1)), larger},
        {"not found (the server's page)", "/missing/versions.txt", L"The server answered 404 Not Found."},
        {"nothing listening", Narrow(LocalWebServer::UnusedAddress()), RefusedConnection()},
        {"an error page with a version line (404)", withEntry("404 Not Found", entry.size()),
         L"The server answered 404 Not Found."},
        {"an error page with a version line (500)", withEntry("500 Internal Server Error", entry.size()),
         L"The server answered 500 Internal Server Error."},
        {"a status without its text", withEntry("404 ", entry.size()), L"The server answered 404."},
        {"a status text with a tab, past 64 characters", withEntry(("503 Busy\tnow " + std::string(100, 'x')).c_str(),
                                                                    entry.size()),
         L"The server answered 503 Busy now " + std::wstring(55, L'x') + L"."},
        {"300 with a version line",
         Answered(head("300 Multiple Choices", "Location: " + Served(entry) + "\r\n" + length(entry)) + entry),
         L"The server answered 300 Multiple Choices."},
        {"304 with a version line", withEntry("304 Not Modified", entry.size()), L"The server answered 304 Not Modified."},
        {"404 with a version line", Answered(head("404 Not Found", cookie + length(half)) + half),
         L"The server answered 404 Not Found."},
        {"cut short of its length", withEntry("200 OK", 5000), L"The version list arrived incomplete (22 of 5000 bytes)."},
        {"said to be unencoded", withEntry("200 OK", entry.size(), "Content-Encoding: identity\r\n"), L""},
        {"said to be unencoded, in capitals", withEntry("200 OK", entry.size(), "Content-Encoding: IDENTITY\r\n"), L""},
        {"said to be unencoded, then gzip in a second header",
         withEntry("200 OK", entry.size(), "Content-Encoding: identity\r\nContent-Encoding: gzip\r\n"), gzipped},
        {"unencoded and gzip in one header", withEntry("200 OK", entry.size(), "Content-Encoding: identity, gzip\r\n"),
         gzipped},
        {"an encoding without a name", withEntry("200 OK", entry.size(), "Content-Encoding: \r\n"),
         L"The server sent the version list in an encoding it did not name."},
        {"an encoding name with a tab, past 64 characters",
         withEntry("200 OK", entry.size(), "Content-Encoding: x-\tpacked" + std::string(100, 'y') + "\r\n"),
         L"The server sent the version list encoded (x- packed" + std::wstring(55, L'y') + L")."},
        {"gzip decoding to 64 MB", Answered(head("200 OK", "Content-Encoding: gzip\r\n" + length(gzip)) + gzip),
         gzipped},
        {"its length twice", withEntry("200 OK", entry.size(), "Content-Length: 22\r\n"), L""},
        {"two different lengths", withEntry("200 OK", entry.size(), "Content-Length: 5000\r\n"),
         L"The server sent two different lengths for the version list."},
        {"a length that is no number", withEntry("200 OK", entry.size(), "Content-Length: twenty\r\n"),
         L"The server sent an invalid length for the version list."},
        // Nothing may be set aside for so long a body before it is refused.
        {"a length far past 1 MB", Answered(head("200 OK", "Content-Length: 900000000000000000\r\n") + entry), larger},
        {"exactly 1 MB", Answered(head("200 OK", cookie + length(NewerListOfSize(mb))) + NewerListOfSize(mb)), L""},
        {"exactly 1 MB, its end the connection's", Answered(head("200 OK", "") + NewerListOfSize(mb)), L""},
        {"1 MB + 1 byte", Answered(head("200 OK", length(NewerListOfSize(mb + 1))) + NewerListOfSize(mb + 1)),
         larger},
        {"1 MB + 1 byte, its end the connection's", Answered(head("200 OK", "") + NewerListOfSize(mb + 1)), larger},
        // A length beside the chunks does not count.
        {"in chunks",
         Answered(head("200 OK", chunked + "Content-Length: 5000\r\n") + "10\r\n" + entry.substr(0, 16) + "\r\n6\r\n" +
                  entry.substr(16) + "\r\n0\r\n\r\n"),
         L""},
        {"chunks without end", chunksWithoutEnd, larger, kLimit, true},
        {"a body past 1 MB without end", endless, larger},
        {"half the announced body, then silence",
         Given([&](const std::string& at) {
             server.Stall(at, head("200 OK", "Content-Length: " + std::to_string(2 * half.size()) + "\r\n") + half);
         }),
         L"The version list did not arrive within 3 seconds.", 3000, true},
        {"a slow body without end", Given([&](const std::string& at) { server.Trickle(at, entry); }),
         L"The version list did not arrive within 2 seconds.", 2000, true},
        {"a list in one-byte chunks, faster than it is read",
         Given([&](const std::string& at) { server.ByteChunks(at, entry, 2000000); }),
         L"The version list did not arrive within 5 seconds.", 5000, true},
        {"redirected by a relative address", relative, L""},
        {"redirected to a file", Given([&](const std::string& at) { server.Redirect(at, "file:///C:/windows/win.ini"); }),
         L"The server redirected the request to an address that is not http or https."},
        {"redirected to a port out of range",
         Given([&](const std::string& at) { server.Redirect(at, "http://127.0.0.1:99999/versions.txt"); }),
         L"The server redirected the request to a port out of range (99999)."},
        {"10 redirections, then the list", chain(10), L""},
        {"11 redirections, then the list", chain(11), redirections},
        {"a redirection to itself", toItself, redirections},
        {"reset within the first header line", reset("HTTP/1.1 200 OK\r\nContent-Le"), headCut, kLimit, false, kAtOnce},
        {"reset within a later header line",
         reset("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 22\r\nX-Cac"), headCut, kLimit, false,
         kAtOnce},
        {"reset within the status line", reset("HTTP/1.1 20"), headCut, kLimit, false, kAtOnce},
        {"reset within the body", reset(head("200 OK", length(entry)) + entry.substr(0, 10)),
         L"The version list arrived incomplete (10 of 22 bytes).", kLimit, false, kAtOnce},
        {"reset within a body without a length", reset(head("200 OK", "") + entry.substr(0, 10)),
         L"The version list arrived incomplete (the server broke off after 10 bytes).", kLimit, false, kAtOnce},
        // Wine counts a body sent beyond its length, and the count is not
        // believed; Windows stops at the length, and the list is then cut short.
        {"a body longer than its length", withEntry("200 OK", 9),
         UnderWine() ? L"The server's answer is broken (22 bytes reported ready, at most 9 to come)."
                     : L"The version list holds no version of this program.",
         kLimit, false, kAtOnce},
        {"in chunks, reset at once within the version (2.)", reset(head("200 OK", chunked) + "c\r\nbleafgold=2.", 0),
         cut(L"2."), kLimit, false, kAtOnce, brokenOff(0)},
        {"in chunks, reset at once within the version (2.0)", reset(head("200 OK", chunked) + "d\r\nbleafgold=2.0", 0),
         cut(L"2.0"), kLimit, false, kAtOnce, brokenOff(0)},
        {"without a length, reset at once within the version", reset(head("200 OK", "") + "bleafgold=2.", 0),
         cut(L"2."), kLimit, false, kAtOnce, brokenOff(12)},
        {"without a length, ended within the version", Answered(head("200 OK", "") + "bleafgold=2.0"), cut(L"2.0")},
        {"its length the cut list's own", Answered(head("200 OK", "Content-Length: 12\r\n") + "bleafgold=2."),
         cut(L"2.")},
        {"its whole list's length, reset within the version",
         reset(head("200 OK", length(entry)) + "bleafgold=2.", 0),
         L"The version list arrived incomplete (12 of 22 bytes).", kLimit, false, kAtOnce},
        {"a garbage chunk size", Answered(head("200 OK", chunked) + "zz\r\n" + entry + "\r\n0\r\n\r\n"),
         L"The version list could not be read."},
        {"a healthy list after the resets", Served(entry), L"", kLimit, false, kAtOnce},
    };
    ASSERT_EQ(CheckUpdate::kMaxRedirects, 10);
    // Windows' winhttp.dll holds its errors' words; Wine's holds none (when
    // it does, its words are expected here too).
    ASSERT_EQ(HoldsMessageTable(GetModuleHandleW(L"winhttp.dll")), !UnderWine());
    CheckEach(cases);
    EXPECT_EQ(server.Requests(toItself), CheckUpdate::kMaxRedirects + 1);
    for (const std::string& path : {endless, chunksWithoutEnd})
        EXPECT_LT(server.BytesSent(path), 16u << 20) << "the body was read on past 1 MB";
}

// The download keeps its own limit, whatever the server sends: here a list
// in one-byte chunks that comes faster than it is read, so that a
// completion is ready at every wait. Nobody gives it up; it ends, and
// closes its connection, within seconds of its limit.
TEST_F(UpdateCheckTest, TheDownloadEndsAtItsOwnLimitWhileDataFlows)
{
    constexpr DWORD kLimit = 5000;
    const std::string path =
        Given([&](const std::string& at) { server.ByteChunks(at, "bleafgold=2.3.0 Gold\r\n", 2000000); });
    VersionListDownload download;
    const ULONGLONG start = GetTickCount64();
    ASSERT_TRUE(download.Start(server.Address(path), kLimit));
    const DWORD woke = WaitForSingleObject(download.Ended(), kLimit + 15000);
    const ULONGLONG end = GetTickCount64();
    ASSERT_EQ(woke, WAIT_OBJECT_0) << "the download went on past its limit";
    EXPECT_EQ(download.GetOutcome(), VersionListDownload::Outcome::TimedOut);
    EXPECT_LT(end - start, kLimit + 3000u);
    EXPECT_GT(server.BytesSent(path), 0u);
    const ULONGLONG hungUp = server.AwaitHangUp(path, 15000);
    EXPECT_NE(hungUp, 0u) << "the connection is still open";
    EXPECT_LT(static_cast<long long>(hungUp) - static_cast<long long>(end), 10000);
    printf("  ended after %.2f s, %zu bytes sent\n", (end - start) / 1000.0, server.BytesSent(path));
}

// One check after another in one process, each given up while its server
// still holds it (the next begins at once), then two healthy lists whose
// server leaves each connection open: each check ends within its limit with
// its own message, the last two read their lists, and the server sees each
// connection closed within seconds of its check's end. Under Wine a head
// that trickles in holds its connection for as long as the server sends:
// it closes within seconds of the server's last byte.
TEST_F(UpdateCheckTest, ChecksInARowEndWithinTheirLimitAndCloseTheirConnections)
{
    constexpr DWORD kLimit = 3000;
    constexpr int kHeadSeconds = 10;
    const std::string entry = "bleafgold=2.3.0 Gold\r\n";
    const std::wstring timeUp = L"The version list did not arrive within 3 seconds.";
    auto trickledBody = [&](const std::string& at) { server.Trickle(at, entry, 1000); };
    auto healthy = [&](const std::string& at) { server.ServeKeepingOpen(at, entry); };
    const struct {
        const char* name;
        std::string path;
        const wchar_t* reason;  // "" when the list is read
        bool headTrickles = false;
    } cases[] = {
        {"a body a line a second", Given(trickledBody), timeUp.c_str()},
        {"a head without end", Given([&](const std::string& at) { server.Stall(at, "HTTP/1.1 200 OK\r\nX-A: b\r\n"); }),
         timeUp.c_str()},
        {"a body a line a second again", Given(trickledBody), timeUp.c_str()},
        {"a head trickled a byte a second", Given([&](const std::string& at) { server.TrickleHead(at, kHeadSeconds); }),
         timeUp.c_str(), true},
        {"a silent server", Given([&](const std::string& at) { server.Silent(at); }), timeUp.c_str()},
        {"a healthy list", Given(healthy), L""},
        {"a healthy list again", Given(healthy), L""},
    };
    std::vector<ULONGLONG> ends;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckUpdate check;
        check.Assign(kRunningVersion);
        check.timeLimit = kLimit;
        const ULONGLONG start = GetTickCount64();
        EXPECT_EQ(check.IsNewer(VString(server.Address(c.path).c_str()), L"bleafgold"), *c.reason == L'\0');
        ends.push_back(GetTickCount64());
        EXPECT_EQ(std::wstring(check.failureReason.String()), c.reason);
        EXPECT_LT(ends.back() - start, kLimit + 5000u);
        printf("  %-34s ended after %.2f s\n", c.name, (ends.back() - start) / 1000.0);
    }
    for (size_t index = 0; index < ends.size(); ++index) {
        const auto& c = cases[index];
        SCOPED_TRACE(c.name);
        const ULONGLONG hungUp = server.AwaitHangUp(c.path, (kHeadSeconds + 15) * 1000);
        EXPECT_NE(hungUp, 0u) << "the connection is still open";
        const ULONGLONG lastSent = server.LastSentAt(c.path);
        const ULONGLONG from = c.headTrickles && UnderWine() ? std::max(ends[index], lastSent) : ends[index];
        const long long after = static_cast<long long>(hungUp) - static_cast<long long>(from);
        EXPECT_LT(after, 5000) << "closed long after";
        if (hungUp == 0)
            continue;
        printf("  %-34s closed %lld ms after the check's end", c.name,
               static_cast<long long>(hungUp) - static_cast<long long>(ends[index]));
        if (lastSent != 0)
            printf(" (the server's last byte %lld ms after it)",
                   static_cast<long long>(lastSent) - static_cast<long long>(ends[index]));
        printf("\n");
    }
}

// WinHTTP's notices for one download: a completion reaches the download
// only from the request it waits on. A late one of a request given up (at
// a redirection) neither wakes it nor changes what it reads; each record
// lives until the download and every handle that reports with it have let
// go of it, and the board until its last record is gone.
TEST(DownloadNotices, ACompletionCountsOnlyForTheRequestAwaited)
{
    auto notices = std::make_shared<DownloadNotices>();
    DownloadNotices::Record* first = DownloadNotices::NewRecord(notices, 16);
    DownloadNotices::Record* second = DownloadNotices::NewRecord(notices, 16);
    // Each held by two handles besides the download.
    for (DownloadNotices::Record* record : {first, first, second, second})
        DownloadNotices::Hold(record);
    auto notify = [](DownloadNotices::Record* record, DWORD status, DWORD bytes, DWORD error = 0) {
        WINHTTP_ASYNC_RESULT failure{0, error};
        LPVOID information = status == WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE   ? static_cast<LPVOID>(&bytes)
                             : status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR ? static_cast<LPVOID>(&failure)
                                                                                : nullptr;
        DownloadNotices::OnStatus(nullptr, reinterpret_cast<DWORD_PTR>(record), status, information,
                                  status == WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE ? sizeof bytes : bytes);
    };
    auto woken = [&] { return WaitForSingleObject(notices->Completed(), 0) == WAIT_OBJECT_0; };
    DWORD status = 0;
    DWORD bytes = 0;
    DWORD error = 0;

    notices->SetAwaited(first);
    notify(first, WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE, 5);
    EXPECT_TRUE(woken());
    notices->Last(status, bytes, error);
    EXPECT_EQ(status, static_cast<DWORD>(WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE));
    EXPECT_EQ(bytes, 5u);
    // A completion noted but not yet waited for when the first is given up.
    notify(first, WINHTTP_CALLBACK_STATUS_READ_COMPLETE, 5);

    // The first given up, the second awaited: what the first noted is
    // forgotten, and its late notices change nothing.
    notices->SetAwaited(second);
    EXPECT_FALSE(woken()) << "a completion of the request given up, noted before, woke the download";
    notify(first, WINHTTP_CALLBACK_STATUS_READ_COMPLETE, 9);
    notify(first, WINHTTP_CALLBACK_STATUS_REQUEST_ERROR, 0, ERROR_WINHTTP_CONNECTION_ERROR);
    EXPECT_FALSE(woken()) << "a notice of the request given up woke the download";
    notify(second, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE, 0);
    EXPECT_TRUE(woken());
    notices->Last(status, bytes, error);
    EXPECT_EQ(status, static_cast<DWORD>(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE));
    EXPECT_EQ(error, 0u);
    notify(second, WINHTTP_CALLBACK_STATUS_REQUEST_ERROR, 0, ERROR_WINHTTP_TIMEOUT);
    EXPECT_TRUE(woken());
    notices->Last(status, bytes, error);
    EXPECT_EQ(status, static_cast<DWORD>(WINHTTP_CALLBACK_STATUS_REQUEST_ERROR));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_WINHTTP_TIMEOUT));
    // Awaiting none: nothing wakes it.
    notices->SetAwaited(nullptr);
    notify(second, WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE, 3);
    EXPECT_FALSE(woken());

    // The download lets go, then each handle reports its closing.
    DownloadNotices::Drop(first);
    DownloadNotices::Drop(second);
    for (DownloadNotices::Record* record : {first, first, second}) {
        EXPECT_GT(notices.use_count(), 1);
        notify(record, WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING, 0);
    }
    // Until its last handle reports its closing, the second lives: its
    // buffer still takes a late read.
    ASSERT_EQ(notices.use_count(), 2) << "a record went while a handle still held it";
    DownloadNotices::Buffer(second)[15] = 'x';
    notify(second, WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING, 0);
    EXPECT_EQ(notices.use_count(), 1) << "a record outlived its last hold";
}

// No count of bytes ready is taken past what can still follow: what the
// announced length leaves, or, with none announced, one byte past the
// largest list, counting what was read before.
TEST(ReadyCounts, NoCountIsTakenPastWhatCanStillFollow)
{
    const unsigned long long most = CheckUpdate::kMaxVersionListBytes + 1;
    const unsigned long long none = HttpRules::kNoLength;
    const std::wstring larger = L"The version list is larger than 1 MB.";
    const struct {
        unsigned long long ready;
        unsigned long long read;
        unsigned long long announced;
        std::wstring refusal;  // "" when the count is taken
    } cases[] = {
        {22, 0, 22, L""},
        {2, 20, 22, L""},
        {23, 0, 22, L"The server's answer is broken (23 bytes reported ready, at most 22 to come)."},
        {5, 20, 22, L"The server's answer is broken (5 bytes reported ready, at most 2 to come)."},
        {1, 22, 22, L"The server's answer is broken (1 bytes reported ready, at most 0 to come)."},
        {most, 0, none, L""},
        {7, most - 7, none, L""},
        {8, most - 7, none, larger},
        {most, 1, none, larger},
        {1, most, none, larger},
        {most + 1, 0, none, larger},
        {4294967295ull, 0, none, larger},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpRules::ReadyRefusal(c.ready, c.read, c.announced), c.refusal)
            << c.ready << " ready after " << c.read << " of " << c.announced;
}

// The handles open in this process, found by asking each handle value in
// turn (Wine's GetProcessHandleCount counts none).
int OpenHandles()
{
    int count = 0;
    for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
            ++count;
    }
    return count;
}

// Checks in a row leave nothing behind: the records of a download's
// session and requests (with their read buffers and the download's event)
// go once WinHTTP has closed their handles, through a redirection too.
TEST_F(UpdateCheckTest, ChecksInARowLeaveNoHandleBehind)
{
    const std::string list = Served("bleafgold=2.3.0 Gold\r\n");
    const std::string hop = Given([&](const std::string& at) { server.Redirect(at, list); });
    auto check = [&](const std::string& path) {
        CheckUpdate check;
        check.Assign(kRunningVersion);
        EXPECT_TRUE(check.IsNewer(VString(server.Address(path).c_str()), L"bleafgold"));
    };
    check(hop);  // what WinHTTP makes once
    Sleep(500);
    const int before = OpenHandles();
    ASSERT_GT(before, 0) << "no handle found";
    constexpr int kChecks = 20;
    for (int round = 0; round < kChecks / 2; ++round) {
        check(list);
        check(hop);
    }
    // WinHTTP reports its last closings on threads of its own, and the
    // server lets go of each connection within 0.1 s.
    int after = OpenHandles();
    for (int poll = 0; poll < 100 && after > before + 2; ++poll) {
        Sleep(100);
        after = OpenHandles();
    }
    EXPECT_LE(after, before + 2) << after - before << " handles more after " << kChecks << " checks";
}

// What the check asks, and of whom: an https address is never asked in the
// clear (the tests' server speaks plain http, so the secure request fails
// and the server sees no request); the list is asked fresh ("no-cache"
// for every cache on the way); a fragment stays with the client; each
// relative redirection is read against the address that sent it.
TEST_F(UpdateCheckTest, TheRequestIsSecureFreshAndGoesWhereItsAddressesLead)
{
    const std::string entry = "bleafgold=2.3.0 Gold\r\n";
    const std::string secure = NextPath();
    server.Serve(secure, entry);
    {
        CheckUpdate check;
        check.Assign(kRunningVersion);
        check.timeLimit = 10000;
        const std::wstring address = L"https" + server.Address(secure).substr(4);
        EXPECT_FALSE(check.IsNewer(VString(address.c_str()), L"bleafgold"));
        EXPECT_NE(std::wstring(check.failureReason.String()), L"");
        EXPECT_EQ(server.Requests(secure), 0) << "asked in the clear";
        EXPECT_GE(server.SecureHellos(), 1) << "no secure connection was tried";
        printf("  https against a plain server: %s\n", Utf8(check.failureReason.String()).c_str());
    }
    const std::string fresh = NextPath();
    server.Serve(fresh, entry);
    // "/rel/start.txt" -> "a/b/hop.txt" -> "list.txt": the list lies beside
    // the second hop, and the first hop's folder holds a list that is not it.
    const std::string folder = NextPath() + "/rel/";
    server.Redirect(folder + "start.txt", "a/b/hop.txt");
    server.Redirect(folder + "a/b/hop.txt", "list.txt");
    server.Serve(folder + "a/b/list.txt", entry);
    server.Serve(folder + "list.txt", "bleafgold=2.2.18 Gold\r\n");
    const struct {
        const char* name;
        std::wstring address;
        std::string asked;  // the path the list was asked by
    } cases[] = {
        {"fresh", server.Address(fresh), fresh},
        {"a fragment", server.Address(fresh) + L"#latest", fresh},
        {"relative redirections", server.Address(folder + "start.txt"), folder + "a/b/list.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckUpdate check;
        check.Assign(kRunningVersion);
        EXPECT_TRUE(check.IsNewer(VString(c.address.c_str()), L"bleafgold"));
        EXPECT_EQ(std::wstring(check.failureReason.String()), L"");
        const std::string head = server.RequestHead(c.asked);
        EXPECT_EQ(head.rfind("GET " + c.asked + " HTTP/1.1\r\n", 0), 0u) << head;
        for (const char* field : {"\r\nPragma: no-cache\r\n", "\r\nCache-Control: no-cache\r\n"})
            EXPECT_NE(head.find(field), std::string::npos) << field << " missing from\n" << head;
    }
}

// A list that moved is followed whatever the redirection's status, and the
// connection of each hop is closed as soon as it has been answered, though
// its server leaves it open: here before the list itself arrives.
TEST_F(UpdateCheckTest, EachRedirectionIsFollowedAndItsConnectionClosedAtOnce)
{
    for (int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        const std::string target = NextPath();
        server.AnswerAfter(target, "HTTP/1.1 200 OK\r\nContent-Length: 22\r\nConnection: close\r\n\r\n"
                                   "bleafgold=2.3.0 Gold\r\n",
                           1000);
        const std::string hop = NextPath();
        server.RedirectKeepingOpen(hop, server.Origin() + target, status);
        CheckUpdate check;
        check.Assign(kRunningVersion);
        check.timeLimit = 10000;
        EXPECT_TRUE(check.IsNewer(VString(server.Address(hop).c_str()), L"bleafgold"));
        const ULONGLONG end = GetTickCount64();
        EXPECT_EQ(std::wstring(check.failureReason.String()), L"");
        const ULONGLONG hungUp = server.AwaitHangUp(hop, 5000);
        EXPECT_NE(hungUp, 0u) << "the hop's connection is still open";
        EXPECT_LT(hungUp, end) << "the hop's connection was open until the check's end";
        if (hungUp != 0)
            printf("  %d: the hop's connection closed %lld ms before the check's end\n", status,
                   static_cast<long long>(end) - static_cast<long long>(hungUp));
    }
}

HWND waitingWindow;

// A picture of the main window while the update check waits.
void CALLBACK ShootWhileWaiting(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (!IsWindowEnabled(waitingWindow)) {
        KillTimer(nullptr, timer);
        TakeScreenshot(waitingWindow, L"update-check-waiting");
    }
}

// Dispatches this thread's messages for that long (a WM_QUIT is put back).
void DispatchMessagesFor(DWORD milliseconds)
{
    const ULONGLONG until = GetTickCount64() + milliseconds;
    for (ULONGLONG now = GetTickCount64(); now < until; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// A server that takes the request and never answers: the check gives up at
// its own limit of 30 seconds and closes the connection. Meanwhile the window
// is disabled and goes on answering its messages, but takes no command: a
// Save and a second check posted to it then do nothing.
TEST_F(UpdateCheckTest, ASilentServerEndsTheCheckAfterThirtySecondsWhileTheWindowAnswersButTakesNoCommand)
{
    OleInitialize(nullptr);
    const std::wstring key = TestRegistryKeyPath(L"UpdateCheck");
    DeleteTestRegistryKey(key);
    ScratchFolder scratch(L"bg-update");
    scratch.Shortcut(L"fav\\site.url", "http://example.com/");
    scratch.Folder(L"out");
    const std::wstring page = scratch.Path(L"out\\page.htm");
    {
        MainDialog main;
        main.registryKeyPath.Assign(key.c_str());
        ASSERT_NE(CreateMainWindow(main), nullptr);
        ShowMainWindow(main, SW_SHOWNORMAL, false);
        // A Save that got through would write this page.
        main.options.favPath.Assign(scratch.Path(L"fav").c_str());
        main.options.savePath.Assign(page.c_str());
        main.RefreshPages();
        const std::string path = NextPath();
        server.Silent(path);
        main.versionListAddress.Assign(server.Address(path).c_str());
        ASSERT_EQ(main.updateCheckTimeLimit, 0u) << "the check's own limit counts";
        HWND window = main.hwnd;
        waitingWindow = window;

        // Another program asks the window something while the check waits,
        // from the moment the window is disabled, and posts it a Save and a
        // second check.
        HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ULONGLONG commandAt = 0;
        ULONGLONG disabledAfter = ~0ull;
        ULONGLONG answeredAfter = ~0ull;
        std::thread asker([&] {
            WaitForSingleObject(started, 10000);
            for (int poll = 0; poll < 1500 && IsWindowEnabled(window); ++poll)
                Sleep(10);
            if (IsWindowEnabled(window))
                return;
            disabledAfter = GetTickCount64() - commandAt;
            DWORD_PTR result = 0;
            if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result))
                answeredAfter = GetTickCount64() - commandAt;
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDM_CHECK_UPDATES, 0), 0);
        });
        const UINT_PTR shot = SetTimer(nullptr, 0, 300, ShootWhileWaiting);
        std::wstring message;
        ULONGLONG boxAt = 0;
        // The box comes after 30 seconds: only a box of this caption counts
        // (the main window is a dialog too).
        DialogDriver boxes({[&](HWND box) {
                               boxAt = GetTickCount64();
                               message = MessageText(box);
                               TakeScreenshot(box, L"update-check-failed");
                               Press(box, IDOK);
                           }},
                           nullptr, kBoxCaption);
        commandAt = GetTickCount64();
        SetEvent(started);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDM_CHECK_UPDATES, 0), 0);
        asker.join();
        KillTimer(nullptr, shot);
        CloseHandle(started);
        // What the posted commands might have set going has its time.
        DispatchMessagesFor(2000);
        EXPECT_EQ(boxes.stepsRun, 1u);
        EXPECT_FALSE(boxes.timedOut) << "a second box";
        EXPECT_EQ(message, L"Could not check for updates.\nThe version list did not arrive within 30 seconds.");
        EXPECT_GE(boxAt - commandAt, 29900u);
        EXPECT_LT(boxAt - commandAt, 30000u + 15000u);
        EXPECT_LT(disabledAfter, 30000u) << "the window took commands while the check waited";
        EXPECT_LT(answeredAfter, 30000u) << "the window did not answer while the check waited";
        EXPECT_TRUE(IsWindowEnabled(window));
        EXPECT_EQ(server.Requests(path), 1) << "a second check ran";
        EXPECT_FALSE(FileExists(page)) << "a Save ran while the check waited";
        EXPECT_EQ(currentProcess, nullptr);
        const ULONGLONG hungUp = server.AwaitHangUp(path, 15000);
        EXPECT_NE(hungUp, 0u) << "the connection is still open";
        const long long closedAfter = static_cast<long long>(hungUp) - static_cast<long long>(boxAt);
        EXPECT_LT(closedAfter, 10000);
        printf("  a silent server: the box after %.2f s, the connection closed %s\n", (boxAt - commandAt) / 1000.0,
               hungUp == 0 ? "never" : (std::to_string(closedAfter) + " ms after it").c_str());
        DestroyWindow(window);
    }
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    DeleteTestRegistryKey(key);
    OleUninitialize();
}

// The program is ending (a WM_QUIT comes while the check waits, here while
// a body trickles in, or comes in one-byte chunks faster than it is read):
// the wait ends at once, the WM_QUIT is posted again for the message loop,
// the check shows no box, and the download, given up, sees it before its
// next read and closes its connection.
TEST_F(UpdateCheckTest, AQuitDuringTheWaitIsPostedAgainAndTheCheckShowsNoBox)
{
    const std::string entry = "bleafgold=2.3.0 Gold\r\n";
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"a trickled body", Given([&](const std::string& at) { server.Trickle(at, entry); })},
        {"one-byte chunks", Given([&](const std::string& at) { server.ByteChunks(at, entry, 2000000); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainDialog main;
        main.versionListAddress.Assign(server.Address(c.path).c_str());
        const DWORD thread = GetCurrentThreadId();
        std::thread quitter([&] {
            for (int poll = 0; poll < 1000 && server.Requests(c.path) == 0; ++poll)
                Sleep(10);
            Sleep(300);
            PostThreadMessageW(thread, WM_QUIT, 7, 0);
        });
        DialogCounter dialogs;
        ASSERT_TRUE(dialogs.Hooked());
        const ULONGLONG start = GetTickCount64();
        EXPECT_EQ(main.OnCommand(0, IDM_CHECK_UPDATES, nullptr), 0);
        const ULONGLONG end = GetTickCount64();
        quitter.join();
        EXPECT_EQ(server.Requests(c.path), 1);
        EXPECT_LT(end - start, 15000u) << "the wait went on after the WM_QUIT";
        EXPECT_EQ(dialogs.Count(), 0) << "the interrupted check showed a box";
        MSG quit;
        ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the WM_QUIT was lost";
        EXPECT_EQ(quit.wParam, 7u);
        const ULONGLONG hungUp = server.AwaitHangUp(c.path, 15000);
        EXPECT_NE(hungUp, 0u) << "the download goes on";
        EXPECT_LT(static_cast<long long>(hungUp) - static_cast<long long>(end), 10000);
        printf("  %-16s the connection closed %lld ms after the check's end\n", c.name,
               static_cast<long long>(hungUp) - static_cast<long long>(end));
    }
}

// The main window with a page to write, its settings in a registry key of
// the test's own.
class CheckingWindow {
public:
    CheckingWindow() : key(TestRegistryKeyPath(L"UpdateCheck")), scratch(L"bg-update")
    {
        OleInitialize(nullptr);
        DeleteTestRegistryKey(key);
        scratch.Shortcut(L"fav\\site.url", "http://example.com/");
        scratch.Folder(L"out");
        page = scratch.Path(L"out\\page.htm");
        main.registryKeyPath.Assign(key.c_str());
        if (!CreateMainWindow(main))
            return;
        ShowMainWindow(main, SW_SHOWNORMAL, false);
        main.options.favPath.Assign(scratch.Path(L"fav").c_str());
        main.options.savePath.Assign(page.c_str());
        main.RefreshPages();
    }
    ~CheckingWindow()
    {
        if (main.hwnd && IsWindow(main.hwnd))
            DestroyWindow(main.hwnd);
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        DeleteTestRegistryKey(key);
        OleUninitialize();
    }

    bool Created() const { return main.hwnd != nullptr; }

    // Sends the command as its menu item or button does; the text of the box
    // it ends with, answered with OK ("" when none came within 30 s).
    std::wstring Run(UINT command)
    {
        std::wstring text;
        DialogDriver box({[&](HWND dialog) {
                             text = MessageText(dialog);
                             Press(dialog, IDOK);
                         }},
                         nullptr, kBoxCaption);
        SendMessageW(main.hwnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        const ULONGLONG until = GetTickCount64() + 30000;
        while ((text.empty() || currentProcess != nullptr) && GetTickCount64() < until)
            DispatchMessagesFor(50);
        return text;
    }

    const std::wstring key;
    ScratchFolder scratch;
    std::wstring page;
    MainDialog main;
};

// After a check, whatever its end, the window takes its commands again: two
// checks from one window, then a Save that writes the page.
TEST_F(UpdateCheckTest, AfterEachCheckTheWindowsCommandsRunAgain)
{
    CheckingWindow window;
    ASSERT_TRUE(window.Created());
    MainDialog& main = window.main;
    main.updateCheckTimeLimit = 2000;
    const std::string silent = NextPath();
    server.Silent(silent);
    const struct {
        std::wstring address;
        const wchar_t* message;
    } checks[] = {
        {server.Address(silent), L"Could not check for updates.\nThe version list did not arrive within 2 seconds."},
        {Publish("bleafgold=2.2.18 Gold\r\n"), L"You have the latest Version."},
    };
    for (const auto& c : checks) {
        main.versionListAddress.Assign(c.address.c_str());
        EXPECT_EQ(window.Run(IDM_CHECK_UPDATES), c.message);
        EXPECT_TRUE(IsWindowEnabled(main.hwnd));
    }
    EXPECT_EQ(window.Run(IDOK), L"Favorites saved to " + window.page);
    EXPECT_TRUE(FileExists(window.page));
}

// What the pointer showed over the waiting window.
struct CursorWatch {
    HWND window = nullptr;
    POINT over{};  // on the window
    POINT off{};   // beside it
    int step = 0;
    HCURSOR seen = nullptr;
};
CursorWatch* cursorWatch = nullptr;

// Once the window is disabled: the arrow set, the pointer moved off the
// window and onto it again (as a user's mouse would), then the cursor read.
void CALLBACK WatchCursor(HWND, UINT, UINT_PTR, DWORD)
{
    CursorWatch& watch = *cursorWatch;
    if (IsWindowEnabled(watch.window))
        return;
    switch (watch.step++) {
    case 0:
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        SetCursorPos(watch.off.x, watch.off.y);
        break;
    case 1:
        SetCursorPos(watch.over.x, watch.over.y);
        break;
    case 2:
        watch.seen = GetCursor();
        break;
    }
}

// A point of the screen outside the rectangle.
POINT Beside(const RECT& frame)
{
    const POINT corners[] = {{0, 0}, {GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1}};
    return PtInRect(&frame, corners[0]) ? corners[1] : corners[0];
}

TEST_F(UpdateCheckTest, TheWaitCursorShowsOverTheWindowWhileTheCheckWaits)
{
    CheckingWindow window;
    ASSERT_TRUE(window.Created());
    const std::string silent = NextPath();
    server.Silent(silent);
    window.main.versionListAddress.Assign(server.Address(silent).c_str());
    window.main.updateCheckTimeLimit = 3000;
    RECT frame{};
    GetWindowRect(window.main.hwnd, &frame);
    CursorWatch watch;
    watch.window = window.main.hwnd;
    watch.over = {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    watch.off = Beside(frame);
    ASSERT_FALSE(PtInRect(&frame, watch.off));
    cursorWatch = &watch;
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, WatchCursor);
    window.Run(IDM_CHECK_UPDATES);
    KillTimer(nullptr, timer);
    cursorWatch = nullptr;
    const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    ASSERT_GE(watch.step, 3) << "the window was not disabled long enough";
    EXPECT_EQ(watch.seen, wait) << "no wait cursor over the waiting window";
    // Once the window takes commands again, its own cursor shows over it.
    SetCursorPos(watch.off.x, watch.off.y);
    DispatchMessagesFor(200);
    SetCursorPos(watch.over.x, watch.over.y);
    DispatchMessagesFor(300);
    EXPECT_NE(GetCursor(), wait);
}

TEST_F(UpdateCheckTest, CheckUpdatesCommandReportsLatestNewerOrFailure)
{
    enum Outcome { Latest, Offered, Failed };
    const struct {
        const char* name;
        std::wstring address;
        Outcome outcome;
    } cases[] = {
        {"same version", Publish("bleafgold=2.2.18 Gold\r\n"), Latest},
        {"older version", Publish("bleafgold=2.1.0 Gold\r\n"), Latest},
        {"newer version", Publish("# list\r\nbleafgold=2.3.0 Gold\r\n"), Offered},
        {"no entry", Publish("other=2.3.0\r\n"), Failed},
        // Cut short within the version: the connection's end is the list's,
        // or a reset at once (which Wine may take as the chunked body's end).
        {"a list cut short within the version", Answer("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nbleafgold=2."),
         Failed},
        {"a list in chunks reset within the version",
         server.Address(Given([&](const std::string& at) {
             server.Reset(at, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nc\r\nbleafgold=2.", 0);
         })),
         Failed},
        {"larger than a version list", Publish(NewerListOfSize(CheckUpdate::kMaxVersionListBytes + 1)), Failed},
        {"not found", server.Address("/nowhere/versions.txt"), Failed},
        {"an error page with a newer version",
         Answer("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 22\r\n\r\nbleafgold=2.3.0 Gold\r\n"), Failed},
        {"server down", LocalWebServer::UnusedAddress(), Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainDialog main;
        main.versionListAddress.Assign(c.address.c_str());
        std::wstring message;
        std::wstring offer;
        const Act act = c.outcome == Offered ? Act{kUpdateCaption, [&](HWND box) {
                                                       offer = WindowText(GetDlgItem(box, IDC_UPDATE_TEXT));
                                                       Press(box, IDOK);
                                                   }}
                                             : Act{kBoxCaption, [&](HWND box) {
                                                       message = MessageText(box);
                                                       Press(box, IDOK);
                                                   }};
        Script script({act});
        EXPECT_EQ(main.OnCommand(0, IDM_CHECK_UPDATES, nullptr), 0);
        EXPECT_TRUE(script.Done());
        MSG quit;
        EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "OK must not end the program";
        switch (c.outcome) {
        case Latest:
            EXPECT_EQ(message, L"You have the latest Version.");
            break;
        case Offered:
            EXPECT_EQ(offer, L"A new version is available. Click the link to download the new setup program.");
            break;
        case Failed:
            EXPECT_EQ(message.rfind(L"Could not check for updates.\n", 0), 0u) << Utf8(message);
            EXPECT_GT(message.size(), std::wstring(L"Could not check for updates.\n").size());
            break;
        }
    }
}

TEST_F(UpdateCheckTest, DownloadLinkOpensTheSetupAddressAndEndsTheProgram)
{
    FakeBrowser browser(FakeBrowserProgram());
    MainDialog main;
    main.versionListAddress.Assign(Publish("bleafgold=2.3.0 Gold\r\n").c_str());
    std::wstring label;
    Script script({{kUpdateCaption, [&](HWND box) {
                        HWND link = GetDlgItem(box, IDC_UPDATE_LINK);
                        label = WindowText(link);
                        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDC_UPDATE_LINK, STN_CLICKED),
                                     reinterpret_cast<LPARAM>(link));
                    }}});
    EXPECT_EQ(main.OnCommand(0, IDM_CHECK_UPDATES, nullptr), 0);
    EXPECT_TRUE(script.Done());
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the main window did not close";
    EXPECT_EQ(label, kSetupProgramAddress);
    // A program that the user is to run comes over https only.
    EXPECT_EQ(label.rfind(L"https://", 0), 0u) << Utf8(label);
    EXPECT_EQ(label.size() - label.rfind(L"/bleaf2g.exe"), 12u) << Utf8(label);
    EXPECT_EQ(browser.WaitForAddress(), kSetupProgramAddress);
}

// From the keyboard: OK, the default, has the focus at the start; Tab
// reaches the link, which shows its focus, and Enter or Space there opens
// the setup address and ends the box as a click does. The link stands on
// the box's own background, not on a white box.
TEST_F(UpdateCheckTest, TheDownloadLinkIsReachedByTabAndOpensWithEnterOrSpace)
{
    for (UINT key : {VK_RETURN, VK_SPACE}) {
        SCOPED_TRACE(key == VK_RETURN ? "Enter" : "Space");
        FakeBrowser browser(FakeBrowserProgram());
        mDlgUpdate box;
        std::vector<int> focused;
        LinkPixels link;
        Script script({
            {kUpdateCaption, [&](HWND dialog) {
                 focused.push_back(GetDlgCtrlID(GetFocus()));
                 link.unfocused = ClientPixels(GetDlgItem(dialog, IDC_UPDATE_LINK));
                 PostKey(VK_TAB);
             }},
            {kUpdateCaption, [&](HWND dialog) {
                 focused.push_back(GetDlgCtrlID(GetFocus()));
                 link.focused = ClientPixels(GetDlgItem(dialog, IDC_UPDATE_LINK));
                 PostKey(key);
             }},
        });
        EXPECT_EQ(box.DoModal(&owner, IDD_UPDATE), IDR_UPDATE_LINK_CLICKED);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(focused, (std::vector<int>{IDOK, IDC_UPDATE_LINK}));
        EXPECT_EQ(browser.WaitForAddress(), kSetupProgramAddress);
        EXPECT_NE(link.focused, link.unfocused) << "no focus rectangle";
        EXPECT_TRUE(OnItsBoxsBackground(link.unfocused));
    }
}

TEST_F(UpdateCheckTest, ScreenshotUpdateAvailable)
{
    mDlgUpdate box;
    Script script({{kUpdateCaption, [&](HWND dialog) {
                        TakeScreenshot(dialog, L"update-available");
                        Press(dialog, IDOK);
                    }}});
    EXPECT_EQ(box.DoModal(&owner, IDD_UPDATE), IDOK);
    EXPECT_TRUE(script.Done());
}

}  // namespace
