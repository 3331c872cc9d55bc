// The version list's download: an http or https address read into memory
// on a thread of its own, within bounds of time, size and redirections.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <memory>
#include <mutex>
#include <string>

class VersionListDownload {
public:
    enum class Outcome { Read, Refused, TimedOut };

    // A version list is a few lines. A larger download is no version list,
    // and reading it would hold up the window.
    static constexpr unsigned long long kMaxBytes = 1024 * 1024;
    // More hops than this are a loop, not a list that moved.
    static constexpr int kMaxRedirects = 10;

    VersionListDownload() = default;
    // Gives up a download that still runs (Stop).
    ~VersionListDownload();
    VersionListDownload(const VersionListDownload&) = delete;
    VersionListDownload& operator=(const VersionListDownload&) = delete;

    // Starts reading the address, for `milliseconds` at most. False when the
    // download could not start (Refusal says why). Only a whole, unencoded
    // answer with a success status, of at most kMaxBytes, reached through at
    // most kMaxRedirects redirections (to http and https addresses only),
    // is read; the reading stops as soon as the answer breaks one of these,
    // one byte past the largest list at most. The download ends within
    // `milliseconds` however fast or slowly the server sends. Nothing is
    // written to a file or a cache, and each connection is closed as soon
    // as it has served.
    bool Start(const std::wstring& address, DWORD milliseconds);

    // An event set once the download has ended and its connections are
    // closed; the results below may be read from then on.
    HANDLE Ended() const;
    Outcome GetOutcome() const;
    std::string TakeBody();
    std::wstring Refusal() const;  // why what arrived is no list

    // The waiting side gives the download up: its thread sees it before
    // its next read, closes its connection and ends; no result is read
    // after this, and no state of it reaches another download.
    void Stop();

private:
    std::shared_ptr<struct ListDownload> download;
};

// Where WinHTTP's notices for one download go. Each handle reports with a
// record of its own as its context: the session's, or a request's (shared
// with its connection, and holding that request's read buffer). A
// completion reaches the download only while it waits on that request: a
// late notice of a request given up (at a redirection) changes nothing.
// A record lives while it is held: by the download until it lets the
// handle go, and by each handle until WinHTTP reports its closing, so a
// late notice, or a read still writing into the buffer, never meets freed
// memory; the board lives while any record does.
class DownloadNotices {
public:
    struct Record;

    DownloadNotices();
    ~DownloadNotices();
    DownloadNotices(const DownloadNotices&) = delete;
    DownloadNotices& operator=(const DownloadNotices&) = delete;

    // A record reporting to the board with a buffer of that many bytes,
    // held once for the caller.
    static Record* NewRecord(const std::shared_ptr<DownloadNotices>& notices, size_t bufferBytes);
    static void Hold(Record* record);
    static void Drop(Record* record);
    static char* Buffer(Record* record);

    // The request the download now waits on (null: none): the notices of
    // any other are dropped, and one noted before is forgotten.
    void SetAwaited(const Record* request);
    // Set by each completion of the awaited request (auto-reset).
    HANDLE Completed() const { return completed; }
    // The last completion noted: its WINHTTP_CALLBACK_STATUS_..., the bytes
    // it reports (available or read) and the error of a failed call.
    void Last(DWORD& status, DWORD& bytes, DWORD& error);

    // The status callback of every handle of the download (context: its
    // record). It calls nothing of WinHTTP.
    static void CALLBACK OnStatus(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information,
                                  DWORD length);

private:
    HANDLE completed;
    std::mutex mutex;
    const Record* awaited = nullptr;
    DWORD lastStatus = 0;
    DWORD lastBytes = 0;
    DWORD lastError = 0;
};
