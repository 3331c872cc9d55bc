#include "VersionListDownload.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "HttpRules.h"
#include "Thread.h"

using namespace HttpRules;

namespace {

// Sent as the request's User-Agent.
const wchar_t kAgent[] = L"Brambleleaf Gold";

const wchar_t kHeadCut[] = L"The server broke off its answer before the end of its head.";

// The most a read asks for at once.
constexpr DWORD kReadBytes = 65536;

bool TooLarge(unsigned long long bytes)
{
    return bytes > VersionListDownload::kMaxBytes;
}

// A failed call in the system's words where it has some, its number after
// them: WinHTTP's errors from its own message table, others from the system's.
std::wstring CouldNotDownload(DWORD error)
{
    wchar_t* words = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                                            FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM,
                                        GetModuleHandleW(L"winhttp.dll"), error, 0, reinterpret_cast<wchar_t*>(&words),
                                        0, nullptr);
    // One line, short enough for the message's room.
    std::wstring text(words ? words : L"", words ? std::min<DWORD>(length, 160) : 0);
    LocalFree(words);
    for (wchar_t& unit : text)
        unit = unit < 0x20 ? L' ' : unit;
    text.erase(text.find_last_not_of(L" .") + 1);  // all of it when it holds no word
    return Format(L"The version list could not be downloaded%ls%ls (error %lu).", text.empty() ? L"" : L". ",
                  text.c_str(), error);
}

// --- Headers -----------------------------------------------------------------------------

// The value of the header's occurrence `index`; false when there is none.
// (The system limits the size of an answer's header.)
bool QueryHeader(HINTERNET request, DWORD info, std::wstring& value, DWORD index = 0)
{
    DWORD bytes = 0;
    DWORD at = index;
    WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &bytes, &at);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return false;
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    at = index;
    if (!WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, &text[0], &bytes, &at))
        return false;
    text.resize(bytes / sizeof(wchar_t));
    value = text;
    return true;
}

// Whether the answer's head came whole: up to the empty line that ends it.
bool WholeHead(HINTERNET request)
{
    std::wstring head;
    return QueryHeader(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, head) && head.size() >= 4 &&
           head.compare(head.size() - 4, 4, L"\r\n\r\n") == 0;
}

// Every occurrence of the header, in the answer's order.
std::vector<std::wstring> AllHeaders(HINTERNET request, DWORD info)
{
    std::vector<std::wstring> values;
    std::wstring value;
    while (QueryHeader(request, info, value, static_cast<DWORD>(values.size())))
        values.push_back(value);
    return values;
}

// --- WinHTTP's reports -------------------------------------------------------------------

bool IsCompletion(DWORD status)
{
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        return true;
    default:
        return false;
    }
}

// The download's WinHTTP handles, made, used and closed by its thread alone.
// The session is the download's own, so no connection or other state of it
// reaches another download.
class Handles {
public:
    Handles() : notices(std::make_shared<DownloadNotices>()) {}
    ~Handles() { CloseAll(); }
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;

    bool OpenSession();
    // A new connection and request for the target, awaited from now on.
    // False with the error.
    bool Open(const Target& target);
    // The request and its connection: a connection is not kept for another
    // request, so this ends it. Its notices are not awaited any more.
    void CloseRequest();
    void CloseAll();

    const std::shared_ptr<DownloadNotices> notices;
    HINTERNET request = nullptr;
    // The request's record: its context, and its read buffer.
    DownloadNotices::Record* requestRecord = nullptr;

private:
    // A handle made by `make` that reports to the record, which it holds
    // until WinHTTP reports its closing. Until its context is set it
    // reports with its parent's record (WinHTTP hands a new handle its
    // parent's context), which it holds meanwhile.
    template <typename Make>
    HINTERNET Made(DownloadNotices::Record* parent, DownloadNotices::Record* record, Make make)
    {
        DownloadNotices::Hold(parent);
        HINTERNET handle = make();
        const DWORD error = GetLastError();
        DWORD_PTR context = reinterpret_cast<DWORD_PTR>(record);
        if (handle) {
            DownloadNotices::Hold(record);
            if (WinHttpSetOption(handle, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
                DownloadNotices::Drop(parent);
                return handle;
            }
            const DWORD refused = GetLastError();
            DownloadNotices::Drop(record);
            WinHttpCloseHandle(handle);  // it reports its closing with the parent's record
            SetLastError(refused);
            return nullptr;
        }
        DownloadNotices::Drop(parent);
        SetLastError(error);
        return nullptr;
    }

    HINTERNET session = nullptr;
    DownloadNotices::Record* sessionRecord = nullptr;
    HINTERNET connection = nullptr;
};

bool Handles::OpenSession()
{
    if (!notices->Completed())
        return false;
    // The user's proxy settings, as the browser follows them (Windows 8.1
    // on); before that, the system's own.
    session = WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                          WINHTTP_FLAG_ASYNC);
    if (!session)
        session = WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    if (!session)
        return false;
    sessionRecord = DownloadNotices::NewRecord(notices, 0);
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(sessionRecord);
    DownloadNotices::Hold(sessionRecord);
    if (!WinHttpSetOption(session, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context) ||
        WinHttpSetStatusCallback(session, DownloadNotices::OnStatus,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
        const DWORD error = GetLastError();
        // Without its callback the session reports no closing.
        DownloadNotices::Drop(sessionRecord);
        WinHttpCloseHandle(session);
        session = nullptr;
        SetLastError(error);
        return false;
    }
    return true;
}

bool Handles::Open(const Target& target)
{
    requestRecord = DownloadNotices::NewRecord(notices, kReadBytes);
    notices->SetAwaited(requestRecord);
    connection = Made(sessionRecord, requestRecord,
                      [&] { return WinHttpConnect(session, target.host.c_str(), target.port, 0); });
    // Never an answer kept by a cache on the way.
    const DWORD flags = WINHTTP_FLAG_REFRESH | (target.secure ? WINHTTP_FLAG_SECURE : 0);
    if (connection)
        request = Made(requestRecord, requestRecord, [&] {
            return WinHttpOpenRequest(connection, L"GET", target.path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
        });
    return request != nullptr;
}

void Handles::CloseRequest()
{
    notices->SetAwaited(nullptr);
    for (HINTERNET* handle : {&request, &connection}) {
        if (*handle)
            WinHttpCloseHandle(*handle);
        *handle = nullptr;
    }
    if (requestRecord)
        DownloadNotices::Drop(requestRecord);
    requestRecord = nullptr;
}

void Handles::CloseAll()
{
    CloseRequest();
    if (session)
        WinHttpCloseHandle(session);
    session = nullptr;
    if (sessionRecord)
        DownloadNotices::Drop(sessionRecord);
    sessionRecord = nullptr;
}

}  // namespace

// What the download's thread and the waiting side share.
struct ListDownload {
    std::wstring address;
    ULONGLONG deadline = 0;  // GetTickCount64
    VHandle stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    VHandle ended{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // Written by the thread before `ended` is set.
    VersionListDownload::Outcome outcome = VersionListDownload::Outcome::Refused;
    std::string body;
    std::wstring refusal;
};

namespace {

// Reads the list on its own thread and deletes itself when done; the
// waiting side only looks at the shared record, and never at a handle.
class ListDownloadThread : public VThread {
public:
    explicit ListDownloadThread(std::shared_ptr<ListDownload> shared) : download(std::move(shared))
    {
        flags.bits |= AutoDelete;
    }

    void Run() override
    {
        Fetch();
        // Each connection ends with its handles, before the end is told.
        handles.CloseAll();
    }

    void OnExit() override { SetEvent(download->ended.Get()); }

private:
    void Refuse(const std::wstring& reason)
    {
        download->outcome = VersionListDownload::Outcome::Refused;
        download->refusal = reason;
    }

    // A call that failed: the server's time is up, it broke the connection
    // off, or the download failed.
    void Failed(DWORD error)
    {
        // Wine answers the socket's own errors for a time-out and a reset.
        if (error == ERROR_WINHTTP_TIMEOUT || error == WSAETIMEDOUT)
            download->outcome = VersionListDownload::Outcome::TimedOut;
        else if (error == ERROR_WINHTTP_CONNECTION_ERROR || error == WSAECONNRESET)
            BrokenOff();
        else
            Refuse(CouldNotDownload(error));
    }

    // The answer ended before its end: within its head, or its body short
    // of the length announced (or of any end, with none announced).
    void BrokenOff()
    {
        if (!readingBody)
            return Refuse(kHeadCut);
        const auto got = static_cast<unsigned long long>(download->body.size());
        Refuse(announcedLength == kNoLength
                   ? Format(L"The version list arrived incomplete (the server broke off after %llu bytes).", got)
                   : Format(L"The version list arrived incomplete (%llu of %llu bytes).", got, announcedLength));
    }

    DWORD TimeLeft() const
    {
        const ULONGLONG now = GetTickCount64();
        return now < download->deadline ? static_cast<DWORD>(download->deadline - now) : 0;
    }

    bool WaitFor(DWORD completion, DWORD* bytes = nullptr);
    bool Ask(const std::wstring& address, bool redirected);
    bool Bound();
    void Fetch();
    void Read();

    std::shared_ptr<ListDownload> download;
    Handles handles;
    bool readingBody = false;
    unsigned long long announcedLength = kNoLength;
};

// Waits for the call made to complete with `completion` (and the bytes it
// reports). False when the download ends here: given up, out of time, or
// the call failed (noted). A fast server has a completion ready at every
// wait, so the stop and the time are looked at first, not only when
// nothing else is ready.
bool ListDownloadThread::WaitFor(DWORD completion, DWORD* bytes)
{
    const HANDLE events[] = {download->stop.Get(), handles.notices->Completed()};
    const DWORD left = TimeLeft();
    const DWORD woke = left == 0 ? WAIT_TIMEOUT : WaitForMultipleObjects(2, events, FALSE, left);
    if (woke == WAIT_OBJECT_0)
        return false;  // nobody waits for the outcome any more
    if (woke != WAIT_OBJECT_0 + 1) {
        download->outcome = VersionListDownload::Outcome::TimedOut;
        return false;
    }
    DWORD status = 0;
    DWORD reported = 0;
    DWORD error = 0;
    handles.notices->Last(status, reported, error);
    if (bytes)
        *bytes = reported;
    if (status == completion)
        return true;
    Failed(status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR ? error : ERROR_WINHTTP_INTERNAL_ERROR);
    return false;
}

// The request's bounds, set before it is sent: under Wine only these end a
// call that waits for the server (closing its handles does not), so the
// server is given the check's time left and no more. Redirections are
// followed here, and no connection is kept for a later request.
bool ListDownloadThread::Bound()
{
    HINTERNET request = handles.request;
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    DWORD noKeepAlive = WINHTTP_DISABLE_KEEP_ALIVE;
    DWORD wait = std::max<DWORD>(TimeLeft(), 1);
    const int limit = static_cast<int>(std::min<DWORD>(wait, 0x7FFFFFFF));
    return WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy) &&
           WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &noKeepAlive, sizeof noKeepAlive) &&
           WinHttpSetTimeouts(request, limit, limit, limit, limit) &&
           WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &wait, sizeof wait);
}

// Sends the request for the address and waits for its answer's head. False
// when the download ends here.
bool ListDownloadThread::Ask(const std::wstring& address, bool redirected)
{
    Target target;
    const std::wstring refusal = AddressRefusal(address, redirected, target);
    if (!refusal.empty()) {
        Refuse(refusal);
        return false;
    }
    if (!handles.Open(target) || !Bound() ||
        !WinHttpSendRequest(handles.request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                            reinterpret_cast<DWORD_PTR>(handles.requestRecord))) {
        Failed(GetLastError());
        return false;
    }
    if (!WaitFor(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE))
        return false;
    if (!WinHttpReceiveResponse(handles.request, nullptr)) {
        Failed(GetLastError());
        return false;
    }
    return WaitFor(WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE);
}

void ListDownloadThread::Fetch()
{
    if (!handles.OpenSession())
        return Failed(GetLastError());
    std::wstring address = download->address;
    for (int redirections = 0;; ++redirections) {
        if (!Ask(address, redirections > 0))
            return;
        HINTERNET request = handles.request;
        // Under Wine a connection broken off within the head yields the
        // head so far as if whole (and a count of bytes ready that is none):
        // nothing of it is read.
        if (!WholeHead(request))
            return BrokenOff();
        DWORD status = 0;
        DWORD size = sizeof status;
        if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
            return Failed(GetLastError());
        std::wstring location;
        if (IsRedirection(status) && QueryHeader(request, WINHTTP_QUERY_LOCATION, location)) {
            if (redirections == VersionListDownload::kMaxRedirects)
                return Refuse(Format(L"The server redirected the request more than %d times.",
                                     VersionListDownload::kMaxRedirects));
            address = Combine(address, location);
            handles.CloseRequest();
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
        return Read();
    }
}

// The body into memory, one byte past the largest list at most.
void ListDownloadThread::Read()
{
    HINTERNET request = handles.request;
    std::wstring refusal = EncodingRefusal(AllHeaders(request, WINHTTP_QUERY_CONTENT_ENCODING));
    unsigned long long& announced = announcedLength;
    std::wstring ignored;
    // A length counts unless the body comes in chunks.
    if (refusal.empty() && !QueryHeader(request, WINHTTP_QUERY_TRANSFER_ENCODING, ignored))
        refusal = LengthRefusal(AllHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH), announced);
    if (refusal.empty() && announced != kNoLength && TooLarge(announced))
        refusal = kTooLarge;
    if (!refusal.empty())
        return Refuse(refusal);
    std::string& body = download->body;
    if (announced != kNoLength)
        body.reserve(static_cast<size_t>(announced));
    readingBody = true;
    char* const buffer = DownloadNotices::Buffer(handles.requestRecord);
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, nullptr))
            return Failed(GetLastError());
        if (!WaitFor(WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE, &available))
            return;
        refusal = ReadyRefusal(available, body.size(), announced);
        if (!refusal.empty())
            return Refuse(refusal);
        const DWORD wanted = std::min(available, kReadBytes);
        DWORD got = 0;
        if (wanted == 0)
            break;
        if (!WinHttpReadData(request, buffer, wanted, nullptr))
            return Failed(GetLastError());
        if (!WaitFor(WINHTTP_CALLBACK_STATUS_READ_COMPLETE, &got))
            return;
        body.append(buffer, std::min(got, wanted));
        if (TooLarge(body.size()))
            return Refuse(kTooLarge);
        if (got == 0)
            break;
    }
    if (announced != kNoLength && body.size() < announced)
        return BrokenOff();
    download->outcome = VersionListDownload::Outcome::Read;
}

}  // namespace

VersionListDownload::~VersionListDownload()
{
    Stop();
}

bool VersionListDownload::Start(const std::wstring& address, DWORD milliseconds)
{
    download = std::make_shared<ListDownload>();
    download->address = address;
    download->deadline = GetTickCount64() + milliseconds;
    auto* thread =
        download->stop.HoldsHandle() && download->ended.HoldsHandle() ? new ListDownloadThread(download) : nullptr;
    if (!thread || !thread->Start()) {
        delete thread;
        download->refusal = L"The version list could not be downloaded (no thread for the download).";
        return false;
    }
    // From here on the thread owns itself.
    return true;
}

HANDLE VersionListDownload::Ended() const
{
    return download->ended.Get();
}

VersionListDownload::Outcome VersionListDownload::GetOutcome() const
{
    return download->outcome;
}

std::string VersionListDownload::TakeBody()
{
    std::string body;
    body.swap(download->body);
    return body;
}

std::wstring VersionListDownload::Refusal() const
{
    return download->refusal;
}

void VersionListDownload::Stop()
{
    if (download)
        SetEvent(download->stop.Get());
}

// --- Notices -----------------------------------------------------------------------------

struct DownloadNotices::Record {
    Record(std::shared_ptr<DownloadNotices> board, size_t bufferBytes)
        : notices(std::move(board)), buffer(bufferBytes)
    {
    }
    std::atomic<long> holds{1};
    const std::shared_ptr<DownloadNotices> notices;
    std::vector<char> buffer;
};

DownloadNotices::DownloadNotices() : completed(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

DownloadNotices::~DownloadNotices()
{
    if (completed)
        CloseHandle(completed);
}

DownloadNotices::Record* DownloadNotices::NewRecord(const std::shared_ptr<DownloadNotices>& notices,
                                                    size_t bufferBytes)
{
    return new Record(notices, bufferBytes);
}

void DownloadNotices::Hold(Record* record)
{
    ++record->holds;
}

void DownloadNotices::Drop(Record* record)
{
    if (--record->holds == 0)
        delete record;
}

char* DownloadNotices::Buffer(Record* record)
{
    return record->buffer.data();
}

void DownloadNotices::SetAwaited(const Record* request)
{
    std::lock_guard<std::mutex> lock(mutex);
    awaited = request;
    ResetEvent(completed);
}

void DownloadNotices::Last(DWORD& status, DWORD& bytes, DWORD& error)
{
    std::lock_guard<std::mutex> lock(mutex);
    status = lastStatus;
    bytes = lastBytes;
    error = lastError;
}

// Runs on WinHTTP's threads, or inside a call of the download's own.
void CALLBACK DownloadNotices::OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information,
                                        DWORD length)
{
    auto* record = reinterpret_cast<Record*>(context);
    if (!record)
        return;
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING)
        return Drop(record);
    if (!IsCompletion(status))
        return;
    DownloadNotices& notices = *record->notices;
    std::lock_guard<std::mutex> lock(notices.mutex);
    if (notices.awaited != record)
        return;
    notices.lastStatus = status;
    notices.lastBytes = status == WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE ? *static_cast<DWORD*>(information) : length;
    notices.lastError = status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR
                            ? static_cast<WINHTTP_ASYNC_RESULT*>(information)->dwError
                            : 0;
    SetEvent(notices.completed);
}
