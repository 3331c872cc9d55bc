// The update check: the maker's version list is downloaded and the program's
// entry compared with the running version; a higher listed version offers
// the setup program in the "Update Available" box (template 900).
#pragma once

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
    // kept, in pairs. When the list cannot be fetched or read, is larger
    // than kMaxVersionListBytes, or holds no version for the key, the answer
    // is false and failureReason says why; otherwise failureReason is empty.
    bool IsNewer(VString versionListAddress, const wchar_t* key);

    // A version list is a few lines. A larger download is no version list,
    // and reading it would hold up the window.
    static constexpr unsigned long long kMaxVersionListBytes = 1024 * 1024;

    VCommandParameterPairList pairs;  // the key's line of the list, if any
    VString internalName;             // the program's "InternalName"
    VString failureReason;            // empty when the last check could be made

private:
    bool Download(const VString& address, VString& cacheFile);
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
