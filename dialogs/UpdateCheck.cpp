#include "UpdateCheck.h"

#include <windows.h>
#include <shlwapi.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdarg>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ConfigurationFile.h"
#include "Ddx.h"
#include "DialogSupport.h"
#include "Thread.h"
#include "resource.h"

namespace {

bool IsDigit(wchar_t unit)
{
    return unit >= L'0' && unit <= L'9';
}

// "2.2.18 Gold": the numbers without leading zeros (0 becomes ""), so that
// numbers of any length compare by length first, then digit by digit.
struct VersionParts {
    std::vector<std::wstring> numbers;
    std::wstring rest;
};

VersionParts SplitVersion(const wchar_t* text)
{
    VersionParts parts;
    const wchar_t* at = text ? text : L"";
    while (std::iswspace(*at))
        ++at;
    while (IsDigit(*at)) {
        while (*at == L'0')
            ++at;
        const wchar_t* start = at;
        while (IsDigit(*at))
            ++at;
        parts.numbers.emplace_back(start, at);
        if (*at != L'.' || !IsDigit(at[1]))
            break;
        ++at;
    }
    parts.rest = at;
    while (!parts.rest.empty() && std::iswspace(parts.rest.back()))
        parts.rest.pop_back();
    while (!parts.rest.empty() && std::iswspace(parts.rest.front()))
        parts.rest.erase(0, 1);
    return parts;
}

int CompareNumbers(const std::wstring& left, const std::wstring& right)
{
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    const int order = left.compare(right);
    return (order > 0) - (order < 0);
}

// Reads a version list up to the first line of the one key it looks for
// (keptKeys): no other line becomes a pair, and the reading ends there.
class VersionListReader : public VConfigurationFile {
public:
    bool OnLine(const wchar_t* line, int lineNumber, int length) override
    {
        VConfigurationFile::OnLine(line, lineNumber, length);
        return pairs == nullptr || pairs->count == 0;
    }
};

const wchar_t kTooLarge[] = L"The version list is larger than 1 MB.";  // kMaxVersionListBytes

bool TooLarge(unsigned long long bytes)
{
    return bytes > CheckUpdate::kMaxVersionListBytes;
}

// Sent as the request's User-Agent.
const wchar_t kAgent[] = L"Brambleleaf Gold";

// Server texts quoted in a message (status texts, encodings) are cut there.
constexpr size_t kQuotedText = 64;

// How the download ended.
enum class Outcome { Read, Refused, TimedOut };

// What the download's thread and the waiting check share. When the check
// stops waiting (its time is up, or the program ends) it closes the
// download's handles itself, which ends a download that waits for the
// server; the thread keeps the record alive for as long as it needs it.
struct ListDownload {
    std::wstring address;
    ULONGLONG deadline = 0;  // GetTickCount64
    VHandle done;            // manual-reset event: the thread has finished with the download

    // The download's handles, closed by whichever side comes first; a
    // blocking call runs outside the lock.
    std::mutex mutex;
    bool stopped = false;  // closed: no handle is kept any more
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;

    // Written by the thread before `done` is set.
    Outcome outcome = Outcome::Refused;
    std::string body;
    std::wstring refusal;  // why what arrived is not taken as the list
};

void CloseRequest(ListDownload& download)
{
    for (HINTERNET* handle : {&download.request, &download.connection}) {
        if (*handle)
            WinHttpCloseHandle(*handle);
        *handle = nullptr;
    }
}

// Closes the download's handles, which ends its connection, and keeps no new
// one: the check does so when it stops waiting, the download when it is done.
void CloseDownload(ListDownload& download)
{
    std::lock_guard<std::mutex> lock(download.mutex);
    download.stopped = true;
    CloseRequest(download);
    if (download.session)
        WinHttpCloseHandle(download.session);
    download.session = nullptr;
}

// Keeps a new handle of the download in its place, or closes it when the
// check no longer waits. False when it is not kept.
bool Keep(ListDownload& download, HINTERNET ListDownload::*place, HINTERNET handle)
{
    std::lock_guard<std::mutex> lock(download.mutex);
    if (handle && download.stopped)
        WinHttpCloseHandle(handle);
    if (!handle || download.stopped)
        return false;
    download.*place = handle;
    return true;
}

// The handle for the next call; null when the check no longer waits.
HINTERNET Current(ListDownload& download, HINTERNET ListDownload::*place)
{
    std::lock_guard<std::mutex> lock(download.mutex);
    return download.stopped ? nullptr : download.*place;
}

std::wstring Format(const wchar_t* format, ...)
{
    wchar_t text[256] = {};
    va_list arguments;
    va_start(arguments, format);
    vswprintf(text, 256, format, arguments);
    va_end(arguments);
    return text;
}

// A header of the answer; false when it is missing. (The system limits the
// size of an answer's header.)
bool QueryHeader(HINTERNET request, DWORD info, std::wstring& value)
{
    DWORD bytes = 0;
    WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &bytes,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return false;
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (!WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, &text[0], &bytes, WINHTTP_NO_HEADER_INDEX))
        return false;
    text.resize(bytes / sizeof(wchar_t));
    value = text;
    return true;
}

// A server's text as a message may quote it: one line, printable, short.
std::wstring Quoted(const std::wstring& text)
{
    std::wstring quoted;
    for (wchar_t unit : text) {
        if (quoted.size() == kQuotedText)
            break;
        quoted += unit < 0x20 || unit == 0x7F ? L' ' : unit;
    }
    const size_t first = quoted.find_first_not_of(L' ');
    if (first == std::wstring::npos)
        return std::wstring();
    return quoted.substr(first, quoted.find_last_not_of(L' ') - first + 1);
}

// An http or https address in the parts a request is made of.
struct Target {
    bool secure = false;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path;  // with the query, without a fragment
};

bool Crack(const std::wstring& address, Target& target)
{
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    // Other schemes are not taken.
    if (!WinHttpCrackUrl(address.c_str(), static_cast<DWORD>(address.size()), 0, &parts) || !parts.lpszHostName ||
        parts.dwHostNameLength == 0)
        return false;
    target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    target.port = parts.nPort;
    target.path.clear();
    if (parts.lpszUrlPath)
        target.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo)
        target.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    target.path = target.path.substr(0, target.path.find(L'#'));
    if (target.path.empty())
        target.path = L"/";
    return true;
}

// The address a redirection leads to, relative ones taken from `base`.
std::wstring Combine(const std::wstring& base, const std::wstring& location)
{
    DWORD size = static_cast<DWORD>(base.size() + location.size() + 64);
    std::wstring combined(size, L'\0');
    HRESULT result = UrlCombineW(base.c_str(), location.c_str(), &combined[0], &size, 0);
    if (result == E_POINTER) {
        combined.assign(size + 1, L'\0');
        size = static_cast<DWORD>(combined.size());
        result = UrlCombineW(base.c_str(), location.c_str(), &combined[0], &size, 0);
    }
    if (FAILED(result))
        return std::wstring();
    combined.resize(size);
    return combined;
}

bool IsRedirection(DWORD status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Reads the list on its own thread and deletes itself when done; the
// waiting check only looks at the shared record.
class ListDownloadThread : public VThread {
public:
    explicit ListDownloadThread(std::shared_ptr<ListDownload> shared) : download(std::move(shared))
    {
        flags.bits |= AutoDelete;
    }

    void Run() override
    {
        Fetch();
        CloseDownload(*download);
    }

    void OnExit() override { SetEvent(download->done.Get()); }

private:
    void Refuse(const std::wstring& reason)
    {
        download->outcome = Outcome::Refused;
        download->refusal = reason;
    }

    // A call that failed: the server's time is up, or the download failed.
    void Failed(DWORD error)
    {
        // Wine answers the socket's own error for a time-out.
        if (error == ERROR_WINHTTP_TIMEOUT || error == WSAETIMEDOUT)
            download->outcome = Outcome::TimedOut;
        else
            Refuse(Format(L"The version list could not be downloaded (error %lu).", error));
    }

    // The new handle, kept in its place; null when it could not be made (the
    // failure is noted) or the check no longer waits.
    HINTERNET Kept(HINTERNET ListDownload::*place, HINTERNET handle)
    {
        const DWORD error = GetLastError();
        if (Keep(*download, place, handle))
            return handle;
        if (!handle)
            Failed(error);
        return nullptr;
    }

    // The request for the address, sent and answered; null when the
    // download ends here.
    HINTERNET Ask(const std::wstring& address, bool redirected)
    {
        Target target;
        if (!Crack(address, target)) {
            Refuse(redirected ? L"The server redirected the request to an address that is not http or https."
                              : L"The version list could not be downloaded (not an http or https address).");
            return nullptr;
        }
        HINTERNET session = Current(*download, &ListDownload::session);
        HINTERNET connection =
            session ? Kept(&ListDownload::connection, WinHttpConnect(session, target.host.c_str(), target.port, 0))
                    : nullptr;
        // Never an answer kept by a cache on the way.
        const DWORD flags = WINHTTP_FLAG_REFRESH | (target.secure ? WINHTTP_FLAG_SECURE : 0);
        HINTERNET request =
            connection ? Kept(&ListDownload::request, WinHttpOpenRequest(connection, L"GET", target.path.c_str(),
                                                                         nullptr, WINHTTP_NO_REFERER,
                                                                         WINHTTP_DEFAULT_ACCEPT_TYPES, flags))
                       : nullptr;
        if (!request)
            return nullptr;
        // Redirections are followed here. Every wait for the server ends with
        // the check's time: under Wine only these limits end a call that
        // waits, closing its handles does not.
        DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        const ULONGLONG now = GetTickCount64();
        DWORD wait = now < download->deadline ? static_cast<DWORD>(download->deadline - now) : 1;
        const int limit = static_cast<int>(wait);
        if (!WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy) ||
            !WinHttpSetTimeouts(request, limit, limit, limit, limit) ||
            !WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &wait, sizeof wait) ||
            !WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
            !WinHttpReceiveResponse(request, nullptr)) {
            Failed(GetLastError());
            return nullptr;
        }
        return request;
    }

    void Fetch()
    {
        // The user's proxy settings, as the browser follows them (Windows 8.1
        // on); before that, the system's own.
        HINTERNET session =
            WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
        if (!session)
            session = WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
        if (!Kept(&ListDownload::session, session))
            return;
        std::wstring address = download->address;
        for (int redirections = 0;; ++redirections) {
            HINTERNET request = Ask(address, redirections > 0);
            if (!request)
                return;
            DWORD status = 0;
            DWORD size = sizeof status;
            if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                     WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
                return Failed(GetLastError());
            std::wstring location;
            if (IsRedirection(status) && QueryHeader(request, WINHTTP_QUERY_LOCATION, location)) {
                if (redirections == CheckUpdate::kMaxRedirects)
                    return Refuse(Format(L"The server redirected the request more than %d times.",
                                         CheckUpdate::kMaxRedirects));
                address = Combine(address, location);
                std::lock_guard<std::mutex> lock(download->mutex);
                CloseRequest(*download);
                continue;
            }
            // An error page is no list, whatever its lines say.
            if (status < 200 || status > 299) {
                std::wstring text;
                QueryHeader(request, WINHTTP_QUERY_STATUS_TEXT, text);
                text = Quoted(text);
                return Refuse(text.empty() ? Format(L"The server answered %lu.", status)
                                           : Format(L"The server answered %lu %ls.", status, text.c_str()));
            }
            return Read(request);
        }
    }

    // The body into memory, one byte past the largest list at most.
    void Read(HINTERNET request)
    {
        // Nothing here decodes a body, and an encoded one is no list.
        std::wstring encoding;
        if (QueryHeader(request, WINHTTP_QUERY_CONTENT_ENCODING, encoding) &&
            _wcsicmp(Quoted(encoding).c_str(), L"identity") != 0)
            return Refuse(Format(L"The server sent the version list encoded (%ls).", Quoted(encoding).c_str()));
        // A length counts unless the body comes in chunks.
        unsigned long long announced = ~0ull;
        std::wstring text;
        if (QueryHeader(request, WINHTTP_QUERY_CONTENT_LENGTH, text) && !text.empty() && text.size() < 20 &&
            text.find_first_not_of(L"0123456789") == std::wstring::npos)
            announced = wcstoull(text.c_str(), nullptr, 10);
        if (QueryHeader(request, WINHTTP_QUERY_TRANSFER_ENCODING, text))
            announced = ~0ull;
        if (announced != ~0ull && TooLarge(announced))
            return Refuse(kTooLarge);
        std::string& body = download->body;
        if (announced != ~0ull)
            body.reserve(static_cast<size_t>(announced));
        for (;;) {
            request = Current(*download, &ListDownload::request);
            DWORD available = 0;
            if (!request)
                return;
            if (!WinHttpQueryDataAvailable(request, &available))
                return Failed(GetLastError());
            const size_t have = body.size();
            const size_t room = static_cast<size_t>(CheckUpdate::kMaxVersionListBytes + 1) - have;
            body.resize(have + std::min<size_t>({available, room, 65536}));
            DWORD got = 0;
            if (available > 0 &&
                !WinHttpReadData(request, &body[have], static_cast<DWORD>(body.size() - have), &got))
                return Failed(GetLastError());
            body.resize(have + got);
            if (TooLarge(body.size()))
                return Refuse(kTooLarge);
            if (got == 0)
                break;
        }
        if (announced != ~0ull && body.size() < announced)
            return Refuse(Format(L"The version list arrived incomplete (%llu of %llu bytes).",
                                 static_cast<unsigned long long>(body.size()), announced));
        download->outcome = Outcome::Read;
    }

    std::shared_ptr<ListDownload> download;
};

// Dispatches this thread's messages until `done` is set or the time is up,
// with `window` disabled meanwhile. True when `done` was set. A WM_QUIT
// ends the wait and is posted again (interrupted).
bool WaitDispatching(HANDLE done, DWORD milliseconds, HWND window, bool& interrupted)
{
    HWND focus = GetFocus();
    const bool disabled = window && IsWindow(window) && !EnableWindow(window, FALSE);
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    bool finished = false;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline || interrupted)
            break;
        const DWORD woke = MsgWaitForMultipleObjectsEx(1, &done, static_cast<DWORD>(deadline - now), QS_ALLINPUT,
                                                       MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) {
            finished = true;
            break;
        }
        if (woke != WAIT_OBJECT_0 + 1 && woke != WAIT_TIMEOUT)
            break;
        MSG message;
        while (!interrupted && GetTickCount64() < deadline && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                interrupted = true;
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (!finished)
        finished = WaitForSingleObject(done, 0) == WAIT_OBJECT_0;
    if (disabled && IsWindow(window)) {
        EnableWindow(window, TRUE);
        if (focus && IsWindow(focus))
            SetFocus(focus);
    }
    return finished;
}

}  // namespace

int CompareVersions(const wchar_t* left, const wchar_t* right)
{
    const VersionParts a = SplitVersion(left);
    const VersionParts b = SplitVersion(right);
    const size_t count = a.numbers.size() > b.numbers.size() ? a.numbers.size() : b.numbers.size();
    static const std::wstring zero;
    for (size_t index = 0; index < count; ++index) {
        const std::wstring& x = index < a.numbers.size() ? a.numbers[index] : zero;
        const std::wstring& y = index < b.numbers.size() ? b.numbers[index] : zero;
        if (const int order = CompareNumbers(x, y))
            return order;
    }
    const int order = _wcsicmp(a.rest.c_str(), b.rest.c_str());
    return (order > 0) - (order < 0);
}

// --- CheckUpdate -------------------------------------------------------------------------

bool CheckUpdate::Download(const VString& address, std::string& body)
{
    auto download = std::make_shared<ListDownload>();
    download->address = address.String();
    download->deadline = GetTickCount64() + timeLimit;
    download->done.Set(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    auto* thread = download->done.IsSet() ? new ListDownloadThread(download) : nullptr;
    if (!thread || !thread->Start()) {
        delete thread;
        failureReason.Assign(L"The version list could not be downloaded (no thread for the download).");
        return false;
    }
    // From here on the thread owns itself.
    const bool finished = WaitDispatching(download->done.Get(), timeLimit, waitingWindow, interrupted);
    const std::wstring timeUp = Format(L"The version list did not arrive within %lu seconds.",
                                       static_cast<unsigned long>((timeLimit + 999) / 1000));
    if (!finished) {
        CloseDownload(*download);
        failureReason.Assign(interrupted ? L"The check was interrupted." : timeUp.c_str());
        return false;
    }
    switch (download->outcome) {
    case Outcome::Read:
        body.swap(download->body);
        return true;
    case Outcome::TimedOut:
        failureReason.Assign(timeUp.c_str());
        return false;
    case Outcome::Refused:
        break;
    }
    failureReason.Assign(download->refusal.c_str());
    return false;
}

bool CheckUpdate::IsNewer(VString versionListAddress, const wchar_t* key)
{
    failureReason.Clear();
    interrupted = false;
    pairs.DeleteAll();
    std::string list;
    if (!Download(versionListAddress, list))
        return false;
    const wchar_t* name = key ? key : internalName.Buffer();
    if (name == nullptr)
        name = L"";  // finds no line
    const KeptKey keys[] = {{name}, {nullptr}};
    VersionListReader reader;
    reader.keptKeys = keys;
    if (!reader.LoadBytes(&pairs, list.data(), list.size())) {
        failureReason.Assign(L"The version list could not be read.");
        return false;
    }
    const VCommandParameterPair* entry = pairs.Find(name);
    // A server's error page arrives as a "list" too; it holds no version.
    if (!entry || !IsDigit(entry->value.CharAt(0))) {
        failureReason.Assign(L"The version list holds no version of this program.");
        return false;
    }
    return CompareVersions(entry->value.Buffer(), Buffer()) > 0;
}

// --- mDlgUpdate ---------------------------------------------------------------------------

mDlgUpdate::mDlgUpdate() : mLinkDialog(IDC_UPDATE_LINK) {}

mDlgUpdate::~mDlgUpdate() = default;

void mDlgUpdate::OnLinkClicked()
{
    VString address;
    VWindowString(address).Read(GetDlgItem(hwnd, IDC_UPDATE_LINK));
    if (!address.IsEmpty())
        OpenLinkAddress(address.Buffer());
    EndDialog(IDR_UPDATE_LINK_CLICKED);
}
