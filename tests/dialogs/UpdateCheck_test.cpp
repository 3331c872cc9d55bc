// The update check: version ordering, the check against version lists that a
// small web server of the test serves on 127.0.0.1, the whole command with
// its three outcomes, and the download link of the "Update Available" box.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <objbase.h>
#include <urlmon.h>
#include <wininet.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DialogsTestSupport.h"
#include "MainDialog.h"
#include "Screenshot.h"
#include "UpdateCheck.h"
#include "WebAddresses.h"
#include "resource.h"

namespace {

const wchar_t kUpdateCaption[] = L"Update Available";
const wchar_t kBoxCaption[] = L"Brambleleaf";
const wchar_t kRunningVersion[] = L"2.2.18 Gold";

// Serves what it is given on 127.0.0.1 (any other path: 404 with an HTML
// page), each connection on a thread of its own, until it is destroyed:
// files with their length, answers written out whole, and the ways a server
// can hold a client up (no answer, a redirection to itself, a body without
// end, fast or slow). Counts the requests of each path, the bytes of endless
// bodies and the clients that hung up on slow ones.
class LocalWebServer {
public:
    // A server that holds a connection without answering lets go after this
    // long, so that a check that waits for it cannot hang the test program.
    static constexpr DWORD kSilenceMs = 20000;
    // An endless body ends after this many bytes, and a path asked for more
    // often is not found, for the same reason.
    static constexpr size_t kEndlessBytes = 64u << 20;
    static constexpr int kMostRequests = 100;

    LocalWebServer()
    {
        WSADATA data;
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        port_ = BindLoopback(listener_);
        if (port_ == 0 || listen(listener_, 16) != 0)
            return;
        thread_ = std::thread([this] { Run(); });
    }
    ~LocalWebServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (std::thread& connection : connections_)
            connection.join();
        closesocket(listener_);
        if (started_)
            WSACleanup();
    }

    bool Running() const { return thread_.joinable(); }

    void Serve(const std::string& path, const std::string& body)
    {
        Answer(path, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\nConnection: close\r\n\r\n" + body);
    }
    // The answer as it is sent, status line to the end of the body.
    void Answer(const std::string& path, const std::string& answer) { Set(path, {Kind::Whole, answer}); }
    void Redirect(const std::string& path, const std::string& target)
    {
        Answer(path,
               "HTTP/1.1 302 Found\r\nLocation: " + target + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    // Reads the request and never answers.
    void Silent(const std::string& path) { Set(path, {Kind::Silent, std::string()}); }
    // The head and these lines, then a filler line every 100 ms until the
    // client hangs up.
    void Trickle(const std::string& path, const std::string& start) { Set(path, {Kind::Trickle, start}); }
    // The head and these lines, then filler lines for as long as the client reads.
    void Endless(const std::string& path, const std::string& start) { Set(path, {Kind::Endless, start}); }

    int Requests(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_[path];
    }
    size_t EndlessBytesSent() const { return endlessBytes_; }
    // Trickling bodies whose client hung up.
    int HangUps() const { return hangUps_; }

    std::wstring Address(const std::string& path) const
    {
        return L"http://127.0.0.1:" + std::to_wstring(port_) + std::wstring(path.begin(), path.end());
    }

    // A port on which nothing listens (taken and given back).
    static std::wstring UnusedAddress()
    {
        SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        const int port = BindLoopback(probe);
        closesocket(probe);
        return L"http://127.0.0.1:" + std::to_wstring(port) + L"/versions.txt";
    }

private:
    enum class Kind { Whole, Silent, Endless, Trickle };
    // The head of a body whose end is its connection's.
    static constexpr const char* kOpenEndedHead =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
    struct Behaviour {
        Kind kind;
        std::string text;
    };

    void Set(const std::string& path, Behaviour behaviour)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        paths_[path] = std::move(behaviour);
    }

    static int BindLoopback(SOCKET s)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        int length = sizeof address;
        if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return 0;
        return ntohs(address.sin_port);
    }

    // Waits until the socket can be read (or written); false when the server stops.
    bool Ready(SOCKET client, bool write)
    {
        while (!stop_) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(client, &set);
            timeval wait{0, 100000};
            const int ready = select(0, write ? nullptr : &set, write ? &set : nullptr, nullptr, &wait);
            if (ready != 0)
                return ready > 0;
        }
        return false;
    }

    void Run()
    {
        while (!stop_) {
            if (!Ready(listener_, false))
                continue;
            SOCKET client = accept(listener_, nullptr, nullptr);
            if (client == INVALID_SOCKET)
                continue;
            connections_.emplace_back([this, client] {
                Converse(client);
                closesocket(client);
            });
        }
    }

    // Sends all of it; false when the client has gone or the server stops.
    bool SendAll(SOCKET client, const char* data, size_t size)
    {
        while (size > 0) {
            if (!Ready(client, true))
                return false;
            const int sent = send(client, data, static_cast<int>(size < 65536 ? size : 65536), 0);
            if (sent == SOCKET_ERROR) {
                if (WSAGetLastError() == WSAEWOULDBLOCK)
                    continue;
                return false;
            }
            data += sent;
            size -= static_cast<size_t>(sent);
        }
        return true;
    }

    void Converse(SOCKET client)
    {
        u_long nonBlocking = 1;
        ioctlsocket(client, FIONBIO, &nonBlocking);
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            if (!Ready(client, false))
                return;
            const int got = recv(client, buffer, sizeof buffer, 0);
            if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
                continue;
            if (got <= 0)
                return;
            request.append(buffer, static_cast<size_t>(got));
        }
        const size_t start = request.find(' ') + 1;
        std::string path = request.substr(start, request.find(' ', start) - start);
        const size_t scheme = path.find("://");
        if (scheme != std::string::npos)
            path = path.substr(path.find('/', scheme + 3));
        Behaviour behaviour{Kind::Whole, std::string()};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto found = paths_.find(path);
            // A client that follows a redirection to itself gets a 404 in the end.
            if (++requests_[path] <= kMostRequests && found != paths_.end()) {
                behaviour = found->second;
            } else {
                const std::string page = "<html><head><title>404 Not Found</title></head><body>Not Found</body></html>";
                behaviour.text = "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: " +
                                 std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
            }
        }
        switch (behaviour.kind) {
        case Kind::Whole:
            SendAll(client, behaviour.text.data(), behaviour.text.size());
            break;
        case Kind::Silent: {
            const DWORD since = GetTickCount();
            while (!stop_ && GetTickCount() - since < kSilenceMs)
                Sleep(50);
            return;
        }
        case Kind::Trickle: {
            const std::string head = kOpenEndedHead + behaviour.text;
            if (!SendAll(client, head.data(), head.size()))
                return;
            const DWORD since = GetTickCount();
            while (!stop_ && GetTickCount() - since < kSilenceMs) {
                Sleep(100);
                if (send(client, "#\r\n", 3, 0) == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
                    ++hangUps_;
                    return;
                }
            }
            return;
        }
        case Kind::Endless: {
            const std::string head = kOpenEndedHead + behaviour.text;
            if (!SendAll(client, head.data(), head.size()))
                return;
            const std::string filler = "# " + std::string(8188, '-') + "\r\n";
            while (endlessBytes_ < kEndlessBytes && SendAll(client, filler.data(), filler.size()))
                endlessBytes_ += filler.size();
            break;
        }
        }
        shutdown(client, SD_SEND);
        // Let the client read to the end before the socket closes.
        while (Ready(client, false) && recv(client, buffer, sizeof buffer, 0) > 0) {
        }
    }

    bool started_ = false;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> endlessBytes_{0};
    std::atomic<int> hangUps_{0};
    std::thread thread_;
    std::vector<std::thread> connections_;  // used by the server's own thread only
    std::mutex mutex_;
    std::map<std::string, Behaviour> paths_;
    std::map<std::string, int> requests_;
};

// Every list gets a path of its own, so no answer comes from the cache.
std::string NextPath()
{
    static int count = 0;
    return "/list" + std::to_string(++count) + "/versions.txt";
}

// A list offering a newer version in its first line, filled up with comment
// lines to exactly the given size.
std::string NewerListOfSize(size_t bytes)
{
    std::string list = "bleafgold=2.3.0 Gold\r\n";
    while (list.size() + 64 <= bytes)
        list += "# " + std::string(60, '-') + "\r\n";
    list += "#" + std::string(bytes - list.size() - 1, '-');
    return list;
}

// Whether the browser cache holds an entry for the address.
bool InCache(const std::wstring& address)
{
    DWORD size = 0;
    if (GetUrlCacheEntryInfoW(address.c_str(), nullptr, &size))
        return true;
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

// Stands in for the http protocol while it lives: fetches nothing, and notes
// whether the thread that asked for the download had OLE initialised.
class OleNotingProtocol : public IInternetProtocol, public IClassFactory {
public:
    OleNotingProtocol()
    {
        if (SUCCEEDED(CoInternetGetSession(0, &session_, 0)))
            registered_ = SUCCEEDED(session_->RegisterNameSpace(this, kNoClass, L"http", 0, nullptr, 0));
    }
    ~OleNotingProtocol()
    {
        if (registered_)
            session_->UnregisterNameSpace(this, L"http");
        if (session_)
            session_->Release();
    }

    bool registered() const { return registered_; }
    std::atomic<int> starts{0};
    std::atomic<bool> oleSeen{false};

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IInternetProtocolRoot || iid == IID_IInternetProtocol)
            *object = static_cast<IInternetProtocol*>(this);
        else if (iid == IID_IClassFactory)
            *object = static_cast<IClassFactory*>(this);
        else
            *object = nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        return outer ? CLASS_E_NOAGGREGATION : QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    HRESULT STDMETHODCALLTYPE Start(LPCWSTR, IInternetProtocolSink*, IInternetBindInfo*, DWORD, HANDLE_PTR) override
    {
        APTTYPE type;
        APTTYPEQUALIFIER qualifier;
        oleSeen = CoGetApartmentType(&type, &qualifier) == S_OK && (type == APTTYPE_STA || type == APTTYPE_MAINSTA);
        ++starts;
        return INET_E_RESOURCE_NOT_FOUND;
    }
    HRESULT STDMETHODCALLTYPE Continue(PROTOCOLDATA*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Abort(HRESULT, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Terminate(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Suspend() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Resume() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG* read) override
    {
        if (read)
            *read = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRequest(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnlockRequest() override { return S_OK; }

private:
    static constexpr CLSID kNoClass = {0x6b1f0c2e, 0x3d4a, 0x4f7b, {0x9a, 0x51, 0x2c, 0x7e, 0x80, 0x13, 0xd4, 0x66}};
    IInternetSession* session_ = nullptr;
    bool registered_ = false;
};

class UpdateCheckTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        ASSERT_TRUE(server.Running());
    }

    std::wstring Publish(const std::string& list)
    {
        const std::string path = NextPath();
        server.Serve(path, list);
        return server.Address(path);
    }
    std::wstring Answer(const std::string& answer)
    {
        const std::string path = NextPath();
        server.Answer(path, answer);
        return server.Address(path);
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
    } cases[] = {
        {"same version", "bleafgold=2.2.18 Gold\r\n", L"bleafgold", false, false},
        {"key in another case, blanks around =", "BleafGold = 2.2.18 Gold\r\n", L"bleafgold", false, false},
        {"higher last number", "bleafgold=2.2.19 Gold\r\n", L"bleafgold", true, false},
        {"2.2.9 is older than 2.2.18", "bleafgold=2.2.9 Gold\r\n", L"bleafgold", false, false},
        {"2.10 is newer than 2.2", "bleafgold=2.10 Gold\r\n", L"bleafgold", true, false},
        {"older", "bleafgold=2.1.30 Gold\r\n", L"bleafgold", false, false},
        {"edition in another case", "bleafgold=2.2.18 GOLD\r\n", L"bleafgold", false, false},
        {"the first line of the key counts", "bleafgold=2.2.19 Gold\r\nbleafgold=2.2.17 Gold\r\n", L"bleafgold", true,
         false},
        {"comments and a byte-order mark",
         "\xEF\xBB\xBF# versions\r\n;bleafgold=9.9\r\n=bleafgold=9.9\r\nother=9.9\r\nbleafgold=2.2.18 Gold\r\n",
         L"bleafgold", false, false},
        {"key from the internal name", "bleafgold=3.0 Gold\n", nullptr, true, false},
        {"no entry", "other=3.0\r\n", L"bleafgold", false, true},
        {"entry without a version", "bleafgold=\r\n", L"bleafgold", false, true},
        {"empty list", "", L"bleafgold", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckUpdate check;
        check.Assign(kRunningVersion);
        check.internalName.Assign(L"bleafgold");
        EXPECT_EQ(check.IsNewer(VString(Publish(c.list).c_str()), c.key), c.newer);
        EXPECT_EQ(check.failureReason.IsEmpty(), !c.fails) << Utf8(check.failureReason.String());
    }
}

TEST_F(UpdateCheckTest, ALongListKeepsOnlyTheEntryAndALargerOneIsAFailure)
{
    // 40,000 lines, the entry last, or the entry 40,000 times: only the
    // entry (its first line) becomes a pair.
    std::string longList;
    std::string repeatedEntry;
    for (int line = 1; line < 40000; ++line) {
        longList += "app" + std::to_string(line) + "=1.0\r\n";
        repeatedEntry += "bleafgold=2.3.0 Gold\r\n";
    }
    longList += "bleafgold=2.3.0 Gold\r\n";
    repeatedEntry += "bleafgold=2.1.0 Gold\r\n";
    ASSERT_LE(longList.size(), CheckUpdate::kMaxVersionListBytes);
    ASSERT_LE(repeatedEntry.size(), CheckUpdate::kMaxVersionListBytes);
    const struct {
        const char* name;
        std::string list;
        bool newer;
        const wchar_t* reason;
    } cases[] = {
        {"40,000 lines", longList, true, L""},
        {"the entry 40,000 times", repeatedEntry, true, L""},
        {"exactly the largest size", NewerListOfSize(CheckUpdate::kMaxVersionListBytes), true, L""},
        {"one byte more", NewerListOfSize(CheckUpdate::kMaxVersionListBytes + 1), false,
         L"The version list is larger than 1 MB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckUpdate check;
        check.Assign(kRunningVersion);
        const std::wstring address = Publish(c.list);
        EXPECT_EQ(check.IsNewer(VString(address.c_str()), L"bleafgold"), c.newer);
        EXPECT_EQ(std::wstring(check.failureReason.String()), c.reason);
        EXPECT_LE(check.pairs.count, 1) << "only the entry is kept";
        EXPECT_EQ(InCache(address), c.newer) << "a list too large stays in the cache";
    }
}

TEST_F(UpdateCheckTest, AListThatCannotBeFetchedIsAFailureNotANewVersion)
{
    const struct {
        const char* name;
        std::wstring address;
        const wchar_t* reason;
    } cases[] = {
        {"not found (the server's page)", server.Address("/missing/versions.txt"),
         L"The server answered with status 404."},
        {"nothing listening", LocalWebServer::UnusedAddress(), L"The version list could not be downloaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckUpdate check;
        check.Assign(kRunningVersion);
        EXPECT_FALSE(check.IsNewer(VString(c.address.c_str()), L"bleafgold"));
        EXPECT_EQ(std::wstring(check.failureReason.String()).rfind(c.reason, 0), 0u)
            << Utf8(check.failureReason.String());
    }
}

// Only a whole answer with a success status, within the size and the number
// of redirections, is read as the list; a download that breaks a bound stops
// there, and nothing of it is left in the browser cache.
TEST_F(UpdateCheckTest, OnlyAWholeAnswerWithASuccessStatusWithinItsBoundsIsRead)
{
    const std::string list = "bleafgold=2.3.0 Gold\r\n";
    auto answer = [&](const char* status, size_t length) {
        const std::string path = NextPath();
        server.Answer(path, std::string("HTTP/1.1 ") + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                                std::to_string(length) + "\r\nConnection: close\r\n\r\n" + list);
        return path;
    };
    // `hops` redirections that end at the list.
    auto chain = [&](int hops) {
        std::string target = NextPath();
        server.Serve(target, list);
        for (int hop = 0; hop < hops; ++hop) {
            const std::string from = NextPath();
            server.Redirect(from, target);
            target = from;
        }
        return target;
    };
    const std::string toItself = NextPath();
    server.Redirect(toItself, toItself);
    const std::string endless = NextPath();
    server.Endless(endless, list);
    const std::string trickle = NextPath();
    server.Trickle(trickle, list);
    const std::wstring redirections = L"The server redirected the request more than 10 times.";
    const struct {
        const char* name;
        std::string path;
        const wchar_t* reason;  // "" when the list is read
        DWORD timeLimit = CheckUpdate::kTimeLimit;
    } cases[] = {
        {"a whole answer", answer("200 OK", list.size()), L""},
        {"an error page with a version line (404)", answer("404 Not Found", list.size()),
         L"The server answered with status 404."},
        {"an error page with a version line (500)", answer("500 Internal Server Error", list.size()),
         L"The server answered with status 500."},
        {"cut short of its length", answer("200 OK", 5000), L"The version list arrived incomplete (22 of 5000 bytes)."},
        {"10 redirections, then the list", chain(10), L""},
        {"11 redirections, then the list", chain(11), redirections.c_str()},
        {"a redirection to itself", toItself, redirections.c_str()},
        {"a body past 1 MB without end", endless, L"The version list is larger than 1 MB."},
        {"a slow body without end", trickle, L"The version list did not arrive within 2 seconds.", 2000},
    };
    ASSERT_EQ(CheckUpdate::kMaxRedirects, 10);
    int requestsToItself = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring address = server.Address(c.path);
        const bool read = *c.reason == L'\0';
        CheckUpdate check;
        check.Assign(kRunningVersion);
        check.timeLimit = c.timeLimit;
        EXPECT_EQ(check.IsNewer(VString(address.c_str()), L"bleafgold"), read);
        EXPECT_EQ(std::wstring(check.failureReason.String()), c.reason);
        // The cache keeps a list that was read, as the download left it.
        EXPECT_EQ(InCache(address), read);
        if (c.path == toItself)
            requestsToItself = server.Requests(toItself);
    }
    // Wine's HTTP layer goes on following the loop after the check has ended
    // it; what counts is that the check stopped long before the server's cap.
    EXPECT_LE(requestsToItself, 2 * (CheckUpdate::kMaxRedirects + 1));
    EXPECT_LT(server.EndlessBytesSent(), 8u << 20) << "the body was read on past 1 MB";
    // The download that ran out of time is ended, not left reading behind the check.
    for (int wait = 0; wait < 100 && server.HangUps() == 0; ++wait)
        Sleep(100);
    EXPECT_EQ(server.HangUps(), 1) << "the slow body is still being read";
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

// A server that takes the request and never answers: the check ends at its
// time limit, and meanwhile the window is disabled but goes on answering
// its messages.
TEST_F(UpdateCheckTest, ASilentServerEndsTheCheckAtItsTimeLimitWhileTheWindowAnswers)
{
    OleInitialize(nullptr);
    const std::wstring key = TestRegistryKeyPath(L"UpdateCheck");
    DeleteTestRegistryKey(key);
    {
        MainDialog main;
        main.registryKeyPath.Assign(key.c_str());
        ASSERT_NE(CreateMainWindow(main), nullptr);
        ShowMainWindow(main, SW_SHOWNORMAL, false);
        const std::string path = NextPath();
        server.Silent(path);
        main.versionListAddress.Assign(server.Address(path).c_str());
        main.updateCheckTimeLimit = 3000;
        HWND window = main.hwnd;
        waitingWindow = window;

        // Another program asks the window something while the check waits:
        // from the moment the window is disabled, before the time is up.
        HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD commandAt = 0;
        DWORD disabledAfter = ~0u;
        DWORD answeredAfter = ~0u;
        std::thread asker([&] {
            WaitForSingleObject(started, 10000);
            for (int poll = 0; poll < 1500 && IsWindowEnabled(window); ++poll)
                Sleep(10);
            if (IsWindowEnabled(window))
                return;
            disabledAfter = GetTickCount() - commandAt;
            DWORD_PTR result = 0;
            if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result))
                answeredAfter = GetTickCount() - commandAt;
        });
        const UINT_PTR shot = SetTimer(nullptr, 0, 300, ShootWhileWaiting);
        std::wstring message;
        DWORD boxAfter = 0;
        Script script({{kBoxCaption, [&](HWND box) {
                            boxAfter = GetTickCount() - commandAt;
                            message = MessageText(box);
                            TakeScreenshot(box, L"update-check-failed");
                            Press(box, IDOK);
                        }}});
        commandAt = GetTickCount();
        SetEvent(started);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDM_CHECK_UPDATES, 0), 0);
        asker.join();
        KillTimer(nullptr, shot);
        CloseHandle(started);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(message, L"Could not check for updates.\nThe version list did not arrive within 3 seconds.");
        EXPECT_LT(boxAfter, 12000u);
        EXPECT_LT(disabledAfter, 3000u) << "the window took commands while the check waited";
        EXPECT_LT(answeredAfter, 3000u) << "the window did not answer while the check waited";
        EXPECT_TRUE(IsWindowEnabled(window));
        DestroyWindow(window);
    }
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    DeleteTestRegistryKey(key);
    OleUninitialize();
}

TEST_F(UpdateCheckTest, TheDownloadHasOLEOnItsThreadAndGivesItBack)
{
    OleNotingProtocol protocol;
    ASSERT_TRUE(protocol.registered());
    HRESULT after = S_OK;
    // A thread of its own, without OLE.
    std::thread worker([&] {
        CheckUpdate check;
        check.Assign(kRunningVersion);
        EXPECT_FALSE(check.IsNewer(VString(L"http://127.0.0.1/versions.txt"), L"bleafgold"));
        APTTYPE type;
        APTTYPEQUALIFIER qualifier;
        after = CoGetApartmentType(&type, &qualifier);
    });
    worker.join();
    EXPECT_EQ(protocol.starts, 1);
    EXPECT_TRUE(protocol.oleSeen);
    EXPECT_EQ(after, CO_E_NOTINITIALIZED);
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
        {"older version", Publish("bleafgold=2.1 Gold\r\n"), Latest},
        {"newer version", Publish("# list\r\nbleafgold=2.3.0 Gold\r\n"), Offered},
        {"no entry", Publish("other=2.3.0\r\n"), Failed},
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
