#include "UpdateCheck.h"

#include <windows.h>
#include <ole2.h>
#include <urlmon.h>

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "ConfigurationFile.h"
#include "Ddx.h"
#include "DialogSupport.h"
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
    OleSession ole;
    wchar_t buffer[MAX_PATH + 1] = {};
    const HRESULT result = URLDownloadToCacheFileW(nullptr, address.String(), buffer, MAX_PATH + 1, 0, nullptr);
    buffer[MAX_PATH] = L'\0';
    if (result != S_OK) {
        wchar_t reason[128] = {};
        swprintf(reason, 128, L"The version list could not be downloaded (error 0x%08lX).",
                 static_cast<unsigned long>(result));
        failureReason.Assign(reason);
        return false;
    }
    // An empty name would make the reader take the program's own settings file.
    cacheFile.Assign(buffer);
    if (cacheFile.IsEmpty())
        failureReason.Assign(L"The version list could not be read.");
    return !cacheFile.IsEmpty();
}

bool CheckUpdate::IsNewer(VString versionListAddress, const wchar_t* key)
{
    failureReason.Clear();
    pairs.DeleteAll();
    VString cacheFile;
    if (!Download(versionListAddress, cacheFile))
        return false;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(cacheFile.Buffer(), GetFileExInfoStandard, &data)) {
        failureReason.Assign(L"The version list could not be read.");
        return false;
    }
    const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (size > kMaxVersionListBytes) {
        failureReason.Assign(L"The version list is larger than 1 MB.");  // kMaxVersionListBytes
        return false;
    }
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
