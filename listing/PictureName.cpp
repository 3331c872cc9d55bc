#include "PictureName.h"

#include <cstdint>
#include <cwchar>

#include "HTMLStream.h"
#include "Path.h"

namespace {

bool StaysInLinkPath(wchar_t unit)
{
    if ((unit >= L'a' && unit <= L'z') || (unit >= L'A' && unit <= L'Z') || (unit >= L'0' && unit <= L'9'))
        return true;
    return unit != 0 && std::wcschr(L"\\/-._~!$&'()*+,;=:@", unit) != nullptr;
}

// The code point that starts at text[i]; i moves past it.
uint32_t NextCodePoint(const wchar_t* text, size_t& i)
{
    const uint32_t unit = static_cast<uint16_t>(text[i++]);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        const uint32_t low = static_cast<uint16_t>(text[i]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            ++i;
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        return 0xFFFD;
    }
    return (unit >= 0xDC00 && unit <= 0xDFFF) ? 0xFFFD : unit;
}

void AppendPercentByte(VString& out, unsigned byte)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    out.AppendChar(L'%');
    out.AppendChar(digits[byte >> 4]);
    out.AppendChar(digits[byte & 0xF]);
}

bool IsSeparator(wchar_t unit)
{
    return unit == L'\\' || unit == L'/';
}

}  // namespace

VString PictureName(const wchar_t* path)
{
    VString name;
    if (!path || !*path)
        return name;
    VPathParser parts;
    parts.Parse(path);
    if (!parts.name.IsEmpty()) {
        name.Assign(parts.name);
        name.Append(parts.extension.Buffer());
    }
    return name;
}

VString ChoosePictureName(bool overrideImage, const VString& userPicture, const wchar_t* standardFile)
{
    if (overrideImage && !userPicture.IsEmpty()) {
        VString name = PictureName(userPicture.Buffer());
        if (!name.IsEmpty())
            return name;
    }
    return VString(standardFile);
}

VString PictureAddress(const VString& folder, const VString& fileName)
{
    VString address;
    if (!folder.IsEmpty()) {
        address.Assign(folder);
        address.AppendChar(L'/');
    }
    address.Append(fileName.Buffer());
    return IsAbsoluteWindowsPath(address.Buffer()) ? FileUrl(address.Buffer()) : address;
}

bool IsAbsoluteWindowsPath(const wchar_t* path)
{
    if (path == nullptr || path[0] == 0)
        return false;
    const wchar_t first = path[0];
    const bool letter = (first >= L'a' && first <= L'z') || (first >= L'A' && first <= L'Z');
    const bool drive = letter && path[1] == L':' && IsSeparator(path[2]);
    const bool server = IsSeparator(first) && IsSeparator(path[1]);
    return drive || server;
}

VString FileUrl(const wchar_t* path)
{
    VString slashed(path);
    slashed.ReplaceChar(L'\\', L'/');
    // "file:" + "//server/share" names the server; a drive needs the empty
    // host: "file:///C:/".
    VString url(slashed.CharAt(0) == L'/' ? L"file:" : L"file:///");
    url.Append(PercentEncodePath(slashed.Buffer()).Buffer());
    return url;
}

VString PercentEncodePath(const wchar_t* path)
{
    VString encoded;
    for (size_t i = 0; path != nullptr && path[i] != 0;) {
        if (StaysInLinkPath(path[i])) {
            encoded.AppendChar(path[i++]);
            continue;
        }
        unsigned char bytes[4];
        const uint32_t codePoint = NextCodePoint(path, i);
        unsigned char* end = bytes;
        if (codePoint < 0x80)
            *end++ = static_cast<unsigned char>(codePoint);  // the stream's encoder makes "\n" CR LF
        else
            end = EncodeUtf8(bytes, codePoint);
        for (const unsigned char* byte = bytes; byte < end; ++byte)
            AppendPercentByte(encoded, *byte);
    }
    return encoded;
}

