/*
 * Exercises VString, a wide-character string that tracks its length and its capacity in bytes,
 * together with the helpers VStringConverter, VNumberString and OneLine. Table-driven cases fix
 * the results of search, replace, trim and substring. Other tests check the growth steps, the
 * ownership states (owned, borrowed, taken over from a VMemoryBlock, handed over by a temporary)
 * and the handling of empty, null and self-referencing arguments. The helpers read the buffer
 * directly, so the expected capacities, null buffers and lengths describe the exact storage state,
 * not only the visible text.
 */
#include "VString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// Reaches the protected state that the hand-over rules depend on.
class StringProbe : public VString {
public:
    using VString::VString;
    // Sets the protected flag that lets Assign take this string's buffer instead of copying it;
    // the tests reach that flag only through this subclass.
    void MarkTemporary() { isTemporary = true; }
};

// Copies exactly GetLength units, so NULs stored inside the text stay visible; a null buffer reads
// as empty instead of being dereferenced.
std::wstring Text(const VString& s)
{
    return s.Buffer() ? std::wstring(s.Buffer(), s.GetLength()) : std::wstring();
}

// The state that every emptied string is expected to return to: no buffer at all (not an empty
// allocated one), zero length and capacity, and ownership true, so the next change allocates
// afresh.
void ExpectEmptyState(const VString& s)
{
    EXPECT_EQ(s.Buffer(), nullptr);
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_EQ(s.GetCapacity(), 0u);
    EXPECT_TRUE(s.OwnsBuffer());
}

}  // namespace

TEST(VStringTest, NewStringIsEmpty)
{
    VString s;
    ExpectEmptyState(s);
    // 64 is the default growth step that the capacity checks below rely on.
    EXPECT_EQ(s.GetGrowBy(), 64u);
    EXPECT_FALSE(s.IsTemporary());
    // String() yields L"" even though Buffer() is null, so its result can be passed to C string
    // functions.
    EXPECT_STREQ(s.String(), L"");
}

TEST(VStringTest, AppendGrowsInSteps)
{
    VString s;
    ASSERT_NE(s.Append(L"abc"), nullptr);
    // Capacity counts bytes and includes the terminator: three units plus NUL are 4 wchar_t, which
    // is 8 bytes, with no step added when an empty string takes its first copy.
    EXPECT_EQ(s.GetCapacity(), 8u);  // exact copy on an empty string
    EXPECT_EQ(s.GetLength(), 3u);
    s.Append(L"d");
    // The next append grows by the step: "abcd" needs 10 bytes but gets 64.
    EXPECT_EQ(s.GetCapacity(), 64u);
    EXPECT_STREQ(s.Buffer(), L"abcd");

    VString thirty;
    thirty.Assign(std::wstring(30, L'x').c_str());
    // Thirty units plus NUL fit exactly in 62 bytes; the 31st unit then needs 64 bytes, yet the
    // string is expected to grow to 128.
    EXPECT_EQ(thirty.GetCapacity(), 62u);
    thirty.AppendChar(L'y');
    EXPECT_EQ(thirty.GetCapacity(), 128u);
    EXPECT_EQ(thirty.GetLength(), 31u);
    EXPECT_EQ(thirty.CharAt(30), L'y');

    VString zeroStep;
    // A zero step is expected to fall back to 64, as the check on GetGrowBy shows, instead of
    // leaving growth without a step.
    zeroStep.SetGrowBy(0);
    zeroStep.Append(L"ab");
    zeroStep.Append(L"c");
    EXPECT_EQ(zeroStep.GetGrowBy(), 64u);
    EXPECT_EQ(zeroStep.GetCapacity(), 64u);

    // Many small appends keep the text intact across reallocations.
    VString many;
    std::wstring expected;
    for (int i = 0; i < 500; ++i) {
        const wchar_t ch = static_cast<wchar_t>(L'a' + i % 26);
        many.AppendChar(ch);
        expected += ch;
    }
    EXPECT_EQ(Text(many), expected);
    // After 500 growths, capacity must still cover every unit plus the terminator at 2 bytes each.
    EXPECT_GE(many.GetCapacity(), (many.GetLength() + 1) * 2);
}

TEST(VStringTest, AppendLimitsAndNulls)
{
    VString s;
    // The count limits how many source units are taken, so 3 of "abcdef" gives "abc"; the return
    // value is the string's own buffer.
    const wchar_t* result = s.Append(L"abcdef", 3);
    EXPECT_EQ(result, s.Buffer());
    EXPECT_STREQ(s.Buffer(), L"abc");
    s.Append(L"defgh", 2);
    EXPECT_STREQ(s.Buffer(), L"abcde");
    s.Append(L"xyz", 0, 3);
    EXPECT_STREQ(s.Buffer(), L"abcdexyz");
    // A null source leaves the text alone and still returns the current buffer.
    EXPECT_EQ(s.Append(nullptr), s.Buffer());
    EXPECT_STREQ(s.Buffer(), L"abcdexyz");
    s.Append(L"");
    EXPECT_EQ(s.GetLength(), 8u);

    VString empty;
    // On an empty string, a null or empty source returns null and allocates nothing.
    EXPECT_EQ(empty.Append(nullptr), nullptr);
    EXPECT_EQ(empty.Append(L""), nullptr);
    ExpectEmptyState(empty);
}

TEST(VStringTest, OperationsOnOwnBuffer)
{
    VString s(L"abc");
    // Appending the string's own buffer must still work when growing moves that buffer: "abc"
    // becomes "abcabc", and its tail from unit 4, "bc", then gives "abcabcbc".
    s.Append(s.Buffer());
    EXPECT_STREQ(s.Buffer(), L"abcabc");
    s.Append(s.Buffer() + 4);  // a tail of itself
    EXPECT_STREQ(s.Buffer(), L"abcabcbc");

    VString self(L"same");
    self.Assign(self);
    EXPECT_STREQ(self.Buffer(), L"same");
    self = self;
    EXPECT_STREQ(self.Buffer(), L"same");
    // Assigning a suffix of itself shifts the text: "same" from unit 1 onward is "ame".
    self.Assign(self.Buffer() + 1);
    EXPECT_STREQ(self.Buffer(), L"ame");

    VString pre(L"xy");
    pre.Prepend(pre.Buffer());
    EXPECT_STREQ(pre.Buffer(), L"xyxy");

    // Growth by many steps while appending itself repeatedly.
    VString grow(L"0123456789");
    // Six self-appends double the 10 units each time, giving 10·2^6 = 640; the seam between the
    // first two copies lies at unit 9, where "90123" starts.
    for (int i = 0; i < 6; ++i)
        grow.Append(grow.Buffer());
    EXPECT_EQ(grow.GetLength(), 640u);
    EXPECT_EQ(std::wstring(grow.Buffer()).find(L"90123"), 9u);

    VString rep(L"a-b-c");
    // The pattern "-b-c" is read from the string itself and replaced by nothing, leaving "a"; the
    // replace must not read the pattern after it has changed the text.
    rep.Replace(rep.Buffer() + 1, nullptr);  // find "-b-c" inside itself
    EXPECT_STREQ(rep.Buffer(), L"a");

    VString all(L"x.y.z");
    all.Assign(L"x.y.z.");
    // Unit 5 of "x.y.z." is the final "."; all three dots become "/" even though the pattern lives
    // in the buffer being rewritten.
    all.ReplaceAll(all.Buffer() + 5, L"/");  // "." taken from its own last unit
    EXPECT_STREQ(all.Buffer(), L"x/y/z/");

    VString bs(L"ab");
    // The replacement "b" is taken from unit 1 of the string itself, so "ab" becomes "bb".
    bs.Replace(L"a", bs.Buffer() + 1);  // replacement points into the string
    EXPECT_STREQ(bs.Buffer(), L"bb");
}

TEST(VStringTest, CopiesNeverShareBuffers)
{
    VString a(L"hello");
    a.SetGrowBy(128);
    // A copy keeps the growth step of 128 but allocates exactly (5+1)*2 = 12 bytes of its own.
    VString b(a);
    EXPECT_STREQ(b.Buffer(), L"hello");
    EXPECT_NE(b.Buffer(), a.Buffer());
    EXPECT_EQ(b.GetGrowBy(), 128u);
    EXPECT_EQ(b.GetCapacity(), 12u);

    VString c;
    c = a;
    EXPECT_NE(c.Buffer(), a.Buffer());
    c.SetCharAt(0, L'j');
    EXPECT_STREQ(a.Buffer(), L"hello");
    EXPECT_STREQ(c.Buffer(), L"jello");

    VString emptySource;
    // Copying an empty string puts c back into the empty state instead of keeping its old
    // allocation.
    c = emptySource;
    ExpectEmptyState(c);

    const wchar_t* moving = a.Buffer();
    // A move takes the buffer pointer itself and leaves the source empty but usable, as the later
    // assignment to a shows.
    VString d(std::move(a));
    EXPECT_EQ(d.Buffer(), moving);
    ExpectEmptyState(a);
    VString e(L"old");
    e = std::move(d);
    EXPECT_EQ(e.Buffer(), moving);
    ExpectEmptyState(d);
    a = L"reused";
    EXPECT_STREQ(a.Buffer(), L"reused");
}

TEST(VStringTest, TemporaryHandsItsBufferOver)
{
    // The source is built through the subclass so that MarkTemporary can set the flag before the
    // assign.
    StringProbe source(L"payload");
    source.SetGrowBy(16);
    source.MarkTemporary();
    const wchar_t* payload = source.Buffer();

    VString dest;
    dest.SetGrowBy(200);
    // Assigning from a non-const temporary takes its buffer pointer instead of copying, yet dest
    // keeps its own step of 200; the source is reset to empty, with the default step of 64, and is
    // no longer temporary.
    EXPECT_EQ(dest.Assign(source), payload);
    EXPECT_EQ(dest.Buffer(), payload);
    EXPECT_TRUE(dest.OwnsBuffer());
    EXPECT_FALSE(dest.IsTemporary());
    EXPECT_EQ(dest.GetGrowBy(), 200u);
    ExpectEmptyState(source);
    EXPECT_EQ(source.GetGrowBy(), 64u);
    EXPECT_FALSE(source.IsTemporary());

    // A const temporary cannot give its buffer away: it is copied.
    StringProbe constSource(L"kept");
    constSource.MarkTemporary();
    const VString& view = constSource;
    VString other;
    // Through a const reference the buffer cannot be taken, so the text is copied and the source
    // keeps "kept".
    other.Assign(view);
    EXPECT_NE(other.Buffer(), constSource.Buffer());
    EXPECT_STREQ(constSource.Buffer(), L"kept");
}

TEST(VStringTest, MidAndLeft)
{
    struct Case {
        const wchar_t* source;
        bool mid;
        uint32_t index, count;
        const wchar_t* expected;
    } cases[] = {
        {L"abcdef", true, 2, 3, L"cde"},
        {L"abcdef", true, 2, 0, L"cdef"},
        {L"abcdef", true, 4, 10, L"ef"},
        {L"abcdef", true, 6, 1, L""},
        {L"abcdef", true, 99, 0, L""},
        {L"abcdef", true, 0, 0, L"abcdef"},
        {L"", true, 0, 0, L""},
        {L"abcdef", false, 0, 3, L""},
        {L"abcdef", false, 3, 0, L"abc"},
        {L"abcdef", false, 10, 0, L"abcdef"},
        {L"", false, 3, 0, L""},
    };
    // Mid takes count units from index; a count of 0, or one that runs past the end, means up to
    // the end, and an index at or past the end gives empty. Left(n) takes the first n units, all
    // of them when n exceeds the length, and none when n is 0.
    for (const Case& c : cases) {
        VString source(c.source);
        VString part = c.mid ? source.Mid(c.index, c.count) : source.Left(c.index);
        SCOPED_TRACE(testing::Message() << (c.mid ? "Mid " : "Left ") << c.index << "," << c.count);
        EXPECT_EQ(Text(part), std::wstring(c.expected));
        EXPECT_FALSE(part.IsTemporary());
        EXPECT_TRUE(part.OwnsBuffer());
        // Every result is sized exactly: no buffer when empty, otherwise (length+1)*2 bytes, so
        // "cde" holds 8.
        EXPECT_EQ(part.GetCapacity(), part.IsEmpty() ? 0u : (part.GetLength() + 1) * 2);
        EXPECT_EQ(Text(source), std::wstring(c.source));
    }

    // A result is an ordinary string: assigning it copies.
    VString source(L"xyz");
    // The static forms take the source as their first argument and give the same results as the
    // member forms.
    VString part = VString::Mid(source, 1);
    VString copy;
    copy.Assign(part);
    EXPECT_STREQ(part.Buffer(), L"yz");
    EXPECT_NE(copy.Buffer(), part.Buffer());
    EXPECT_STREQ(VString::Left(source, 2).Buffer(), L"xy");
}

TEST(VStringTest, FindAndReverseFind)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* find;
        bool caseSensitive;
        int32_t first, last;
    } cases[] = {
        {L"abcabc", L"bc", true, 1, 4},
        {L"abcabc", L"BC", true, -1, -1},
        {L"abcabc", L"BC", false, 1, 4},
        {L"aaa", L"aa", true, 0, 1},
        {L"abc", L"", true, 0, 2},
        {L"abc", L"", false, -1, -1},
        {L"", L"a", true, -1, -1},
        {L"", L"", true, -1, -1},
        {L"abc", nullptr, true, -1, -1},
        {L"abc", L"abcd", true, -1, -1},
        {L"Path\\To\\File", L"\\to\\", false, 4, 4},
        {L"xyz", L"xyz", true, 0, 0},
    };
    // Find gives the index of the first unit of the first match and ReverseFind that of the last
    // match, -1 when there is none; overlapping matches count, so "aa" in "aaa" is found at 0 and
    // at 1.
    for (const Case& c : cases) {
        VString s(c.text);
        SCOPED_TRACE(testing::Message() << "find in \"" << c.text << "\" cs=" << c.caseSensitive);
        EXPECT_EQ(s.Find(c.find, c.caseSensitive), c.first);
        EXPECT_EQ(s.ReverseFind(c.find, c.caseSensitive), c.last);
    }
}

TEST(VStringTest, FindCharAndReverseFindChar)
{
    struct Case {
        const wchar_t* text;
        wchar_t ch;
        bool caseSensitive;
        int32_t first, last;
    } cases[] = {
        {L"xAa", L'a', false, 1, 2},
        {L"xAa", L'a', true, 2, 2},
        {L"xAa", L'A', true, 1, 1},
        {L"aXa", L'x', false, 1, 1},
        {L"a\\b\\c", L'\\', false, 1, 3},
        {L"abc", L'z', true, -1, -1},
        {L"", L'a', true, -1, -1},
        {L"abc", L'\0', true, -1, -1},
    };
    for (const Case& c : cases) {
        VString s(c.text);
        SCOPED_TRACE(testing::Message() << "char in \"" << c.text << "\" cs=" << c.caseSensitive);
        // Ignoring case, 'a' and 'A' match alike, so the first match in "xAa" is at 1; with case,
        // only the exact unit matches. A NUL is never found, because searches stop at the
        // terminator.
        EXPECT_EQ(s.FindChar(c.ch, c.caseSensitive), c.first);
        EXPECT_EQ(s.ReverseFindChar(c.ch, c.caseSensitive), c.last);
    }
}

TEST(VStringTest, SetCharAt)
{
    VString s(L"abcd");
    // Index 4 is the terminator of "abcd" and is refused; in these cases true is returned only
    // when a NUL is written, so an applied ordinary change still answers false.
    EXPECT_FALSE(s.SetCharAt(4, L'x'));
    EXPECT_STREQ(s.Buffer(), L"abcd");
    EXPECT_FALSE(s.SetCharAt(1, L'B'));  // a stored unit answers false
    EXPECT_STREQ(s.Buffer(), L"aBcd");

    VString keep(L"abcd");
    // The third argument keeps the length at 4 with the NUL stored inside the text.
    EXPECT_TRUE(keep.SetCharAt(2, L'\0', true));
    EXPECT_EQ(keep.GetLength(), 4u);
    EXPECT_EQ(keep.CharAt(2), L'\0');
    EXPECT_EQ(keep.CharAt(3), L'd');
    // Searches stop at the first NUL.
    EXPECT_EQ(keep.FindChar(L'd'), -1);
    EXPECT_EQ(keep.Find(L"d"), -1);

    VString cut(L"abcd");
    // Without that argument a NUL cuts the string: the length becomes 2 and the capacity shrinks
    // to (2+1)*2 = 6 bytes; cutting at unit 0 empties the string completely.
    EXPECT_TRUE(cut.SetCharAt(2, L'\0'));
    EXPECT_STREQ(cut.Buffer(), L"ab");
    EXPECT_EQ(cut.GetLength(), 2u);
    EXPECT_EQ(cut.GetCapacity(), 6u);
    EXPECT_TRUE(cut.SetCharAt(0, L'\0'));
    ExpectEmptyState(cut);
}

TEST(VStringTest, ReplaceChar)
{
    const wchar_t fourUnits[] = {L'A', L'\n', L'B', L'\n', L'\0'};
    VString keep(fourUnits);
    // With the last flag each newline becomes an embedded NUL and the length stays 4; without it
    // the first NUL written ends the text, leaving "A".
    keep.ReplaceChar(L'\n', L'\0', true, true);
    ASSERT_EQ(keep.GetLength(), 4u);
    EXPECT_EQ(keep.CharAt(0), L'A');
    EXPECT_EQ(keep.CharAt(1), L'\0');
    EXPECT_EQ(keep.CharAt(2), L'B');
    EXPECT_EQ(keep.CharAt(3), L'\0');

    VString cut(fourUnits);
    cut.ReplaceChar(L'\n', L'\0');
    EXPECT_STREQ(cut.Buffer(), L"A");
    EXPECT_EQ(cut.GetLength(), 1u);

    struct Case {
        const wchar_t* text;
        wchar_t find, replacement;
        bool caseSensitive;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\a\\b", L'\\', L'/', true, L"C:/a/b"},
        {L"a/b/", L'/', L'\\', true, L"a\\b\\"},
        {L"aAbA", L'a', L'x', false, L"xxbx"},
        {L"aAbA", L'a', L'x', true, L"xAbA"},
        {L"\nabc", L'\n', L'\0', true, L""},
        {L"", L'a', L'b', true, L""},
    };
    for (const Case& c : cases) {
        VString s(c.text);
        s.ReplaceChar(c.find, c.replacement, c.caseSensitive);
        EXPECT_EQ(Text(s), std::wstring(c.expected)) << "in \"" << c.text << "\"";
    }
}

TEST(VStringTest, Replace)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* find;
        const wchar_t* replacement;
        bool caseSensitive;
        const wchar_t* expected;
        bool nullResult;
    } cases[] = {
        {L"abc", L"b", nullptr, true, L"ac", false},
        {L"abc", L"abc", nullptr, true, L"", true},
        {L"abcx", L"x", L"x", true, L"abcx", true},
        {L"abcx", L"x", L"X", false, L"abcx", true},
        {L"abcx", L"x", L"X", true, L"abcX", false},
        {L"abc", L"z", L"y", true, L"abc", true},
        {L"abc", nullptr, L"y", true, L"abc", false},
        {L"aXbxc", L"x", L"--", false, L"a--bxc", false},
        {L"C:\\Dir\\FILE.url", L".URL", nullptr, false, L"C:\\Dir\\FILE", false},
        {L"abc", L"abc", L"", true, L"", true},
        {L"head-tail", L"-", L"+++", true, L"head+++tail", false},
        {L"abc", L"", L"y", true, L"abc", true},
    };
    for (const Case& c : cases) {
        VString s(c.text);
        // Only the first match is replaced. The cases expect a null result when nothing changed
        // (no match, a same-text replacement, or an empty pattern) or when the text became empty,
        // and the buffer for a null pattern.
        const wchar_t* result = s.Replace(c.find, c.replacement, c.caseSensitive);
        SCOPED_TRACE(testing::Message() << "replace in \"" << c.text << "\"");
        EXPECT_EQ(Text(s), std::wstring(c.expected));
        EXPECT_EQ(result == nullptr, c.nullResult);
        if (!s.IsEmpty()) {
            // A changed string is reallocated to its exact size, (length+1)*2 bytes.
            EXPECT_EQ(s.GetCapacity(), (s.GetLength() + 1) * 2);
        }
    }
}

TEST(VStringTest, ReplaceAll)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* find;
        const wchar_t* replacement;
        bool caseSensitive;
        const wchar_t* expected;
        bool nullResult;
    } cases[] = {
        {L"a&b&c", L"&", L"&amp;", true, L"a&amp;b&c", false},
        {L"aab", L"ab", L"b", true, L"b", false},
        {L"a\\b\\c", L"\\", L"\"", true, L"a\"b\"c", false},
        {L"a\"b\"c", L"\"", L"\\\\", true, L"a\\\\b\\\\c", false},
        {L"x.y.z", L".", nullptr, true, L"xyz", false},
        {L"abc", L"q", L"r", true, L"abc", true},
        {L"...", L".", nullptr, true, L"", true},
        // Replacement holds the pattern only when case is ignored: one step, no endless loop.
        {L"aAa", L"a", L"Ab", false, L"AbAa", false},
    };
    for (const Case& c : cases) {
        VString s(c.text);
        // The cases show ReplaceAll scanning again until no match is left, so "aab" with "ab" to
        // "b" ends as "b", and doing one replacement only when the replacement holds the pattern,
        // as "&amp;" holds "&"; a null result means nothing changed or the text became empty.
        const wchar_t* result = s.ReplaceAll(c.find, c.replacement, c.caseSensitive);
        SCOPED_TRACE(testing::Message() << "replace all in \"" << c.text << "\"");
        EXPECT_EQ(Text(s), std::wstring(c.expected));
        EXPECT_EQ(result == nullptr, c.nullResult);
    }
}

TEST(VStringTest, Trim)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* left;
        const wchar_t* right;
    } cases[] = {
        {L" \t \t", L"", L""},
        {L"a b  ", L"a b  ", L"a b"},
        {L"  a b", L"a b", L"  a b"},
        {L"\r\n x \n", L"x \n", L"\r\n x"},
        {L"none", L"none", L"none"},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        VString left(c.text), right(c.text);
        // Each trim strips spaces, tabs, CR and LF from one end only; a string that trims to
        // nothing goes back to the empty state with no buffer, otherwise it is reallocated to its
        // exact size.
        left.TrimLeft();
        right.TrimRight();
        EXPECT_EQ(Text(left), std::wstring(c.left)) << "TrimLeft \"" << c.text << "\"";
        EXPECT_EQ(Text(right), std::wstring(c.right)) << "TrimRight \"" << c.text << "\"";
        if (left.IsEmpty()) {
            ExpectEmptyState(left);
        } else {
            EXPECT_EQ(left.GetCapacity(), (left.GetLength() + 1) * 2);
        }
    }
}

TEST(VStringTest, IsTrue)
{
    struct Case {
        const wchar_t* text;
        bool expected;
    } cases[] = {
        {L"yes", true}, {L"On", true}, {L"1", true}, {L"TRUE", true}, {L"y", true},
        {L"", false}, {L" yes", false}, {L"yes ", false}, {L"no", false},
        {L"0", false}, {L"truely", false}, {L"of", false},
    };
    // IsTrue accepts only a whole word, matched without regard to case; surrounding spaces or
    // extra letters make it false.
    for (const Case& c : cases)
        EXPECT_EQ(VString(c.text).IsTrue(), c.expected) << "\"" << c.text << "\"";
}

TEST(VStringTest, CharactersAndNarrowText)
{
    VString s(L"ab");
    // Appending a NUL is ignored and returns the buffer, while assigning one empties the string
    // and returns null.
    EXPECT_EQ(s.AppendChar(L'\0'), s.Buffer());
    EXPECT_STREQ(s.Buffer(), L"ab");
    EXPECT_EQ(s.AssignChar(L'\0'), nullptr);
    ExpectEmptyState(s);
    s.AssignChar(L'z');
    EXPECT_STREQ(s.Buffer(), L"z");
    // One unit plus NUL is 4 bytes.
    EXPECT_EQ(s.GetCapacity(), 4u);

    VString narrow;
    // Each narrow byte becomes the wide unit of the same value, 0xE9 to U+00E9, and later 0xFF and
    // 0x80 likewise.
    narrow.AssignNarrow("caf\xE9");
    ASSERT_EQ(narrow.GetLength(), 4u);
    EXPECT_EQ(narrow.CharAt(3), static_cast<wchar_t>(0x00E9));
    narrow.AppendNarrowChar('\xFF');
    EXPECT_EQ(narrow.CharAt(4), static_cast<wchar_t>(0x00FF));
    // A narrow NUL is ignored like a wide one, so the length stays 5.
    narrow.AppendNarrowChar('\0');
    EXPECT_EQ(narrow.GetLength(), 5u);
    narrow.AssignNarrowChar('\x80');
    EXPECT_EQ(narrow.GetLength(), 1u);
    EXPECT_EQ(narrow.CharAt(0), static_cast<wchar_t>(0x0080));
    EXPECT_EQ(narrow.AssignNarrow(""), nullptr);
    ExpectEmptyState(narrow);
    narrow.AssignNarrow("x");
    EXPECT_EQ(narrow.AssignNarrow(nullptr), nullptr);
    ExpectEmptyState(narrow);
}

TEST(VStringTest, PrependAndAssignCounts)
{
    VString s(L"tail");
    // Only the first 5 units of the prefix, "head-", are taken.
    s.Prepend(L"head-xxx", 5);
    EXPECT_STREQ(s.Buffer(), L"head-tail");
    // A null or empty prefix returns null and leaves the text unchanged, unlike Append, which
    // returns the buffer.
    EXPECT_EQ(s.Prepend(nullptr), nullptr);
    EXPECT_EQ(s.Prepend(L""), nullptr);
    EXPECT_STREQ(s.Buffer(), L"head-tail");
    VString empty;
    empty.Prepend(L"only");
    EXPECT_STREQ(empty.Buffer(), L"only");

    VString counted;
    counted.Assign(L"abcdef", 2);
    EXPECT_STREQ(counted.Buffer(), L"ab");
    // The counted assign allocates exactly (2+1)*2 = 6 bytes.
    EXPECT_EQ(counted.GetCapacity(), 6u);
    EXPECT_EQ(counted.Assign(static_cast<const wchar_t*>(nullptr)), nullptr);
    ExpectEmptyState(counted);
}

TEST(VStringTest, BorrowedBufferIsCopiedBeforeChange)
{
    wchar_t outside[] = L"borrowed";
    {
        VString s;
        // Borrow points at the caller's array without owning it; the first change copies the text
        // into an owned buffer before writing, so the outside array keeps "borrowed".
        s.Borrow(outside);
        EXPECT_FALSE(s.OwnsBuffer());
        EXPECT_EQ(s.Buffer(), outside);
        s.SetCharAt(0, L'B');
        EXPECT_TRUE(s.OwnsBuffer());
        EXPECT_STREQ(s.Buffer(), L"Borrowed");
        s.Borrow(outside);
        s.Append(L"!");
        EXPECT_STREQ(s.Buffer(), L"borrowed!");
        s.Borrow(outside);
        s.Assign(L"new");  // whole-text change leaves the borrowed text alone
        EXPECT_STREQ(s.Buffer(), L"new");
        s.Borrow(outside);
    }  // destroying a borrowing string must not free the stack array
    EXPECT_STREQ(outside, L"borrowed");
}

TEST(VStringTest, TakeOverBlock)
{
    VMemoryBlock block;
    // The size is in bytes: 16 bytes hold 8 units.
    wchar_t* data = static_cast<wchar_t*>(block.Allocate(16));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(block.IsValid());
    wcscpy(data, L"abc");
    VString s;
    // TakeOver adopts the block's memory as the buffer, keeps its byte size of 16 as the capacity,
    // measures the length up to the NUL, and leaves the block empty and invalid.
    EXPECT_EQ(s.TakeOver(block), data);
    EXPECT_EQ(s.GetLength(), 3u);
    EXPECT_EQ(s.GetCapacity(), 16u);
    EXPECT_EQ(block.Data(), nullptr);
    EXPECT_FALSE(block.IsValid());

    // A block without a terminator is cut rather than read past its end.
    VMemoryBlock full;
    wchar_t* units = static_cast<wchar_t*>(full.Allocate(6));
    units[0] = units[1] = units[2] = L'x';
    s.TakeOver(full);
    // Six bytes are three units with no NUL; the last unit is given up for a terminator, so two
    // remain.
    EXPECT_STREQ(s.Buffer(), L"xx");

    VMemoryBlock invalid;
    // Taking over an invalid block empties the string.
    s.TakeOver(invalid);
    ExpectEmptyState(s);
}

TEST(VStringTest, Converter)
{
    // The wide form is made once, on first request, and the same pointer is returned afterwards;
    // an empty narrow text yields null, and a wide source is handed back as it is.
    VStringConverter fromNarrow("A\xE9");
    const wchar_t* wide = fromNarrow.Wide();
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], L'A');
    EXPECT_EQ(wide[1], static_cast<wchar_t>(0xE9));
    EXPECT_EQ(wide[2], L'\0');
    EXPECT_EQ(fromNarrow.Wide(), wide);  // made once

    VStringConverter empty("");
    EXPECT_EQ(empty.Wide(), nullptr);
    const wchar_t* original = L"pass";
    VStringConverter fromWide(original);
    EXPECT_EQ(fromWide.Wide(), original);
}

TEST(VStringTest, NumberString)
{
    VString target(L"old");
    // Each format writes the number into the target string and returns its buffer; the cases cover
    // the ends of the 32-bit signed and unsigned ranges.
    VNumberString number(target);
    struct Case {
        bool isSigned;
        int64_t value;
        const wchar_t* expected;
    } cases[] = {
        {true, 0, L"0"},
        {true, -5, L"-5"},
        {true, INT_MIN, L"-2147483648"},
        {true, INT_MAX, L"2147483647"},
        {false, 4294967295LL, L"4294967295"},
        {false, 1000, L"1000"},
    };
    for (const Case& c : cases) {
        const wchar_t* result = c.isSigned ? number.FormatInt(static_cast<int32_t>(c.value))
                                           : number.FormatUInt(static_cast<uint32_t>(c.value));
        EXPECT_STREQ(result, c.expected);
        EXPECT_STREQ(target.Buffer(), c.expected);
    }
}

TEST(VStringTest, OneLineMakesEveryLineBreakOneReplacement)
{
    const struct {
        const wchar_t* text;
        wchar_t replacement;
        const wchar_t* line;
    } cases[] = {
        {L"temp;old", L';', L"temp;old"},   {L"temp\r\nold", L';', L"temp;old"},
        {L"temp\nold", L';', L"temp;old"},  {L"temp\rold", L';', L"temp;old"},
        {L"temp\n\rold", L';', L"temp;old"}, {L"a\r\n\r\nb\r\n", L';', L"a;;b;"},
        {L"a\r\rb\n\nc", L' ', L"a  b  c"}, {L"", L' ', L""},
        {nullptr, L' ', L""},
    };
    // OneLine turns each CR, LF, CRLF or LFCR into one replacement unit, so "\r\n\r\n" gives two
    // units and "\r\r" also gives two; a null text yields an empty string.
    for (const auto& c : cases)
        EXPECT_STREQ(OneLine(c.text, c.replacement).String(), c.line) << (c.text ? "" : "(null)") << c.line;
}
