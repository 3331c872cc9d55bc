// The update check: the maker's version list is read and the program's
// entry compared with the running version; a higher listed version offers
// the setup program in the "Update Available" box (template 900).
#pragma once

#include <windows.h>

#include <string>

#include "DialogSupport.h"
#include "PairList.h"
#include "VString.h"

// Orders two version texts such as "2.2.18 Gold": the dotted numbers at the
// start numerically (a missing number counts as 0, so 2.2 equals 2.2.0),
// then the rest (the edition word) as text without regard to case.
// Negative, 0 or positive, as wcscmp.
int CompareVersions(const wchar_t* left, const wchar_t* right);

// The string itself is the running product version.
class CheckUpdate : public VString {
public:
    CheckUpdate() = default;
    ~CheckUpdate() override = default;

    // Downloads the version list (key=value lines) and answers whether the
    // value of key (internalName when key is null; the first line of it
    // counts) is a higher version than the running one. Only that line is
    // kept, in pairs. When the list cannot be fetched or read, or holds no
    // version for the key, the answer is false and failureReason says why;
    // otherwise failureReason is empty.
    //
    // The list is read over http or https into memory on a thread of its
    // own, while this thread goes on dispatching its messages with
    // waitingWindow (when set) disabled; nothing of it is written to a file
    // or a cache, and nothing is decoded. The wait ends after timeLimit
    // milliseconds at most; the download's handles are then closed, which
    // ends its connection. Only a whole, unencoded answer with a success
    // status, of at most kMaxVersionListBytes, reached through at most
    // kMaxRedirects redirections (followed here, to http and https
    // addresses only), is read as the list; the reading stops as soon as
    // the answer breaks one of these, one byte past the largest list at
    // most. A WM_QUIT that comes meanwhile ends the wait (interrupted) and
    // is posted again.
    bool IsNewer(VString versionListAddress, const wchar_t* key);

    // A version list is a few lines. A larger download is no version list,
    // and reading it would hold up the window.
    static constexpr unsigned long long kMaxVersionListBytes = 1024 * 1024;
    // A server that holds the check longer is taken as not answering.
    static constexpr DWORD kTimeLimit = 30000;
    // More hops than this are a loop, not a list that moved.
    static constexpr int kMaxRedirects = 10;

    VCommandParameterPairList pairs;  // the key's line of the list, if any
    VString internalName;             // the program's "InternalName"
    VString failureReason;            // empty when the last check could be made
    HWND waitingWindow = nullptr;     // disabled while the list downloads
    DWORD timeLimit = kTimeLimit;     // milliseconds
    bool interrupted = false;         // the program is ending: a WM_QUIT came during the wait

private:
    bool Download(const VString& address, std::string& body);
};

// "Update Available": a link label (904) with the setup program's address.
class mDlgUpdate : public mLinkDialog {
public:
    mDlgUpdate();
    ~mDlgUpdate() override;

protected:
    // The link opens its address in the browser and ends the box with 5
    // (IDR_UPDATE_LINK_CLICKED), whether the browser opened or not.
    void OnLinkClicked() override;
};
