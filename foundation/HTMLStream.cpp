#include "HTMLStream.h"

#include <cwchar>

favOut* pageStream = nullptr;

const wchar_t* const htmlWordTable[htmlWordCount] = {
    L"Content-type", L"Pragma", L"Location", L"Set-Cookie", L"text/html", L"text/plain", L"no-cache",
    L"AUTH_TYPE", L"CONTENT_LENGTH", L"CONTENT_TYPE", L"GATEWAY_INTERFACE", L"HTTP_ACCEPT",
    L"HTTP_ACCEPT_CHARSET", L"HTTP_ACCEPT_ENCODING", L"HTTP_ACCEPT_LANGUAGE", L"HTTP_CONNECTION",
    L"HTTP_COOKIE", L"HTTP_HOST", L"HTTP_REFERER", L"HTTP_USER_AGENT", L"PATH_INFO", L"PATH_TRANSLATED",
    L"QUERY_STRING", L"REDIRECT_REQUEST", L"REDIRECT_STATUS", L"REDIRECT_URL", L"REMOTE_ADDR",
    L"REMOTE_HOST", L"REMOTE_IDENT", L"REMOTE_USER", L"REQUEST_METHOD", L"SCRIPT_NAME", L"SERVER_NAME",
    L"SERVER_PORT", L"SERVER_PORT_SECURE", L"SERVER_PROTOCOL", L"SERVER_SOFTWARE",
    L"html", L"strong", L"a", L"href", L"p", L"head", L"br", L"body", L"blockquote", L"target", L"title",
    L"meta", L"b", L"font", L"code", L"mailto:", L"em", L"table", L"tr", L"td", L"div", L"center", L"select",
    L"form", L"option", L"img",
    L"shell\\open\\command", L"IEXPLORE", L"NETSCAPE",
};

namespace {

constexpr bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Bytes encoded before they are handed to the (buffered) file in one call.
constexpr size_t kChunkBytes = 1024;

}  // namespace

unsigned char* EncodeUtf8(unsigned char* out, uint32_t codePoint)
{
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = '?';
    if (codePoint < 0x80) {
        if (codePoint == '\n')
            *out++ = '\r';
        *out++ = static_cast<unsigned char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
        *out++ = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

bool VHTMLStream::WriteString(const VString& text)
{
    if (text.IsEmpty())
        return Write(nullptr);
    return Write(text.Buffer(), text.GetLength());
}

bool VHTMLStream::PutChar(wchar_t unit)
{
    if (unit == 0)
        return Write(nullptr);
    const wchar_t text[2] = {unit, 0};
    return Write(text, 1);
}

bool VHTMLStream::WriteStartTag(const wchar_t* tag, const wchar_t* attributes)
{
    bool ok = PutChar(L'<');
    ok = Write(tag) && ok;
    if (attributes) {
        ok = PutChar(L' ') && ok;
        ok = Write(attributes) && ok;
    }
    return PutChar(L'>') && ok;
}

bool VHTMLStream::WriteEmptyTag(const wchar_t* tag, const wchar_t* attributes)
{
    bool ok = PutChar(L'<');
    ok = Write(tag) && ok;
    if (attributes) {
        ok = PutChar(L' ') && ok;
        ok = Write(attributes) && ok;
    }
    return Write(L" />") && ok;
}

bool VHTMLStream::WriteEndTag(const wchar_t* tag)
{
    bool ok = Write(L"</");
    ok = Write(tag) && ok;
    return PutChar(L'>') && ok;
}

favOut::favOut(const wchar_t* filePath) : path(filePath)
{
    if (path && *path)
        file = _wfopen(path, L"wb");
    if (!file) {
        Fail();
        return;
    }
    static const unsigned char byteOrderMark[] = {0xEF, 0xBB, 0xBF};
    WriteBytes(byteOrderMark, sizeof byteOrderMark);
}

favOut::~favOut()
{
    if (file)
        Close();
}

bool favOut::WriteBytes(const unsigned char* bytes, size_t count)
{
    if (count == 0)
        return true;
    if (std::fwrite(bytes, 1, count, file) != count)
        return Fail();
    return true;
}

bool favOut::Write(const wchar_t* text, uint32_t count)
{
    if (!file)
        return Fail();
    if (!text)
        return true;
    // Never read past the text's NUL, whatever count says.
    const size_t units = count ? wcsnlen(text, count) : std::wcslen(text);

    unsigned char chunk[kChunkBytes + 8];
    unsigned char* end = chunk;
    bool ok = true;
    for (size_t i = 0; i < units; ++i) {
        const uint32_t unit = static_cast<uint16_t>(text[i]);
        if (pendingHighSurrogate) {
            const uint32_t high = static_cast<uint16_t>(pendingHighSurrogate);
            pendingHighSurrogate = 0;
            if (IsLowSurrogate(unit)) {
                end = EncodeUtf8(end, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
            end = EncodeUtf8(end, high);  // a lone high surrogate: "?"
        }
        if (IsHighSurrogate(unit))
            pendingHighSurrogate = static_cast<wchar_t>(unit);  // its partner may follow, even in the next write
        else
            end = EncodeUtf8(end, unit);
        if (static_cast<size_t>(end - chunk) >= kChunkBytes) {
            ok = WriteBytes(chunk, static_cast<size_t>(end - chunk)) && ok;
            end = chunk;
        }
    }
    ok = WriteBytes(chunk, static_cast<size_t>(end - chunk)) && ok;
    return ok;
}

bool favOut::Close()
{
    if (!file)
        return Fail();
    if (pendingHighSurrogate) {
        unsigned char bytes[4];
        unsigned char* end = EncodeUtf8(bytes, static_cast<uint16_t>(pendingHighSurrogate));
        pendingHighSurrogate = 0;
        WriteBytes(bytes, static_cast<size_t>(end - bytes));
    }
    if (std::ferror(file))
        Fail();
    if (std::fclose(file) != 0)
        Fail();
    file = nullptr;
    return !failed;
}
