// The update check: version ordering, the check against version lists that a
// small web server of the test serves on 127.0.0.1, the whole command with
// its three outcomes, and the download link of the "Update Available" box.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <objbase.h>
#include <urlmon.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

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

// Serves the files it is given on 127.0.0.1 (any other path: 404 with an
// HTML page), one request per connection, until it is destroyed.
class LocalWebServer {
public:
    LocalWebServer()
    {
        WSADATA data;
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        port_ = BindLoopback(listener_);
        if (port_ == 0 || listen(listener_, 8) != 0)
            return;
        thread_ = std::thread([this] { Run(); });
    }
    ~LocalWebServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        closesocket(listener_);
        if (started_)
            WSACleanup();
    }

    bool Running() const { return thread_.joinable(); }

    void Serve(const std::string& path, const std::string& body)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        files_[path] = body;
    }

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

    void Run()
    {
        while (!stop_) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(listener_, &readable);
            timeval wait{0, 100000};
            if (select(0, &readable, nullptr, nullptr, &wait) <= 0)
                continue;
            SOCKET client = accept(listener_, nullptr, nullptr);
            if (client == INVALID_SOCKET)
                continue;
            Answer(client);
            closesocket(client);
        }
    }

    void Answer(SOCKET client)
    {
        DWORD timeout = 5000;
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const int got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            request.append(buffer, static_cast<size_t>(got));
        }
        const size_t start = request.find(' ') + 1;
        std::string path = request.substr(start, request.find(' ', start) - start);
        const size_t scheme = path.find("://");
        if (scheme != std::string::npos)
            path = path.substr(path.find('/', scheme + 3));
        std::string status = "200 OK";
        std::string body;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto file = files_.find(path);
            if (file != files_.end()) {
                body = file->second;
            } else {
                status = "404 Not Found";
                body = "<html><head><title>404 Not Found</title></head><body>Not Found</body></html>";
            }
        }
        const std::string answer = "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        send(client, answer.data(), static_cast<int>(answer.size()), 0);
        shutdown(client, SD_SEND);
    }

    bool started_ = false;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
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
        EXPECT_EQ(check.IsNewer(VString(Publish(c.list).c_str()), L"bleafgold"), c.newer);
        EXPECT_EQ(std::wstring(check.failureReason.String()), c.reason);
        EXPECT_LE(check.pairs.count, 1) << "only the entry is kept";
    }
}

TEST_F(UpdateCheckTest, AListThatCannotBeFetchedIsAFailureNotANewVersion)
{
    const struct {
        const char* name;
        std::wstring address;
        const wchar_t* reason;
    } cases[] = {
        {"not found (the server's page arrives as the list)", server.Address("/missing/versions.txt"),
         L"The version list holds no version of this program."},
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
