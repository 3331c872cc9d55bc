#include "WebHyperLink.h"

#include <ddeml.h>

#include <cwchar>
#include <string>
#include <vector>

#include "FileUtils.h"
#include "Registry.h"

namespace {

constexpr const wchar_t* kExplorerService = L"IEXPLORE";
constexpr const wchar_t* kNetscapeService = L"NETSCAPE";
constexpr const wchar_t* kOpenUrlTopic = L"WWW_OpenURL";
constexpr const wchar_t* kOpenCommandKey = L"\\shell\\open\\command";
constexpr const wchar_t* kPageExtension = L".htm";

// A client-only instance gets no transactions of its own to answer; DDEML
// still wants a procedure to call.
HDDEDATA CALLBACK IgnoreDdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    return nullptr;
}

// A drive-rooted ("C:\...") or network ("\\server\...") path: anything else
// would be looked up in the current folder or along the search path.
bool IsAbsolutePath(const wchar_t* path)
{
    if (path == nullptr)
        return false;
    const bool driveRooted = ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                             path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    const bool network = path[0] == L'\\' && path[1] == L'\\' && path[2] != 0;
    return driveRooted || network;
}

// The program that may be started: an absolute path naming an existing file.
bool IsStartableProgram(const VString& program)
{
    return !program.IsEmpty() && IsAbsolutePath(program.Buffer()) && IsRegularFile(program.Buffer());
}

// The default value of a key under HKEY_CLASSES_ROOT, with the variables of
// an expandable string filled in. False when the key or value is missing.
bool ReadClassesDefault(const wchar_t* subKey, std::wstring& value)
{
    VRegistry registry;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, subKey, 0, KEY_READ, &registry.key) != ERROR_SUCCESS) {
        registry.key = nullptr;
        return false;
    }
    VString text;
    if (registry.ReadString(nullptr, text) == nullptr)
        return false;
    value.assign(text.Buffer(), text.GetLength());

    DWORD type = REG_NONE;
    if (RegQueryValueExW(registry.key, nullptr, nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
        type == REG_EXPAND_SZ) {
        const DWORD needed = ExpandEnvironmentStringsW(value.c_str(), nullptr, 0);
        if (needed > 0) {
            std::vector<wchar_t> expanded(needed + 1, L'\0');
            const DWORD written = ExpandEnvironmentStringsW(value.c_str(), expanded.data(), needed + 1);
            if (written > 0 && written <= needed + 1)
                value.assign(expanded.data());
        }
    }
    return true;
}

// FindProgramFor's result after the checks OpenUrl makes: empty unless the
// registered program can be started.
void FindStartableBrowser(VWebHyperLink& link, VString& browser)
{
    browser.Clear();
    link.FindProgramFor(kPageExtension, browser);
    if (!IsStartableProgram(browser))
        browser.Clear();
}

}  // namespace

VString DdeOpenUrlItem(const wchar_t* address)
{
    VString item;
    item.AppendChar(L'"');
    for (const wchar_t* p = address ? address : L""; *p; ++p) {
        if (*p == L'"')
            item.Append(L"%22");
        else
            item.AppendChar(*p);
    }
    item.Append(L"\",,-1,,,,");
    return item;
}

VString QuoteCommandLineArgument(const wchar_t* text)
{
    VString quoted;
    quoted.AppendChar(L'"');
    size_t backslashes = 0;
    for (const wchar_t* p = text ? text : L""; *p; ++p) {
        if (*p == L'\\') {
            ++backslashes;
            continue;
        }
        if (*p == L'"') {
            // Each backslash before a quote doubled, then the quote escaped.
            for (size_t i = 0; i < backslashes * 2 + 1; ++i)
                quoted.AppendChar(L'\\');
        } else {
            for (size_t i = 0; i < backslashes; ++i)
                quoted.AppendChar(L'\\');
        }
        backslashes = 0;
        quoted.AppendChar(*p);
    }
    // Backslashes before the closing quote are doubled too.
    for (size_t i = 0; i < backslashes * 2; ++i)
        quoted.AppendChar(L'\\');
    quoted.AppendChar(L'"');
    return quoted;
}

VWebHyperLink::~VWebHyperLink()
{
    if (ddeInstance != 0) {
        DdeUninitialize(ddeInstance);
        ddeInstance = 0;
    }
}

const wchar_t* VWebHyperLink::FindProgramFor(const wchar_t* extension, VString& out)
{
    if (extension == nullptr || extension[0] == 0)
        return nullptr;

    // The extension's ProgID.
    std::wstring progId;
    if (!ReadClassesDefault(extension, progId) || progId.empty())
        return nullptr;

    // Its open command.
    std::wstring command;
    const std::wstring commandKey = progId + kOpenCommandKey;
    if (!ReadClassesDefault(commandKey.c_str(), command) || command.empty())
        return nullptr;

    std::vector<wchar_t> lower(command.begin(), command.end());
    lower.push_back(L'\0');
    ToLowerInPlace(lower.data());
    command.assign(lower.data());

    // A quoted program path.
    if (command[0] == L'"') {
        const size_t close = command.find(L'"', 1);
        const std::wstring program = command.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
        out.Assign(program.c_str());
        return out.Buffer();
    }

    // Unquoted: the longest beginning, up to the first '%', that names a file.
    const size_t percent = command.find(L'%');
    size_t cut = (percent == std::wstring::npos ? command.size() : percent);
    if (cut == 0)
        return nullptr;
    --cut;
    while (cut > 0) {
        if (IsRegularFile(command.c_str())) {
            while (!command.empty() && static_cast<unsigned>(command.back()) <= 0x20u)
                command.pop_back();
            out.Assign(command.c_str());
            return out.Buffer();
        }
        command.erase(cut);
        --cut;
    }
    return nullptr;
}

int VWebHyperLink::OpenByDde(const wchar_t* address, const wchar_t* service, bool tryOther)
{
    int result = NoConversation;
    if (service == nullptr)
        return result;

    // The instance, kept for later attempts of this object.
    if (ddeInstance == 0) {
        DWORD instance = 0;
        if (DdeInitializeW(&instance, IgnoreDdeCallback, APPCMD_CLIENTONLY | CBF_SKIP_ALLNOTIFICATIONS, 0) ==
            DMLERR_NO_ERROR)
            ddeInstance = instance;
    }

    if (ddeInstance != 0) {
        HSZ serviceHandle = DdeCreateStringHandleW(ddeInstance, service, CP_WINUNICODE);
        HSZ topicHandle = DdeCreateStringHandleW(ddeInstance, kOpenUrlTopic, CP_WINUNICODE);
        HCONV conversation = nullptr;
        if (serviceHandle != nullptr && topicHandle != nullptr)
            conversation = DdeConnect(ddeInstance, serviceHandle, topicHandle, nullptr);

        // The request: "address",,-1,,,,
        if (conversation != nullptr) {
            const VString item = DdeOpenUrlItem(address);
            HSZ itemHandle = DdeCreateStringHandleW(ddeInstance, item.String(), CP_WINUNICODE);
            if (itemHandle != nullptr) {
                result = Opened;
                // What the server answers does not matter: it was reached.
                HDDEDATA answer = DdeClientTransaction(nullptr, 0, conversation, itemHandle, CF_TEXT, XTYP_REQUEST,
                                                       ddeTimeout, nullptr);
                if (answer != nullptr)
                    DdeFreeDataHandle(answer);
                DdeFreeStringHandle(ddeInstance, itemHandle);
            }
            DdeDisconnect(conversation);
        }

        if (topicHandle != nullptr)
            DdeFreeStringHandle(ddeInstance, topicHandle);
        if (serviceHandle != nullptr)
            DdeFreeStringHandle(ddeInstance, serviceHandle);
    }

    // The other browser's service.
    if (result == NoConversation && tryOther) {
        if (_wcsicmp(service, kExplorerService) == 0)
            result = OpenByDde(address, kNetscapeService, false);
        else if (_wcsicmp(service, kNetscapeService) == 0)
            result = OpenByDde(address, kExplorerService, false);
    }
    return result;
}

int VWebHyperLink::OpenUrl(const wchar_t* address)
{
    VString browser;
    FindStartableBrowser(*this, browser);

    // The service of the registered browser goes first.
    const wchar_t* service = kExplorerService;
    if (!browser.IsEmpty()) {
        std::vector<wchar_t> upper(browser.Buffer(), browser.Buffer() + browser.GetLength() + 1);
        ToUpperInPlace(upper.data());
        if (std::wcsstr(upper.data(), kNetscapeService) != nullptr)
            service = kNetscapeService;
    }

    int result = OpenByDde(address, service, true);

    // No browser answered: start the registered one.
    if (result == NoConversation) {
        if (browser.IsEmpty())
            FindStartableBrowser(*this, browser);
        result = IsStartableProgram(browser) ? RunProgram(address, browser.Buffer()) : NoBrowser;
    }
    return result;
}

int VWebHyperLink::RunProgram(const wchar_t* argument, const wchar_t* program)
{
    if (!IsAbsolutePath(program))
        return StartFailed;

    VString commandText;
    commandText.AppendChar(L'"');
    commandText.Append(program);
    commandText.Append(L"\" ");
    const VString quoted = QuoteCommandLineArgument(argument);
    commandText.Append(quoted.Buffer());
    // CreateProcessW may write into its command line.
    std::vector<wchar_t> commandLine(commandText.String(), commandText.String() + commandText.GetLength() + 1);

    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof(startup));
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof(process));
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process))
        return StartFailed;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return Opened;
}
