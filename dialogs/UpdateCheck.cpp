#include "UpdateCheck.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"  // VWaitCursor
#include "ConfigurationFile.h"
#include "Ddx.h"
#include "DialogSupport.h"
#include "HttpRules.h"
#include "VersionListDownload.h"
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

// Whether the listed version has the running version's whole form: as many
// numbers, and the same edition ("2.2.18 Gold"). A list cut short within
// the value ("2.", "2.2.1") has not, though its transport may end as if
// whole. With no running version known, any value that starts with a number
// is a version.
bool HasRunningForm(const wchar_t* listed, const wchar_t* running)
{
    const VersionParts a = SplitVersion(listed);
    const VersionParts b = SplitVersion(running);
    if (a.numbers.empty())
        return false;
    return b.numbers.empty() ||
           (a.numbers.size() == b.numbers.size() && _wcsicmp(a.rest.c_str(), b.rest.c_str()) == 0);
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

// The wait cursor over a window while it lives. The window is disabled
// meanwhile, and a disabled window answers the WM_SETCURSOR of a mouse
// moving over it with the arrow: the wait cursor follows each such answer.
class WaitCursorOver {
public:
    explicit WaitCursorOver(HWND shown) : previous(window)
    {
        window = shown;
        hook = SetWindowsHookExW(WH_CALLWNDPROCRET, AfterMessage, nullptr, GetCurrentThreadId());
    }
    ~WaitCursorOver()
    {
        if (hook)
            UnhookWindowsHookEx(hook);
        window = previous;
    }
    WaitCursorOver(const WaitCursorOver&) = delete;
    WaitCursorOver& operator=(const WaitCursorOver&) = delete;

private:
    static LRESULT CALLBACK AfterMessage(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (code == HC_ACTION && call->message == WM_SETCURSOR && window &&
            (call->hwnd == window || IsChild(window, call->hwnd)))
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static HWND window;  // the one whose cursor is set, on this (the window's) thread
    HWND previous;
    HHOOK hook = nullptr;
    VWaitCursor shown;  // the wait cursor now, the one before it back at the end
};
HWND WaitCursorOver::window = nullptr;

// Dispatches this thread's messages until `done` is set or the time is up,
// with `window` disabled and the wait cursor over it meanwhile. True when
// `done` was set. A WM_QUIT ends the wait and is posted again (interrupted).
bool WaitDispatching(HANDLE done, DWORD milliseconds, HWND window, bool& interrupted)
{
    HWND focus = GetFocus();
    const bool disabled = window && IsWindow(window) && !EnableWindow(window, FALSE);
    std::unique_ptr<WaitCursorOver> cursor(disabled ? new WaitCursorOver(window) : nullptr);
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
    cursor.reset();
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
    VersionListDownload download;
    if (!download.Start(address.String(), timeLimit)) {
        failureReason.Assign(download.Refusal().c_str());
        return false;
    }
    const bool finished = WaitDispatching(download.Ended(), timeLimit, waitingWindow, interrupted);
    const std::wstring timeUp = L"The version list did not arrive within " +
                                std::to_wstring((timeLimit + 999) / 1000) + L" seconds.";
    if (!finished) {
        download.Stop();
        failureReason.Assign(interrupted ? L"The check was interrupted." : timeUp.c_str());
        return false;
    }
    switch (download.GetOutcome()) {
    case VersionListDownload::Outcome::Read:
        body = download.TakeBody();
        return true;
    case VersionListDownload::Outcome::TimedOut:
        failureReason.Assign(timeUp.c_str());
        return false;
    case VersionListDownload::Outcome::Refused:
        break;
    }
    failureReason.Assign(download.Refusal().c_str());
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
    if (!entry || entry->value.IsEmpty()) {
        failureReason.Assign(L"The version list holds no version of this program.");
        return false;
    }
    if (!HasRunningForm(entry->value.Buffer(), Buffer())) {
        const std::wstring listed = HttpRules::Quoted(entry->value.String());
        failureReason.Assign(
            HttpRules::Format(L"The version list could not be read (\"%ls\" is no whole version).", listed.c_str())
                .c_str());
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
