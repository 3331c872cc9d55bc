/*
 * Supports the settings tests. Snapshot flattens every option of a main window, plus the
 * process-wide omit list, into one name-to-text map, and SnapshotDifferences compares two such
 * maps key by key. SetDistinctValues fills the table rows, the font and the pictures of a window
 * or a job with values that no default has. ApplySettingsBytes and WrittenSettings pass settings
 * through files in scratch folders, and ExpectGolden checks written bytes against a reference
 * file. SettingsTest resets the process-wide objects and the private registry key in SetUp and
 * again in TearDown, so every test starts from the same state.
 */
#include "SettingsFixture.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "OmitFolders.h"
#include "OptionTables.h"
#include "StartUp.h"
#include "TestSupport.h"

namespace {

// Gives one line per item in list order, with "\n" after each. A pair item also gets ";" and its
// value, so a pair pdf with value X gives "pdf;X\n". An empty list gives "". Every item is read as
// a VLinkedListStringItem.
std::wstring Joined(const VLinkedListManager& list)
{
    std::wstring text;
    for (auto* item = list.head; item; item = item->next) {
        text += static_cast<const VLinkedListStringItem*>(item)->String();
        if (const auto* pair = dynamic_cast<const VCommandParameterPair*>(item))
            text += L";" + std::wstring(pair->value.String());
        text += L"\n";
    }
    return text;
}

// These globals outlive a single test. The sort flag is set back to Unsorted as well as the list
// being emptied, so one test's pairs or sorting state does not reach the next.
void ClearProcessWideObjects()
{
    omitFolders.DeleteAll();
    settingsFilePairs.DeleteAll();
    settingsFilePairs.flags.bits = VSortedStringLinkedList::Unsorted;
    settingsFileNamedKeys = false;
    batchMode = false;
}

// "Value of <name> é" keeps every letter within ISO 8859-1. With wideTexts, two letters beyond
// that range are added, so writing and reading must keep more than one byte per letter.
std::wstring DistinctText(const wchar_t* name, bool wideTexts)
{
    return std::wstring(L"Value of ") + name + (wideTexts ? L" \u0416\u0451 \u00e9" : L" \u00e9");
}

// Gives each row its own colour. Row 0 gives RGB(16, 32, 48) and row 2 gives RGB(18, 36, 54). The
// colours stay distinct while 48 + 3 * row is below 256.
COLORREF DistinctColour(size_t row)
{
    return RGB(16 + row, 32 + 2 * row, 48 + 3 * row);
}

// The parts of SetDistinctValues that are no table row.
void SetPictures(PageOptions& target, VCommandParameterPairList& fileTypes, bool wideTexts)
{
    // Only pictures 1 and 3 are set. Pictures 0 and 2 keep the values they had.
    target.overrideImage = true;
    target.images[1] = DistinctText(L"closed folder picture", wideTexts).c_str();
    target.images[3] = DistinctText(L"link picture", wideTexts).c_str();
    fileTypes.AddPair(L"pdf", DistinctText(L"pdf picture", wideTexts).c_str());
    fileTypes.AddPair(L"zip", L"C:\\Pictures\\zip.gif");
    omitFolders.Add(new VLinkedListStringItem(DistinctText(L"C:\\Omit\\beta", wideTexts).c_str()));
    omitFolders.Add(new VLinkedListStringItem(L"C:\\Omit\\Alpha"));
}

}  // namespace

// Each table row is read through its member pointer. Flags become "true" or "false", and colours
// become the decimal COLORREF.
OptionSnapshot Snapshot(const MainDialog& window)
{
    OptionSnapshot snapshot;
    for (size_t i = 0; i < kTextOptionCount; ++i)
        snapshot[kTextOptions[i].settingsKey] = (window.options.*kTextOptions[i].field).String();
    for (size_t i = 0; i < kFlagOptionCount; ++i)
        snapshot[kFlagOptions[i].settingsKey] = window.options.*kFlagOptions[i].field ? L"true" : L"false";
    for (size_t i = 0; i < kColourOptionCount; ++i)
        snapshot[kColourOptions[i].settingsKey] = std::to_wstring(window.options.*kColourOptions[i].field);
    // Zeroed first, so a window without a font handle gives an empty face, height 0 and weight 0.
    LOGFONTW font{};
    if (window.options.font.GetHandle())
        GetObjectW(window.options.font.GetHandle(), sizeof(font), &font);
    snapshot[L"Font.face"] = font.lfFaceName;
    snapshot[L"Font.height"] = std::to_wstring(font.lfHeight);
    snapshot[L"Font.weight"] = std::to_wstring(font.lfWeight);
    // Italic plus underline gives "italic underline ". A plain font gives "".
    snapshot[L"Font.style"] = std::wstring(font.lfItalic ? L"italic " : L"") + (font.lfUnderline ? L"underline " : L"") +
                              (font.lfStrikeOut ? L"strike-out" : L"");
    // Read from the process-wide list, not from the window.
    snapshot[L"omit"] = Joined(omitFolders);
    for (int i = 0; i < 4; ++i)
        snapshot[IndexedName(L"image", i)] = window.options.images[i].String();
    snapshot[L"fileTypeImages"] = Joined(window.fileTypeImages);
    for (size_t i = 0; i < kHistoryOptionCount; ++i)
        snapshot[kHistoryOptions[i].registryPrefix] = Joined(window.*kHistoryOptions[i].list);
    return snapshot;
}

std::string SnapshotDifferences(const OptionSnapshot& expected, const OptionSnapshot& actual)
{
    std::ostringstream out;
    for (const auto& entry : expected) {
        const auto found = actual.find(entry.first);
        const std::wstring value = found == actual.end() ? L"<none>" : found->second;
        if (value != entry.second)
            out << Utf8(entry.first) << ": expected [" << Utf8(entry.second) << "] got [" << Utf8(value) << "]\n";
    }
    for (const auto& entry : actual) {
        if (expected.find(entry.first) == expected.end())
            out << Utf8(entry.first) << ": unexpected\n";
    }
    return out.str();
}

namespace {

// Every row of the tables; each flag the opposite of the given default.
void SetRows(PageOptions& target, bool FlagOption::*flagDefault, bool wideTexts)
{
    // The flagDefault member pointer chooses which default column each flag is inverted against:
    // loadDefault for a window, registryDefault for a job.
    for (size_t i = 0; i < kTextOptionCount; ++i)
        target.*kTextOptions[i].field = DistinctText(kTextOptions[i].settingsKey, wideTexts).c_str();
    for (size_t i = 0; i < kFlagOptionCount; ++i)
        target.*kFlagOptions[i].field = !(kFlagOptions[i].*flagDefault);
    for (size_t i = 0; i < kColourOptionCount; ++i)
        target.*kColourOptions[i].field = DistinctColour(i);
}

}  // namespace

// The settings file's values differ from Load Defaults'.
void SetDistinctValues(MainDialog& window, bool wideTexts)
{
    SetRows(window.options, &FlagOption::loadDefault, wideTexts);
    // Weight 700 is bold. Every SetDistinctValues gives the same font.
    window.options.font.Create(L"Courier New", 12, VFont::Italic | VFont::Underline, 700);
    SetPictures(window.options, window.fileTypeImages, wideTexts);
}

// The registry's values differ from the registry's defaults.
void SetDistinctValues(Process& job, bool wideTexts)
{
    SetRows(job.options, &FlagOption::registryDefault, wideTexts);
    job.options.font.Create(L"Courier New", 12, VFont::Italic | VFont::Underline, 700);
    SetPictures(job.options, job.fileImages, wideTexts);
}

// The bytes are written to applied.ini and read back by ReadSettingsFile. ReadSettingsFile answers
// whether the file named its keys, and that answer goes on to ApplySettings.
void ApplySettingsBytes(MainDialog& window, const std::string& bytes)
{
    ScratchFolder scratch(L"bg-settings-apply");
    const std::wstring path = scratch.File(L"applied.ini", bytes);
    VCommandParameterPairList pairs;
    const bool namedKeys = ReadSettingsFile(path.c_str(), pairs);
    window.ApplySettings(pairs, namedKeys);
}

std::string WrittenSettings(MainDialog& window)
{
    ScratchFolder scratch(L"bg-settings-written");
    const std::wstring path = scratch.Path(L"written.ini");
    // EXPECT_TRUE rather than ASSERT, so a failed write still returns whatever is read and the
    // test goes on.
    EXPECT_TRUE(WriteSettingsFile(window, VString(path.c_str())));
    return ReadBytes(path);
}

// Splits only at CR LF; a lone LF stays inside its line. "a\r\nb" gives "a" and "b <no CR LF>".
// "a\r\n" gives only "a", with no empty last line.
std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (start < bytes.size())
        lines.push_back(bytes.substr(start) + " <no CR LF>");
    return lines;
}

void ExpectGolden(const std::string& written, const wchar_t* name)
{
    const std::wstring folder = TestSourceFolder() + L"\\settings\\expected";
    const std::wstring expectedPath = folder + L"\\" + name;
    // Any value of the variable rewrites the reference file and returns without comparing.
    if (_wgetenv(L"BG_UPDATE_GOLDEN")) {
        CreateDirectoryW(folder.c_str(), nullptr);
        ASSERT_TRUE(WriteBytes(expectedPath, written));
        return;
    }
    const std::string expected = ReadBytes(expectedPath);
    ASSERT_FALSE(expected.empty()) << "missing " << Utf8(expectedPath);
    // Line by line first, so that a difference is shown where it is.
    const std::vector<std::string> got = Lines(written);
    const std::vector<std::string> want = Lines(expected);
    // ASSERT_EQ stops at the first line that differs.
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        ASSERT_EQ(want[i], got[i]) << "line " << i + 1;
    // These two checks cover what the loop does not reach: extra lines on either side, and any
    // byte difference that the line comparison did not show.
    EXPECT_EQ(want.size(), got.size());
    EXPECT_TRUE(written == expected) << "the files differ in their bytes";
}

void SettingsTest::SetUp()
{
    // Deleted before the test as well, so the test starts with no values in the key.
    keyPath = TestRegistryKeyPath(L"settings");
    DeleteTestRegistryKey(keyPath);
    ClearProcessWideObjects();
}

void SettingsTest::TearDown()
{
    ClearProcessWideObjects();
    DeleteTestRegistryKey(keyPath);
}

std::unique_ptr<MainDialog> SettingsTest::NewWindow() const
{
    auto window = std::make_unique<MainDialog>();
    // The window then reads and writes its options under the private key.
    window->registryKeyPath = keyPath.c_str();
    return window;
}

OptionSnapshot SettingsTest::DefaultSnapshot() const
{
    // Load Defaults empties the process-wide omit list: keep what it holds.
    std::vector<std::wstring> omitted;
    // LoadDefaults empties omitFolders, so the names are copied out first. They are added back
    // after the snapshot is taken.
    for (auto* item = omitFolders.head; item; item = item->next)
        omitted.push_back(static_cast<VLinkedListStringItem*>(item)->String());
    auto window = NewWindow();
    window->LoadDefaults();
    const OptionSnapshot defaults = Snapshot(*window);
    for (const std::wstring& folder : omitted)
        omitFolders.Add(new VLinkedListStringItem(folder.c_str()));
    return defaults;
}
