// Load Settings on the real window: a file with settings replaces what the
// fields show; a file that cannot be read or holds no key is reported and
// leaves what was typed.
#include <functional>
#include <string>
#include <vector>

#include "AllocationBudget.h"
#include "CiSkip.h"
#include "ConfigurationFile.h"
#include "DialogDriver.h"
#include "MainWindowTest.h"
#include "OmitFolders.h"
#include "StartUp.h"
#include "resource.h"

namespace {

constexpr const wchar_t* kOpenCaption = L"Open";

// The wide line buffer of a reading that finds the shared ones taken.
constexpr size_t kLineBufferBytes = kDefaultMaxLineChars * sizeof(wchar_t);

// Runs the step under a budget of bytes, or (refusedBytes) one that refuses
// the first request of exactly that size, with the shared line buffers taken
// so that a reading makes its own.
void ShortOfMemory(size_t budgetBytes, size_t refusedBytes, const std::function<void()>& step)
{
    if (refusedBytes == 0) {
        const AllocationBudget budget(budgetBytes);
        step();
        return;
    }
    WhileLineBuffersAreTaken([&] {
        const AllocationBudget budget(AllocationBudget::OnlyRequest{1, refusedBytes, refusedBytes});
        step();
    });
}

// What the dialog driver saw of one Load Settings.
struct Answered {
    size_t steps;
    bool timedOut;
    std::wstring caption;
    std::wstring text;
};

class LoadSettingsTest : public MainWindowTest {
protected:
    // Types into the title field, then loads the file (proposed by the
    // dialog as the last settings file) with every dialog answered OK.
    Answered LoadAfterTyping(const std::wstring& path)
    {
        SetWindowTextW(TitleField(), L"Typed title");
        dialog->settingsFilePath.Assign(path.c_str());
        DialogDriver driver({PressOk, PressOk}, {kOpenCaption, kTitle});
        Command(IDM_LOAD_SETTINGS);
        return {driver.stepsRun, driver.timedOut, driver.seenCaption, driver.seenText};
    }
    HWND TitleField() { return PageControl(dialog->tabWindow.basicPage, IDC_TITLE); }
};

// The window of a start under test, closed by a timer should nothing else
// close it (a test that fails must not wait for ever).
MainDialog* startedWindow = nullptr;
UINT_PTR closeTimer = 0;

void CALLBACK CloseStartedWindow(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    if (startedWindow != nullptr && startedWindow->hwnd != nullptr)
        PostMessageW(startedWindow->hwnd, WM_CLOSE, 0, 0);
}

}  // namespace

TEST_F(LoadSettingsTest, FileWithoutSettingsIsReportedAndTypingStays)
{
    const std::wstring keyless = scratch.File(L"comments.ini", "# only a comment\r\n\r\n");
    const std::wstring locked = scratch.File(L"locked.ini", "title=From the file\r\n");
    HANDLE lock = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    Open();

    for (const std::wstring& path : {keyless, locked}) {
        SCOPED_TRACE(Utf8(path));
        const Answered answered = LoadAfterTyping(path);
        EXPECT_EQ(answered.steps, 2u);
        EXPECT_FALSE(answered.timedOut);
        EXPECT_EQ(answered.caption, kTitle);
        EXPECT_EQ(answered.text, L"Settings file: " + path + L" could not be read or holds no settings.");
        EXPECT_EQ(TextOf(TitleField()), L"Typed title");
        EXPECT_EQ(_wcsicmp(dialog->settingsFilePath.String(), path.c_str()), 0);
    }
    CloseHandle(lock);

    // Readable now: the file's title replaces the typed one, without a message.
    EXPECT_EQ(LoadAfterTyping(locked).steps, 1u);
    EXPECT_EQ(TextOf(TitleField()), L"From the file");

    // Keys the program does not read: no message, and the defaults (whose
    // title is the Favorites folder's name) replace what was typed.
    EXPECT_EQ(LoadAfterTyping(scratch.File(L"unknown.ini", "unknown=1\r\n")).steps, 1u);
    EXPECT_EQ(TextOf(TitleField()), L"Favorites");
}

// A settings file that the memory left cannot hold applies in no part,
// and a message says why: when its reading runs short, what was typed
// stays; when its omitted folders do not fit the list, the options are the
// defaults. Within the same memory a small file loads.
TEST_F(LoadSettingsTest, AFileTheMemoryCannotHoldIsReportedAndNotHalfApplied)
{
    std::string longNames;
    std::string shortNames;
    for (int i = 0; i < 20000; ++i) {
        longNames += "omit=C:\\Favorites\\Folder " + std::to_string(i) + "\r\n";
        shortNames += "omit=C:\\F\\" + std::to_string(i) + "\r\n";
    }
    const struct {
        const char* name;
        std::string omitted;
        size_t budget;
        const wchar_t* title;
        int32_t entries;
        size_t refusedBytes = 0;  // with the shared line buffers taken
    } cases[] = {
        {"reading", longNames, 256u << 10, L"Typed title", 1},
        {"entries", shortNames, 2u << 20, L"Favorites", 0},
        {"the line buffer", "omit=C:\\F\\1\r\n", 0, L"Typed title", 1, kLineBufferBytes},
    };
    const std::wstring small = scratch.File(L"small.ini", "title=From the small file\r\nomit=C:\\Old\r\n");
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Once without a limit, which also makes the readers' shared buffers.
        ASSERT_EQ(LoadAfterTyping(small).steps, 1u);
        ASSERT_EQ(omitFolders.count, 1);
        const std::wstring large = scratch.File(L"large.ini", "title=From the large file\r\n" + c.omitted);

        Answered answered{};
        ShortOfMemory(c.budget, c.refusedBytes, [&] { answered = LoadAfterTyping(large); });
        EXPECT_EQ(answered.steps, 2u);
        EXPECT_FALSE(answered.timedOut);
        EXPECT_EQ(answered.text, L"Out of memory reading " + large + L".");
        EXPECT_EQ(TextOf(TitleField()), c.title);
        EXPECT_EQ(omitFolders.count, c.entries);
        EXPECT_EQ(LoadAfterTyping(small).steps, 1u);
        EXPECT_EQ(TextOf(TitleField()), L"From the small file");
    }
}

// A start file (-c) that the memory left cannot hold applies in no part:
// when its reading runs short the window has the stored options, when its
// entries do not fit the defaults. Without "auto" the window says why;
// with it the batch run ends at once, without a page and without a word.
TEST_F(LoadSettingsTest, AStartFileTheMemoryCannotHoldIsReportedOrEndsTheBatchRun)
{
    std::string pictures;
    std::string omitted;
    for (int n = 4; n < 40000; ++n)
        pictures += "image" + std::to_string(n) + "=a\r\n";
    for (int i = 0; i < 20000; ++i)
        omitted += "omit=C:\\F\\" + std::to_string(i) + "\r\n";
    static std::wstring key;
    key = registryKey;
    HKEY stored = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &stored, nullptr),
              ERROR_SUCCESS);
    const std::wstring storedTitle = L"Stored title";
    RegSetValueExW(stored, L"Title", 0, REG_SZ, reinterpret_cast<const BYTE*>(storedTitle.c_str()),
                   static_cast<DWORD>((storedTitle.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(stored);
    const std::wstring favorites = scratch.Folder(L"Links");
    scratch.Shortcut(L"Links\\Example.url", "http://www.example.com/");
    const std::wstring page = scratch.Folder(L"out") + L"\\Page.htm";
    const std::string paths = "root=" + Utf8(favorites) + "\r\noutput=" + Utf8(page) + "\r\n";
    const struct {
        const char* name;
        std::string file;
        size_t budget;
        int status;
        const wchar_t* title;     // shown with the message; null: a batch run, no message
        size_t refusedBytes = 0;  // with the shared line buffers taken
    } cases[] = {
        {"reading", "overrideImage=true\r\n" + pictures, 1u << 20, kStatusWritten, L"Stored title"},
        {"reading, batch", "auto=true\r\noverrideImage=true\r\n" + pictures, 1u << 20, kStatusPageNotWritten,
         nullptr},
        {"entries", omitted, 2u << 20, kStatusWritten, L"Favorites"},
        {"entries, batch", "auto=true\r\n" + omitted, 2u << 20, kStatusPageNotWritten, nullptr},
        {"the line buffer", paths, 0, kStatusWritten, L"Stored title", kLineBufferBytes},
        {"the line buffer, batch", "auto=true\r\n" + paths, 0, kStatusPageNotWritten, nullptr, kLineBufferBytes},
        // Not even the job of the run can be made.
        {"the job, batch", "auto=true\r\n" + paths, 0, kStatusPageNotWritten, nullptr, sizeof(Process)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = scratch.File(L"start.ini", "title=From the file\r\n" + c.file);
        StartOptions options;
        options.readSettings = true;
        options.settingsPath = VString(path.c_str());
        static std::wstring title;
        title.clear();
        startedWindow = nullptr;
        DialogDriver driver({[](HWND box) {
                                 title = TextOf(GetDlgItem(startedWindow->tabWindow.basicPage.hwnd, IDC_TITLE));
                                 PressOk(box);
                                 PostMessageW(startedWindow->hwnd, WM_CLOSE, 0, 0);
                             }},
                            nullptr, kTitle);
        int status = -1;
        ShortOfMemory(c.budget, c.refusedBytes, [&] {
            status = RunMainWindow(options, SW_SHOWNORMAL, [](MainDialog& window) {
                startedWindow = &window;
                window.registryKeyPath.Assign(key.c_str());
                closeTimer = SetTimer(nullptr, 0, 20000, CloseStartedWindow);
                return CreateMainWindow(window);
            });
        });
        KillTimer(nullptr, closeTimer);
        startedWindow = nullptr;
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(driver.stepsRun, c.title != nullptr ? 1u : 0u);
        if (c.title != nullptr) {
            EXPECT_EQ(driver.seenText, L"Out of memory reading " + path + L".");
            EXPECT_EQ(title, c.title);
        }
        EXPECT_EQ(settingsFilePairs.count, 0);
        EXPECT_EQ(omitFolders.count, 0);
        EXPECT_FALSE(PathExists(page));
        batchMode = false;
        settingsFileOutOfMemory = false;
    }
}

// Whichever one allocation of applying a settings file memory refuses (a
// throwing one among them), the file applies whole or not at all: then the
// options are the defaults, as for a file that memory cannot hold.
TEST_F(LoadSettingsTest, AFileAppliedShortOfAnyOneAllocationAppliesWholeOrNotAtAll)
{
    if (!AllocationBudget::NumbersTexts())
        SKIP_OR_FAIL_UNDER_CI("the text type's allocations cannot be refused here");
    const std::wstring path = scratch.File(
        L"full.ini", "title=From the file\r\nicons=\"C:\\Pictures\"\r\nbkcolour=255\r\nFont=Courier New\r\n"
                     "omit=C:\\Fav\\One\r\nomit=C:\\Fav\\Two\r\noverrideImage=true\r\nimage0=C:\\top.gif\r\n"
                     "image4=pdf;C:\\pdf.gif\r\nimage5=doc;\"C:\\doc.gif\"\r\n");
    MainDialog& window = Open();
    auto options = [&window] {
        std::vector<std::wstring> texts = {window.options.title.String(), window.options.iconPath.String(),
                                           std::to_wstring(window.options.bkColour), window.options.images[0].String()};
        LOGFONTW font{};
        GetObjectW(window.options.font.handle, sizeof font, &font);
        texts.emplace_back(font.lfFaceName);
        for (const VLinkedListItem* node = omitFolders.head; node != nullptr; node = node->next)
            texts.emplace_back(static_cast<const VLinkedListStringItem*>(node)->String());
        for (const VLinkedListItem* node = window.fileTypeImages.head; node != nullptr; node = node->next) {
            const auto* pair = static_cast<const VCommandParameterPair*>(node);
            texts.push_back(std::wstring(pair->String()) + L"=" + pair->value.String());
        }
        return texts;
    };
    window.LoadDefaults();
    const std::vector<std::wstring> defaults = options();
    VCommandParameterPairList pairs;
    ASSERT_TRUE(ReadSettingsFile(path.c_str(), pairs));
    ASSERT_TRUE(window.ApplySettings(pairs, true));
    const std::vector<std::wstring> whole = options();
    ASSERT_EQ(whole.size(), defaults.size() + 4);

    size_t refused = 1;
    for (;; ++refused) {
        SCOPED_TRACE("allocation " + std::to_string(refused) + " refused");
        bool applied = false;
        size_t requests = 0;
        {
            const AllocationBudget budget(AllocationBudget::OnlyRequest{refused});
            applied = window.ApplySettings(pairs, true);
            requests = AllocationBudget::Requests();
        }
        if (requests < refused)
            break;  // every allocation was made
        EXPECT_EQ(options(), applied ? whole : defaults);
    }
    EXPECT_GT(refused, 10u);
}

// A start file (-c) that names only keys the program does not read keeps
// no pair, yet replaces the registry's options by the defaults as before;
// a file that names no key leaves them. A first start shows the file
// details, which the defaults clear.
TEST_F(LoadSettingsTest, AStartFileOfUnknownKeysStillGivesTheDefaults)
{
    const struct {
        const char* file;
        bool detailsShown;
    } cases[] = {{"unknown=1\r\n[Section]\r\n", false}, {"# no key\r\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ReadStartupSettings(VString(scratch.File(L"start.ini", c.file).c_str()));
        EXPECT_EQ(settingsFilePairs.count, 0);
        Open();
        EXPECT_EQ(dialog->options.showExtension, c.detailsShown);
        CloseWindow();
        settingsFilePairs.DeleteAll();
    }
}
