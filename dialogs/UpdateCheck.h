// The update check: the maker's version list is read and the program's
// entry compared with the running version; a higher listed version offers
// the setup program in the "Update Available" box (template 900).
#pragma once

#include <windows.h>

#include <string>

#include "DialogSupport.h"
#include "PairList.h"
#include "VString.h"
#include "VersionListDownload.h"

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
    // kept, in pairs. When the list cannot be fetched or read, holds no
    // version for the key, or one without the running version's whole form
    // (its numbers and its edition: a list cut short), the answer is false
    // and failureReason says why; otherwise failureReason is empty.
    //
    // The list is read as VersionListDownload reads it, while this thread
    // goes on dispatching its messages with waitingWindow (when set)
    // disabled and the wait cursor over it. The wait ends after timeLimit
    // milliseconds at most; the download is then given up, which ends its
    // connection. A WM_QUIT that comes meanwhile ends the wait
    // (interrupted) and is posted again.
    bool IsNewer(VString versionListAddress, const wchar_t* key);

    static constexpr unsigned long long kMaxVersionListBytes = VersionListDownload::kMaxBytes;
    // A server that holds the check longer is taken as not answering.
    static constexpr DWORD kTimeLimit = 30000;
    static constexpr int kMaxRedirects = VersionListDownload::kMaxRedirects;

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
