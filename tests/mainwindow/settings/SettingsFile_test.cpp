// Settings files: what the writer puts in them byte for byte, that a file
// written gives back every option, and how the keys of a file are applied.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ConfigurationFile.h"
#include "OmitFolders.h"
#include "OptionTables.h"
#include "ReplacingFile.h"
#include "SettingsFixture.h"
#include "StartUp.h"
#include "TestSupport.h"

namespace {

using Overrides = std::vector<std::pair<std::wstring, std::wstring>>;

OptionSnapshot With(OptionSnapshot snapshot, const Overrides& overrides)
{
    for (const auto& entry : overrides)
        snapshot[entry.first] = entry.second;
    return snapshot;
}

int DisplayPixelsPerInch()
{
    HDC info = CreateICW(L"DISPLAY", nullptr, nullptr, nullptr);
    const int pixels = info ? GetDeviceCaps(info, LOGPIXELSY) : 96;
    if (info)
        DeleteDC(info);
    return pixels;
}

std::wstring HeightOfPoints(int points)
{
    return std::to_wstring(-MulDiv(points, DisplayPixelsPerInch(), 72));
}

class SettingsFileTest : public SettingsTest {
protected:
    // A window with the defaults and fixed user folders.
    std::unique_ptr<MainDialog> DefaultsWindow()
    {
        auto window = NewWindow();
        window->LoadDefaults();
        window->options.favPath = L"C:\\Users\\Ann\\Favorites";
        window->options.savePath = L"C:\\Users\\Ann\\Documents\\Brambleleaf.htm";
        window->options.title.Clear();
        return window;
    }

    // The defaults as a file that names no key leaves them, the page font's
    // size included.
    OptionSnapshot AppliedDefaults() const { return DefaultSnapshot(); }

    ScratchFolder scratch{L"bg-settings-file"};
};

}  // namespace

TEST_F(SettingsFileTest, DefaultsFileByteForByte)
{
    auto window = DefaultsWindow();
    ExpectGolden(WrittenSettings(*window), L"defaults.ini");
}

TEST_F(SettingsFileTest, EveryOptionFileByteForByte)
{
    auto window = NewWindow();
    SetDistinctValues(*window);
    window->options.bgRepeat = L"repeat-x";
    ExpectGolden(WrittenSettings(*window), L"everything.ini");
}

TEST_F(SettingsFileTest, WrittenFileGivesBackEveryOption)
{
    const struct {
        const char* label;
        bool wideTexts;
        const wchar_t* file;
        const char* firstBytes;
    } cases[] = {
        {"ISO 8859-1", false, L"round trip.ini", "#\t(null)\r\n\r\nauto=true\r\n"},
        {"UTF-8", true, L"\u043d\u0430\u0441\u0442\u0440\u043e\u0439\u043a\u0438.ini", "\xEF\xBB\xBF#\t(null)\r\n\r\nauto=true\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::wstring path = scratch.Folder(L"\u0416\u0451\u043b\u0442\u044b\u0439") + L"\\" + c.file;
        OptionSnapshot written;
        {
            auto source = NewWindow();
            SetDistinctValues(*source, c.wideTexts);
            written = Snapshot(*source);
            ASSERT_TRUE(WriteSettingsFile(*source, VString(path.c_str())));
        }
        const std::string bytes = ReadBytes(path);
        EXPECT_EQ(bytes.substr(0, std::string(c.firstBytes).size()), c.firstBytes);

        auto target = NewWindow();
        VCommandParameterPairList pairs;
        ReadSettingsFile(path.c_str(), pairs);
        target->ApplySettings(pairs);
        EXPECT_EQ(SnapshotDifferences(written, Snapshot(*target)), "");
    }
}

// Junk lines and repeated keys around a written file: the reader keeps one
// pair per key of the written file (the omit lines joined in one), and the
// file applies as if they were not there, the title's last line counting.
TEST_F(SettingsFileTest, OnlyTheKeysTheProgramReadsAreKept)
{
    std::string written;
    OptionSnapshot expected;
    {
        auto source = NewWindow();
        SetDistinctValues(*source);
        expected = Snapshot(*source);
        written = WrittenSettings(*source);
    }
    int keyLines = 0;
    int omitLines = 0;
    for (const std::string& line : Lines(written)) {
        keyLines += !line.empty() && line[0] != '#';
        omitLines += line.compare(0, 5, "omit=") == 0;
    }
    ASSERT_GT(omitLines, 1);
    std::string junk;
    for (int i = 0; i < 2000; ++i)
        junk += "key" + std::to_string(i) + "=junk\r\nimage0" + std::to_string(i) + "=x;y.gif\r\n";
    std::string titles;
    for (int i = 0; i < 100; ++i)
        titles += "title=Again " + std::to_string(i) + "\r\n";
    const std::wstring path = scratch.File(L"junk.ini", junk + written + junk + titles);

    auto target = NewWindow();
    VCommandParameterPairList pairs;
    EXPECT_TRUE(ReadSettingsFile(path.c_str(), pairs));
    EXPECT_EQ(pairs.count, keyLines - omitLines + 1);
    target->ApplySettings(pairs);
    expected[L"title"] = L"Again 99";
    EXPECT_EQ(SnapshotDifferences(expected, Snapshot(*target)), "");
}

// The omit lines of a settings file cost their text and a unit more: the
// reader joins them into a few pairs. Applied, they give the very list
// that a pair for each line gave: entries differing only in case in file
// order, blanks and "const " taken off, empty ones left out, and nothing
// lost where one joined pair ends and the next begins.
TEST_F(SettingsFileTest, JoinedOmitLinesGiveTheListOfOnePairPerLine)
{
    std::string file = "auto=true\r\nomit=C:\\Fav\\Case\r\n OMIT = c:\\fav\\case \r\nomit=const C:\\Fav\\Const\r\n"
                       "omit=\r\nomit\r\nOmit=C:\\FAV\\CASE\r\nomit=const  C:\\Fav\\Secret\r\n";
    int entries = 5;
    for (int i = 0; i < 3000; ++i, ++entries)
        file += "omit=C:\\Fav\\" + std::string(30, 'f') + std::to_string((i * 7919) % 3000) + "\r\n";
    file += "omit=c:\\Fav\\Case\r\n";
    ++entries;
    const std::wstring path = scratch.File(L"omitted.ini", file);

    VCommandParameterPairList joined;
    ASSERT_TRUE(ReadSettingsFile(path.c_str(), joined));
    EXPECT_LT(joined.count, 6);
    auto window = NewWindow();
    ASSERT_TRUE(window->ApplySettings(joined));
    auto omitted = [] {
        std::vector<std::wstring> texts;
        for (const VLinkedListItem* node = omitFolders.head; node != nullptr; node = node->next)
            texts.emplace_back(static_cast<const VLinkedListStringItem*>(node)->String());
        return texts;
    };
    const std::vector<std::wstring> fromJoined = omitted();

    VCommandParameterPairList onePerLine;
    onePerLine.flags.bits = VSortedStringLinkedList::Ascending;
    VConfigurationFile everyLine;
    ASSERT_TRUE(everyLine.Load(&onePerLine, path.c_str()));
    ASSERT_TRUE(window->ApplySettings(onePerLine));
    EXPECT_EQ(fromJoined, omitted());
    EXPECT_EQ(fromJoined.size(), static_cast<size_t>(entries));
    ASSERT_GE(fromJoined.size(), 4u);
    EXPECT_EQ(std::vector<std::wstring>(fromJoined.begin(), fromJoined.begin() + 4),
              (std::vector<std::wstring>{L"C:\\Fav\\Case", L"c:\\fav\\case", L"C:\\FAV\\CASE", L"c:\\Fav\\Case"}));
    EXPECT_NE(std::find(fromJoined.begin(), fromJoined.end(), L"C:\\Fav\\Secret"), fromJoined.end());
}

// Where joined omit lines reach the longest line's length, counting the
// line feed between two, a pair holds no more than that, and every line
// comes back whole and in order: two values whose joined text would be
// 65,535, 65,536 and 65,537 units long, and one after them.
TEST_F(SettingsFileTest, JoinedOmitLinesAtTheLimitComeBackWholeAndInOrder)
{
    for (size_t joinedLength : {65535u, 65536u, 65537u}) {
        SCOPED_TRACE(joinedLength);
        const size_t firstLength = (joinedLength - 1) / 2;
        const std::wstring first = L"C:\\a" + std::wstring(firstLength - 4, L'a');
        const std::wstring second = L"C:\\b" + std::wstring(joinedLength - 1 - firstLength - 4, L'b');
        const std::wstring third = L"C:\\c";
        ASSERT_EQ(first.size() + 1 + second.size(), joinedLength);
        const std::wstring path = scratch.File(
            L"limit.ini", "omit=" + Utf8(first) + "\r\nomit=" + Utf8(second) + "\r\nomit=" + Utf8(third) + "\r\n");

        VCommandParameterPairList joined;
        ASSERT_TRUE(ReadSettingsFile(path.c_str(), joined));
        for (const VLinkedListItem* node = joined.head; node != nullptr; node = node->next)
            EXPECT_LE(static_cast<const VCommandParameterPair*>(node)->value.GetLength(),
                      static_cast<uint32_t>(kLongestLine));
        auto window = NewWindow();
        ASSERT_TRUE(window->ApplySettings(joined));
        std::vector<std::wstring> omitted;
        for (const VLinkedListItem* node = omitFolders.head; node != nullptr; node = node->next)
            omitted.emplace_back(static_cast<const VLinkedListStringItem*>(node)->String());
        EXPECT_TRUE(omitted == (std::vector<std::wstring>{first, second, third}));
    }
}

// Every pair of characters U+0080 to U+00FF in a title, written and read
// back (between "<" and ">", since a value's white space at either end is
// trimmed). A pair that is not valid UTF-8 in its 8-bit form keeps that
// form byte for byte; the valid ones (a lead byte C2 to DF and a following
// byte 80 to BF) would be read as one other character without a mark.
TEST_F(SettingsFileTest, EveryPairOfEightBitCharactersReadsBack)
{
    const std::wstring head = L"#\t(null)\r\n\r\nauto=true\r\ntitle=";
    int marked = 0;
    for (wchar_t first = 0x80; first <= 0xFF; ++first) {
        for (wchar_t second = 0x80; second <= 0xFF; ++second) {
            const std::wstring title{L'<', first, second, L'>'};
            const std::wstring text = head + title + L"\r\n";
            const std::string bytes = SettingsFileBytes(text);
            VCommandParameterPairList pairs;
            pairs.flags.bits = VSortedStringLinkedList::Ascending;
            VConfigurationFile reader;
            ASSERT_TRUE(reader.LoadBytes(&pairs, bytes.data(), bytes.size()));
            const VCommandParameterPair* read = pairs.Find(L"title");
            ASSERT_NE(read, nullptr);
            ASSERT_EQ(std::wstring(read->value.String()), title) << std::hex << int(first) << " " << int(second);

            const bool readsAsUtf8 = first >= 0xC2 && first <= 0xDF && second <= 0xBF;
            const std::string eightBit(text.begin(), text.end());
            if (readsAsUtf8) {
                ++marked;
                ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF") << std::hex << int(first) << " " << int(second);
            } else {
                ASSERT_EQ(bytes, eightBit) << std::hex << int(first) << " " << int(second);
            }
        }
    }
    EXPECT_EQ(marked, 30 * 64);
}

// The same through the files the program writes and reads.
TEST_F(SettingsFileTest, EightBitTitlesComeBackFromTheirFile)
{
    const struct {
        const wchar_t* title;
        bool marked;
        size_t rootLength;  // 0: the default root
        const wchar_t* root = nullptr;
    } cases[] = {
        {L"CIN\u00c9\u00a0!", true, 0},        // C9 A0 would read as U+0260
        {L"\u00d6\u00bb \u00c3\u00a9", true, 0},  // D6 BB and C3 A9: two other letters
        {L"caf\u00e9 \u00a0!", false, 0},       // E9 20 A0 is no UTF-8
        {L"plain", false, 0},
        // The only pair that reads as UTF-8 comes after 5,000 bytes of other settings.
        {L"\u00c3\u00a9", true, 5000},
        // The title's line reads as UTF-8 although the root's cannot.
        {L"\u00c3\u00a9", true, 0, L"C:\\Caf\u00e9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.title) + " after a root of " + std::to_string(c.rootLength));
        const std::wstring path = scratch.Path(L"title.ini");
        {
            auto window = DefaultsWindow();
            window->options.title = c.title;
            if (c.root != nullptr)
                window->options.favPath = c.root;
            if (c.rootLength > 0)
                window->options.favPath = (L"C:\\" + std::wstring(c.rootLength - 3, L'r')).c_str();
            ASSERT_TRUE(WriteSettingsFile(*window, VString(path.c_str())));
        }
        EXPECT_EQ(ReadBytes(path).compare(0, 3, "\xEF\xBB\xBF") == 0, c.marked);
        auto target = NewWindow();
        VCommandParameterPairList pairs;
        ReadSettingsFile(path.c_str(), pairs);
        target->ApplySettings(pairs);
        EXPECT_EQ(std::wstring(target->options.title.String()), c.title);
    }
}

// A root of Windows' longest path, 32,767 units, written as "\." steps that
// a cut would end elsewhere, and an omitted folder of 20,000: written by
// Save Settings and read back whole, in the one-byte form and in UTF-8.
TEST_F(SettingsFileTest, LongPathsComeBackWhole)
{
    auto pathOf = [](const std::wstring& start, size_t length) {
        std::wstring path = start;
        while (path.size() + 4 <= length)
            path += L"\\.";
        path += L"\\";
        return path + std::wstring(length - path.size(), L'r');
    };
    for (const wchar_t* start : {L"C:\\dot", L"C:\\\u0416\u0451\u043b"}) {
        SCOPED_TRACE(Utf8(start));
        const std::wstring root = pathOf(start, 32767);
        const std::wstring omitted = pathOf(std::wstring(start) + L"\\omit", 20000);
        ASSERT_EQ(root.size(), 32767u);
        const std::wstring path = scratch.Path(L"long.ini");
        {
            auto window = DefaultsWindow();
            window->options.favPath = root.c_str();
            omitFolders.Add(new VLinkedListStringItem(omitted.c_str()));
            ASSERT_TRUE(WriteSettingsFile(*window, VString(path.c_str())));
            omitFolders.DeleteAll();
        }
        auto target = NewWindow();
        VCommandParameterPairList pairs;
        ASSERT_TRUE(ReadSettingsFile(path.c_str(), pairs));
        target->ApplySettings(pairs);
        EXPECT_TRUE(target->options.favPath.String() == root) << target->options.favPath.GetLength() << " units";
        ASSERT_NE(omitFolders.head, nullptr);
        EXPECT_TRUE(static_cast<VLinkedListStringItem*>(omitFolders.head)->String() == omitted);
    }
}

// Every path a file holds may begin or end with a blank or a tab (a folder
// "Space " beside "Space"), which the reader trims from every value: such a
// path is written in quotes and comes back whole; other paths and the other
// texts are written as they are.
TEST_F(SettingsFileTest, PathsWithBlanksAtTheirEndsComeBackWhole)
{
    const std::wstring path = scratch.Path(L"blanks.ini");
    OptionSnapshot written;
    std::string bytes;
    {
        auto source = NewWindow();
        SetDistinctValues(*source);
        source->options.favPath = L"C:\\Fav\\Space ";
        source->options.savePath = L"\tC:\\out\\page.htm";
        source->options.iconPath = L" pics";
        source->options.bgImage = L"C:\\bg\\back.gif\t";
        source->options.title = L" A title ";
        source->options.images[0] = L" C:\\pics\\heading.gif ";
        static_cast<VCommandParameterPair*>(source->fileTypeImages.head)->value = L"C:\\pics\\pdf.gif ";
        omitFolders.Add(new VLinkedListStringItem(L"C:\\Fav\\Space "));
        omitFolders.Add(new VLinkedListStringItem(L"C:\\Fav\\Space"));
        omitFolders.Add(new VLinkedListStringItem(L"\t\\\\server\\share\\Lead"));
        written = Snapshot(*source);
        ASSERT_TRUE(WriteSettingsFile(*source, VString(path.c_str())));
        bytes = ReadBytes(path);
        omitFolders.DeleteAll();
    }
    for (const char* line : {"root=\"C:\\Fav\\Space \"", "output=\"\tC:\\out\\page.htm\"", "icons=\" pics\"",
                             "BGImage=\"C:\\bg\\back.gif\t\"", "image0=\" C:\\pics\\heading.gif \"",
                             "image4=pdf;\"C:\\pics\\pdf.gif \"", "omit=\"C:\\Fav\\Space \"", "omit=C:\\Fav\\Space",
                             "omit=\"\t\\\\server\\share\\Lead\"", "image5=zip;C:\\Pictures\\zip.gif",
                             "title= A title "}) {
        EXPECT_NE(bytes.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line;
    }
    auto target = NewWindow();
    VCommandParameterPairList pairs;
    ASSERT_TRUE(ReadSettingsFile(path.c_str(), pairs));
    target->ApplySettings(pairs);
    written[L"title"] = L"A title";  // a text is trimmed as before
    EXPECT_EQ(SnapshotDifferences(written, Snapshot(*target)), "");
}

TEST_F(SettingsFileTest, ValuesNeverBreakTheirLine)
{
    auto window = DefaultsWindow();
    window->options.omitPattern = L"temp\r\nbackup\nold";
    window->options.title = L"two\r\nlines";
    window->options.overrideImage = true;
    window->fileTypeImages.AddPair(L"pdf", L"C:\\a\nb.gif");
    omitFolders.Add(new VLinkedListStringItem(L"C:\\odd\rname"));

    const std::string bytes = WrittenSettings(*window);
    for (const std::string& line : Lines(bytes))
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_NE(bytes.find("\r\nomitpattern=temp;backup;old\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\ntitle=two lines\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nomit=C:\\odd name\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nimage4=pdf;C:\\a b.gif\r\n"), std::string::npos);
}

TEST_F(SettingsFileTest, WriterAnswersFalseWhenNoFileIsWritten)
{
    auto window = DefaultsWindow();
    const std::wstring folder = scratch.Folder(L"a folder");
    const wchar_t* paths[] = {L"", L"C:\\bg no such folder\\x.ini", folder.c_str()};
    for (const wchar_t* path : paths) {
        EXPECT_FALSE(WriteSettingsFile(*window, VString(path))) << Utf8(path);
        EXPECT_FALSE(FileExists(path)) << Utf8(path);
    }
}

TEST_F(SettingsFileTest, AFailedWriteAnswersFalseAndKeepsTheOldFile)
{
    const std::string old = "root=C:\\Old\r\n";
    const std::wstring path = scratch.File(L"kept.ini", old);
    auto window = DefaultsWindow();
    VReplacingFile file;
    file.refuseAfterBytes = 10;  // the file opens; the header is cut short
    EXPECT_FALSE(WriteSettingsFile(*window, VString(path.c_str()), file));
    EXPECT_EQ(ReadBytes(path), old);
}

TEST_F(SettingsFileTest, KeysOfAFileReplaceEveryOption)
{
    const std::wstring pdfAndZip = L"pdf;p.gif\nzip;\n";
    const struct {
        const char* label;
        std::string file;
        Overrides changed;
    } cases[] = {
        {"one key", "root=D:\\Links\r\n", {{L"root", L"D:\\Links"}}},
        {"last line wins", "title=A\r\ntitle=B\r\n", {{L"title", L"B"}}},
        {"true flags", "textOnly=yes\r\nincludeurl=On\r\nincludeall=1\r\nfixBGImage=TRUE\r\nshowFileTime=y\r\n",
         {{L"textOnly", L"true"}, {L"includeurl", L"true"}, {L"includeall", L"true"}, {L"fixBGImage", L"true"},
          {L"showFileTime", L"true"}}},
        {"false flags",
         "foldersfirst=false\r\nsortedoutput=no\r\nincsubfolders=0\r\nincludealttext=2\r\nexpandall=\r\nshowfilename\r\n",
         {{L"foldersfirst", L"false"}, {L"sortedoutput", L"false"}, {L"incsubfolders", L"false"},
          {L"includealttext", L"false"}, {L"expandall", L"false"}, {L"showFileNAme", L"false"}}},
        {"colours", "BKCOLOUR=255\r\ntextcolour=\r\nlinkcolour=abc\r\nvisitcolour=42\r\n",
         {{L"bkcolour", L"255"}, {L"textcolour", L"0"}, {L"linkcolour", L"0"}, {L"visitcolour", L"42"}}},
        {"written empty texts", "title=(null)\r\ntarget=(NULL)\r\nicons=(Null)\r\nBGImage=(null)\r\n",
         {{L"title", L""}, {L"icons", L""}, {L"BGImage", L"(null)"}}},
        {"omit lines", "omit=C:\\A\r\nomit=C:\\A\r\nomit=\r\nOMIT=C:\\B\r\n", {{L"omit", L"C:\\A\nC:\\A\nC:\\B\n"}}},
        // Kept without override too, as the window keeps them when the box is unticked.
        {"pictures without override", "overrideImage=false\r\nimage0=top.gif\r\nimage4=pdf;p.gif\r\n",
         {{L"image0", L"top.gif"}, {L"fileTypeImages", L"pdf;p.gif\n"}}},
        {"pictures up to a gap", "overrideImage=true\r\nimage1=closed.gif\r\nimage4= pdf ; p.gif \r\nimage5=zip\r\nimage7=no;x\r\n",
         {{L"overrideImage", L"true"}, {L"image1", L"closed.gif"}, {L"fileTypeImages", pdfAndZip}}},
        {"empty file type", "overrideImage=1\r\nimage4=;x.gif\r\nimage5=b;y.gif\r\n",
         {{L"overrideImage", L"true"}, {L"fileTypeImages", L"b;y.gif\n"}}},
        // Paths as Explorer copies them; other texts keep their quotes.
        {"paths in quotes",
         "root=\"D:\\Links\"\r\noutput=\"D:\\p.htm\"\r\nicons=\"pics\"\r\nBGImage=\"D:\\b.gif\"\r\n"
         "omit=\"D:\\Links\\Old\"\r\noverrideImage=1\r\nimage0=\"D:\\t.gif\"\r\nimage4=pdf;\"D:\\p.gif\"\r\n"
         "title=\"A\"\r\nomitpattern=\"x\"\r\n",
         {{L"root", L"D:\\Links"}, {L"output", L"D:\\p.htm"}, {L"icons", L"pics"}, {L"BGImage", L"D:\\b.gif"},
          {L"omit", L"D:\\Links\\Old\n"}, {L"overrideImage", L"true"}, {L"image0", L"D:\\t.gif"},
          {L"fileTypeImages", L"pdf;D:\\p.gif\n"}, {L"title", L"\"A\""}, {L"omitpattern", L"\"x\""}}},
        {"face alone", "Font=Tahoma\r\n", {{L"Font.face", L"Tahoma"}}},
        {"zero size", "FontSize=0\r\nFontWeight=700\r\n", {{L"Font.weight", L"700"}}},
        {"negative size", "FontSize=-12\r\n", {}},
        {"size, style and weight", "FontSize=12\r\nFontAttr=6\r\nFontWeight=700\r\n",
         {{L"Font.height", HeightOfPoints(12)}, {L"Font.weight", L"700"}, {L"Font.style", L"italic underline "}}},
        {"bold bit without weight", "FontAttr=1\r\nFontWeight=0\r\n", {{L"Font.weight", L"700"}}},
        {"UTF-8", "\xEF\xBB\xBFtitle=\xD0\x96\xC3\xA9\r\n", {{L"title", L"\u0416\u00e9"}}},
        {"comments and unknown keys only", "# title=x\r\n;root=y\r\n=z\r\nunknown=1\r\nauto=true\r\n", {}},
        // Keys the program does not read give no pair, but the file still names keys.
        {"unknown keys only", "unknown=1\r\n[Section]\r\nimage04=x.gif\r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto window = NewWindow();
        SetDistinctValues(*window);
        AddToHistory(window->favHistory, L"kept");
        ApplySettingsBytes(*window, c.file);
        const OptionSnapshot expected = With(With(AppliedDefaults(), {{L"MRUFav", L"kept\n"}}), c.changed);
        EXPECT_EQ(SnapshotDifferences(expected, Snapshot(*window)), "");
    }
}

TEST_F(SettingsFileTest, EmptyFaceKeepsTheDefaultFont)
{
    auto window = NewWindow();
    ApplySettingsBytes(*window, "Font=\r\nFontSize=30\r\n");
    EXPECT_EQ(SnapshotDifferences(DefaultSnapshot(), Snapshot(*window)), "");
}

TEST_F(SettingsFileTest, NothingToApplyChangesNothing)
{
    auto window = NewWindow();
    SetDistinctValues(*window);
    const OptionSnapshot before = Snapshot(*window);
    VCommandParameterPairList empty;
    window->ApplySettings(empty);
    ReadSettingsFile(scratch.Path(L"missing.ini").c_str(), empty);
    window->ApplySettings(empty);
    ApplySettingsBytes(*window, "");
    EXPECT_EQ(SnapshotDifferences(before, Snapshot(*window)), "");
}

TEST_F(SettingsFileTest, HostileFilesChangeOnlyWhatTheyName)
{
    std::string binary;
    for (int i = 0; i < 4096; ++i) {
        const unsigned char byte = static_cast<unsigned char>((i * 37) % 256);
        // No letter and no "=": no byte run can name an option.
        const bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
        binary += letter || byte == '=' ? '\x01' : static_cast<char>(byte);
    }
    const std::string longLine = "comment=" + std::string(100000, 'z') + "\r\n";
    std::string wideOdd = "\xFF\xFE";
    for (wchar_t unit : std::wstring(L"title=Wide \u0416\r\n"))
        wideOdd += std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    wideOdd += '\x41';  // half a unit at the end

    const struct {
        const char* label;
        std::string file;
        Overrides changed;
    } cases[] = {
        {"binary bytes around keys", binary + "\r\ntitle=Survivor\r\n" + binary + "\r\nfoldersfirst\r\n" + binary,
         {{L"title", L"Survivor"}, {L"foldersfirst", L"false"}}},
        {"a line of 100,000 characters", "title=Before\r\n" + longLine + "target=After\r\n",
         {{L"title", L"Before"}, {L"target", L"After"}}},
        // 65,536 characters are read whole; one more, and the line is left out.
        {"lines of the longest length and one more",
         "root=" + std::string(65531, 'r') + "\r\ntitle=" + std::string(65531, 't') + "\r\nicons=" +
             std::string(65530, 'i') + "\r\n",
         {{L"root", std::wstring(65531, L'r')}, {L"icons", std::wstring(65530, L'i')}}},
        {"repeated keys", "target=a\r\ntarget=b\r\ntarget=c\r\n", {{L"target", L"c"}}},
        {"UTF-16 of odd length", wideOdd, {{L"title", L"Wide \u0416"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto window = NewWindow();
        ApplySettingsBytes(*window, c.file);
        EXPECT_EQ(SnapshotDifferences(With(AppliedDefaults(), c.changed), Snapshot(*window)), "");
    }
}
