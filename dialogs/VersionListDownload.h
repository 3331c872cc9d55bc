// The version list's download: an http or https address read into memory
// on a thread of its own, within bounds of time, size and redirections.
#pragma once

#include <windows.h>

#include <memory>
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
    // one byte past the largest list at most. Nothing is written to a file
    // or a cache, and each connection is closed as soon as it has served.
    bool Start(const std::wstring& address, DWORD milliseconds);

    // An event set once the download has ended and its connections are
    // closed; the results below may be read from then on.
    HANDLE Ended() const;
    Outcome GetOutcome() const;
    std::string TakeBody();
    std::wstring Refusal() const;  // why what arrived is no list

    // The waiting side gives the download up: its thread closes its
    // connection at once and ends; no result is read after this, and no
    // state of it reaches another download.
    void Stop();

private:
    std::shared_ptr<struct ListDownload> download;
};
