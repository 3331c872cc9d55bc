#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "AllocationBudget.h"
#include "CiSkip.h"
#include "ConfigurationFile.h"
#include "TestSupport.h"

namespace {

using Pairs = PairTexts;

std::string Utf16(const std::wstring& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t unit : text) {
        char high = static_cast<char>((unit >> 8) & 0xFF);
        char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Records what a line reader delivers.
struct RecordingReader : VLineFileReader {
    struct Line {
        std::wstring text;
        bool isNull;
        int number;
        int length;
    };
    bool OnLine(const wchar_t* line, int lineNumber, int length) override
    {
        lines.push_back({line ? std::wstring(line) : std::wstring(), line == nullptr, lineNumber, length});
        return stopAfter == 0 || static_cast<int>(lines.size()) < stopAfter;
    }
    std::vector<Line> lines;
    int stopAfter = 0;
};

// Loads another file for every line it reads: a reading inside a reading.
struct NestingReader : VConfigurationFile {
    bool OnLine(const wchar_t* line, int lineNumber, int length) override
    {
        VCommandParameterPairList inner;
        VConfigurationFile reader;
        innerLoaded = reader.Load(&inner, innerPath.c_str()) && innerLoaded;
        innerPairs.push_back(PairTextsOf(inner));
        return VConfigurationFile::OnLine(line, lineNumber, length);
    }
    std::wstring innerPath;
    bool innerLoaded = true;
    std::vector<PairTexts> innerPairs;
};

class SettingsFileTest : public ::testing::Test {
protected:
    // Each call writes a file of its own.
    std::wstring Write(const std::string& bytes)
    {
        return scratch_.File(L"f" + std::to_wstring(written_++) + L".txt", bytes);
    }

    // Reads the bytes as a settings file into an insertion-order list.
    Pairs Load(const std::string& bytes, bool* result = nullptr, uint32_t flags = VSortedStringLinkedList::Unsorted)
    {
        VCommandParameterPairList list;
        list.flags.bits = flags;
        VConfigurationFile reader;
        bool loaded = reader.Load(&list, Write(bytes).c_str());
        if (result)
            *result = loaded;
        EXPECT_EQ(reader.pairs, nullptr);
        return PairTextsOf(list);
    }

    // The same from the bytes in memory.
    Pairs LoadFromMemory(const std::string& bytes)
    {
        VCommandParameterPairList list;
        list.flags.bits = VSortedStringLinkedList::Unsorted;
        VConfigurationFile reader;
        EXPECT_TRUE(reader.LoadBytes(&list, bytes.data(), bytes.size()));
        return PairTextsOf(list);
    }

    std::vector<RecordingReader::Line> ReadLines(const std::string& bytes, bool keepEmptyLines = false,
                                                 int maxLineChars = 0, bool* result = nullptr)
    {
        RecordingReader reader;
        FILE* file = _wfopen(Write(bytes).c_str(), L"rb");
        EXPECT_NE(file, nullptr);
        bool read = reader.ReadLines(file, keepEmptyLines, maxLineChars);
        if (result)
            *result = read;
        if (file)
            fclose(file);
        return reader.lines;
    }

    ScratchFolder scratch_{L"BrambleleafSettingsTest"};
    int written_ = 0;
};

}  // namespace

TEST(TextEncoding, ValidAndWideCodes)
{
    EXPECT_EQ(static_cast<int>(TextEncoding::Ascii), 0);
    EXPECT_EQ(static_cast<int>(TextEncoding::Utf16LittleEndian), 4);
    EXPECT_EQ(static_cast<int>(TextEncoding::Unknown), 6);
    const bool valid[] = {true, true, true, true, true, false, false};
    const bool wide[] = {false, false, true, true, true, false, false};
    for (int code = 0; code <= 6; ++code) {
        EXPECT_EQ(IsValidEncoding(static_cast<TextEncoding>(code)), valid[code]) << code;
        EXPECT_EQ(IsWideEncoding(static_cast<TextEncoding>(code)), wide[code]) << code;
    }
    const uint16_t probe = 1;
    EXPECT_EQ(IsLittleEndian(), *reinterpret_cast<const unsigned char*>(&probe) == 1);
    EXPECT_NE(IsLittleEndian(), IsBigEndian());
}

TEST_F(SettingsFileTest, EncodingsReadTheSamePairs)
{
    const std::wstring text = L"a=1\r\nname = caf\u00E9\r\n\r\nb=2";
    const Pairs expected = {{L"a", L"1", false}, {L"name", L"caf\u00E9", false}, {L"b", L"2", false}};

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"8-bit, byte E9 as U+00E9", "a=1\r\nname = caf\xE9\r\n\r\nb=2"},
        {"UTF-8 with mark, C3 A9 decoded", "\xEF\xBB\xBF" "a=1\r\nname = caf\xC3\xA9\r\n\r\nb=2"},
        {"UTF-16 little-endian", Utf16(text, false)},
        {"UTF-16 big-endian", Utf16(text, true)},
        {"UTF-16 with a trailing half unit", Utf16(text, false) + std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool loaded = false;
        EXPECT_EQ(Load(c.bytes, &loaded), expected);
        EXPECT_TRUE(loaded);
    }
}

TEST_F(SettingsFileTest, Utf8AfterMarkIsDecoded)
{
    struct Case {
        const char* name;
        std::string value;  // bytes after "k="
        std::wstring expected;
    };
    const Case cases[] = {
        {"two bytes", "caf\xC3\xA9", L"caf\u00E9"},
        {"three bytes", "\xE2\x82\xAC" "5", L"\u20AC5"},
        {"four bytes: surrogate pair", "\xF0\x9F\x98\x80!", L"\xD83D\xDE00!"},
        {"invalid lead stays as its value", "\xC3(", L"\u00C3("},
        {"lone continuation byte", "a\x80" "b", L"a\u0080b"},
        {"overlong form is not decoded", "\xC0\xAF", L"\u00C0\u00AF"},
        {"encoded surrogate is not decoded", "\xED\xA0\x80", L"\u00ED\u00A0\u0080"},
        {"sequence cut short by the break", "x\xE2\x82", L"x\u00E2\u0082"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load("\xEF\xBB\xBFk=" + c.value + "\r\nz=1"),
                  (Pairs{{L"k", c.expected, false}, {L"z", L"1", false}}));
    }
}

// Without a mark, a line is UTF-8 when all of it is; any other line is
// 8-bit text, whatever the lines around it are.
TEST_F(SettingsFileTest, LinesWithoutMarkAreUtf8WhereAllOfTheLineIs)
{
    // 收藏夹 and Ελληνικά as an editor saves them: UTF-8 without a mark.
    const std::string chinese = "\xE6\x94\xB6\xE8\x97\x8F\xE5\xA4\xB9";
    const std::string greek = "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC";
    const std::wstring chineseText = L"\u6536\u85CF\u5939";
    const std::wstring greekText = L"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC";
    // Beyond the reader's first 4 KB read.
    const std::string filler = "pad=" + std::string(5000, 'p') + "\r\n";
    const Pairs paddedTail = {{L"pad", std::wstring(5000, L'p'), false}, {L"t", L"\u00E9", false}};
    std::string euros;
    for (int i = 0; i < 30000; ++i)
        euros += "\xE2\x82\xAC";

    struct Case {
        const char* name;
        std::string bytes;
        Pairs expected;
    };
    const Case cases[] = {
        {"non-Latin folder and title", "root=C:\\" + chinese + "\r\ntitle=" + greek + "\r\n",
         {{L"root", L"C:\\" + chineseText, false}, {L"title", greekText, false}}},
        {"four-byte sequence", "k=\xF0\x9F\x98\x80", {{L"k", L"\xD83D\xDE00", false}}},
        {"8-bit e acute", "title=caf\xE9\r\n", {{L"title", L"caf\u00E9", false}}},
        {"a UTF-8 line beside an 8-bit one", "a=\xCE\x95\r\nb=caf\xE9",
         {{L"a", L"\u0395", false}, {L"b", L"caf\u00E9", false}}},
        {"a UTF-8 line added to a file saved in 8-bit text",
         "auto=true\r\ntitle=caf\xE9\r\nomit=C:\\Fav\\Caf\xC3\xA9\r\n",
         {{L"auto", L"true", false}, {L"title", L"caf\u00E9", false}, {L"omit", L"C:\\Fav\\Caf\u00E9", false}}},
        {"an 8-bit byte keeps its line 8-bit", "a=\xC3\xA9 caf\xE9\nb=\xC3\xA9",
         {{L"a", L"\u00C3\u00A9 caf\u00E9", false}, {L"b", L"\u00E9", false}}},
        {"overlong form", "a=\xC0\xAF", {{L"a", L"\u00C0\u00AF", false}}},
        {"encoded surrogate", "a=\xED\xA0\x80", {{L"a", L"\u00ED\u00A0\u0080", false}}},
        {"sequence cut short by the end", "a=\xC3\xA9\r\nb=\xE2\x82",
         {{L"a", L"\u00E9", false}, {L"b", L"\u00E2\u0082", false}}},
        {"first sequence after 4 KB", filler + "t=\xC3\xA9", paddedTail},
        {"UTF-8 first, an 8-bit byte after 4 KB", "t=\xC3\xA9\r\n" + filler + "u=\xE9",
         {{L"t", L"\u00E9", false}, {L"pad", std::wstring(5000, L'p'), false}, {L"u", L"\u00E9", false}}},
        {"a UTF-8 line of more bytes than the longest line has characters", "k=" + euros,
         {{L"k", std::wstring(30000, L'\u20AC'), false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool loaded = false;
        EXPECT_EQ(Load(c.bytes, &loaded), c.expected);
        EXPECT_TRUE(loaded);
        // The same through a stream, which is read again from its start.
        Pairs streamed;
        for (const auto& line : ReadLines(c.bytes)) {
            const size_t equals = line.text.find(L'=');
            streamed.push_back({line.text.substr(0, equals), line.text.substr(equals + 1), false});
        }
        EXPECT_EQ(streamed, c.expected);
    }
}

// Each form the UTF-8 rule refuses keeps its line 8-bit, every byte one
// character, also beside a valid sequence (C3 A9) in the same line, while
// a line with the valid sequence alone is UTF-8. The refused form stands
// near the start or beyond the reader's first 4 KB.
TEST_F(SettingsFileTest, RefusedUtf8FormsKeepTheirLineEightBit)
{
    const struct {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"overlong two bytes", "\xC0\xAF"},
        {"overlong two bytes, C1", "\xC1\xBF"},
        {"overlong three bytes", "\xE0\x80\xAF"},
        {"overlong four bytes", "\xF0\x80\x80\xAF"},
        {"high surrogate", "\xED\xA0\x80"},
        {"low surrogate", "\xED\xBF\xBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"lead byte above F4", "\xF5\x80\x80\x80"},
        {"sequence cut short", "\xE2\x82"},
        {"lone continuation byte", "\x80"},
    };
    const std::string filler = "pad=" + std::string(5000, 'p') + "\r\n";
    auto eightBit = [](const std::string& bytes) {
        std::wstring text;
        for (unsigned char byte : bytes)
            text += static_cast<wchar_t>(byte);
        return text;
    };
    for (const auto& r : refused) {
        for (bool late : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (late ? ", beyond 4 KB" : ""));
            const std::string head = "a=\xC3\xA9\r\n" + (late ? filler : std::string());
            Pairs expected = {{L"a", L"\u00E9", false}};
            if (late)
                expected.push_back({L"pad", std::wstring(5000, L'p'), false});
            expected.push_back({L"b", L"x" + eightBit(r.bytes) + L"y", false});
            expected.push_back({L"c", L"\u00C3\u00A9" + eightBit(r.bytes), false});
            const std::string bytes = head + "b=x" + r.bytes + "y\r\nc=\xC3\xA9" + r.bytes + "\r\n";
            EXPECT_EQ(Load(bytes), expected);
            EXPECT_EQ(LoadFromMemory(bytes), expected);

            expected.pop_back();
            expected.back().value = L"xy";
            EXPECT_EQ(Load(head + "b=xy\r\n"), expected);
        }
    }
}

// A sequence cut short by the end of the data is no character, also where
// the reader's buffer still holds, past the end, bytes that would complete
// it: the file is larger than the reader's 4 KB take, and its last byte E2
// lands where the first take held the 82 AC of a euro sign.
TEST_F(SettingsFileTest, ASequenceCutShortByTheEndIsNoCharacter)
{
    constexpr size_t kTake = 4096;
    const std::string tail = "\r\nb=x\xE2";  // all the second take holds
    for (bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "with mark" : "without mark");
        std::string head = marked ? "\xEF\xBB\xBF" "a=" : "a=";
        head += std::string(tail.size() - 1 - head.size(), 'p') + "\xE2\x82\xAC";
        const size_t padding = kTake - head.size();
        head += std::string(padding, 'p');
        const std::string bytes = head + tail;

        const std::wstring a = std::wstring(marked ? 0 : tail.size() - 3, L'p') + L"\u20AC" + std::wstring(padding, L'p');
        const Pairs expected = {{L"a", a, false}, {L"b", L"x\u00E2", false}};
        EXPECT_EQ(Load(bytes), expected);
        EXPECT_EQ(LoadFromMemory(bytes), expected);
        if (!marked) {
            EXPECT_TRUE(ReadsAsUtf8WithoutMark(bytes.data(), bytes.size()));
            EXPECT_FALSE(ReadsAsUtf8WithoutMark(tail.data(), tail.size()));
        }
    }
}

// A character whose UTF-8 bytes lie in two of the reader's 4 KB takes is
// one character, split after any of its bytes: with a mark, where the
// bytes are decoded as they are read, and without, where each line is
// decoded whole. Read from a file, from memory and through a stream.
TEST_F(SettingsFileTest, AUtf8SequenceAcrossTheReadWindowIsOneCharacter)
{
    constexpr size_t kTake = 4096;
    const struct {
        const char* name;
        std::string bytes;
        std::wstring text;
    } sequences[] = {
        {"e acute", "\xC3\xA9", L"\u00E9"},
        {"euro sign", "\xE2\x82\xAC", L"\u20AC"},
        {"emoji, a surrogate pair", "\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
    };
    for (const auto& s : sequences) {
        for (size_t inFirstTake = 1; inFirstTake < s.bytes.size(); ++inFirstTake) {
            for (bool marked : {true, false}) {
                SCOPED_TRACE(std::string(s.name) + ", " + std::to_string(inFirstTake) + " byte(s) before 4096, " +
                             (marked ? "with mark" : "without mark"));
                std::string bytes = marked ? "\xEF\xBB\xBF" "omit=C:\\Fav\\" : "omit=C:\\Fav\\";
                const size_t padding = kTake - inFirstTake - bytes.size() - 3;
                bytes += std::string(padding, 'p') + "Caf";
                ASSERT_EQ(bytes.size() + inFirstTake, kTake);
                bytes += s.bytes + "\r\nnext=1\r\n";

                const std::wstring pad(padding, L'p');
                const Pairs expected = {{L"omit", L"C:\\Fav\\" + pad + L"Caf" + s.text, false}, {L"next", L"1", false}};
                // A failure shows the padding, found whole, by its length.
                auto shown = [&](Pairs pairs) {
                    for (PairText& pair : pairs) {
                        const size_t at = pair.value.find(pad);
                        if (at != std::wstring::npos)
                            pair.value.replace(at, pad.size(), L"<" + std::to_wstring(padding) + L" x p>");
                    }
                    return pairs;
                };
                EXPECT_EQ(shown(Load(bytes)), shown(expected));
                EXPECT_EQ(shown(LoadFromMemory(bytes)), shown(expected));
                Pairs streamed;
                for (const auto& line : ReadLines(bytes)) {
                    const size_t equals = line.text.find(L'=');
                    EXPECT_EQ(line.length, static_cast<int>(line.text.size()));
                    streamed.push_back({line.text.substr(0, equals), line.text.substr(equals + 1), false});
                }
                EXPECT_EQ(shown(streamed), shown(expected));
            }
        }
    }
}

TEST_F(SettingsFileTest, LineBreakVariants)
{
    const Pairs ab = {{L"a", L"1", false}, {L"b", L"2", false}};
    struct Case {
        const char* name;
        std::string bytes;
        int linesWithEmpty;  // lines delivered with keepEmptyLines
    };
    const Case cases[] = {
        {"CR LF", "a=1\r\nb=2\r\n", 2},
        {"LF", "a=1\nb=2\n", 2},
        {"CR", "a=1\rb=2\r", 2},
        {"LF CR is one break", "a=1\n\rb=2", 2},
        {"CR CR gives an empty line", "a=1\r\rb=2", 3},
        {"LF LF gives an empty line", "a=1\n\nb=2", 3},
        {"CR LF CR LF gives an empty line", "a=1\r\n\r\nb=2", 3},
        {"last line without break", "a=1\r\nb=2", 2},
        {"leading empty lines", "\r\n\n\ra=1\nb=2", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.bytes), ab);
        auto lines = ReadLines(c.bytes, true);
        EXPECT_EQ(static_cast<int>(lines.size()), c.linesWithEmpty);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].number, static_cast<int>(i) + 1);
            EXPECT_EQ(lines[i].isNull, lines[i].length == 0);
        }
        // Without empty lines the numbers count only the delivered ones.
        lines = ReadLines(c.bytes, false);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].number, 2);
        EXPECT_EQ(lines[1].text, L"b=2");
    }
}

TEST_F(SettingsFileTest, LineSyntax)
{
    struct Case {
        const char* name;
        std::string line;
        Pairs expected;
    };
    const Case cases[] = {
        {"comment signs first", "#key=value\n;x\n=x", {}},
        {"comment sign after a blank is a key", " #x", {{L"#x", L"", false}}},
        {"const prefix", "key = const  value", {{L"key", L"value", true}}},
        {"const is case-sensitive", "key=Const value", {{L"key", L"Const value", false}}},
        {"const needs its blank", "key=constant", {{L"key", L"constant", false}}},
        {"const after leading blanks", "key=\t const x", {{L"key", L"x", true}}},
        {"empty value", "k=", {{L"k", L"", false}}},
        {"no equals sign", "flag", {{L"flag", L"", false}}},
        {"further equals belong to the value", "a=b=c ", {{L"a", L"b=c", false}}},
        {"no sections, no quotes", "[Name]\n\"q\"=\"v w\"", {{L"[Name]", L"", false}, {L"\"q\"", L"\"v w\"", false}}},
        {"blank key", "  =x", {{L"", L"x", false}}},
        {"zero byte ends the line's text", std::string("a=x\0yz\nb=2", 10), {{L"a", L"x", false}, {L"b", L"2", false}}},
        {"keys of any length",
         std::string(63, 'k') + "=1\n" + std::string(64, 'm') + "=2\n" + std::string(300, 'n') + "=3",
         {{std::wstring(63, L'k'), L"1", false},
          {std::wstring(64, L'm'), L"2", false},
          {std::wstring(300, L'n'), L"3", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.line), c.expected);
    }
}

TEST_F(SettingsFileTest, ResultAndFirstOrLastDefinition)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool result;
    };
    const Case cases[] = {
        {"empty file", "", false},
        {"only a UTF-8 mark", "\xEF\xBB\xBF", false},
        {"only a UTF-16 mark", "\xFF\xFE", false},
        {"only empty lines", "\r\n\r\n\n", false},
        {"only comments", "#a\r\n;b\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool loaded = !c.result;
        EXPECT_EQ(Load(c.bytes, &loaded), Pairs{});
        EXPECT_EQ(loaded, c.result);
    }

    const std::string twice = "title=A\r\nother=x\r\nTITLE=B\r\n";
    for (uint32_t flags : {VSortedStringLinkedList::Unsorted, VSortedStringLinkedList::Ascending}) {
        VCommandParameterPairList list;
        list.flags.bits = flags;
        VConfigurationFile reader;
        ASSERT_TRUE(reader.Load(&list, Write(twice).c_str()));
        EXPECT_EQ(list.count, 3);
        ASSERT_NE(list.Find(L"Title"), nullptr);
        EXPECT_EQ(std::wstring(list.Find(L"Title")->value.String()),
                  flags == VSortedStringLinkedList::Ascending ? L"B" : L"A");
    }
}

// A reader that keeps a few keys finds for them what a reader of every line
// finds (the first definition in an unsorted list, the last in a sorted
// one), with one pair per key, or one per line for a key kept on every
// line; no other line becomes a pair, however many there are.
TEST_F(SettingsFileTest, KeptKeysGiveWhatEveryLineWouldWithOnePairPerKey)
{
    static const KeptKey kKeys[] = {{L"url"}, {L"logo"}, {L"omit", true}, {L"image", false, true}, {nullptr}};
    std::string bytes =
        "[InternetShortcut]\r\n URL \t= const http://a/ \r\nIconFile=x\r\nurls=1\r\nu rl=2\r\n#url=3\r\n"
        "Logo\r\nomit=A\r\nimage4=a\r\nimage04=b\r\nimage=c\r\nimage12=d\r\nOMIT=B\r\nomit=\r\n";
    for (int i = 0; i < 1000; ++i)
        bytes += "url=http://" + std::to_string(i) + "/\r\njunk" + std::to_string(i) + "=j\r\n";
    bytes += "url=\r\nIMAGE4= e \r\nlogo=const L\r\nomit=A\r\n";
    const std::wstring path = Write(bytes);

    const struct {
        uint32_t flags;
        Pairs found;  // url, logo, image4, image12
    } orders[] = {
        {VSortedStringLinkedList::Unsorted,
         {{L"URL", L"http://a/", true}, {L"Logo", L"", false}, {L"image4", L"a", false}, {L"image12", L"d", false}}},
        {VSortedStringLinkedList::Ascending,
         {{L"url", L"", false}, {L"logo", L"L", true}, {L"IMAGE4", L"e", false}, {L"image12", L"d", false}}},
    };
    const wchar_t* const keptProbes[] = {L"url", L"logo", L"image4", L"image12"};
    const wchar_t* const otherProbes[] = {L"image04", L"image", L"iconfile", L"urls", L"u rl", L"junk5",
                                          L"[InternetShortcut]"};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.flags == VSortedStringLinkedList::Ascending ? "ascending" : "unsorted");
        VCommandParameterPairList all;
        VCommandParameterPairList kept;
        all.flags.bits = order.flags;
        kept.flags.bits = order.flags;
        VConfigurationFile everyLine;
        ASSERT_TRUE(everyLine.Load(&all, path.c_str()));
        VConfigurationFile reader;
        reader.keptKeys = kKeys;
        ASSERT_TRUE(reader.Load(&kept, path.c_str()));

        for (size_t i = 0; i < std::size(keptProbes); ++i) {
            SCOPED_TRACE(Utf8(keptProbes[i]));
            const VCommandParameterPair* fromAll = all.Find(keptProbes[i]);
            const VCommandParameterPair* fromKept = kept.Find(keptProbes[i]);
            ASSERT_NE(fromAll, nullptr);
            ASSERT_NE(fromKept, nullptr);
            const PairText expected = order.found[i];
            EXPECT_EQ((PairText{expected.key, fromAll->value.String(), fromAll->isConstant}), expected);
            EXPECT_EQ((PairText{expected.key, fromKept->value.String(), fromKept->isConstant}), expected);
        }
        for (const wchar_t* other : otherProbes)
            EXPECT_EQ(kept.Find(other), nullptr) << Utf8(other);

        // The four keys once each, and every omit line in file order.
        EXPECT_EQ(kept.count, 8);
        std::vector<std::wstring> omitted;
        for (auto* item = kept.head; item != nullptr; item = item->next) {
            const auto* pair = static_cast<const VCommandParameterPair*>(item);
            if (_wcsicmp(pair->String(), L"omit") == 0)
                omitted.push_back(pair->value.String());
        }
        if (order.flags == VSortedStringLinkedList::Ascending)
            std::reverse(omitted.begin(), omitted.end());
        EXPECT_EQ(omitted, (std::vector<std::wstring>{L"A", L"B", L"", L"A"}));
    }

    // Lines of other keys still count as read, and as lines naming a key.
    VCommandParameterPairList none;
    VConfigurationFile reader;
    reader.keptKeys = kKeys;
    EXPECT_TRUE(reader.Load(&none, Write("IconIndex=1\r\n# note\r\n").c_str()));
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(reader.keyLines, 1);
}

// A reading that memory cannot hold stops at the line it cannot keep and
// says so (Load false, outOfMemory): each line as a pair, the index of the
// list, or the lines of a joined key. A small file within the same memory
// is read whole.
TEST_F(SettingsFileTest, AReadingShortOfMemoryStopsAndSaysSo)
{
    static const KeptKey kJoined[] = {{L"omit", true, false, true}, {nullptr}};
    std::string fortyKeys;
    std::string manyKeys;
    std::string manyOmits;
    for (int i = 0; i < 5000; ++i) {
        if (i < 40)
            fortyKeys += "k" + std::to_string(i) + "=v\r\n";
        manyKeys += "key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
        manyOmits += "omit=C:\\Favorites\\Folder " + std::to_string(i) + "\r\n";
    }
    const struct {
        const char* name;
        std::string bytes;
        const KeptKey* kept;
        bool fits;
    } cases[] = {
        {"a few keys", "title=A\r\nomit=C:\\x\r\nauto=true\r\n", nullptr, true},
        // The pairs fit, the list's index does not: without it each line
        // would cost a walk of the list.
        {"forty keys", fortyKeys, nullptr, false},
        {"many keys", manyKeys, nullptr, false},
        {"many joined lines", manyOmits, kJoined, false},
    };
    // The line buffers that readings share are made before the budget.
    ASSERT_FALSE(Load("a=1\r\n").empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = Write(c.bytes);
        VCommandParameterPairList list;
        list.flags.bits = VSortedStringLinkedList::Ascending;
        VConfigurationFile reader;
        reader.keptKeys = c.kept;
        bool loaded = false;
        {
            const AllocationBudget budget(16 * 1024);
            loaded = reader.Load(&list, path.c_str());
        }
        EXPECT_EQ(loaded, c.fits);
        EXPECT_EQ(reader.outOfMemory, !c.fits);
        EXPECT_EQ(reader.pairs, nullptr);

        VCommandParameterPairList whole;
        whole.flags.bits = VSortedStringLinkedList::Ascending;
        VConfigurationFile wholeReader;
        wholeReader.keptKeys = c.kept;
        EXPECT_TRUE(wholeReader.Load(&whole, path.c_str()));
        EXPECT_FALSE(wholeReader.outOfMemory);
        if (c.fits) {
            EXPECT_EQ(PairTextsOf(list), PairTextsOf(whole));
        }
    }
}

// Whichever one allocation of a reading memory refuses (its line buffers,
// a pair, a later line's value for a key kept once, the joined lines, the
// list's index), the reading stops and says so, or gives what a reading
// with memory enough gives: never the file with an earlier value in place
// of a later one, or a line left out.
TEST_F(SettingsFileTest, AReadingShortOfAnyOneAllocationStopsOrIsWhole)
{
    if (!AllocationBudget::NumbersTexts())
        SKIP_OR_FAIL_UNDER_CI("the text type's allocations cannot be refused here");
    static const KeptKey kKeys[] = {{L"title"}, {L"omit", true, false, true}, {L"image", false, true}, {nullptr}};
    const std::wstring path = Write("title=first\r\nomit=C:\\a\r\nimage4=x.gif\r\ntitle=second\r\n"
                                    "omit=const C:\\b\r\nimage4=y.gif\r\ntitle=the last one\r\n");
    const PairTexts whole = {
        {L"image4", L"y.gif", false}, {L"omit", L"C:\\a\nC:\\b", false}, {L"title", L"the last one", false}};
    size_t refused = 1;
    for (;; ++refused) {
        SCOPED_TRACE("allocation " + std::to_string(refused) + " refused");
        VCommandParameterPairList list;
        list.flags.bits = VSortedStringLinkedList::Ascending;
        VConfigurationFile reader;
        reader.keptKeys = kKeys;
        bool loaded = false;
        size_t requests = 0;
        WhileLineBuffersAreTaken([&] {
            const AllocationBudget budget(AllocationBudget::OnlyRequest{refused});
            loaded = reader.Load(&list, path.c_str());
            requests = AllocationBudget::Requests();
        });
        if (requests < refused)
            break;  // every allocation was made
        EXPECT_EQ(loaded, !reader.outOfMemory);
        if (loaded) {
            EXPECT_EQ(PairTextsOf(list), whole);
        }
    }
    EXPECT_GT(refused, 5u);
}

TEST_F(SettingsFileTest, LineBreakPairAcrossTheReadWindow)
{
    // The reader takes 4,096 bytes at a time: a break whose two bytes lie in
    // two takes is still one break, and a line ending at a take's end is
    // still whole.
    struct Break {
        const char* name;
        const char* bytes;
        size_t lines;  // with empty lines
    };
    const Break breaks[] = {{"CR LF", "\r\n", 2}, {"LF CR", "\n\r", 2}, {"CR CR", "\r\r", 3}};
    for (size_t breakAt : {4094u, 4095u, 4096u}) {
        for (const Break& lineBreak : breaks) {
            SCOPED_TRACE(std::string(lineBreak.name) + " at " + std::to_string(breakAt));
            const std::string value(breakAt - 2, 'v');
            const std::string bytes = "a=" + value + lineBreak.bytes + "b=2";
            EXPECT_EQ(ReadLines(bytes, true).size(), lineBreak.lines);
            EXPECT_EQ(Load(bytes), (Pairs{{L"a", std::wstring(value.begin(), value.end()), false}, {L"b", L"2", false}}));
        }
    }
}

TEST_F(SettingsFileTest, MissingFileLeavesListUntouched)
{
    VCommandParameterPairList list;
    list.AddPair(L"kept", L"1");
    VConfigurationFile reader;
    EXPECT_FALSE(reader.Load(&list, scratch_.Path(L"missing.txt").c_str()));
    EXPECT_FALSE(reader.Load(nullptr, Write("a=1").c_str()));
    EXPECT_EQ(PairTextsOf(list), (Pairs{{L"kept", L"1", false}}));
}

TEST_F(SettingsFileTest, NoPathReadsProgramConfigFile)
{
    const std::wstring module = ProgramPath();
    ASSERT_FALSE(module.empty());
    const std::wstring path = module.substr(0, module.rfind(L'.')) + L".config";
    ASSERT_FALSE(PathExists(path)) << "a leftover .config file is in the way";
    ASSERT_TRUE(WriteBytes(path, "auto=true\r\n"));

    VCommandParameterPairList fromEmpty;
    VCommandParameterPairList fromNull;
    VConfigurationFile reader;
    EXPECT_TRUE(reader.Load(&fromEmpty, L""));
    EXPECT_TRUE(reader.Load(&fromNull, nullptr));
    DeleteFileW(path.c_str());
    EXPECT_EQ(PairTextsOf(fromEmpty), (Pairs{{L"auto", L"true", false}}));
    EXPECT_EQ(PairTextsOf(fromNull), PairTextsOf(fromEmpty));
}

// A line of up to 65,536 characters is read whole; a longer one is not
// delivered at all, and no part of it becomes a line. Characters, not
// bytes, count: a surrogate pair is two, an UTF-8 sequence one or two.
TEST_F(SettingsFileTest, LinesUpToTheLimitAreReadWholeAndLongerOnesNotAtAll)
{
    constexpr size_t kLimit = 65536;
    const std::wstring pair = L"\xD83D\xDE00";  // one character beyond the basic plane
    // 8-bit files have no surrogate pairs: the last character is then an e acute.
    auto lineOf = [&](wchar_t key, size_t length, bool wide) {
        const std::wstring last = wide ? pair : L"\u00E9";
        return std::wstring{key, L'='} + std::wstring(length - 2 - last.size(), L'x') + last;
    };
    const struct {
        const char* name;
        bool wide;  // what a surrogate pair can be written in
        std::string (*encode)(const std::wstring&);
    } encodings[] = {
        {"8-bit", false, [](const std::wstring& text) { return std::string(text.begin(), text.end()); }},
        {"UTF-8 with mark", true, [](const std::wstring& text) { return "\xEF\xBB\xBF" + Utf8(text); }},
        {"UTF-8 without mark", true, [](const std::wstring& text) { return Utf8(text); }},
        {"UTF-16 little-endian", true, [](const std::wstring& text) { return Utf16(text, false); }},
        {"UTF-16 big-endian", true, [](const std::wstring& text) { return Utf16(text, true); }},
    };
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.name);
        const std::wstring longest = lineOf(L'k', kLimit, e.wide);
        const std::wstring tooLong = lineOf(L'l', kLimit + 1, e.wide);
        const struct {
            const char* name;
            std::wstring text;
            std::vector<std::wstring> lines;  // with empty lines
        } cases[] = {
            {"between two lines", L"a=1\r\n" + longest + L"\r\n" + tooLong + L"\r\nb=2",
             {L"a=1", longest, L"b=2"}},
            {"first and last", tooLong + L"\n" + longest + L"\n\n" + tooLong, {longest, L""}},
            {"before a break of its own", L"a=1\r" + tooLong + L"\r\rb=2", {L"a=1", L"", L"b=2"}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<std::wstring> texts;
            for (const auto& line : ReadLines(e.encode(c.text), true))
                texts.push_back(line.text);
            ASSERT_EQ(texts.size(), c.lines.size());
            for (size_t i = 0; i < texts.size(); ++i)
                EXPECT_TRUE(texts[i] == c.lines[i]) << "line " << i + 1 << " has " << texts[i].size() << " units";
        }

        // As settings: the refused line names no key, the others are whole.
        const std::wstring value = longest.substr(2);
        EXPECT_EQ(Load(e.encode(L"a=1\r\n" + longest + L"\r\n" + tooLong + L"\r\nb=2")),
                  (Pairs{{L"a", L"1", false}, {L"k", value, false}, {L"b", L"2", false}}));
    }

    // A buffer too small to hold a character reads nothing.
    bool result = true;
    EXPECT_TRUE(ReadLines("abc", false, 2, &result).empty());
    EXPECT_FALSE(result);
}

TEST_F(SettingsFileTest, OnLineFalseStopsReading)
{
    RecordingReader reader;
    reader.stopAfter = 2;
    FILE* file = _wfopen(Write("a\nb\nc\nd").c_str(), L"rb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(reader.ReadLines(file, false, 0));
    fclose(file);
    ASSERT_EQ(reader.lines.size(), 2u);
    EXPECT_EQ(reader.lines[1].text, L"b");
}

TEST_F(SettingsFileTest, ReadLinesStartsAtTheBeginning)
{
    FILE* file = _wfopen(Write("a=1\nb=2").c_str(), L"rb");
    ASSERT_NE(file, nullptr);
    fseek(file, 5, SEEK_SET);
    RecordingReader reader;
    EXPECT_TRUE(reader.ReadLines(file, false, 0));
    EXPECT_EQ(reader.lines.size(), 2u);
    EXPECT_FALSE(reader.ReadLines(nullptr, false, 0));
    fclose(file);
}

TEST_F(SettingsFileTest, ReadLinePositionsAfterEachBreak)
{
    FILE* file = _wfopen(Write("ab\r\n\ncd").c_str(), L"rb");
    ASSERT_NE(file, nullptr);
    VLineFileReader reader;
    char narrow[16];
    wchar_t wide[16];
    int length = -1;

    EXPECT_FALSE(reader.ReadLine(file, wide, narrow, 16, TextEncoding::Ascii, &length));  // wide buffer, 8-bit code
    EXPECT_FALSE(reader.ReadLine(file, nullptr, narrow, 0, TextEncoding::Ascii, &length));
    EXPECT_FALSE(reader.ReadLine(file, nullptr, narrow, 16, TextEncoding::Unknown, &length));
    EXPECT_FALSE(reader.ReadLine(file, nullptr, narrow, 16, TextEncoding::Utf16LittleEndian, &length));

    ASSERT_TRUE(reader.ReadLine(file, nullptr, narrow, 16, TextEncoding::Ascii, &length));
    EXPECT_STREQ(narrow, "ab");
    EXPECT_EQ(length, 2);
    EXPECT_EQ(ftell(file), 4);
    ASSERT_TRUE(reader.ReadLine(file, nullptr, narrow, 16, TextEncoding::Ansi, &length));
    EXPECT_EQ(length, 0);  // the empty line
    EXPECT_EQ(ftell(file), 5);
    ASSERT_TRUE(reader.ReadLine(file, nullptr, narrow, 16, TextEncoding::Ascii, &length));
    EXPECT_STREQ(narrow, "cd");
    EXPECT_EQ(ftell(file), 7);
    EXPECT_FALSE(reader.ReadLine(file, nullptr, narrow, 16, TextEncoding::Ascii, &length));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(narrow[0], 0);
    EXPECT_EQ(ftell(file), 7);

    // Wide reading through the same interface.
    fseek(file, 0, SEEK_SET);
    ASSERT_TRUE(reader.ReadLine(file, wide, nullptr, 16, TextEncoding::Utf8, &length));
    EXPECT_EQ(std::wstring(wide), L"ab");
    EXPECT_EQ(ftell(file), 4);
    // A line longer than the buffer holds is passed over: the next one is read.
    fseek(file, 0, SEEK_SET);
    ASSERT_TRUE(reader.ReadLine(file, nullptr, narrow, 2, TextEncoding::Ascii, &length));
    EXPECT_EQ(length, 0);  // the empty line
    EXPECT_EQ(ftell(file), 5);
    ASSERT_TRUE(reader.ReadLine(file, nullptr, narrow, 3, TextEncoding::Ascii, &length));
    EXPECT_STREQ(narrow, "cd");
    fclose(file);
}

TEST_F(SettingsFileTest, ManyFilesReadOneAfterAnother)
{
    // Shortcut-sized files, as the folder listing reads thousands of them:
    // every read gives the whole file (how fast: bench/foundation_bench).
    const std::string shortcut =
        "[InternetShortcut]\r\nURL=http://example.com/page\r\nIconIndex=0\r\nIconFile=C:\\x.ico\r\n";
    const std::wstring path = Write(shortcut);
    for (int i = 0; i < 2000; ++i) {
        VCommandParameterPairList list;
        list.flags.bits = VSortedStringLinkedList::Ascending;
        VConfigurationFile reader;
        ASSERT_TRUE(reader.Load(&list, path.c_str()));
        ASSERT_EQ(list.count, 4);
    }
}

TEST_F(SettingsFileTest, LoadReadsFilesLargerThanOneRead)
{
    // Lines cross the reader's 4 KB reads, a long one many of them.
    std::wstring text;
    Pairs expected;
    for (int i = 0; i < 1500; ++i) {
        text += L"key" + std::to_wstring(i) + L"=value \u00E9 " + std::to_wstring(i) + L"\r\n";
        expected.push_back({L"key" + std::to_wstring(i), L"value \u00E9 " + std::to_wstring(i), false});
    }
    text += L"k=" + std::wstring(20000, L'x') + L"\r\nlast=1";
    expected.push_back({L"k", std::wstring(20000, L'x'), false});
    expected.push_back({L"last", L"1", false});

    std::string latin1;
    for (wchar_t unit : text)
        latin1 += static_cast<char>(unit);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"8-bit", latin1},
        {"UTF-8", "\xEF\xBB\xBF" + Utf8(text)},
        {"UTF-8 without mark", Utf8(text)},
        {"UTF-16 big-endian", Utf16(text, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.bytes), expected);
    }
}

TEST_F(SettingsFileTest, LoadLetsOthersWriteTheFileMeanwhile)
{
    const std::wstring path = Write("a=1\r\n");
    VCommandParameterPairList list;
    VConfigurationFile reader;

    // Another program writing the file does not keep it from being read.
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(reader.Load(&list, path.c_str()));
    CloseHandle(writer);
    EXPECT_EQ(PairTextsOf(list), (Pairs{{L"a", L"1", false}}));

    // A file held without sharing, and a folder, cannot be read.
    HANDLE locked = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(reader.Load(&list, path.c_str()));
    CloseHandle(locked);
    EXPECT_FALSE(reader.Load(&list, scratch_.Root().c_str()));
    EXPECT_EQ(list.count, 1);

    // The reader let go of the file: it can be deleted at once.
    EXPECT_TRUE(reader.Load(&list, path.c_str()));
    EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST_F(SettingsFileTest, ReadingsInsideAndBesideEachOther)
{
    // Each reading gets line buffers of its own while another one runs,
    // on the same thread or on another.
    NestingReader outer;
    outer.innerPath = Write(Utf16(L"inner=\u00E9\r\nx=" + std::wstring(300, L'y'), false));
    VCommandParameterPairList outerPairs;
    ASSERT_TRUE(outer.Load(&outerPairs, Write("a=1\r\nb=22\r\n").c_str()));
    EXPECT_EQ(PairTextsOf(outerPairs), (Pairs{{L"a", L"1", false}, {L"b", L"22", false}}));
    EXPECT_TRUE(outer.innerLoaded);
    const Pairs inner = {{L"inner", L"\u00E9", false}, {L"x", std::wstring(300, L'y'), false}};
    EXPECT_EQ(outer.innerPairs, (std::vector<Pairs>{inner, inner}));

    // Two threads each read their own file again and again.
    const std::wstring files[2] = {Write("k=" + std::string(5000, 'a') + "\r\nz=1"),
                                   Write("\xEF\xBB\xBFk=" + std::string(7000, 'b') + "\r\nz=2")};
    bool allRight[2] = {true, true};
    // No test assertions on these threads: the test library is not built thread-safe.
    auto readOften = [&](int which) {
        const std::wstring k(which == 0 ? 5000 : 7000, which == 0 ? L'a' : L'b');
        const std::wstring z = which == 0 ? L"1" : L"2";
        for (int i = 0; i < 300 && allRight[which]; ++i) {
            VCommandParameterPairList list;
            VConfigurationFile reader;
            allRight[which] = reader.Load(&list, files[which].c_str()) && list.count == 2 &&
                              list.Find(L"k") != nullptr && list.Find(L"k")->value.String() == k &&
                              list.Find(L"z") != nullptr && list.Find(L"z")->value.String() == z;
        }
    };
    std::thread first(readOften, 0);
    std::thread second(readOften, 1);
    first.join();
    second.join();
    EXPECT_TRUE(allRight[0]);
    EXPECT_TRUE(allRight[1]);
}
