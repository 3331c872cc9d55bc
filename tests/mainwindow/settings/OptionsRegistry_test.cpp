// The options in the registry: a first start, what a finished run stores and
// the next start reads back, and the rules of the counted values.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <vector>

#include "OmitFolders.h"
#include "OptionTables.h"
#include "Path.h"
#include "Registry.h"
#include "SettingsFixture.h"
#include "TestSupport.h"

namespace {

// Fixture that opens the test key under HKEY_CURRENT_USER for each test and gives helpers that
// write values of any type straight into it, plus helpers that read back what a run stored.
class OptionsRegistryTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // RegCreateKeyExW opens the key if it exists and creates it if not, so every test starts
        // with a valid handle; the ASSERT stops the test when neither works.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // Closes whichever handle is current: the one from SetUp, the one EmptyKey made, or null
        // after FirstStartWithoutAKey.
        RegCloseKey(key);
        SettingsTest::TearDown();
    }

    // Each call builds a fresh window, so what it shows comes only from what the registry holds
    // now, as at a program start.
    std::unique_ptr<MainDialog> LoadedWindow() const
    {
        auto window = NewWindow();
        window->LoadFromRegistry();
        return window;
    }

    // Stores the job as the end of a run does, from a window holding the
    // given histories.
    void Save(Process& job, const std::vector<std::wstring>& saveHistory = {}) const
    {
        auto window = NewWindow();
        // Only the save-path history is filled, so a test can check how many entries of one
        // history a run stores.
        for (const std::wstring& text : saveHistory)
            AddToHistory(window->saveHistory, text.c_str());
        window->SaveToRegistry(job);
    }

    // `in` picks a subkey such as FileImages; null means the fixture's key. The size counts
    // characters times two, so "abc" gives 6 bytes.
    void SetText(const std::wstring& name, const std::wstring& text, HKEY in = nullptr)
    {
        // No terminator: readers must take both forms.
        RegSetValueExW(in ? in : key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() * sizeof(wchar_t)));
    }
    void SetDword(const wchar_t* name, DWORD value)
    {
        // Always four bytes of REG_DWORD, the form flags, numbers and colours are read in.
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    }
    void SetRaw(const wchar_t* name, DWORD type, const std::string& bytes, HKEY in = nullptr)
    {
        // Writes the bytes as given, under any type, for tests of values of the wrong type or
        // size; an empty string writes a value with no data.
        RegSetValueExW(in ? in : key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                       static_cast<DWORD>(bytes.size()));
    }
    bool HasValue(const std::wstring& name, HKEY in = nullptr) const
    {
        // No buffer is passed, so this only tells whether a value of that name exists, whatever
        // its type or length.
        return RegQueryValueExW(in ? in : key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }
    std::wstring TextOf(const std::wstring& name) const
    {
        // The program's own reader borrows the fixture's handle, so stored texts are checked as
        // the program reads them; its field is cleared before it goes out of scope.
        VRegistry reader(key);
        VString text;
        reader.ReadWholeString(name.c_str(), text);
        reader.key = nullptr;  // still ours
        return text.String();
    }
    // A REG_DWORD value; kNoDword when there is none.
    DWORD DwordOf(const wchar_t* name) const
    {
        DWORD value = 0;
        DWORD bytes = sizeof(value);
        DWORD type = REG_NONE;
        // A value of another type fails the type check; a value longer than four bytes makes the
        // query fail; both give kNoDword.
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) != ERROR_SUCCESS ||
            type != REG_DWORD)
            return kNoDword;
        return value;
    }
    static constexpr DWORD kNoDword = 0xDEADBEEF;
    // Creates the FileImages subkey if needed; the caller closes the returned handle.
    HKEY FileImagesKey()
    {
        HKEY sub = nullptr;
        RegCreateKeyExW(key, L"FileImages", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
        return sub;
    }
    // Opens read-only, so unlike FileImagesKey it never creates the subkey it tests for.
    bool HasFileImagesKey() const
    {
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, L"FileImages", 0, KEY_READ, &sub) != ERROR_SUCCESS)
            return false;
        RegCloseKey(sub);
        return true;
    }
    // Starts again with an empty key.
    void EmptyKey()
    {
        // The old handle is closed before the key is deleted, and a new handle to the empty key
        // replaces it.
        RegCloseKey(key);
        DeleteTestRegistryKey(keyPath);
        RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    }

    // The open handle to keyPath that the helpers use when no other key is given.
    HKEY key = nullptr;
};

std::wstring DocumentsPage()
{
    // One "\" before the name, whether or not the shell's path ends in one.
    std::wstring documents = WorkWithSpecialFolder(CSIDL_PERSONAL).String();
    // An empty shell path stays empty, so the result is then a backslash and the page name.
    if (!documents.empty() && documents.back() == L'\\')
        documents.pop_back();
    return documents + L"\\Brambleleaf.htm";
}

// What a window shows after loading the job's options (histories aside).
OptionSnapshot JobSnapshot(const Process& job)
{
    // A fresh window gets the job's options and, from the job's linked list of file-type pairs,
    // its picture list, so Snapshot shows the job as a window that loaded it would.
    MainDialog mirror;
    mirror.options = job.options;
    for (auto* item = job.fileImages.head; item; item = item->next) {
        const auto* pair = static_cast<const VCommandParameterPair*>(item);
        mirror.fileTypeImages.AddPair(pair->String(), pair->value);
    }
    return Snapshot(mirror);
}

// The UTF-16 bytes of a text with its terminator, as REG_SZ data hold it.
std::string TextBytes(const std::wstring& text)
{
    // For L"ab" this gives six bytes: 'a', 0, 'b', 0 and a two-byte terminator.
    return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
}

OptionSnapshot WithoutHistories(OptionSnapshot snapshot)
{
    // Each history's entry is keyed by its registry prefix, such as "MRUFav"; removing them leaves
    // only the options to compare.
    for (size_t i = 0; i < kHistoryOptionCount; ++i)
        snapshot.erase(kHistoryOptions[i].registryPrefix);
    return snapshot;
}

}  // namespace

TEST_F(OptionsRegistryTest, FirstStartWithoutAKey)
{
    // The handle is closed and cleared before the key is deleted, so no helper or TearDown uses a
    // handle to a deleted key.
    RegCloseKey(key);
    key = nullptr;
    DeleteTestRegistryKey(keyPath);
    auto window = LoadedWindow();

    // The user's folders lead their lists; the other lists hold nothing
    // but the usual frame names.
    const std::wstring favorites = WorkWithSpecialFolder(CSIDL_FAVORITES).String();
    EXPECT_FALSE(favorites.empty());
    EXPECT_EQ(std::wstring(window->options.favPath.String()), favorites);
    EXPECT_EQ(std::wstring(window->options.savePath.String()), DocumentsPage());
    const OptionSnapshot snapshot = Snapshot(*window);
    EXPECT_EQ(snapshot.at(L"MRUFav"), favorites + L"\n");
    EXPECT_EQ(snapshot.at(L"MRUSav"), DocumentsPage() + L"\n");
    EXPECT_EQ(snapshot.at(L"MRUTarget"), L" \n_blank\n_top\n_self\n_parent\n");
    for (const wchar_t* empty : {L"MRUIco", L"MRUBGI", L"MRUTitle", L"omit", L"fileTypeImages", L"image0", L"image1",
                                 L"image2", L"image3"})
        EXPECT_EQ(snapshot.at(empty), L"") << Utf8(empty);
    // Every other option as a settings file shows it, the folders made
    // the same on every machine.
    window->options.favPath = L"C:\\Users\\Ann\\Favorites";
    window->options.savePath = L"C:\\Users\\Ann\\Documents\\Brambleleaf.htm";
    ExpectGolden(WrittenSettings(*window), L"first-start.ini");

    // Loading with no key must leave the key created.
    HKEY created = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &created), ERROR_SUCCESS);
    RegCloseKey(created);
}

TEST_F(OptionsRegistryTest, WithoutAFontBothStoresKeepArialTenPoints)
{
    // PageOptions gives a job with no font handle, so both the registry and the settings file must
    // fall back to the same four font values.
    Process job{PageOptions()};
    ASSERT_EQ(job.options.font.GetHandle(), nullptr);
    Save(job);
    EXPECT_EQ(TextOf(L"Font"), L"Arial");
    EXPECT_EQ(DwordOf(L"FontSize"), 10u);
    EXPECT_EQ(DwordOf(L"FontWeight"), 400u);
    EXPECT_EQ(DwordOf(L"FontAttr"), 0u);

    auto window = NewWindow();
    ASSERT_EQ(window->options.font.GetHandle(), nullptr);
    const std::string written = WrittenSettings(*window);
    // The four lines must follow one another in this order, each ended by CRLF.
    EXPECT_NE(written.find("\r\nFont=Arial\r\nFontSize=10\r\nFontWeight=400\r\nFontAttr=0\r\n"), std::string::npos)
        << written;
}

TEST_F(OptionsRegistryTest, NextStartReadsWhatARunStored)
{
    const struct {
        const char* label;
        bool wideTexts;
        size_t longText;  // 0: the texts as they are
    } cases[] = {{"ISO 8859-1 texts", false, 0}, {"wide and long texts", true, 5000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // omitFolders is shared state; clearing it before and after Save makes the loaded omit
        // list come from the registry alone.
        omitFolders.DeleteAll();
        Process job{PageOptions()};
        SetDistinctValues(job, c.wideTexts);
        if (c.longText) {
            // A favPath of "C:\" and 5,000 copies of one non-Latin-1 letter, and an omit pattern
            // of 5,000 semicolons.
            job.options.favPath = (std::wstring(L"C:\\") + std::wstring(c.longText, L'\u0444')).c_str();
            job.options.omitPattern = std::wstring(c.longText, L';').c_str();
        }
        // Taken before Save, so the comparison is against what the run had, not against what the
        // registry handed back.
        const OptionSnapshot stored = WithoutHistories(JobSnapshot(job));
        Save(job);
        omitFolders.DeleteAll();
        auto window = LoadedWindow();
        EXPECT_EQ(SnapshotDifferences(stored, WithoutHistories(Snapshot(*window))), "");
    }
}

TEST_F(OptionsRegistryTest, TextsCarryTheirTerminatorAndReadWithoutOne)
{
    Process job{PageOptions()};
    SetDistinctValues(job);
    Save(job);
    const std::wstring favPath = job.options.favPath.String();
    // The buffer is eight units longer and filled with 'x', so a missing terminator shows as 'x'
    // just past the path.
    std::vector<wchar_t> data(favPath.size() + 8, L'x');
    DWORD type = 0;
    DWORD bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    ASSERT_EQ(RegQueryValueExW(key, L"FavPath", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The byte count includes the terminator: a 10-character path gives 22 bytes.
    ASSERT_EQ(bytes, (favPath.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(std::wstring(data.data(), favPath.size()), favPath);
    EXPECT_EQ(data[favPath.size()], L'\0');

    // SetText stores no terminator; the title must still come back whole.
    SetText(L"Title", L"no terminator");
    EXPECT_STREQ(LoadedWindow()->options.title.String(), L"no terminator");
}

TEST_F(OptionsRegistryTest, HistoriesSkipGapsUpToTenButTargetsStopAtTheFirst)
{
    // Traced: FavPath leads; "a" is kept; "c:\FAV" matches it ignoring case and is dropped; the
    // empty text and the gap at 3 are passed over; "d" is kept; "A" matches "a"; MRUFav10 lies
    // past index 9 and is never read. Targets: "frame0" follows the five defaults, "_BLANK"
    // matches "_blank", and the gap at 2 ends reading.
    SetText(L"FavPath", L"C:\\Fav");
    for (const auto& value : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"MRUFav0", L"a"}, {L"MRUFav1", L"c:\\FAV"}, {L"MRUFav2", L""}, {L"MRUFav4", L"d"},
             {L"MRUFav5", L"A"}, {L"MRUFav10", L"never"},
             {L"MRUTarget0", L"frame0"}, {L"MRUTarget1", L"_BLANK"}, {L"MRUTarget3", L"never"}})
        SetText(value.first, value.second);
    auto window = LoadedWindow();
    const OptionSnapshot snapshot = Snapshot(*window);
    EXPECT_EQ(snapshot.at(L"MRUFav"), L"C:\\Fav\na\nd\n");
    EXPECT_EQ(snapshot.at(L"MRUTarget"), L" \n_blank\n_top\n_self\n_parent\nframe0\n");

    // Without a gap the targets have no upper bound.
    EmptyKey();
    std::wstring targets = L" \n_blank\n_top\n_self\n_parent\n";
    // Thirteen targets t0 to t12 with no gap all come back after the five defaults.
    for (int n = 0; n < 13; ++n) {
        SetText(IndexedName(L"MRUTarget", n), L"t" + std::to_wstring(n));
        targets += L"t" + std::to_wstring(n) + L"\n";
    }
    EXPECT_EQ(Snapshot(*LoadedWindow()).at(L"MRUTarget"), targets);
}

TEST_F(OptionsRegistryTest, TenHistoryEntriesAndTheWholeOmitListAreStored)
{
    // A run stores only indexes 0 to 9, so this older value must survive and MRUSav11 must never
    // appear, though twelve pages are given.
    SetText(L"MRUSav10", L"older run");
    std::vector<std::wstring> pages;
    for (int n = 0; n < 12; ++n)
        pages.push_back(L"C:\\page" + std::to_wstring(n) + L".htm");
    // 300 entries, the one sorting last among them.
    std::wstring omitted;
    for (int n = 0; n < 300; ++n) {
        // Entries 0 to 298 are 1000 to 1298, so as text they keep their numeric order.
        const std::wstring folder = n < 299 ? L"C:\\Fav\\" + std::to_wstring(1000 + n) : L"C:\\Fav\\Secret";
        omitFolders.Add(new VLinkedListStringItem(folder.c_str()));
        omitted += folder + L"\n";
    }
    Process job{PageOptions()};
    Save(job, pages);

    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(TextOf(IndexedName(L"MRUSav", n)), pages[static_cast<size_t>(n)]);
    EXPECT_EQ(TextOf(L"MRUSav10"), L"older run");
    EXPECT_FALSE(HasValue(L"MRUSav11"));
    // Index 299 is the 300th entry: the omit list is stored whole, without the history limit of
    // ten.
    EXPECT_EQ(TextOf(L"omit299"), L"C:\\Fav\\Secret");

    // The next start reads all of them, up to the first missing number,
    // and its run stores them all again.
    SetText(L"omit301", L"C:\\after the gap");
    omitFolders.DeleteAll();
    EXPECT_EQ(Snapshot(*LoadedWindow()).at(L"omit"), omitted);
    Save(job);
    EXPECT_EQ(TextOf(L"omit299"), L"C:\\Fav\\Secret");

    // A shorter list leaves nothing of the longer one behind.
    omitFolders.DeleteAll();
    omitFolders.Add(new VLinkedListStringItem(L"C:\\b"));
    omitFolders.Add(new VLinkedListStringItem(L"C:\\a"));
    Save(job);
    EXPECT_EQ(TextOf(L"omit0"), L"C:\\a");
    EXPECT_EQ(TextOf(L"omit1"), L"C:\\b");
    for (int n = 2; n < 300; ++n)
        ASSERT_FALSE(HasValue(IndexedName(L"omit", n))) << n;
}

// Between the entries a run stored, a value that names no folder (two
// quotes, an empty text, a number, bytes) is passed over; the list ends at
// the first missing number. A run stores the list without gaps and leaves
// no other omit value, so one past a gap, left by an older list, never
// joins the list.
TEST_F(OptionsRegistryTest, OmitEntriesBesideAValueThatNamesNoFolderAllComeBack)
{
    const std::vector<std::wstring> folders = {L"C:\\Fav\\A", L"C:\\Fav\\B", L"C:\\Fav\\C",
                                               L"C:\\Fav\\D", L"C:\\Fav\\E", L"C:\\Fav\\F"};
    // Gives the first `count` folders, each followed by a line feed, as Snapshot shows the omit
    // list.
    auto listOf = [&folders](size_t count) {
        std::wstring list;
        for (size_t i = 0; i < count; ++i)
            list += folders[i] + L"\n";
        return list;
    };
    const struct {
        const char* label;
        DWORD type;
        std::string bytes;
    } odd[] = {
        {"two quotes", REG_SZ, TextBytes(L"\"\"")},
        {"an empty text", REG_SZ, std::string()},
        {"a number", REG_DWORD, std::string("\x01\0\0\0", 4)},
        {"bytes", REG_BINARY, TextBytes(L"C:\\Fav\\X")},
    };
    for (const auto& o : odd) {
        SCOPED_TRACE(o.label);
        EmptyKey();
        omitFolders.DeleteAll();
        SetText(L"omit0", folders[0]);
        SetText(L"omit1", folders[1]);
        // The odd value sits between B and C; reading must pass over it and go on to C and D.
        SetRaw(L"omit2", o.type, o.bytes);
        SetText(L"omit3", folders[2]);
        SetText(L"omit4", folders[3]);
        // Value names compare without case, so this is index 6; index 5 is missing, so neither
        // stray is read.
        SetText(L"OMIT6", L"C:\\Fav\\Stray");
        SetText(L"omit9", L"C:\\Fav\\Stray too");
        // Four folders come back: A, B, C and D.
        EXPECT_EQ(Snapshot(*LoadedWindow()).at(L"omit"), listOf(4));

        // The run's list is what the start read and two more.
        omitFolders.Add(new VLinkedListStringItem(folders[4].c_str()));
        omitFolders.Add(new VLinkedListStringItem(folders[5].c_str()));
        Process job{PageOptions()};
        // Storing six entries overwrites the odd value at index 2 and must remove the two strays
        // at 6 and 9.
        Save(job);
        for (int n = 0; n < 6; ++n)
            EXPECT_EQ(TextOf(IndexedName(L"omit", n)), folders[static_cast<size_t>(n)]) << n;
        for (int n = 6; n < 12; ++n)
            EXPECT_FALSE(HasValue(IndexedName(L"omit", n))) << n;
        omitFolders.DeleteAll();
        EXPECT_EQ(Snapshot(*LoadedWindow()).at(L"omit"), listOf(6));
    }

    // An entry of two quotes from a settings line omit="""", through a
    // run's store and the next start, twice.
    EmptyKey();
    omitFolders.DeleteAll();
    // The window applies one entry of two quotes and four folders to the shared omit list, which
    // each round stores and reads back.
    ApplySettingsBytes(*NewWindow(), "omit=\"\"\"\"\r\nomit=C:\\Fav\\A\r\nomit=C:\\Fav\\B\r\n"
                                     "omit=C:\\Fav\\C\r\nomit=C:\\Fav\\D\r\n");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        Process job{PageOptions()};
        Save(job);
        omitFolders.DeleteAll();
        EXPECT_EQ(Snapshot(*LoadedWindow()).at(L"omit"), listOf(4));
    }
}

// Paths stored as Explorer copies them are read without their quotes;
// other texts keep them.
TEST_F(OptionsRegistryTest, PathsInQuotesAreReadWithoutThem)
{
    HKEY pictures = FileImagesKey();
    SetText(L"image4", L"pdf;\"C:\\p.gif\"", pictures);
    RegCloseKey(pictures);
    // File-type pictures are read only with the override on.
    SetDword(L"overrideImage", 1);
    SetText(L"FavPath", L"\"C:\\Fav\"");
    SetText(L"SavePath", L"\"C:\\Out\\p.htm\"");
    SetText(L"IconPath", L"\"pics\"");
    SetText(L"BGImage", L"\"C:\\b.gif\"");
    SetText(L"image1", L"\"C:\\f.gif\"");
    SetText(L"omit0", L"\"C:\\Fav\\Old\"");
    SetText(L"Title", L"\"Mine\"");
    const OptionSnapshot loaded = Snapshot(*LoadedWindow());
    EXPECT_EQ(loaded.at(L"root"), L"C:\\Fav");
    EXPECT_EQ(loaded.at(L"output"), L"C:\\Out\\p.htm");
    EXPECT_EQ(loaded.at(L"icons"), L"pics");
    EXPECT_EQ(loaded.at(L"BGImage"), L"C:\\b.gif");
    EXPECT_EQ(loaded.at(L"image1"), L"C:\\f.gif");
    EXPECT_EQ(loaded.at(L"omit"), L"C:\\Fav\\Old\n");
    EXPECT_EQ(loaded.at(L"fileTypeImages"), L"pdf;C:\\p.gif\n");
    // The title is no path, so its quotes are kept.
    EXPECT_EQ(loaded.at(L"title"), L"\"Mine\"");
}

TEST_F(OptionsRegistryTest, FileImagesAreReadOnlyWithOverrideAndUpToAGap)
{
    HKEY pictures = FileImagesKey();
    // Traced: image4 is trimmed to "pdf;C:\p.gif"; image5 has no picture and gives "zip;"; image6
    // has no type and is left out, but reading goes on; image7 is read; image8 is missing, so
    // image9 is not.
    SetText(L"image4", L" pdf ; C:\\p.gif ", pictures);
    SetText(L"image5", L"zip", pictures);
    SetText(L"image6", L";C:\\no type.gif", pictures);
    SetText(L"image7", L"doc;C:\\d.gif", pictures);
    SetText(L"image9", L"after;the gap", pictures);
    RegCloseKey(pictures);

    SetDword(L"overrideImage", 1);
    EXPECT_EQ(Snapshot(*LoadedWindow()).at(L"fileTypeImages"), L"pdf;C:\\p.gif\nzip;\ndoc;C:\\d.gif\n");
    SetDword(L"overrideImage", 0);
    // With the override off, nothing of FileImages is read.
    EXPECT_EQ(Snapshot(*LoadedWindow()).at(L"fileTypeImages"), L"");
}

TEST_F(OptionsRegistryTest, ARunReplacesThePicturesOrRemovesThem)
{
    HKEY pictures = FileImagesKey();
    for (int n = 4; n < 9; ++n)
        SetText(IndexedName(L"image", n), L"old;C:\\old.gif", pictures);
    RegCloseKey(pictures);

    Process job{PageOptions()};
    // The two pictures replace image4 and image5; image6 to image8 left from before must go.
    SetDistinctValues(job);  // override on, two file-type pictures
    Save(job);
    pictures = FileImagesKey();
    EXPECT_TRUE(HasValue(L"image4", pictures));
    EXPECT_TRUE(HasValue(L"image5", pictures));
    for (int n = 6; n < 9; ++n)
        EXPECT_FALSE(HasValue(IndexedName(L"image", n), pictures)) << n;
    RegCloseKey(pictures);
    EXPECT_TRUE(HasValue(L"image1"));

    // With the override off, a run removes image0 to image3 and the whole FileImages subkey.
    job.options.overrideImage = false;
    Save(job);
    for (int n = 0; n < 4; ++n)
        EXPECT_FALSE(HasValue(IndexedName(L"image", n))) << n;
    EXPECT_FALSE(HasFileImagesKey());
    auto window = LoadedWindow();
    EXPECT_EQ(Snapshot(*window).at(L"image1"), L"");
    EXPECT_EQ(window->fileTypeImages.count, 0);
}

TEST_F(OptionsRegistryTest, FlagsAreDecidedByTheirLowestByte)
{
    const struct {
        DWORD stored;
        bool on;
    } cases[] = {{0, false}, {1, true}, {2, true}, {256, false}, {0x101, true}};
    for (const auto& c : cases) {
        SetDword(L"includealttext", c.stored);
        EXPECT_EQ(LoadedWindow()->options.incAltText, c.on) << c.stored;
    }
    // Data that do not fit four bytes: the default (on).
    SetText(L"includealttext", L"text data");
    EXPECT_TRUE(LoadedWindow()->options.incAltText);
}

TEST_F(OptionsRegistryTest, ValuesOfAnotherTypeCountAsMissing)
{
    // The little-endian bytes of 700; stored as REG_BINARY they must count as missing.
    const std::string dword700("\xBC\x02\x00\x00", 4);
    // The defaults as read from the empty key, before any value of a wrong type is written.
    OptionSnapshot expected = Snapshot(*LoadedWindow());

    const struct {
        const wchar_t* name;
        DWORD type;
        std::string bytes;
    } wrong[] = {
        // Flags, numbers and colours are REG_DWORD of four bytes.
        {L"includeURL", REG_SZ, TextBytes(L"1")},
        {L"foldersFirst", REG_BINARY, std::string(4, '\0')},
        {L"showFileName", REG_DWORD, std::string(2, '\0')},
        {L"FontSize", REG_SZ, TextBytes(L"9")},
        {L"FontWeight", REG_BINARY, dword700},
        {L"BkColour", REG_SZ, TextBytes(L"0")},
        {L"TextColour", REG_DWORD_BIG_ENDIAN, std::string("\x00\x00\x00\xFF", 4)},
        // Texts are REG_SZ or REG_EXPAND_SZ.
        {L"Title", REG_DWORD, std::string("B\0A\0", 4)},
        {L"IconPath", REG_BINARY, TextBytes(L"pics")},
        {L"FavPath", REG_MULTI_SZ, TextBytes(L"D:\\Links") + std::string(2, '\0')},
        {L"image0", REG_DWORD, std::string("x\0y\0", 4)},
        {L"MRUFav0", REG_DWORD, std::string("x\0y\0", 4)},
        {L"omit0", REG_BINARY, TextBytes(L"C:\\Omit")},
    };
    for (const auto& value : wrong)
        SetRaw(value.name, value.type, value.bytes);
    // Values of the right types beside them are read as ever.
    SetRaw(L"Target", REG_EXPAND_SZ, TextBytes(L"%frame%"));
    SetText(L"MRUFav1", L"C:\\Kept");
    SetText(L"omit1", L"C:\\Kept");  // the bytes of omit0 name no folder and are passed over
    SetDword(L"overrideImage", 1);
    HKEY pictures = FileImagesKey();
    SetText(L"image4", L"pdf;p.gif", pictures);
    // A value of the wrong type at image5 leaves pdf the only picture read.
    SetRaw(L"image5", REG_DWORD, std::string("x\0y\0", 4), pictures);
    RegCloseKey(pictures);

    expected[L"target"] = L"%frame%";
    expected[L"MRUFav"] += L"C:\\Kept\n";
    expected[L"omit"] = L"C:\\Kept\n";
    expected[L"MRUTarget"] += L"%frame%\n";
    expected[L"overrideImage"] = L"true";
    expected[L"fileTypeImages"] = L"pdf;p.gif\n";
    // Besides the values of the right type, everything must read as from an empty key.
    EXPECT_EQ(SnapshotDifferences(expected, Snapshot(*LoadedWindow())), "");
}

TEST_F(OptionsRegistryTest, AnEmptyTextDeletesItsValue)
{
    // The job's title is empty, so the run must delete this value rather than store an empty text.
    SetText(L"Title", L"old title");
    Process job{PageOptions()};
    Save(job);
    EXPECT_FALSE(HasValue(L"Title"));
    auto window = LoadedWindow();
    EXPECT_TRUE(window->options.title.IsEmpty());
    // The empty title adds nothing to the title history.
    EXPECT_EQ(window->titleHistory.count, 0);
}
