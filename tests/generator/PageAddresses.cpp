#include "PageAddresses.h"

#include <windows.h>

#include <cstring>

namespace {

// The values that follow each marker up to the end mark.
std::vector<std::string> ValuesAfter(const std::string& page, const std::string& marker, const std::string& end)
{
    std::vector<std::string> values;
    // The next search starts one past the last hit, so overlapping markers each count; a value
    // with no end mark runs to the end of the page.
    for (size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at + 1)) {
        const size_t start = at + marker.size();
        values.push_back(page.substr(start, page.find(end, start) - start));
    }
    return values;
}

enum class Quoting { Attribute, Css, Script };

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The address as the browser reads it out of its quoting: entities of an
// attribute, "\5C " escapes of a style sheet string, "\\" and "\xNN" of a
// script string (the page's escapes stand for ASCII only).
std::string Unquoted(const std::string& text, Quoting quoting)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (quoting == Quoting::Attribute && text[i] == '&') {
            static const char* const entities[][2] = {{"&amp;", "&"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}};
            const char* character = "&";
            for (const auto& entity : entities) {
                if (text.compare(i, std::strlen(entity[0]), entity[0]) == 0) {
                    character = entity[1];
                    // Steps over the whole entity; an "&" that starts none of the four is kept as
                    // it stands.
                    i += std::strlen(entity[0]) - 1;
                    break;
                }
            }
            out += character;
        } else if (quoting == Quoting::Css && text[i] == '\\') {
            size_t end = i + 1;
            // A style sheet escape holds up to six hex digits; with none, the next character is
            // taken literally, so "\"" reads as a quote.
            while (end < text.size() && end < i + 7 && IsHexDigit(text[end]))
                ++end;
            if (end == i + 1) {
                out += text[++i];
                continue;
            }
            out += static_cast<char>(std::stoi(text.substr(i + 1, end - i - 1), nullptr, 16));
            // One blank after the digits ends the escape and is dropped: "\5C x" reads as a
            // backslash followed by "x".
            i = (end < text.size() && text[end] == ' ') ? end : end - 1;
        } else if (quoting == Quoting::Script && text[i] == '\\' && i + 1 < text.size()) {
            if (text[i + 1] == 'x' && i + 3 < text.size()) {
                // "\xNN" always takes exactly two digits; i then rests on the second, and the loop
                // steps past it.
                out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else {
                out += text[++i];
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

std::wstring Decoded(const std::string& address)
{
    std::string bytes;
    for (size_t i = 0; i < address.size(); ++i) {
        // Escapes become bytes first, so a sequence such as "%C3%A9" is decoded as UTF-8 into one
        // character.
        if (address[i] == '%' && i + 2 < address.size()) {
            bytes += static_cast<char>(std::stoi(address.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            bytes += address[i];
        }
    }
    std::wstring text(bytes.size(), L'\0');
    // Each UTF-16 unit needs at least one byte, so the byte count is room enough; a failed
    // conversion returns 0 and leaves the text empty.
    text.resize(static_cast<size_t>(
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], static_cast<int>(text.size()))));
    for (wchar_t& unit : text) {
        if (unit == L'/')
            unit = L'\\';
    }
    return text;
}

bool IsDrive(const std::wstring& path)
{
    return path.size() >= 2 && iswalpha(path[0]) && path[1] == L':';
}

}  // namespace

std::vector<std::string> LocalAddresses(const std::string& pageText)
{
    std::vector<std::string> addresses;
    const struct {
        const char* marker;
        const char* end;
        Quoting quoting;
    } places[] = {
        {"src=\"", "\"", Quoting::Attribute},
        {"href=\"", "\"", Quoting::Attribute},
        {"url(\"", "\"", Quoting::Css},
        {".src = \"", "\";", Quoting::Script},
    };
    for (const auto& place : places) {
        for (const std::string& value : ValuesAfter(pageText, place.marker, place.end)) {
            const std::string address = Unquoted(value, place.quoting);
            if (address.compare(0, 7, "http://") != 0 && address != "#0")
                addresses.push_back(address);
        }
    }
    return addresses;
}

std::wstring PathOfAddress(const std::string& typedAddress, const std::wstring& page)
{
    // A browser ends the path at a fragment or a query.
    const std::string address = typedAddress.substr(0, typedAddress.find_first_of("#?"));
    const std::wstring path = Decoded(address);
    if (address.compare(0, 8, "file:///") == 0)
        return path.substr(8);
    if (address.compare(0, 7, "file://") == 0) {
        // "\\server\share\...": a host name holds none of these, and a
        // server alone is no file.
        const std::string host = address.substr(7, address.find('/', 7) - 7);
        // Dropping "file:" leaves "\\server\share..."; a backslash after the server is needed for
        // a share.
        const std::wstring unc = path.substr(5);
        const bool share = unc.find(L'\\', 2) != std::wstring::npos;
        return host.find_first_of("%?#\\:@[]<>|^ ") == std::string::npos && share ? unc : L"";
    }
    // The browser opens the page by its plain path.
    std::wstring pagePath = page;
    if (pagePath.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        pagePath = L"\\\\" + pagePath.substr(8);
    else if (pagePath.compare(0, 4, L"\\\\?\\") == 0)
        pagePath = pagePath.substr(4);
    const size_t colon = address.find(':');
    // A colon before the first slash or backslash, such as a scheme or a drive letter, gives no
    // path.
    if (colon != std::string::npos && colon < address.find_first_of("/\\"))
        return L"";
    if (!path.empty() && path[0] == L'\\') {
        std::wstring root;
        // A root-relative address keeps only the page's drive or "\\server": "/img/a.png" beside
        // "C:\out\links.htm" gives "C:\img\a.png".
        if (IsDrive(pagePath))
            root = pagePath.substr(0, 2);
        else if (pagePath.compare(0, 2, L"\\\\") == 0)
            root = pagePath.substr(0, pagePath.find(L'\\', 2));
        return root + path;
    }
    // Relative to the page's folder: "img\a.png" beside "C:\out\links.htm" gives
    // "C:\out\img\a.png".
    return pagePath.substr(0, pagePath.rfind(L'\\') + 1) + path;
}

std::string PictureAddressNear(const std::string& page, const std::string& marker, bool before)
{
    const size_t at = page.find(marker);
    if (at == std::string::npos)
        return std::string();
    const std::string src = "src=\"";
    // The backward search starts at the marker itself, so a src starting there also counts.
    const size_t start = before ? page.rfind(src, at) : page.find(src, at);
    if (start == std::string::npos)
        return std::string();
    return page.substr(start + src.size(), page.find('"', start + src.size()) - start - src.size());
}
