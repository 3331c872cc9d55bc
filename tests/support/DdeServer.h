// A DDE server that stands in for a running web browser: on its own thread
// it answers the topic "WWW_OpenURL" of the services it is given and records
// the services connected to and the items requested. A request is answered
// before the requesting call returns, so the records are complete as soon
// as the code under test is done.
#pragma once

#include <windows.h>
#include <ddeml.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DdeServer {
public:
    // A slow server sits on each request for requestDelay milliseconds.
    explicit DdeServer(std::vector<std::wstring> services, DWORD requestDelay = 0);
    ~DdeServer();
    DdeServer(const DdeServer&) = delete;
    DdeServer& operator=(const DdeServer&) = delete;

    std::vector<std::wstring> Connects();
    std::vector<std::wstring> Requests();
    // Every service name is registered.
    bool registered = false;

private:
    void Serve();
    std::wstring Query(HSZ handle);
    static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                      ULONG_PTR data1, ULONG_PTR data2);

    static DdeServer* active_;
    std::vector<std::wstring> services_;
    DWORD delay_;
    HANDLE ready_ = nullptr;
    std::thread thread_;
    DWORD threadId_ = 0;
    DWORD instance_ = 0;
    std::vector<HSZ> names_;
    std::mutex mutex_;
    std::vector<std::wstring> connects_;
    std::vector<std::wstring> requests_;
};
