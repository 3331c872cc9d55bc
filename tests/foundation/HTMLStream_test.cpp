/*
 * Checks the UTF-8 page writer favOut and its helpers. These cover EncodeUtf8 for single code
 * points, wide text written as UTF-8 after a byte order mark with each line feed as CR LF,
 * surrogate pairs (split, lone or reversed), and tag writers built from htmlWordTable.
 * PageStreamTest gives each test a scratch folder and a page.htm path; FileBytes reads the page
 * back, and WithBom puts the mark in front of an expected body. Some tests set
 * stream.file.refuseAfterBytes so the file refuses writes past a count. They then check that the
 * failure sticks and that Close reports it. The page at the path must keep its last good content
 * until a stream closes successfully, the page being written at a hidden temporary path meanwhile.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "HTMLStream.h"
#include "TestSupport.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The three bytes WithBom puts in front of every expected page body.
const Bytes kBom = {0xEF, 0xBB, 0xBF};

// A private folder under the temporary folder, removed with its files.
class PageStreamTest : public testing::Test {
protected:
    // Reads the whole page at path back as raw bytes.
    Bytes FileBytes() const
    {
        const std::string bytes = ReadBytes(path);
        return Bytes(bytes.begin(), bytes.end());
    }
    static Bytes WithBom(Bytes body)
    {
        Bytes all = kBom;
        all.insert(all.end(), body.begin(), body.end());
        return all;
    }
    // Copies each char as one byte, which is right only for ASCII text.
    static Bytes Ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

    ScratchFolder scratch{L"BrambleleafTest-F3Stream"};
    const std::wstring folder = scratch.Root();
    const std::wstring path = scratch.Path(L"page.htm");
};

// One encoding case: a label for SCOPED_TRACE, the wide input, and the expected body without the
// mark.
struct EncodeCase {
    const char* label;
    std::wstring text;
    Bytes bytes;
};

}  // namespace

// EncodeUtf8 writes into out and returns one past the last byte written. The cases sit on each
// length boundary: 0x7F/0x80, 0x7FF/0x800 and 0xFFFF/0x10000. 0x0A becomes 0D 0A, while a lone
// 0x0D is written as is. Values above 0x10FFFF and surrogate halves become the single byte 0x3F.
TEST(EncodeUtf8, CodePointsLineFeedAndReplacement)
{
    const struct {
        uint32_t codePoint;
        Bytes bytes;
    } cases[] = {
        {0x41, {0x41}},
        {0x0A, {0x0D, 0x0A}},
        {0x0D, {0x0D}},
        {0x7F, {0x7F}},
        {0x80, {0xC2, 0x80}},
        {0x7FF, {0xDF, 0xBF}},
        {0x800, {0xE0, 0xA0, 0x80}},
        {0xFFFF, {0xEF, 0xBF, 0xBF}},
        {0x10000, {0xF0, 0x90, 0x80, 0x80}},
        {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}},
        {0x110000, {0x3F}},
        {0xD800, {0x3F}},
        {0xDFFF, {0x3F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.codePoint);
        // Eight bytes cover the longest result of four bytes.
        unsigned char out[8] = {};
        unsigned char* end = EncodeUtf8(out, c.codePoint);
        EXPECT_EQ(Bytes(out, end), c.bytes);
    }
}

TEST_F(PageStreamTest, WritesUtf8WithCrLfAfterByteOrderMark)
{
    // In "cr lf" the CR is copied and the LF expanded, so an existing CR LF turns into 0D 0D 0A.
    // In "two highs then low" the first high unit has no low after it and becomes 0x3F, while the
    // second pairs with the low unit.
    const EncodeCase cases[] = {
        {"line feed", L"A\nB", {0x41, 0x0D, 0x0A, 0x42}},
        {"cr lf", L"\r\n", {0x0D, 0x0D, 0x0A}},
        {"e acute", L"\u00e9", {0xC3, 0xA9}},
        {"euro", L"\u20ac", {0xE2, 0x82, 0xAC}},
        {"surrogate pair", L"a\xD83D\xDE00z", {0x61, 0xF0, 0x9F, 0x98, 0x80, 0x7A}},
        {"lone high", L"\xD800x", {0x3F, 0x78}},
        {"lone low", L"\xDC00x", {0x3F, 0x78}},
        {"reversed pair", L"\xDE00\xD83D", {0x3F, 0x3F}},
        {"two highs then low", L"\xD83D\xD83D\xDE00", {0x3F, 0xF0, 0x9F, 0x98, 0x80}},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.label);
        {
            favOut stream(path.c_str());
            EXPECT_TRUE(stream.Write(c.text.c_str()));
            EXPECT_TRUE(stream.Close());
        }
        EXPECT_EQ(FileBytes(), WithBom(c.bytes));
    }
}

// A high surrogate from one call is held until the next unit arrives, so the pair written by two
// PutChar calls encodes as one 4-byte character. A high unit left at the end becomes 0x3F when the
// stream is destroyed without Close.
TEST_F(PageStreamTest, SurrogatePairSplitOverWritesStaysOneCharacter)
{
    {
        favOut stream(path.c_str());
        EXPECT_TRUE(stream.PutChar(0xD83D));
        EXPECT_TRUE(stream.PutChar(0xDE00));
        EXPECT_TRUE(stream.Write(L"\xD83D"));  // left open at the end
    }
    EXPECT_EQ(FileBytes(), WithBom({0xF0, 0x9F, 0x98, 0x80, 0x3F}));
}

TEST_F(PageStreamTest, LongTextsAreWrittenWhole)
{
    std::wstring text;
    Bytes expected;
    // Each repetition encodes to 8 bytes: 2 for the e acute, 4 for the pair and 2 for CR LF, so
    // 24000 bytes in all.
    for (int i = 0; i < 3000; ++i) {
        text += L"\u00e9\xD83D\xDE00\n";
        expected.insert(expected.end(), {0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 0x0D, 0x0A});
    }
    {
        favOut stream(path.c_str());
        EXPECT_TRUE(stream.Write(text.c_str(), static_cast<uint32_t>(text.size())));
        EXPECT_TRUE(stream.Close());
    }
    EXPECT_EQ(FileBytes(), WithBom(expected));
}

// A zero character, a null pointer and an empty VString each write nothing and still succeed. The
// count 3 limits "abcdef" to "abc".
TEST_F(PageStreamTest, EmptyWritesWriteNothingAndCountsAreRespected)
{
    {
        favOut stream(path.c_str());
        VString empty;
        EXPECT_TRUE(stream.PutChar(0));
        EXPECT_TRUE(stream.Write(nullptr));
        EXPECT_TRUE(stream.WriteString(empty));
        EXPECT_TRUE(stream.Write(L"abcdef", 3));
        VString named(L"xyz");
        EXPECT_TRUE(stream.WriteString(named));
        EXPECT_FALSE(stream.HasFailed());
        EXPECT_TRUE(stream.Close());
    }
    EXPECT_EQ(FileBytes(), WithBom(Ascii("abcxyz")));
}

// With null attributes the start tag is just the name. With attributes, a space goes before them,
// and an empty tag ends in " />".
TEST_F(PageStreamTest, ElementWritersUseWordTable)
{
    {
        favOut stream(path.c_str());
        EXPECT_TRUE(stream.WriteStartTag(htmlWordTable[hwDiv], nullptr));
        EXPECT_TRUE(stream.WriteStartTag(htmlWordTable[hwDiv], L"class=\"menu\""));
        EXPECT_TRUE(stream.WriteEmptyTag(htmlWordTable[hwImg]));
        EXPECT_TRUE(stream.WriteEmptyTag(htmlWordTable[hwImg], L"src=\"a.gif\""));
        EXPECT_TRUE(stream.WriteEndTag(htmlWordTable[hwDiv]));
        EXPECT_TRUE(stream.Close());
    }
    EXPECT_EQ(FileBytes(), WithBom(Ascii("<div><div class=\"menu\"><img /><img src=\"a.gif\" /></div>")));
}

// The table is indexed by HtmlWord, so these checks tie each enum value to its text by position.
TEST(HtmlWordTable, WordsByPosition)
{
    EXPECT_STREQ(htmlWordTable[hwContentType], L"Content-type");
    EXPECT_STREQ(htmlWordTable[hwNoCache], L"no-cache");
    EXPECT_STREQ(htmlWordTable[hwCgiAuthType], L"AUTH_TYPE");
    EXPECT_STREQ(htmlWordTable[hwCgiServerSoftware], L"SERVER_SOFTWARE");
    const struct {
        HtmlWord word;
        const wchar_t* text;
    } words[] = {
        {hwHtml, L"html"}, {hwHead, L"head"},   {hwTitle, L"title"}, {hwMeta, L"meta"},
        {hwBody, L"body"}, {hwP, L"p"},         {hwDiv, L"div"},     {hwA, L"a"},
        {hwImg, L"img"},   {hwHref, L"href"},   {hwTarget, L"target"}, {hwMailto, L"mailto:"},
        {hwShellOpenCommand, L"shell\\open\\command"}, {hwIexplore, L"IEXPLORE"}, {hwNetscape, L"NETSCAPE"},
    };
    for (const auto& w : words)
        EXPECT_STREQ(htmlWordTable[w.word], w.text);
}

// A second stream on the same path replaces the whole page; nothing of the longer first page
// remains after "b".
TEST_F(PageStreamTest, ReplacesAnExistingFile)
{
    {
        favOut first(path.c_str());
        first.Write(L"a much longer first page");
    }
    {
        favOut second(path.c_str());
        second.Write(L"b");
    }
    EXPECT_EQ(FileBytes(), WithBom(Ascii("b")));
}

// With a missing folder nothing opens, every write and Close answer false, and no file is created.
// A null path fails the same way.
TEST_F(PageStreamTest, MissingFolderCreatesNothingAndReportsFailure)
{
    const std::wstring missing = folder + L"\\no such folder\\page.htm";
    favOut stream(missing.c_str());
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_TRUE(stream.HasFailed());
    EXPECT_FALSE(stream.Write(L"text"));
    EXPECT_FALSE(stream.PutChar(L'x'));
    EXPECT_FALSE(stream.WriteStartTag(L"div"));
    EXPECT_FALSE(stream.Close());
    EXPECT_EQ(GetFileAttributesW(missing.c_str()), INVALID_FILE_ATTRIBUTES);

    favOut noPath(nullptr);
    EXPECT_TRUE(noPath.HasFailed());
    EXPECT_FALSE(noPath.Write(L"text"));
}

TEST_F(PageStreamTest, FailedWriteIsStickyAndCloseReportsIt)
{
    favOut stream(path.c_str());
    ASSERT_TRUE(stream.IsOpen());
    // "lost" is kept back in memory, so that Write cannot see the refusal. Writing kKeptBytes more
    // units fills the kept bytes and forces them out, and that write fails.
    stream.file.refuseAfterBytes = 5;  // the mark and "ok"
    EXPECT_TRUE(stream.Write(L"ok"));
    // Bytes kept back fail when they are handed on: at the latest when the
    // kept bytes are full, or on Close.
    stream.Write(L"lost");
    EXPECT_FALSE(stream.Write(std::wstring(favOut::kKeptBytes, L'x').c_str()));
    EXPECT_TRUE(stream.HasFailed());
    // After the failure, Write still answers true, while HasFailed stays set and Close answers
    // false. No page is left at path.
    EXPECT_TRUE(stream.Write(L"later"));
    EXPECT_FALSE(stream.Close());
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_FALSE(FileExists(path));

    // A failure that only Close meets is reported there.
    favOut closing(scratch.Path(L"closing.htm").c_str());
    ASSERT_TRUE(closing.IsOpen());
    // Only the three mark bytes fit, and "kept" stays in memory. Write and HasFailed look fine
    // until Close hands the bytes on and fails.
    closing.file.refuseAfterBytes = 3;
    EXPECT_TRUE(closing.Write(L"kept"));
    EXPECT_FALSE(closing.HasFailed());
    EXPECT_FALSE(closing.Close());
    EXPECT_TRUE(closing.HasFailed());
}

// A page that cannot be finished (a full disk, a killed run) must not cost
// the user the page of the last run.
TEST_F(PageStreamTest, AWriteThatFailsPartWayLeavesTheOldPageWhole)
{
    const std::string oldPage = "\xEF\xBB\xBFthe last good page\r\n";
    ASSERT_TRUE(WriteBytes(path, oldPage));
    {
        favOut stream(path.c_str());
        ASSERT_TRUE(stream.IsOpen());
        // The limit lets more than kKeptBytes reach the temporary file before the refusal, so the
        // new page is cut off part way.
        stream.file.refuseAfterBytes = favOut::kKeptBytes + 100;
        stream.Write(std::wstring(3 * favOut::kKeptBytes, L'y').c_str());
        // Hidden from a listing of the folder while it is written.
        EXPECT_NE(GetFileAttributesW(stream.file.TemporaryPath().String()) & FILE_ATTRIBUTE_HIDDEN, 0u);
        EXPECT_TRUE(ReadBytes(path) == oldPage) << "changed while the new page was written";
        EXPECT_FALSE(stream.Close());
    }
    EXPECT_TRUE(ReadBytes(path) == oldPage) << "changed to " << ReadBytes(path).size() << " bytes";
    // After the failed Close the temporary file is gone, and page.htm is the only file in the
    // folder.
    EXPECT_EQ(FilesIn(folder), std::vector<std::wstring>{L"page.htm"});

    // A stream dropped unfinished is closed like any other.
    {
        favOut stream(path.c_str());
        stream.Write(L"new");
    }
    EXPECT_EQ(FileBytes(), WithBom(Ascii("new")));
    EXPECT_EQ(FilesIn(folder), std::vector<std::wstring>{L"page.htm"});
    // The finished page does not keep the hidden attribute of its temporary file.
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// Two runs writing one page at once (two scheduled runs that overlap): each
// writes a whole page of its own, and the one that ends last stands.
TEST_F(PageStreamTest, TwoStreamsOnOnePageLeaveOneWholePage)
{
    // The first stream writes 2 * kKeptBytes units, more than it keeps, so part reaches its file.
    // The second stream opens, writes and closes in between, and its page stands until the first
    // closes. Then the first stream's whole long page replaces it, and no temporary file is left.
    const std::wstring longPage(4 * favOut::kKeptBytes, L'L');
    favOut first(path.c_str());
    ASSERT_TRUE(first.IsOpen());
    first.Write(longPage.c_str(), static_cast<uint32_t>(longPage.size() / 2));
    {
        favOut second(path.c_str());
        ASSERT_TRUE(second.IsOpen());
        second.Write(L"short page");
        EXPECT_TRUE(second.Close());
    }
    EXPECT_EQ(FileBytes(), WithBom(Ascii("short page")));
    first.Write(longPage.c_str() + longPage.size() / 2);
    EXPECT_TRUE(first.Close());
    const Bytes written = FileBytes();
    EXPECT_TRUE(written == WithBom(Ascii(std::string(longPage.size(), 'L'))))
        << "not the first page whole: " << written.size() << " bytes, starting "
        << std::string(written.begin(), written.begin() + std::min<size_t>(written.size(), 16));
    EXPECT_EQ(FilesIn(folder), std::vector<std::wstring>{L"page.htm"});
}

TEST_F(PageStreamTest, PageStreamIsNullWhenNoPageIsWritten)
{
    // The global pageStream is expected to be null here, where no page is being written through
    // it.
    EXPECT_EQ(pageStream, nullptr);
}
