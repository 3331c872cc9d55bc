// The page output stream: UTF-16 text in, UTF-8 with CR LF line ends out.
#pragma once

#include <cstdint>

#include "ReplacingFile.h"
#include "VString.h"

// Writes the UTF-8 form of one code point at `out` (room for 4 bytes needed)
// and answers the position after it. A line feed becomes CR LF; a surrogate
// unit or a value above 0x10FFFF becomes "?".
unsigned char* EncodeUtf8(unsigned char* out, uint32_t codePoint);

// ---- Texts for the page ---------------------------------------------------

// True for a UTF-16 unit that may stand in an XML 1.0 document: not a
// control other than tab, line feed and carriage return, not U+FFFE or
// U+FFFF. (Surrogates pass: the stream writes a lone one as "?".)
bool IsXmlCharacter(wchar_t unit);

// A text for element content or a double-quoted attribute value: "&", the
// double quote, "<" and ">" become "&amp;", "&quot;", "&lt;" and "&gt;", and
// the units XML 1.0 does not allow are dropped; every other unit is copied.
// Each input unit is looked at once, so an entity already in the text gets
// its "&" escaped again. The page generator and the listing both use it, so
// every outside text reaches the page in one form. The argument is not
// changed.
VString EscapeHtml(const VString& text);
// The same, for callers that hand over their own copy of the text.
VString EscapeHtmlCopy(VString text);
// The same on a plain text (null gives an empty result).
VString EscapeHtml(const wchar_t* text);
// The same on `count` units of a text (which need not end there).
VString EscapeHtml(const wchar_t* text, uint32_t count);

// True when the text, written as an attribute value in the form above (a
// lone surrogate as "?"), is a name token (NMTOKEN) of XML 1.0, Fifth
// Edition, as a validating reader takes it: one or more NameChar once the
// white space at both ends is dropped. A DTD that declares an attribute so
// refuses any other value.
bool IsNameTokenValue(const VString& text);

// A stream of UTF-16 text. Every write reports whether it was taken; a
// failure is also remembered (HasFailed) so that a writer of many small
// pieces can check once at the end.
class VHTMLStream {
public:
    VHTMLStream() = default;
    virtual ~VHTMLStream() = default;

    VHTMLStream(const VHTMLStream&) = delete;
    VHTMLStream& operator=(const VHTMLStream&) = delete;

    virtual void Flush() {}
    // Writes `count` units of text (0: up to its NUL). A null text writes
    // nothing and succeeds.
    virtual bool Write(const wchar_t* text, uint32_t count = 0) = 0;
    // Write of the string's text; an empty string writes nothing.
    virtual bool WriteString(const VString& text);
    // The first `count` units of the text (0: up to its NUL) as EscapeHtml
    // gives them, written without making the escaped copy.
    bool WriteEscaped(const wchar_t* text, uint32_t count = 0);

    // One unit; 0 writes nothing.
    bool PutChar(wchar_t unit);
    // "<" tag [" " attributes] ">"; no blank when attributes is null.
    bool WriteStartTag(const wchar_t* tag, const wchar_t* attributes = nullptr);
    // "<" tag [" " attributes] " />".
    bool WriteEmptyTag(const wchar_t* tag, const wchar_t* attributes = nullptr);
    // "</" tag ">".
    bool WriteEndTag(const wchar_t* tag);

    // True once any write (or the opening) has failed.
    bool HasFailed() const { return failed; }

protected:
    bool Fail()
    {
        failed = true;
        return false;
    }

    bool failed = false;
};

// The page file. Its bytes go to a new file beside the page (VReplacingFile),
// which takes the page's place only when Close finds every byte written: an
// existing page stays whole until then, whatever happens to this run or to
// another one writing the same page. The UTF-8 byte-order mark comes first.
// Without a file every write fails and nothing is written. A page is written
// in thousands of small pieces, so the stream keeps up to kKeptBytes of them
// back and hands them to the file at once: a write reports a failure of the
// file when it hands bytes on, and Close reports every failure.
class favOut : public VHTMLStream {
public:
    static constexpr size_t kKeptBytes = 16384;

    // `filePath` is not copied: it must outlive the stream.
    explicit favOut(const wchar_t* filePath);
    // Closes the stream when Close has not.
    ~favOut() override;

    // Each UTF-16 unit becomes UTF-8; a surrogate pair (also when split over
    // two writes) becomes one 4-byte sequence, a lone surrogate "?".
    bool Write(const wchar_t* text, uint32_t count = 0) override;
    // Hands the bytes kept back to the file.
    void Flush() override;

    // Ends the page: true when the file was open, every write succeeded and
    // the written file took the page's place. Otherwise the written file is
    // deleted and an existing page left as it was.
    bool Close();
    bool IsOpen() const { return file.IsOpen(); }

    const wchar_t* path;
    VReplacingFile file;

private:
    bool WriteBytes(const unsigned char* bytes, size_t count);
    // Writes the kept-back bytes to the file; false when that fails.
    bool HandOn();

    wchar_t pendingHighSurrogate = 0;
    unsigned char kept[kKeptBytes];
    size_t keptBytes = 0;
};

// The one page stream while a page is being written, else null.
extern favOut* pageStream;

// Positions in htmlWordTable.
enum HtmlWord : unsigned {
    // HTTP header names and values
    hwContentType,
    hwPragma,
    hwLocation,
    hwSetCookie,
    hwTextHtml,
    hwTextPlain,
    hwNoCache,
    // CGI variable names
    hwCgiAuthType,
    hwCgiContentLength,
    hwCgiContentType,
    hwCgiGatewayInterface,
    hwCgiHttpAccept,
    hwCgiHttpAcceptCharset,
    hwCgiHttpAcceptEncoding,
    hwCgiHttpAcceptLanguage,
    hwCgiHttpConnection,
    hwCgiHttpCookie,
    hwCgiHttpHost,
    hwCgiHttpReferer,
    hwCgiHttpUserAgent,
    hwCgiPathInfo,
    hwCgiPathTranslated,
    hwCgiQueryString,
    hwCgiRedirectRequest,
    hwCgiRedirectStatus,
    hwCgiRedirectUrl,
    hwCgiRemoteAddr,
    hwCgiRemoteHost,
    hwCgiRemoteIdent,
    hwCgiRemoteUser,
    hwCgiRequestMethod,
    hwCgiScriptName,
    hwCgiServerName,
    hwCgiServerPort,
    hwCgiServerPortSecure,
    hwCgiServerProtocol,
    hwCgiServerSoftware,
    // HTML words
    hwHtml,
    hwStrong,
    hwA,
    hwHref,
    hwP,
    hwHead,
    hwBr,
    hwBody,
    hwBlockquote,
    hwTarget,
    hwTitle,
    hwMeta,
    hwB,
    hwFont,
    hwCode,
    hwMailto,
    hwEm,
    hwTable,
    hwTr,
    hwTd,
    hwDiv,
    hwCenter,
    hwSelect,
    hwForm,
    hwOption,
    hwImg,
    // Browser words
    hwShellOpenCommand,
    hwIexplore,
    hwNetscape,
    htmlWordCount
};

// Tag, attribute and other fixed words, read by position (HtmlWord).
extern const wchar_t* const htmlWordTable[htmlWordCount];
