#include "UpdateCheck.h"

#include <windows.h>
#include <ole2.h>
#include <urlmon.h>
#include <wininet.h>

#include <atomic>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "AppModule.h"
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

// OLE for the download, on this thread, for as long as the object lives.
class OleSession {
public:
    OleSession() : initialised(SUCCEEDED(OleInitialize(nullptr))) {}
    ~OleSession()
    {
        if (initialised)
            OleUninitialize();
    }
    OleSession(const OleSession&) = delete;
    OleSession& operator=(const OleSession&) = delete;

private:
    bool initialised;
};

const wchar_t kTooLarge[] = L"The version list is larger than 1 MB.";  // kMaxVersionListBytes

bool TooLarge(unsigned long long bytes)
{
    return bytes > CheckUpdate::kMaxVersionListBytes;
}

// What the download's thread and the waiting check share. The check may stop
// waiting before the download has ended (its time is up): the thread keeps
// the record alive for as long as it still needs it.
struct ListDownload {
    std::wstring address;
    VHandle done;  // manual-reset event: the thread has finished with the download
    std::atomic<bool> stop{false};
    // Takes the stop request to the download's own thread, which may be
    // waiting for a server that never answers.
    std::atomic<HWND> stopWindow{nullptr};

    // Written by the thread before `done` is set.
    HRESULT result = E_FAIL;
    std::wstring cacheFile;
    std::wstring refusal;  // why what arrived is not taken as the list
};

constexpr UINT kStopDownload = WM_APP;
const wchar_t kStopWindowClass[] = L"BrambleleafVersionListDownload";

// Watches the download as it goes and ends it at the first sign that what
// comes is no version list. Lives on the download's thread.
class ListStatus : public IBindStatusCallback, public IHttpNegotiate {
public:
    explicit ListStatus(const ListDownload& download) : download(download) {}
    ~ListStatus() { ReleaseBinding(); }
    ListStatus(const ListStatus&) = delete;
    ListStatus& operator=(const ListStatus&) = delete;

    // The check has stopped waiting.
    void Stop() { Abort(); }

    // After the download: refuses an answer shorter than it announced, or
    // larger than a version list (a body that arrived at once is reported
    // only at its end).
    void CheckWhole(const std::wstring& file)
    {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!refusal.empty() || file.empty() || !GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data))
            return;
        const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        if (TooLarge(size)) {
            refusal = kTooLarge;
        } else if (announced != kNone && size < announced) {
            wchar_t reason[160] = {};
            swprintf(reason, 160, L"The version list arrived incomplete (%llu of %llu bytes).", size, announced);
            refusal = reason;
        }
    }

    // Takes the entries and files of a refused download out of the cache.
    void Forget(const std::wstring& address, const std::wstring& file) const
    {
        DeleteUrlCacheEntryW(address.c_str());
        for (const std::wstring& target : redirectTargets)
            DeleteUrlCacheEntryW(target.c_str());
        for (const std::wstring* name : {&file, &bindingFile}) {
            if (!name->empty())
                DeleteFileW(name->c_str());
        }
    }

    std::wstring refusal;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IBindStatusCallback)
            *object = static_cast<IBindStatusCallback*>(this);
        else if (iid == IID_IHttpNegotiate)
            *object = static_cast<IHttpNegotiate*>(this);
        else
            *object = nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    // On the stack of the download's thread, which outlives the download.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding* started) override
    {
        ReleaseBinding();
        binding = started;
        if (binding)
            binding->AddRef();
        if (aborted || download.stop.load()) {
            aborted = false;
            Abort();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG progressMax, ULONG status, LPCWSTR text) override
    {
        switch (status) {
        case BINDSTATUS_SENDINGREQUEST:
            // Wine follows redirections inside its HTTP layer and reports
            // only a new request for each.
            if (++requests > CheckUpdate::kMaxRedirects + 1)
                Refuse(TooManyRedirects());
            break;
        case BINDSTATUS_REDIRECTING:
            if (text)
                redirectTargets.emplace_back(text);
            if (static_cast<int>(redirectTargets.size()) > CheckUpdate::kMaxRedirects)
                Refuse(TooManyRedirects());
            break;
        case BINDSTATUS_CACHEFILENAMEAVAILABLE:
            if (text)
                bindingFile = text;
            break;
        default:
            break;
        }
        if (TooLarge(progress) || TooLarge(progressMax))
            Refuse(kTooLarge);
        return Continue();
    }
    HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT, LPCWSTR) override
    {
        ReleaseBinding();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD*, BINDINFO*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

    HRESULT STDMETHODCALLTYPE BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* additionalHeaders) override
    {
        if (additionalHeaders)
            *additionalHeaders = nullptr;
        return Continue();
    }
    HRESULT STDMETHODCALLTYPE OnResponse(DWORD statusCode, LPCWSTR headers, LPCWSTR, LPWSTR* additionalHeaders) override
    {
        if (additionalHeaders)
            *additionalHeaders = nullptr;
        // An error page is no list, whatever its lines say.
        if (statusCode < 200 || statusCode > 299) {
            wchar_t reason[80] = {};
            swprintf(reason, 80, L"The server answered with status %lu.", static_cast<unsigned long>(statusCode));
            Refuse(reason);
        }
        ReadLength(headers);
        if (announced != kNone && TooLarge(announced))
            Refuse(kTooLarge);
        return Continue();
    }

private:
    static constexpr unsigned long long kNone = ~0ull;

    static std::wstring TooManyRedirects()
    {
        wchar_t reason[96] = {};
        swprintf(reason, 96, L"The server redirected the request more than %d times.", CheckUpdate::kMaxRedirects);
        return reason;
    }

    // The announced length, when the body arrives as announced: a body
    // decoded on its way (Content-Encoding) has another length on disk.
    void ReadLength(LPCWSTR headers)
    {
        announced = kNone;
        bool encoded = false;
        for (const wchar_t* line = headers; line && *line;) {
            const wchar_t* end = wcschr(line, L'\n');
            const size_t length = end ? static_cast<size_t>(end - line) : wcslen(line);
            const std::wstring text(line, length);
            const size_t colon = text.find(L':');
            if (colon != std::wstring::npos) {
                const std::wstring name = text.substr(0, colon);
                const wchar_t* value = text.c_str() + colon + 1;
                while (*value == L' ' || *value == L'\t')
                    ++value;
                if (_wcsicmp(name.c_str(), L"Content-Length") == 0 && *value >= L'0' && *value <= L'9')
                    announced = wcstoull(value, nullptr, 10);
                else if (_wcsicmp(name.c_str(), L"Content-Encoding") == 0 && _wcsnicmp(value, L"identity", 8) != 0)
                    encoded = true;
            }
            line = end ? end + 1 : line + length;
        }
        if (encoded)
            announced = kNone;
    }

    void Refuse(const std::wstring& reason)
    {
        if (refusal.empty())
            refusal = reason;
        Abort();
    }

    HRESULT Continue()
    {
        if (download.stop.load())
            Abort();
        return refusal.empty() && !aborted ? S_OK : E_ABORT;
    }

    // Ends the binding once; before it has begun, it is ended as it begins.
    void Abort()
    {
        if (aborted)
            return;
        aborted = true;
        if (IBinding* current = binding) {
            // Aborting may report the end (OnStopBinding) at once.
            current->AddRef();
            current->Abort();
            current->Release();
        }
    }

    void ReleaseBinding()
    {
        if (binding)
            binding->Release();
        binding = nullptr;
    }

    const ListDownload& download;
    IBinding* binding = nullptr;
    bool aborted = false;
    int requests = 0;
    unsigned long long announced = kNone;
    std::vector<std::wstring> redirectTargets;
    std::wstring bindingFile;  // the download's own copy in the cache
};

LRESULT CALLBACK StopWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kStopDownload) {
        if (auto* status = reinterpret_cast<ListStatus*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            status->Stop();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window of the download's thread: the synchronous download
// still takes messages sent to it while it waits for the server.
HWND CreateStopWindow(ListStatus& status)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = StopWindowProc;
    windowClass.hInstance = GetAppInstance();
    windowClass.lpszClassName = kStopWindowClass;
    RegisterClassExW(&windowClass);  // fails harmlessly once it exists
    HWND window = CreateWindowExW(0, kStopWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetAppInstance(),
                                  nullptr);
    if (window)
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&status));
    return window;
}

// Downloads the list on its own thread and deletes itself when done; the
// waiting check only looks at the shared record.
class ListDownloadThread : public VThread {
public:
    explicit ListDownloadThread(std::shared_ptr<ListDownload> shared) : download(std::move(shared))
    {
        flags.bits |= AutoDelete;
    }

    void Run() override
    {
        OleSession ole;
        ListStatus status(*download);
        HWND stopWindow = CreateStopWindow(status);
        download->stopWindow.store(stopWindow);
        wchar_t buffer[MAX_PATH + 1] = {};
        HRESULT result = E_ABORT;
        if (!download->stop.load())
            result = URLDownloadToCacheFileW(nullptr, download->address.c_str(), buffer, MAX_PATH + 1, 0, &status);
        buffer[MAX_PATH] = L'\0';
        download->stopWindow.store(nullptr);
        if (stopWindow)
            DestroyWindow(stopWindow);

        const std::wstring file = result == S_OK ? buffer : L"";
        status.CheckWhole(file);
        if (!status.refusal.empty() || download->stop.load()) {
            status.Forget(download->address, file);
        } else {
            download->cacheFile = file;
        }
        download->refusal = status.refusal;
        download->result = result;
    }

    void OnExit() override { SetEvent(download->done.Get()); }

private:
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

bool CheckUpdate::Download(const VString& address, VString& cacheFile)
{
    auto download = std::make_shared<ListDownload>();
    download->address = address.String();
    download->done.Set(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    auto* thread = download->done.IsSet() ? new ListDownloadThread(download) : nullptr;
    if (!thread || !thread->Start()) {
        delete thread;
        failureReason.Assign(L"The version list could not be downloaded (no thread for the download).");
        return false;
    }
    // From here on the thread owns itself.
    if (!WaitDispatching(download->done.Get(), timeLimit, waitingWindow, interrupted)) {
        download->stop.store(true);
        if (HWND stopWindow = download->stopWindow.load())
            SendNotifyMessageW(stopWindow, kStopDownload, 0, 0);
        wchar_t reason[96] = {};
        if (interrupted)
            swprintf(reason, 96, L"The check was interrupted.");
        else
            swprintf(reason, 96, L"The version list did not arrive within %lu seconds.",
                     static_cast<unsigned long>((timeLimit + 999) / 1000));
        failureReason.Assign(reason);
        return false;
    }
    if (!download->refusal.empty()) {
        failureReason.Assign(download->refusal.c_str());
        return false;
    }
    if (download->result != S_OK) {
        wchar_t reason[128] = {};
        swprintf(reason, 128, L"The version list could not be downloaded (error 0x%08lX).",
                 static_cast<unsigned long>(download->result));
        failureReason.Assign(reason);
        return false;
    }
    // An empty name would make the reader take the program's own settings file.
    cacheFile.Assign(download->cacheFile.c_str());
    if (cacheFile.IsEmpty())
        failureReason.Assign(L"The version list could not be read.");
    return !cacheFile.IsEmpty();
}

bool CheckUpdate::IsNewer(VString versionListAddress, const wchar_t* key)
{
    failureReason.Clear();
    interrupted = false;
    pairs.DeleteAll();
    VString cacheFile;
    if (!Download(versionListAddress, cacheFile))
        return false;
    const wchar_t* name = key ? key : internalName.Buffer();
    if (name == nullptr)
        name = L"";  // finds no line
    const KeptKey keys[] = {{name}, {nullptr}};
    // Read-only, closed again by the reader; the file stays in the cache.
    VersionListReader reader;
    reader.keptKeys = keys;
    if (!reader.Load(&pairs, cacheFile.Buffer())) {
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
