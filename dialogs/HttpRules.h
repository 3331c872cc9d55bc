// The rules by which the version list's download takes an address and the
// head and counts of an answer. Pure functions: no connection is made.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <string>
#include <vector>

namespace HttpRules {

// No Content-Length was announced.
constexpr unsigned long long kNoLength = ~0ull;

// The answer holds more than VersionListDownload::kMaxBytes.
extern const wchar_t kTooLarge[];

std::wstring Format(const wchar_t* format, ...);
// A server's text as a message may quote it: one line, printable, short.
std::wstring Quoted(const std::wstring& text);

// An http or https address in the parts a request is made of.
struct Target {
    bool secure = false;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path;  // with the query, without a fragment
};

// Why the address cannot be asked for the list ("" when it can, with the
// target filled in). `redirected`: a server sent it.
std::wstring AddressRefusal(const std::wstring& address, bool redirected, Target& target);
// The address a redirection leads to, relative ones taken from `base`.
std::wstring Combine(const std::wstring& base, const std::wstring& location);
bool IsRedirection(DWORD status);

// Why an answer with these Content-Encoding headers is no list: nothing
// here decodes a body. "" when every one names identity alone.
std::wstring EncodingRefusal(const std::vector<std::wstring>& headers);
// The length that Content-Length headers announce (kNoLength when none
// does); "" or why they cannot be taken: every value must be the same number.
std::wstring LengthRefusal(const std::vector<std::wstring>& headers, unsigned long long& announced);
// Why a count of bytes reported ready, with `read` bytes of the body read,
// cannot be taken; "" when it can. No more can follow than the announced
// length leaves (a broken answer), and with none announced nothing is read
// past one byte beyond the largest list (too large).
std::wstring ReadyRefusal(unsigned long long ready, unsigned long long read, unsigned long long announced);

}  // namespace HttpRules
