/*
 * The constructor starts a thread that runs Serve and waits for it to signal ready_. Serve creates
 * the thread's message queue, stores the object in the static active_, starts DDEML and registers
 * each service name. It then pumps messages, and DDEML delivers Callback through that pump.
 * Because Callback is static, it reaches the server only through active_, so one server works at a
 * time. Connects and Requests hand out copies of the records, which are guarded by mutex_ because
 * the server thread writes them. The destructor posts WM_QUIT, which ends the pump so Serve can
 * unregister and uninitialize.
 */
#include "DdeServer.h"

DdeServer* DdeServer::active_ = nullptr;

DdeServer::DdeServer(std::vector<std::wstring> services, DWORD requestDelay)
    : services_(std::move(services)), delay_(requestDelay)
{
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this] { Serve(); });
    // Waits up to ten seconds. threadId_ is written before the event, so the destructor can post
    // to it.
    WaitForSingleObject(ready_, 10000);
}

DdeServer::~DdeServer()
{
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
    CloseHandle(ready_);
}

std::vector<std::wstring> DdeServer::Connects()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return connects_;
}

std::vector<std::wstring> DdeServer::Requests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void DdeServer::Serve()
{
    threadId_ = GetCurrentThreadId();
    MSG message;
    // Creates the queue before ready_ is set, so a WM_QUIT posted by the destructor is never lost.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue
    active_ = this;
    if (DdeInitializeW(&instance_, Callback,
                       APPCLASS_STANDARD | CBF_FAIL_EXECUTES | CBF_FAIL_POKES | CBF_SKIP_REGISTRATIONS |
                           CBF_SKIP_UNREGISTRATIONS,
                       0) == DMLERR_NO_ERROR) {
        registered = true;
        for (const std::wstring& service : services_) {
            HSZ name = DdeCreateStringHandleW(instance_, service.c_str(), CP_WINUNICODE);
            names_.push_back(name);
            // One failed registration leaves registered false for good.
            registered = registered && DdeNameService(instance_, name, nullptr, DNS_REGISTER) != nullptr;
        }
    }
    SetEvent(ready_);
    // Returns 0 on WM_QUIT and -1 on error, and both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (instance_) {
        DdeNameService(instance_, nullptr, nullptr, DNS_UNREGISTER);
        for (HSZ name : names_)
            DdeFreeStringHandle(instance_, name);
        DdeUninitialize(instance_);
    }
    active_ = nullptr;
}

std::wstring DdeServer::Query(HSZ handle)
{
    wchar_t text[1024] = {};
    DdeQueryStringW(instance_, handle, text, 1024, CP_WINUNICODE);
    return text;
}

HDDEDATA CALLBACK DdeServer::Callback(UINT type, UINT, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    DdeServer* self = active_;
    if (self == nullptr)
        return nullptr;
    switch (type) {
    case XTYP_CONNECT: {
        // For a connect, hsz1 is the topic and hsz2 the service. Other topics are refused and not
        // recorded.
        if (_wcsicmp(self->Query(hsz1).c_str(), L"WWW_OpenURL") != 0)
            return reinterpret_cast<HDDEDATA>(FALSE);
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->connects_.push_back(self->Query(hsz2));
        return reinterpret_cast<HDDEDATA>(TRUE);
    }
    // The item is recorded, and the lock released, before the delay, so Requests does not block
    // behind a slow answer.
    case XTYP_REQUEST: {
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->requests_.push_back(self->Query(hsz2));
        }
        if (self->delay_)
            Sleep(self->delay_);
        // CF_TEXT data of two bytes, the terminator included.
        static const char answer[] = "0";
        return DdeCreateDataHandle(self->instance_, reinterpret_cast<LPBYTE>(const_cast<char*>(answer)),
                                   sizeof(answer), 0, hsz2, CF_TEXT, 0);
    }
    default:
        return nullptr;
    }
}
