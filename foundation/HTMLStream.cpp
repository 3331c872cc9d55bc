/*
 * Turns UTF-16 page text into escaped HTML and UTF-8 bytes. EscapeUnits and
 * VHTMLStream::WriteEscaped share EntityFor and IsXmlCharacter, so the escaped copy and the
 * streamed form are made of the same units. The tag writers build markup from Write and PutChar
 * calls, and favOut's Write encodes each unit into the kept buffer through EncodeUtf8. HandOn
 * moves that buffer to the file, and Close settles the file by committing or discarding it. A high
 * surrogate can wait in pendingHighSurrogate from one Write call to the next.
 */
#include "HTMLStream.h"

#include <cstring>
#include <cwchar>

// Starts null; nothing in this file sets it.
favOut* pageStream = nullptr;

// Entries stand in HtmlWord order, so a word must be added at the same position in both. Too many
// initializers fail to compile, while too few leave null entries at the end.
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

}  // namespace

unsigned char* EncodeUtf8(unsigned char* out, uint32_t codePoint)
{
    // Invalid values become "?", so every result is a well-formed sequence of one to four bytes.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = '?';
    if (codePoint < 0x80) {
        // CR LF is the only two-byte output below 0x80.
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

bool IsXmlCharacter(wchar_t unit)
{
    // Below 0x20 only tab, LF and CR survive. Surrogate units are not filtered here.
    if (unit < 0x20)
        return unit == L'\t' || unit == L'\n' || unit == L'\r';
    return unit != 0xFFFE && unit != 0xFFFF;
}

namespace {

const wchar_t* EntityFor(wchar_t unit)
{
    // Only these four units change; a single quote is copied unchanged.
    switch (unit) {
    case L'&':
        return L"&amp;";
    case L'"':
        return L"&quot;";
    case L'<':
        return L"&lt;";
    case L'>':
        return L"&gt;";
    default:
        return nullptr;
    }
}

// One pass to size the result, one allocation, one pass to fill it.
VString EscapeUnits(const wchar_t* text, uint32_t length)
{
    VString result;
    if (text == nullptr || length == 0)
        return result;

    // Held in 64 bits so that texts full of entities cannot overflow the count before the size
    // check.
    uint64_t escapedLength = 0;
    bool changed = false;
    for (uint32_t i = 0; i < length; ++i) {
        if (const wchar_t* entity = EntityFor(text[i])) {
            escapedLength += std::wcslen(entity);
            changed = true;
        } else if (IsXmlCharacter(text[i])) {
            ++escapedLength;
        } else {
            changed = true;
        }
    }
    // Nothing escaped or dropped gives a plain copy with no second pass. When every unit is
    // dropped, escapedLength stays 0 and the result is empty.
    if (!changed) {
        result.Assign(text, length);
        return result;
    }
    // The text type's sizes are 32-bit byte counts.
    if (escapedLength == 0 || (escapedLength + 1) * sizeof(wchar_t) > UINT32_MAX)
        return result;

    VMemoryBlock block;
    // One extra unit holds the terminating NUL written after the fill loop.
    auto* out = static_cast<wchar_t*>(block.Allocate(static_cast<uint32_t>((escapedLength + 1) * sizeof(wchar_t))));
    if (out == nullptr)
        return result;
    for (uint32_t i = 0; i < length; ++i) {
        if (const wchar_t* entity = EntityFor(text[i])) {
            while (*entity)
                *out++ = *entity++;
        } else if (IsXmlCharacter(text[i])) {
            *out++ = text[i];
        }
    }
    *out = 0;
    result.TakeOver(block);
    return result;
}

}  // namespace

VString EscapeHtml(const VString& text)
{
    return EscapeUnits(text.Buffer(), text.GetLength());
}

VString EscapeHtmlCopy(VString text)
{
    return EscapeHtml(text);
}

VString EscapeHtml(const wchar_t* text)
{
    return EscapeUnits(text, text ? static_cast<uint32_t>(std::wcslen(text)) : 0);
}

VString EscapeHtml(const wchar_t* text, uint32_t count)
{
    // The length is the smaller of count and the distance to the first NUL.
    return EscapeUnits(text, text ? static_cast<uint32_t>(wcsnlen(text, count)) : 0);
}

namespace {

// XML 1.0 (Fifth Edition), productions [4] and [4a].
bool IsNameChar(uint32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    if (c == ':' || c == '_' || c == '-' || c == '.' || c == 0xB7)
        return true;
    // Below 0xC0, only the ASCII letters, digits and marks above and 0xB7 qualify.
    if (c < 0xC0)
        return false;
    return c != 0xD7 && c != 0xF7 && (c <= 0x37D || c >= 0x37F) &&
           (c <= 0x1FFF || c == 0x200C || c == 0x200D || c == 0x203F || c == 0x2040 ||
            (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
            (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF));
}

bool IsXmlSpace(uint32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

bool IsNameTokenValue(const VString& text)
{
    const wchar_t* units = text.Buffer();
    const uint32_t length = text.GetLength();
    bool spaceSeen = false;  // after a NameChar: only more white space may follow
    bool tokenSeen = false;
    for (uint32_t i = 0; i < length; ++i) {
        uint32_t c = static_cast<uint16_t>(units[i]);
        if (!IsXmlCharacter(units[i]))
            continue;  // dropped when written
        // A pair counts as one code point. Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
        // = 0x1F600.
        if (IsHighSurrogate(c) && i + 1 < length && IsLowSurrogate(static_cast<uint16_t>(units[i + 1])))
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16_t>(units[++i]) - 0xDC00);
        if (IsXmlSpace(c)) {
            // Space before any name character leaves spaceSeen false, so leading white space is
            // allowed. Space after one forbids any later name character.
            spaceSeen = tokenSeen;
            continue;
        }
        // A lone surrogate is written as "?", an entity starts with "&":
        // neither is a NameChar.
        if (spaceSeen || !IsNameChar(c))
            return false;
        tokenSeen = true;
    }
    // An empty or all-space text is not a token.
    return tokenSeen;
}

bool VHTMLStream::WriteEscaped(const wchar_t* text, uint32_t count)
{
    if (text == nullptr)
        return Write(nullptr);
    const size_t units = count ? wcsnlen(text, count) : std::wcslen(text);
    bool ok = true;
    size_t run = 0;  // start of the units not written yet
    for (size_t i = 0; i < units; ++i) {
        const wchar_t* entity = EntityFor(text[i]);
        if (entity == nullptr && IsXmlCharacter(text[i]))
            continue;
        // Plain units since the last special one are written as one run. For example, "a<b" writes
        // "a", "&lt;", "b".
        if (i > run)
            ok = Write(text + run, static_cast<uint32_t>(i - run)) && ok;
        if (entity != nullptr)
            ok = Write(entity) && ok;
        run = i + 1;
    }
    if (units > run)
        ok = Write(text + run, static_cast<uint32_t>(units - run)) && ok;
    return ok;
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
    // Each step is evaluated before "&& ok", so later pieces are still written after a failure,
    // and the result reports any failure.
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
    // Without a usable path or file the stream stays failed and unopened, and each later Write
    // fails.
    if (!path || !*path || !file.Open(path)) {
        Fail();
        return;
    }
    static const unsigned char byteOrderMark[] = {0xEF, 0xBB, 0xBF};
    // The mark sits in the kept buffer and reaches the file at the first HandOn.
    WriteBytes(byteOrderMark, sizeof byteOrderMark);
}

favOut::~favOut()
{
    if (file.IsOpen())
        Close();
}

bool favOut::WriteBytes(const unsigned char* bytes, size_t count)
{
    bool ok = true;
    while (count > 0) {
        // A full buffer is handed on before copying. For example, 20000 bytes into an empty buffer
        // go as 16384, a hand-on, then 3616.
        if (keptBytes == kKeptBytes)
            ok = HandOn() && ok;
        const size_t room = kKeptBytes - keptBytes;
        const size_t piece = count < room ? count : room;
        std::memcpy(kept + keptBytes, bytes, piece);
        keptBytes += piece;
        bytes += piece;
        count -= piece;
    }
    return ok;
}

bool favOut::HandOn()
{
    const size_t count = keptBytes;
    // The count is cleared before writing, so bytes a failed write lost are dropped, not retried.
    keptBytes = 0;
    if (count == 0 || !file.IsOpen())
        return true;
    if (!file.Write(kept, count))
        return Fail();
    return true;
}

void favOut::Flush()
{
    HandOn();
}

bool favOut::Write(const wchar_t* text, uint32_t count)
{
    // The check comes before the null test, so even a null text fails on a stream without a file.
    if (!file.IsOpen())
        return Fail();
    if (!text)
        return true;
    // Never read past the text's NUL, whatever count says.
    const size_t units = count ? wcsnlen(text, count) : std::wcslen(text);

    bool ok = true;
    for (size_t i = 0; i < units; ++i) {
        // Room for what one unit can give: 4 bytes at most (a pair's
        // sequence, or a held-back lone surrogate's "?" and 3 bytes).
        if (kKeptBytes - keptBytes < 4)
            ok = HandOn() && ok;
        // Most of a page is ASCII other than line feeds: one byte each.
        if (!pendingHighSurrogate && text[i] < 0x80 && text[i] != L'\n') {
            kept[keptBytes++] = static_cast<unsigned char>(text[i]);
            continue;
        }
        unsigned char* const start = kept + keptBytes;
        unsigned char* end = start;
        const uint32_t unit = static_cast<uint16_t>(text[i]);
        if (pendingHighSurrogate) {
            const uint32_t high = static_cast<uint16_t>(pendingHighSurrogate);
            pendingHighSurrogate = 0;
            if (IsLowSurrogate(unit)) {
                end = EncodeUtf8(end, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                keptBytes += static_cast<size_t>(end - start);
                continue;
            }
            // The waiting unit was not followed by a low surrogate, so it becomes "?" and the
            // current unit is then handled on its own.
            end = EncodeUtf8(end, high);  // a lone high surrogate: "?"
        }
        if (IsHighSurrogate(unit))
            pendingHighSurrogate = static_cast<wchar_t>(unit);  // its partner may follow, even in the next write
        else
            end = EncodeUtf8(end, unit);
        keptBytes += static_cast<size_t>(end - start);
    }
    return ok;
}

bool favOut::Close()
{
    if (!file.IsOpen())
        return Fail();
    // A high surrogate still waiting at the end has no partner, so it is written as "?".
    if (pendingHighSurrogate) {
        unsigned char bytes[4];
        unsigned char* end = EncodeUtf8(bytes, static_cast<uint16_t>(pendingHighSurrogate));
        pendingHighSurrogate = 0;
        WriteBytes(bytes, static_cast<size_t>(end - bytes));
    }
    HandOn();
    // failed includes every earlier write or hand-on failure, so a single failure discards the
    // whole file.
    if (failed)
        file.Discard();
    else if (!file.Commit())
        Fail();
    return !failed;
}
