/*
 * Decides, without making any connection, whether the version list's download may go on. An
 * address is cracked into a Target or refused, a redirection is resolved against the address it
 * came from, and the Content-Encoding and Content-Length headers and each count of bytes ready are
 * checked. Each check returns an empty string when it passes and a message for the user when it
 * does not. The length LengthRefusal announces is what ReadyRefusal measures against.
 */
#include "HttpRules.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstdarg>
#include <cwchar>

#include "VersionListDownload.h"

namespace HttpRules {

const wchar_t kTooLarge[] = L"The version list is larger than 1 MB.";  // kMaxBytes

namespace {

// Server texts quoted in a message (status texts, encodings) are cut there.
constexpr size_t kQuotedText = 64;

// The elements of a header's comma-separated list, without the blanks
// around them; empty elements do not count.
std::vector<std::wstring> ListElements(const std::wstring& value)
{
    std::vector<std::wstring> elements;
    size_t start = 0;
    for (;;) {
        // min turns a missing comma into the end of the text. For example, " gzip , identity"
        // gives "gzip" (first 1, last 4, before the comma at 6) and then "identity"; "a,," gives
        // only "a".
        const size_t end = std::min(value.find(L',', start), value.size());
        const size_t first = value.find_first_not_of(L" \t", start);
        if (first < end)
            elements.push_back(value.substr(first, value.find_last_not_of(L" \t", end - 1) - first + 1));
        if (end == value.size())
            return elements;
        start = end + 1;
    }
}

bool AllDigits(const std::wstring& text)
{
    return !text.empty() && text.find_first_not_of(L"0123456789") == std::wstring::npos;
}

// A number of digits; one far past any bound when it has more than fit.
unsigned long long Number(const std::wstring& digits)
{
    // Leading zeros are skipped, so "00080" counts as two digits. Nineteen digits always fit an
    // unsigned 64-bit value; longer ones give ~0ull - 1, which is past every bound yet never equal
    // to kNoLength.
    const size_t first = std::min(digits.find_first_not_of(L'0'), digits.size());
    return digits.size() - first > 19 ? ~0ull - 1 : wcstoull(digits.c_str(), nullptr, 10);
}

// False with the system's error when it is no http or https address.
bool Crack(const std::wstring& address, Target& target)
{
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 with no buffer makes WinHttpCrackUrl point each part into address instead of
    // copying it, so each part must be read with its length.
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(address.c_str(), static_cast<DWORD>(address.size()), 0, &parts))
        return false;
    // An address without a host is reported with the error of an invalid one, so AddressRefusal
    // treats it as not http or https.
    if (!parts.lpszHostName || parts.dwHostNameLength == 0) {
        SetLastError(ERROR_WINHTTP_INVALID_URL);
        return false;
    }
    target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    target.port = parts.nPort;
    target.path.clear();
    if (parts.lpszUrlPath)
        target.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo)
        target.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    // When there is no '#', the path stays whole; an address with neither path nor query asks for
    // "/".
    target.path = target.path.substr(0, target.path.find(L'#'));
    if (target.path.empty())
        target.path = L"/";
    return true;
}

// The port as the address writes it ("" when it names none).
std::wstring PortText(const std::wstring& address)
{
    const size_t scheme = address.find(L"://");
    if (scheme == std::wstring::npos)
        return std::wstring();
    const size_t start = scheme + 3;
    std::wstring authority = address.substr(start, address.find_first_of(L"/?#", start) - start);
    authority.erase(0, authority.rfind(L'@') + 1);  // user and password
    const size_t colon = authority.find(L':', authority.rfind(L']') + 1);
    return colon == std::wstring::npos ? std::wstring() : authority.substr(colon + 1);
}

}  // namespace

std::wstring Format(const wchar_t* format, ...)
{
    wchar_t text[256] = {};
    va_list arguments;
    va_start(arguments, format);
    vswprintf(text, 256, format, arguments);
    va_end(arguments);
    return text;
}

std::wstring Quoted(const std::wstring& text)
{
    std::wstring quoted;
    for (wchar_t unit : text) {
        if (quoted.size() == kQuotedText)
            break;
        // Control units become blanks and at most 64 units are kept before trimming, so
        // "\r\nOK\r\n" becomes "OK" and blanks alone give "".
        quoted += unit < 0x20 || unit == 0x7F ? L' ' : unit;
    }
    const size_t first = quoted.find_first_not_of(L' ');
    if (first == std::wstring::npos)
        return std::wstring();
    return quoted.substr(first, quoted.find_last_not_of(L' ') - first + 1);
}

std::wstring AddressRefusal(const std::wstring& address, bool redirected, Target& target)
{
    if (Crack(address, target))
        return std::wstring();
    const DWORD error = GetLastError();
    const std::wstring port = PortText(address);
    // The port is named as out of range only when it is all digits; because Number caps its
    // result, a 30-digit port still exceeds 65535.
    if (error != ERROR_WINHTTP_UNRECOGNIZED_SCHEME && AllDigits(port) && Number(port) > 65535)
        return redirected ? Format(L"The server redirected the request to a port out of range (%ls).",
                                   Quoted(port).c_str())
                          : Format(L"The version list could not be downloaded (port %ls out of range).",
                                   Quoted(port).c_str());
    return redirected ? L"The server redirected the request to an address that is not http or https."
                      : L"The version list could not be downloaded (not an http or https address).";
}

std::wstring Combine(const std::wstring& base, const std::wstring& location)
{
    DWORD size = static_cast<DWORD>(base.size() + location.size() + 64);
    std::wstring combined(size, L'\0');
    HRESULT result = UrlCombineW(base.c_str(), location.c_str(), &combined[0], &size, 0);
    // On E_POINTER, size holds the length needed, so the second call gets room for that plus a
    // terminator; after success, size holds the units written.
    if (result == E_POINTER) {
        combined.assign(size + 1, L'\0');
        size = static_cast<DWORD>(combined.size());
        result = UrlCombineW(base.c_str(), location.c_str(), &combined[0], &size, 0);
    }
    if (FAILED(result))
        return std::wstring();
    combined.resize(size);
    return combined;
}

bool IsRedirection(DWORD status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::wstring EncodingRefusal(const std::vector<std::wstring>& headers)
{
    const wchar_t* unnamed = L"The server sent the version list in an encoding it did not name.";
    for (const std::wstring& header : headers) {
        const std::vector<std::wstring> names = ListElements(header);
        // A header with no elements, being empty or only commas, names no encoding.
        if (names.empty())
            return unnamed;
        for (const std::wstring& name : names) {
            // identity is skipped; the first other name refuses the answer, so "identity, gzip"
            // gives "encoded (gzip)".
            if (_wcsicmp(name.c_str(), L"identity") == 0)
                continue;
            const std::wstring shown = Quoted(name);
            return shown.empty() ? unnamed : Format(L"The server sent the version list encoded (%ls).", shown.c_str());
        }
    }
    return std::wstring();
}

std::wstring LengthRefusal(const std::vector<std::wstring>& headers, unsigned long long& announced)
{
    // Set first, so with no headers, or only empty ones, announced stays kNoLength.
    announced = kNoLength;
    for (const std::wstring& header : headers) {
        for (const std::wstring& value : ListElements(header)) {
            if (!AllDigits(value))
                return L"The server sent an invalid length for the version list.";
            // Repeats of one number are accepted: "10, 10" announces 10, while "10, 12" is
            // refused.
            if (announced != kNoLength && Number(value) != announced)
                return L"The server sent two different lengths for the version list.";
            announced = Number(value);
        }
    }
    return std::wstring();
}

std::wstring ReadyRefusal(unsigned long long ready, unsigned long long read, unsigned long long announced)
{
    if (announced != kNoLength) {
        // For example, announced 100 and read 60 leave 40, so 50 ready is refused; having read
        // past the announced length leaves 0.
        const unsigned long long left = announced > read ? announced - read : 0;
        return ready <= left ? std::wstring()
                             : Format(L"The server's answer is broken (%llu bytes reported ready, at most %llu to "
                                      L"come).",
                                      ready, left);
    }
    // With no length announced, what is ready counts against the largest
    // list, however much the server claims.
    constexpr unsigned long long most = VersionListDownload::kMaxBytes + 1;
    // min keeps the subtraction from wrapping: once read reaches most, only 0 bytes ready passes.
    return ready <= most - std::min(read, most) ? std::wstring() : kTooLarge;
}

}  // namespace HttpRules
