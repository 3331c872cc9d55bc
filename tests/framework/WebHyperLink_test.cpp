// Opening a web address: the DDE request to a running browser (a DDE server
// on a second thread of the test stands in for it), the search for the
// program registered for ".htm" and the start of that program (a fake
// browser that records its command line). Every test runs with the classes
// root redirected to a private registry key, so no real browser is ever found.
#include <gtest/gtest.h>

#include <windows.h>
#include <ddeml.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <cwctype>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DdeServer.h"
#include "FakeBrowser.h"
#include "TestSupport.h"
#include "WebHyperLink.h"

namespace {

// Lower-cases one character at a time; program paths are compared this way because FindProgramFor
// returns them in lower case.
std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t ch) { return std::towlower(ch); });
    return text;
}

// Splits with the Windows rules themselves, so tests see the arguments a started program would
// get. CommandLineToArgvW returns one block freed by LocalFree, and a failed split gives an empty
// list.
std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine)
{
    std::vector<std::wstring> args;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(commandLine.c_str(), &count);
    if (argv) {
        for (int i = 0; i < count; ++i)
            args.emplace_back(argv[i]);
        LocalFree(argv);
    }
    return args;
}

class WebHyperLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // From here on HKEY_CLASSES_ROOT is the private, empty key.
        classes.reset(new PrivateClassesRoot(L"W3WebLink"));
        ASSERT_TRUE(classes->Ready());

        // The fake browser reads this variable to learn where to write its command line, so the
        // log exists only once a browser has run.
        logPath = scratch.Path(L"browser.log");
        SetEnvironmentVariableW(L"BG_FAKE_BROWSER_LOG", logPath.c_str());
    }

    // Drops the registry redirection first, then the log variable. Each fake-browser copy is then
    // deleted with up to 50 tries 100 ms apart (about five seconds), stopping early once the file
    // is gone.
    void TearDown() override
    {
        classes.reset();
        SetEnvironmentVariableW(L"BG_FAKE_BROWSER_LOG", nullptr);
        // The scratch folder goes with the fixture; the programs first.
        for (const std::wstring& file : programs) {
            for (int attempt = 0; attempt < 50 && !DeleteFileW(file.c_str()) && PathExists(file); ++attempt)
                Sleep(100);  // a fake browser may still be finishing
        }
    }

    // REG_SZ is the default. Tests pass REG_EXPAND_SZ to check that environment variables in the
    // command are expanded.
    void Register(const wchar_t* extension, const wchar_t* progId, const std::wstring& command,
                  DWORD type = REG_SZ)
    {
        classes->Register(extension, progId, command, type);
    }

    std::wstring Folder(const std::wstring& name) { return scratch.Folder(name); }

    // A zero-byte file is enough where only the program's existence is checked and nothing is
    // started.
    std::wstring EmptyFile(const std::wstring& path)
    {
        EXPECT_TRUE(WriteBytes(path, "")) << Utf8(path);
        return path;
    }

    // A copy of the fake browser under the given path.
    std::wstring FakeBrowser(const std::wstring& path)
    {
        // The fake browser is taken from the test program's own folder: everything after the last
        // backslash is replaced by its name. FALSE lets an existing copy be overwritten.
        std::wstring source = ProgramPath();
        source = source.substr(0, source.rfind(L'\\') + 1) + BG_FAKE_BROWSER_NAME;
        EXPECT_TRUE(CopyFileW(source.c_str(), path.c_str(), FALSE)) << Utf8(source);
        // Remembered so that TearDown deletes the copy after the browser has exited.
        programs.push_back(path);
        return path;
    }

    // The fake browser's command line, once it has written it (empty when it
    // did not within the time).
    std::wstring WaitForBrowserLog(DWORD milliseconds)
    {
        // Polls every 50 ms. The unsigned subtraction of tick counts stays right even if the
        // counter wraps during the wait.
        const DWORD start = GetTickCount();
        while (!PathExists(logPath)) {
            if (GetTickCount() - start > milliseconds)
                return L"";
            Sleep(50);
        }
        std::wstring text;
        HANDLE file = CreateFileW(logPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            wchar_t buffer[2048] = {};
            DWORD read = 0;
            // At most one wide character less than the buffer is read, so the text stays
            // zero-terminated; its length is the bytes read divided by the size of a wide
            // character.
            ReadFile(file, buffer, sizeof(buffer) - sizeof(wchar_t), &read, nullptr);
            text.assign(buffer, read / sizeof(wchar_t));
            CloseHandle(file);
        }
        return text;
    }

    bool BrowserStarted() { return PathExists(logPath); }

    std::unique_ptr<PrivateClassesRoot> classes;
    ScratchFolder scratch{L"bg_web"};
    std::wstring logPath;
    std::vector<std::wstring> programs;  // copies of the fake browser
};

// Each text is quoted, put after a quoted program path and split again. It must come back as
// exactly one second argument, equal to the original, including trailing backslashes, embedded
// quotes, a lone quote and the empty string.
TEST(WebHyperLinkQuoting, ArgumentsSurviveCommandLineToArgvW)
{
    const wchar_t* texts[] = {
        L"http://www.example.com/",
        L"C:\\My Pages\\page one.htm",
        L"C:\\Pages\\say \"hi\" now.htm",
        L"C:\\folder with blank\\",
        L"\\\\server\\share\\a b\\\\",
        L"a\\\\\"b\\\"c",
        L"\"",
        L"",
    };
    for (const wchar_t* text : texts) {
        SCOPED_TRACE(Utf8(text));
        const VString quoted = QuoteCommandLineArgument(text);
        const std::vector<std::wstring> args = SplitCommandLine(std::wstring(L"\"C:\\p q\\br.exe\" ") + quoted.String());
        ASSERT_EQ(args.size(), 2u) << Utf8(quoted.String());
        EXPECT_EQ(args[0], L"C:\\p q\\br.exe");
        EXPECT_EQ(args[1], text);
    }
}

// FindProgramFor returns the program path in lower case. When no program is found it returns null
// and leaves the output string as it was.
TEST_F(WebHyperLinkTest, FindProgramForReadsTheRegisteredOpenCommand)
{
    const std::wstring webFolder = Folder(L"Web Browser");
    const std::wstring browse = EmptyFile(webFolder + L"\\Browse.exe");
    // Lets the REG_EXPAND_SZ cases reach the scratch folder through a variable.
    SetEnvironmentVariableW(L"BG_W3_BROWSER_DIR", webFolder.c_str());

    struct Case {
        const char* name;
        std::wstring command;
        DWORD type;
        std::wstring expected;  // empty: none
    };
    // An unquoted path is accepted only when it names an existing file. That is how the "Web
    // Browser" path with a blank is found, while C:\Nowhere gives nothing.
    const std::vector<Case> cases = {
        {"quoted path with options", L"\"C:\\Program Files\\Browser\\BR.exe\" -nohome", REG_SZ,
         L"c:\\program files\\browser\\br.exe"},
        {"quoted path without closing quote", L"\"C:\\Odd\\Br.exe", REG_SZ, L"c:\\odd\\br.exe"},
        {"unquoted path with a blank", webFolder + L"\\Browse.exe -nohome %1", REG_SZ, Lower(browse)},
        {"unquoted path, argument without %", webFolder + L"\\Browse.exe -nohome", REG_SZ, Lower(browse)},
        {"unquoted path that names no file", L"C:\\Nowhere\\br.exe %1", REG_SZ, L""},
        {"expandable string", L"\"%BG_W3_BROWSER_DIR%\\Browse.exe\" %1", REG_EXPAND_SZ, Lower(browse)},
        {"expandable string, unquoted", L"%BG_W3_BROWSER_DIR%\\Browse.exe %1", REG_EXPAND_SZ, Lower(browse)},
    };
    VWebHyperLink link;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case re-registers the same extension, replacing the previous command.
        Register(L".bgw3", L"BrambleleafTest.W3", c.command, c.type);
        VString out(L"unchanged");
        const wchar_t* result = link.FindProgramFor(L".bgw3", out);
        if (c.expected.empty()) {
            EXPECT_EQ(result, nullptr);
            EXPECT_STREQ(out.Buffer(), L"unchanged");
        } else {
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(std::wstring(result), c.expected) << Utf8(result);
        }
    }
    VString out;
    // An extension that is not registered yields null.
    EXPECT_EQ(link.FindProgramFor(L".bgw3none", out), nullptr);
    // 26 bytes is "NoSuchProgId" with its terminator in wide characters. The extension points to a
    // program id that has no command, which also yields null.
    RegSetKeyValueW(classes->Key(), L".bgw3lone", nullptr, REG_SZ, L"NoSuchProgId", 26);
    EXPECT_EQ(link.FindProgramFor(L".bgw3lone", out), nullptr);
    SetEnvironmentVariableW(L"BG_W3_BROWSER_DIR", nullptr);
}

TEST_F(WebHyperLinkTest, RunningBrowserGetsTheRequestOverDde)
{
    DdeServer server({L"IEXPLORE"});
    ASSERT_TRUE(server.registered);
    VWebHyperLink link;
    EXPECT_EQ(link.OpenUrl(L"http://www.example.com/a b.htm"), VWebHyperLink::Opened);
    EXPECT_EQ(server.Connects(), std::vector<std::wstring>{L"IEXPLORE"});
    // The address is sent quoted, followed by six more comma-separated fields.
    EXPECT_EQ(server.Requests(), std::vector<std::wstring>{L"\"http://www.example.com/a b.htm\",,-1,,,,"});
    // The DDEML instance is kept in the object after the first open.
    EXPECT_NE(link.ddeInstance, 0u);

    // A double quote in the address would end the request's quoted field:
    // it goes in its URL form, so the request keeps its seven fields.
    EXPECT_EQ(link.OpenUrl(L"C:\\Pages\\say \"hi\".htm"), VWebHyperLink::Opened);
    EXPECT_EQ(server.Requests().back(), L"\"C:\\Pages\\say %22hi%22.htm\",,-1,,,,");
    // An empty or null address still gives a quoted empty first field, so the item keeps its seven
    // fields.
    EXPECT_STREQ(DdeOpenUrlItem(L"\"").String(), L"\"%22\",,-1,,,,");
    EXPECT_STREQ(DdeOpenUrlItem(nullptr).String(), L"\"\",,-1,,,,");

    // The other service is tried when the first takes no conversation.
    EXPECT_EQ(link.OpenByDde(L"x", L"NETSCAPE", true), VWebHyperLink::Opened);
    EXPECT_EQ(link.OpenByDde(L"x", L"NETSCAPE", false), VWebHyperLink::NoConversation);
    EXPECT_EQ(link.OpenByDde(L"x", L"SOMEBROWSER", true), VWebHyperLink::NoConversation);
    // Three accepted conversations: two from OpenUrl and one from the fallback. The calls that got
    // NoConversation add none.
    EXPECT_EQ(server.Connects().size(), 3u);
    EXPECT_FALSE(BrowserStarted());
}

// Each link lives in its own block, so the second open starts from a new object.
TEST_F(WebHyperLinkTest, RegisteredNetscapeIsAskedFirst)
{
    DdeServer server({L"IEXPLORE", L"NETSCAPE"});
    ASSERT_TRUE(server.registered);
    const std::wstring netscape = EmptyFile(Folder(L"Netscape") + L"\\netscape.exe");
    Register(L".htm", L"BrambleleafTest.Page", L"\"" + netscape + L"\" %1");
    {
        VWebHyperLink link;
        EXPECT_EQ(link.OpenUrl(L"page.htm"), VWebHyperLink::Opened);
    }
    EXPECT_EQ(server.Connects(), std::vector<std::wstring>{L"NETSCAPE"});

    const std::wstring other = EmptyFile(Folder(L"Other") + L"\\browser.exe");
    // Once .htm names another program, only IEXPLORE is asked, adding one connect after NETSCAPE.
    Register(L".htm", L"BrambleleafTest.Page", L"\"" + other + L"\" %1");
    {
        VWebHyperLink link;
        EXPECT_EQ(link.OpenUrl(L"page.htm"), VWebHyperLink::Opened);
    }
    EXPECT_EQ(server.Connects(), (std::vector<std::wstring>{L"NETSCAPE", L"IEXPLORE"}));
    EXPECT_FALSE(BrowserStarted());
}

TEST_F(WebHyperLinkTest, WithoutServerTheRegisteredBrowserGetsTheAddressAsOneArgument)
{
    const std::wstring program = FakeBrowser(Folder(L"Fake Browser") + L"\\Fake Browser.exe");
    // "%1" is already quoted in the command, yet the address with quotes, blanks and a trailing
    // backslash must still arrive as one exact argument.
    Register(L".htm", L"BrambleleafTest.Page", L"\"" + program + L"\" -nohome \"%1\"");
    const wchar_t* address = L"C:\\My Pages\\say \"hi\" \\page one.htm\\";

    VWebHyperLink link;
    EXPECT_EQ(link.OpenUrl(address), VWebHyperLink::Opened);
    // Waits up to 20 seconds, because starting a process can be slow.
    const std::wstring commandLine = WaitForBrowserLog(20000);
    ASSERT_FALSE(commandLine.empty()) << "the fake browser did not run";
    const std::vector<std::wstring> args = SplitCommandLine(commandLine);
    ASSERT_EQ(args.size(), 2u) << Utf8(commandLine);
    EXPECT_EQ(Lower(args[0]), Lower(program));
    EXPECT_EQ(args[1], address);
}

TEST_F(WebHyperLinkTest, NothingStartsWithoutAStartableRegisteredBrowser)
{
    VWebHyperLink link;
    EXPECT_EQ(link.OpenUrl(L"page.htm"), VWebHyperLink::NoBrowser);  // nothing registered

    Register(L".htm", L"BrambleleafTest.Page", L"\"C:\\No Such Folder\\browser.exe\" %1");
    EXPECT_EQ(link.OpenUrl(L"page.htm"), VWebHyperLink::NoBrowser);

    // A relative command would be found in the current folder: never started.
    const std::wstring helperFolder = Folder(L"Relative");
    FakeBrowser(helperFolder + L"\\fake.exe");
    // Saves the current folder so it can be restored after the relative-command cases.
    wchar_t saved[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, saved);
    ASSERT_TRUE(SetCurrentDirectoryW(helperFolder.c_str()));
    // Both the unquoted and the quoted relative command are refused, though fake.exe exists in the
    // current folder.
    for (const wchar_t* command : {L"fake.exe %1", L"\"fake.exe\" %1"}) {
        SCOPED_TRACE(Utf8(command));
        Register(L".htm", L"BrambleleafTest.Page", command);
        EXPECT_EQ(link.OpenUrl(L"page.htm"), VWebHyperLink::NoBrowser);
    }
    EXPECT_EQ(link.RunProgram(L"page.htm", L"fake.exe"), VWebHyperLink::StartFailed);
    SetCurrentDirectoryW(saved);
    // Gives a wrongly started browser time to write its log before the check.
    Sleep(300);
    EXPECT_FALSE(BrowserStarted());
}

// A plain DDE server window that takes the conversation but never answers
// a request (it only acknowledges the end of the conversation).
class SilentDdeServer {
public:
    // Starts the server thread and waits up to 10 seconds for its window to exist.
    explicit SilentDdeServer(const wchar_t* service) : service_(service)
    {
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this] { Serve(); });
        WaitForSingleObject(ready_, 10000);
    }
    // WM_QUIT ends the thread's GetMessageW loop; joining waits until the window is destroyed.
    ~SilentDdeServer()
    {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
        CloseHandle(ready_);
    }
    int Requests() const { return requests_; }
    HWND window = nullptr;

private:
    // PeekMessageW with PM_NOREMOVE creates the thread's message queue, so the WM_QUIT posted
    // later by the destructor is not lost. threadId_ is set before the ready event.
    void Serve()
    {
        threadId_ = GetCurrentThreadId();
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"BrambleleafTestSilentDde";
        RegisterClassW(&wc);
        // Top-level (hidden), so that the DDE broadcast reaches it.
        window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetEvent(ready_);
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
        DestroyWindow(window);
    }

    static std::wstring AtomText(ATOM atom)
    {
        wchar_t text[256] = {};
        GlobalGetAtomNameW(atom, text, 256);
        return text;
    }

    // Accepts only its own service on the WWW_OpenURL topic, compared without case, and
    // acknowledges with new atoms for both. Any other initiate gets no answer, so the client sees
    // no conversation.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<SilentDdeServer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        switch (message) {
        case WM_DDE_INITIATE:
            if (self && _wcsicmp(AtomText(LOWORD(lParam)).c_str(), self->service_) == 0 &&
                _wcsicmp(AtomText(HIWORD(lParam)).c_str(), L"WWW_OpenURL") == 0) {
                SendMessageW(reinterpret_cast<HWND>(wParam), WM_DDE_ACK, reinterpret_cast<WPARAM>(hwnd),
                             MAKELPARAM(GlobalAddAtomW(self->service_), GlobalAddAtomW(L"WWW_OpenURL")));
            }
            return 0;
        // Counts the request and frees its item atom. No data is ever sent back, so the client
        // waits until its timeout.
        case WM_DDE_REQUEST:
            if (self)
                ++self->requests_;
            GlobalDeleteAtom(HIWORD(lParam));
            return 0;  // never answered
        // The termination is answered, as the DDE protocol requires of both sides.
        case WM_DDE_TERMINATE:
            PostMessageW(reinterpret_cast<HWND>(wParam), WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(hwnd), 0);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

    const wchar_t* service_;
    HANDLE ready_ = nullptr;
    std::thread thread_;
    DWORD threadId_ = 0;
    // Atomic because it is increased on the server thread and read on the test thread.
    std::atomic<int> requests_{0};
};

TEST_F(WebHyperLinkTest, UnansweredRequestEndsAfterTheTimeOutAndCountsAsSent)
{
    // The default timeout is 60 seconds; here it is lowered to 300 ms.
    EXPECT_EQ(VWebHyperLink().ddeTimeout, 60000u);
    SilentDdeServer server(L"BRAMBLELEAFSILENT");
    ASSERT_NE(server.window, nullptr);
    VWebHyperLink link;
    link.ddeTimeout = 300;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.OpenByDde(L"slow.htm", L"BRAMBLELEAFSILENT", true), VWebHyperLink::Opened);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(server.Requests(), 1);
    // At least 250 ms allows for timer slack; under 10 seconds shows that the shortened timeout
    // was used.
    EXPECT_GE(elapsed, std::chrono::milliseconds(250));
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    EXPECT_FALSE(BrowserStarted());
}

}  // namespace
