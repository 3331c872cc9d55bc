// Save and the end of a run: the path checks, a real run on a small tree of
// shortcuts with its report and registry store, commands and close requests
// that come while it runs, a page that could not be written, a worker that
// cannot start, and batch mode.
#include <ole2.h>

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "AllocationBudget.h"
#include "CiSkip.h"
#include "DialogDriver.h"
#include "FakeBrowser.h"
#include "HostFiles.h"
#include "MainWindowTest.h"
#include "OmitFolders.h"
#include "Screenshot.h"
#include "StartUp.h"
#include "WindowsPathLimit.h"
#include "resource.h"

namespace {

std::wstring RegistryText(const std::wstring& keyPath, const wchar_t* name)
{
    wchar_t text[1024] = {};
    DWORD bytes = sizeof text - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, keyPath.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS)
        return L"(missing)";
    return text;
}

// Every file and folder below root, relative to it.
void CollectTree(const std::wstring& root, const std::wstring& below, std::set<std::wstring>& entries)
{
    const std::wstring folder = below.empty() ? root : root + L"\\" + below;
    const std::wstring prefix = below.empty() ? below : below + L"\\";
    for (const std::wstring& name : FilesIn(folder))
        entries.insert(prefix + name);
    for (const std::wstring& name : FoldersIn(folder)) {
        entries.insert(prefix + name);
        CollectTree(root, prefix + name, entries);
    }
}

std::set<std::wstring> TreeOf(const std::wstring& root)
{
    std::set<std::wstring> entries;
    CollectTree(root, L"", entries);
    return entries;
}

std::vector<std::wstring> NewEntries(const std::set<std::wstring>& before, const std::set<std::wstring>& after)
{
    std::vector<std::wstring> made;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(made));
    return made;
}

class SaveTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        favorites = scratch.Folder(L"Links");
        scratch.Shortcut(L"Links\\Example.url", "http://www.example.com/");
        scratch.Shortcut(L"Links\\News\\Paper.url", "http://news.example.com/");
        output = scratch.Folder(L"out");
        page = output + L"\\Page.htm";
    }

    // Opens the window with the tree as input and the page as output.
    MainDialog& OpenWithPaths(const std::wstring& savePath)
    {
        MainDialog& window = Open();
        window.options.favPath.Assign(favorites.c_str());
        window.options.savePath.Assign(savePath.c_str());
        window.RefreshPages();
        return window;
    }

    void Save() { Command(IDOK); }
    bool RunEnded() { return currentProcess == nullptr; }

    // A start with "-c" on the settings file, which runs in batch mode: the
    // page it wrote. The window is closed again afterwards.
    std::string PageOfBatchRun(const std::wstring& settings)
    {
        ReadStartupSettings(VString(settings.c_str()));
        if (!batchMode) {
            ADD_FAILURE() << "no batch run: " << Utf8(settings);
            return std::string();
        }
        HWND main = Open().hwnd;
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(main); }));
        const std::string written = ReadBytes(page);
        CloseWindow();
        batchMode = false;
        omitFolders.DeleteAll();
        return written;
    }

    std::wstring favorites;
    std::wstring output;
    std::wstring page;
};

// A step that takes the report box's screenshot, then presses OK.
DialogDriver::Step ScreenshotThenOk(const wchar_t* name)
{
    return [name](HWND box) {
        TakeScreenshot(box, name);
        PressOk(box);
    };
}

class FailingStartDialog : public MainDialog {
protected:
    bool StartJob(Process&) override { return false; }
};

// Its job lists another folder than the one Save checked, as when the input
// folder is taken away between the check and the run.
class SwitchingFolderDialog : public MainDialog {
public:
    std::wstring folder;

protected:
    bool StartJob(Process& job) override
    {
        job.options.favPath.Assign(folder.c_str());
        return MainDialog::StartJob(job);
    }
};

}  // namespace

TEST(ImagePathTest, UsesForwardSlashesWithoutOneTrailingSlash)
{
    const struct {
        const wchar_t* typed;
        const wchar_t* used;
    } cases[] = {
        {L"pics\\sub\\", L"pics/sub"}, {L"pics\\\\", L"pics/"}, {L"C:\\img", L"C:/img"},
        {L"icons", L"icons"},          {L"/", L""},             {L"", L""},
    };
    for (const auto& c : cases) {
        VString path(c.typed);
        UseForwardSlashes(path);
        EXPECT_STREQ(path.String(), c.used) << Utf8(c.typed);
    }
}

TEST_F(SaveTest, MissingFoldersAreReportedAndStartNothing)
{
    const std::wstring missing = scratch.Path(L"nowhere");
    const struct {
        std::wstring favPath;
        std::wstring savePath;
        std::wstring message;
    } cases[] = {
        {missing, page, L"Favorites path: " + missing + L" not found."},
        {favorites, L"Page.htm", L"Save path: Page.htm not found."},
        {favorites, missing + L"\\Page.htm", L"Save path: " + missing + L"\\Page.htm not found."},
    };
    MainDialog& window = Open();
    for (const auto& c : cases) {
        window.options.favPath.Assign(c.favPath.c_str());
        window.options.savePath.Assign(c.savePath.c_str());
        window.options.title.Assign(L"Not recorded");
        window.RefreshPages();
        DialogDriver driver({PressOk}, nullptr, L"Brambleleaf Error");
        Save();
        EXPECT_EQ(driver.stepsRun, 1u);
        EXPECT_EQ(driver.seenText, c.message);
        EXPECT_EQ(currentProcess, nullptr);
        EXPECT_EQ(window.titleHistory.Find(L"Not recorded"), nullptr);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window.hwnd, IDOK)));
    }
    EXPECT_FALSE(FileExists(page));
}

// A page path read as Windows reads it, once: from the current folder, the
// current drive's root ("\x.htm") or a drive's own current folder ("Q:x.htm",
// kept in the "=Q:" variable), "." and ".." resolved without making the
// folders they pass ("sub\..\"), a "." that ends a folder's name dropped
// where no such name exists. The check tests the folder the run writes
// into, the page and its pictures are written there and nothing else is
// made, the report names that file, the path is stored as typed, and Launch
// opens that same file. A name alone, and a folder missing as Windows reads
// it (a folder "q" that is not there, though a drive Q: is), are refused.
TEST_F(SaveTest, APagePathIsReadAsWindowsReadsItAndANameAloneIsRefused)
{
    const std::wstring here = scratch.Folder(L"here");
    scratch.Folder(L"here\\a");
    scratch.Folder(L"drive\\sub");
    scratch.Folder(L"drive\\in");
    MappedDrive mapped(scratch.Path(L"drive"));
    if (mapped.Letter().empty())
        SKIP_OR_FAIL_UNDER_CI("no drive letter can be given to a folder here");
    const std::wstring drive = mapped.Letter();
    const std::wstring letter(1, static_cast<wchar_t>(towlower(drive[0])));
    MainDialog& window = OpenWithPaths(page);

    const struct {
        std::wstring current;      // the current folder
        std::wstring driveFolder;  // the drive's own current folder ("=Q:")
        std::wstring typed;
        std::wstring written;  // below the scratch folder ("drive\..." on the drive); empty: refused
    } cases[] = {
        {here, L"", L".\\sub\\..\\dots.htm", L"here\\dots.htm"},
        {here, L"", L"./slash.htm", L"here\\slash.htm"},
        {here, L"", L"a\\letter.htm", L"here\\a\\letter.htm"},
        {here, L"", L"..\\out\\up.htm", L"out\\up.htm"},
        {here, L"", L"..\\here.\\cut.htm", L"here\\cut.htm"},
        {drive + L"\\in", L"", L"\\rooted.htm", L"drive\\rooted.htm"},
        {here, drive + L"\\sub", drive + L"own.htm", L"drive\\sub\\own.htm"},
        {here, L"", L"rel.htm", L""},
        {here, L"", letter + L"\\missing.htm", L""},
        {here, drive + L"\\gone", drive + L"gone.htm", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.typed));
        const CurrentFolder current(c.current);
        ASSERT_TRUE(current.entered);
        const ScopedEnvironment driveFolder(L"=" + drive, c.driveFolder);
        const std::set<std::wstring> before = TreeOf(scratch.Root());
        window.options.savePath.Assign(c.typed.c_str());
        window.RefreshPages();
        DialogDriver driver({PressOk}, {kTitle, L"Brambleleaf Error"});
        Save();
        ASSERT_TRUE(PumpUntil([&] { return RunEnded() && driver.stepsRun > 0; }));
        const std::vector<std::wstring> made = NewEntries(before, TreeOf(scratch.Root()));
        if (c.written.empty()) {
            EXPECT_EQ(driver.seenText, L"Save path: " + c.typed + L" not found.");
            EXPECT_EQ(made, std::vector<std::wstring>{});
            continue;
        }
        // The page as Windows names it: on the drive by its letter.
        const bool onDrive = c.written.compare(0, 6, L"drive\\") == 0;
        const std::wstring written = onDrive ? drive + c.written.substr(5) : scratch.Path(c.written);
        EXPECT_EQ(driver.seenText, L"Favorites saved to " + written);
        EXPECT_NE(ReadBytes(written).find("Paper"), std::string::npos);
        // The page, its pictures folder and its pictures; nothing else.
        const std::wstring icons = c.written.substr(0, c.written.rfind(L'\\') + 1) + L"icons";
        EXPECT_TRUE(FileExists(scratch.Path(icons + L"\\url.gif")));
        for (const std::wstring& entry : made)
            EXPECT_TRUE(entry == c.written || entry.compare(0, icons.size(), icons) == 0) << Utf8(entry);
        // As typed, with "\\" as the run spells it.
        std::wstring stored = c.typed;
        std::replace(stored.begin(), stored.end(), L'/', L'\\');
        EXPECT_EQ(RegistryText(registryKey, L"SavePath"), stored);

        FakeBrowser browser{FakeBrowserProgram()};
        Command(IDC_LAUNCH);
        EXPECT_EQ(browser.WaitForAddress(), written);
    }
}

TEST_F(SaveTest, SaveWritesThePageReportsItStoresTheOptionsAndIsReadyAgain)
{
    // A path typed with "/" is reported with "\".
    MainDialog& window = OpenWithPaths(output + L"/Page.htm");
    window.options.iconPath.Assign(L"pics\\small\\");
    window.options.title.Assign(L"My Page");
    window.options.target.Assign(L"  _blank  ");
    window.RefreshPages();

    DialogDriver driver({PressOk}, nullptr, kTitle);
    Save();
    // Running: Save and Exit are off, the hourglass is up, the fields are
    // as the run took them.
    ASSERT_NE(currentProcess, nullptr);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window.hwnd, IDOK)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window.hwnd, IDCANCEL)));
    EXPECT_NE(window.waitCursor, nullptr);
    EXPECT_EQ(TextOf(PageControl(window.tabWindow.advancedPage, IDC_ICONPATH)), L"pics/small");
    EXPECT_STREQ(window.options.target.String(), L"_blank");
    EXPECT_STREQ(currentProcess->options.target.String(), L"_blank");

    ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
    EXPECT_EQ(driver.stepsRun, 1u);
    EXPECT_EQ(driver.seenText, L"Favorites saved to " + page);
    EXPECT_TRUE(window.lastRunWrotePage);
    EXPECT_EQ(window.waitCursor, nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window.hwnd, IDOK)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window.hwnd, IDCANCEL)));

    const std::string written = ReadBytes(page);
    EXPECT_NE(written.find("My Page"), std::string::npos);
    EXPECT_NE(written.find("Paper"), std::string::npos);
    EXPECT_TRUE(FolderExists(output + L"\\pics\\small"));

    // Stored: the run's options and the histories.
    EXPECT_EQ(RegistryText(registryKey, L"SavePath"), page);
    EXPECT_EQ(RegistryText(registryKey, L"FavPath"), favorites);
    EXPECT_EQ(RegistryText(registryKey, L"Title"), L"My Page");
    EXPECT_EQ(RegistryText(registryKey, L"Target"), L"_blank");
    EXPECT_EQ(RegistryText(registryKey, L"MRUTitle0"), L"My Page");
    EXPECT_EQ(RegistryText(registryKey, L"MRUIco0"), L"pics/small");
}

// Paths pasted into the fields as Explorer copies them, in quotes: the run
// takes them without, and the fields show them so.
TEST_F(SaveTest, PathsTypedInQuotesAreThePaths)
{
    MainDialog& window = OpenWithPaths(L"\"" + page + L"\"");
    window.options.favPath.Assign((L"\"" + favorites + L"\"").c_str());
    window.options.iconPath.Assign(L"\"pics\"");
    window.RefreshPages();
    // A path not found would be reported; the run's own report is expected.
    DialogDriver driver({PressOk}, std::vector<std::wstring>{kTitle, L"Brambleleaf Error"});
    Save();
    ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
    EXPECT_EQ(driver.seenText, L"Favorites saved to " + page);
    EXPECT_NE(ReadBytes(page).find("Paper"), std::string::npos);
    EXPECT_TRUE(FolderExists(output + L"\\pics"));
    EXPECT_EQ(TextOf(PageControl(window.tabWindow.basicPage, IDC_FAVPATH)), favorites);
}

// A folder to list typed past MAX_PATH through a name with a "." at its end
// where only the name without it exists, with Windows' limit on plain paths
// in force: Save reads it as the run does, and the run lists it.
TEST_F(SaveTest, AFolderTypedThroughANameTheSystemCutsIsFoundPastMaxPath)
{
    std::wstring below;
    for (wchar_t letter : {L'a', L'b', L'c', L'd', L'e'})
        below += L"\\" + std::wstring(50, letter);
    ASSERT_TRUE(MakeLongFolder(favorites + below));
    ASSERT_TRUE(
        WriteLongFile(favorites + below + L"\\Deep.url", "[InternetShortcut]\r\nURL=http://deep.example.com/\r\n"));
    MainDialog& window = OpenWithPaths(page);
    window.options.favPath.Assign((favorites + L"." + below).c_str());
    window.RefreshPages();
    WindowsPathLimit limit;
    ASSERT_TRUE(limit.Active());
    DialogDriver driver({PressOk}, std::vector<std::wstring>{kTitle, L"Brambleleaf Error"});
    Save();
    ASSERT_TRUE(PumpUntil([&] { return RunEnded() && driver.stepsRun > 0; }));
    EXPECT_EQ(driver.seenText, L"Favorites saved to " + page);
    EXPECT_NE(ReadBytes(page).find("http://deep.example.com/"), std::string::npos);
    EXPECT_TRUE(WindowsPathLimit::Refused().empty()) << Utf8(WindowsPathLimit::Refused().front());
}

TEST_F(SaveTest, SaveAndEnterDuringARunStartNothing)
{
    MainDialog& window = OpenWithPaths(page);
    Process* runningJob = nullptr;
    bool jobDuringReport = false;
    DialogDriver driver({[&](HWND box) {
                             // Save once more while the report is open.
                             Save();
                             jobDuringReport = currentProcess == runningJob;
                             PressOk(box);
                         }},
                        nullptr, kTitle);
    Save();
    runningJob = currentProcess;
    ASSERT_NE(runningJob, nullptr);
    Save();
    // Enter in a page field asks the dialog manager for IDOK.
    HWND field = PageControl(window.tabWindow.basicPage, IDC_TITLE);
    PostMessageW(GetWindow(field, GW_CHILD) ? GetWindow(field, GW_CHILD) : field, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(currentProcess, runningJob);

    ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
    EXPECT_TRUE(jobDuringReport);
    EXPECT_EQ(driver.stepsRun, 1u);
    // Nothing was queued for later either.
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(currentProcess, nullptr);
}

TEST_F(SaveTest, CloseRequestsDuringARunCloseTheWindowAfterIt)
{
    MainDialog& window = OpenWithPaths(page);
    HWND main = window.hwnd;
    bool openDuringReport = false;
    DialogDriver driver({[&](HWND box) {
                             openDuringReport = IsWindow(main) != FALSE;
                             PressOk(box);
                         }},
                        nullptr, kTitle);
    Save();
    ASSERT_NE(currentProcess, nullptr);
    // The close box, Esc (as Exit) and the end of the session asking.
    SendMessageW(main, WM_CLOSE, 0, 0);
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(SendMessageW(main, WM_QUERYENDSESSION, 0, 0), 0);
    EXPECT_TRUE(IsWindow(main));
    EXPECT_FALSE(window.OnCancel());

    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(main); }));
    EXPECT_TRUE(openDuringReport);
    EXPECT_EQ(currentProcess, nullptr);
    EXPECT_TRUE(quitPosted);
    EXPECT_NE(ReadBytes(page).find("</html>"), std::string::npos);
}

TEST_F(SaveTest, SessionEndDuringARunFinishesItFirst)
{
    MainDialog& window = OpenWithPaths(page);
    HWND main = window.hwnd;
    DialogDriver driver({PressOk}, nullptr, kTitle);
    Save();
    ASSERT_NE(currentProcess, nullptr);
    SendMessageW(main, WM_ENDSESSION, TRUE, 0);
    // Finished without asking anyone, stored, then closed.
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(currentProcess, nullptr);
    EXPECT_EQ(driver.stepsRun, 0u);
    EXPECT_EQ(RegistryText(registryKey, L"SavePath"), page);
    EXPECT_NE(ReadBytes(page).find("</html>"), std::string::npos);
    PumpUntil([] { return false; }, 300);  // its stale hand-over finds nothing
}

// A log-off while the report is open: the session's end completes the run
// (stores the options, releases the job) and closes the window; the report's
// own finish must not do any of it a second time on a job that is gone.
TEST_F(SaveTest, SessionEndWhileTheReportIsOpenFinishesTheRunOnce)
{
    MainDialog& window = OpenWithPaths(page);
    HWND main = window.hwnd;
    bool storedAtSessionEnd = false;
    DialogDriver driver({[&](HWND box) {
                             SendMessageW(main, WM_ENDSESSION, TRUE, 0);
                             storedAtSessionEnd = RegistryText(registryKey, L"SavePath") == page;
                             // Whatever is stored from here on comes from a second finish.
                             RegDeleteKeyValueW(HKEY_CURRENT_USER, registryKey.c_str(), L"SavePath");
                             // A stale hand-over of the same job changes nothing either.
                             SendMessageW(main, RunFinished, 0, reinterpret_cast<LPARAM>(currentProcess));
                             if (IsWindow(box))
                                 PressOk(box);
                         }},
                        nullptr, kTitle);
    Save();
    ASSERT_NE(currentProcess, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(main); }));
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(driver.stepsRun, 1u);
    EXPECT_TRUE(storedAtSessionEnd);
    EXPECT_EQ(RegistryText(registryKey, L"SavePath"), L"(missing)");
    EXPECT_EQ(currentProcess, nullptr);
    EXPECT_TRUE(quitPosted);
}

// Windows asks before a shutdown; the run refuses, and when the shutdown is
// then cancelled the program has nothing to carry out afterwards.
// The run's own hand-over delivered again while its report is open (the
// box's message loop dispatches it) must not finish the run a second time:
// one report, one store, the job released once.
TEST_F(SaveTest, TheRunsOwnHandOverDuringItsReportFinishesItOnce)
{
    MainDialog& window = OpenWithPaths(page);
    HWND main = window.hwnd;
    Process* job = nullptr;
    bool storedBeforeTheReportClosed = true;
    DialogDriver driver({[&](HWND box) {
                             storedBeforeTheReportClosed = RegistryText(registryKey, L"SavePath") != L"(missing)";
                             PostMessageW(main, RunFinished, 0, reinterpret_cast<LPARAM>(job));
                             PressOk(box);
                         },
                         PressOk},
                        nullptr, kTitle);
    Save();
    job = currentProcess;  // kept before the report opens
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(driver.stepsRun, 1u) << "the run was reported again";
    EXPECT_FALSE(driver.timedOut);
    EXPECT_FALSE(storedBeforeTheReportClosed);
    EXPECT_EQ(RegistryText(registryKey, L"SavePath"), page);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main, IDOK)));
}

TEST_F(SaveTest, ACancelledShutdownDuringARunLeavesTheWindowOpen)
{
    MainDialog& window = OpenWithPaths(page);
    HWND main = window.hwnd;
    DialogDriver driver({PressOk}, nullptr, kTitle);
    Save();
    ASSERT_NE(currentProcess, nullptr);
    EXPECT_EQ(SendMessageW(main, WM_QUERYENDSESSION, 0, 0), 0);
    SendMessageW(main, WM_ENDSESSION, FALSE, 0);
    ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(driver.stepsRun, 1u);
    EXPECT_TRUE(IsWindow(main));
    EXPECT_FALSE(quitPosted);
    EXPECT_TRUE(window.OnCancel());
}

// The report names the folder of the first picture that could not be
// written as a user types it: no separator after it, no "." or ".." step at
// its end, so the sentence ends in one full stop.
TEST_F(SaveTest, PicturesThatCouldNotBeWrittenAreReportedWithTheirFolder)
{
    // Each pictures folder is blocked: its name taken by a file, or the
    // badge's name taken by a folder.
    ASSERT_TRUE(WriteBytes(output + L"\\icons", "not a folder"));
    scratch.Folder(L"out\\valid-xhtml10.gif");
    scratch.Folder(L"out\\pics\\valid-xhtml10.gif");
    scratch.Folder(L"valid-xhtml10.gif");
    const struct {
        const wchar_t* imagePath;
        std::wstring folder;
        const wchar_t* screenshot;
    } cases[] = {
        {L"icons", output + L"\\icons", L"report-pictures-not-written"},
        {L".", output, L"report-pictures-not-written-here"},
        {L"pics\\.", output + L"\\pics", nullptr},
        {L"pics\\\\", output + L"\\pics", nullptr},
        {L"..", scratch.Root(), nullptr},
    };
    MainDialog& window = OpenWithPaths(page);
    for (const auto& c : cases) {
        window.options.iconPath.Assign(c.imagePath);
        window.RefreshPages();
        DialogDriver driver({c.screenshot ? ScreenshotThenOk(c.screenshot) : PressOk}, nullptr, kTitle);
        Save();
        ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
        EXPECT_EQ(driver.seenText, L"Favorites saved to " + page +
                                       L"\r\n\r\nSome pictures of the page could not be written to " + c.folder + L".")
            << Utf8(c.imagePath);
        EXPECT_TRUE(window.lastRunWrotePage);
        EXPECT_FALSE(window.lastRunWrotePictures);
    }
    EXPECT_EQ(ReadBytes(output + L"\\icons"), "not a folder");
}

// A page named like a picture beside it is kept, and the report names the
// picture that was not written in its place; a picture that could not be
// written besides is reported after it.
TEST_F(SaveTest, AFileThatWouldReplaceThePageIsNamed)
{
    const std::wstring named = output + L"\\url.gif";
    const std::wstring notWritten = L"\r\n\r\nurl.gif was not written: it would have replaced the page.";
    const struct {
        bool badgeBlocked;  // a folder where the badge would go
        std::wstring report;
        const wchar_t* screenshot;
    } cases[] = {
        {false, notWritten, L"report-file-over-the-page"},
        {true, notWritten + L"\r\n\r\nSome pictures of the page could not be written to " + output + L".",
         L"report-file-over-the-page-and-pictures-not-written"},
    };
    MainDialog& window = OpenWithPaths(named);
    window.options.iconPath.Assign(L".");
    window.RefreshPages();
    for (const auto& c : cases) {
        if (c.badgeBlocked) {
            DeleteFileW((output + L"\\valid-xhtml10.gif").c_str());  // the last run's badge
            ASSERT_TRUE(FolderExists(scratch.Folder(L"out\\valid-xhtml10.gif")));
        }
        DialogDriver driver({ScreenshotThenOk(c.screenshot)}, nullptr, kTitle);
        Save();
        ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
        EXPECT_EQ(driver.seenText, L"Favorites saved to " + named + c.report);
        EXPECT_TRUE(window.lastRunWrotePage);
        EXPECT_FALSE(window.lastRunWrotePictures);
        EXPECT_NE(ReadBytes(named).find("</html>"), std::string::npos);
    }
}

// A picture path that names a stream of a file is not used, and the report
// names it (its folder is not at fault); the same file by its plain path is
// copied, with nothing to report. A picture missing besides is reported
// with its folder after it.
TEST_F(SaveTest, APicturePathNamingAStreamIsNamedInTheReport)
{
    const std::wstring sky = scratch.File(L"pics\\sky.gif", "GIF89a sky");
    const std::wstring stream = sky + L"::$DATA";
    const std::wstring notUsed = L"\r\n\r\n" + stream + L" was not used: it names a stream of a file, not a picture.";
    const std::wstring missing = L"\r\n\r\nSome pictures of the page could not be written to " + output + L"\\icons.";
    const struct {
        std::wstring background;
        std::wstring heading;  // with Override Images
        std::wstring report;
    } cases[] = {
        {sky, L"", L""},
        {stream, L"", notUsed},
        {sky, stream, notUsed},
        {scratch.Path(L"pics\\gone.gif"), stream, notUsed + missing},
    };
    MainDialog& window = OpenWithPaths(page);
    window.options.iconPath.Assign(L"icons");
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.background + L" " + c.heading));
        window.options.bgImage.Assign(c.background.c_str());
        window.options.overrideImage = !c.heading.empty();
        window.options.images[HeadingPicture].Assign(c.heading.c_str());
        window.RefreshPages();
        DialogDriver driver({c.report.empty() ? PressOk : ScreenshotThenOk(L"report-stream-not-used")}, nullptr,
                            kTitle);
        Save();
        ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
        EXPECT_EQ(driver.seenText, L"Favorites saved to " + page + c.report);
        EXPECT_EQ(window.lastRunWrotePictures, c.report.empty());
        EXPECT_EQ(ReadBytes(output + L"\\icons\\sky.gif"), "GIF89a sky");
    }
}

// Folders of the tree that cannot be listed leave the page without them,
// and the report names the first of them in listing order after the page.
TEST_F(SaveTest, FoldersThatCouldNotBeListedAreReportedWithTheFirst)
{
    UnlistableFolder unlistable(favorites);
    UnlistableFolder later(scratch.Path(L"Links\\News"), "listed?later");
    if (unlistable.Path().empty() || later.Path().empty())
        SKIP_OR_FAIL_UNDER_CI("no folder that cannot be listed can be made here");
    MainDialog& window = OpenWithPaths(page);
    DialogDriver driver({ScreenshotThenOk(L"report-folders-not-listed")}, nullptr, kTitle);
    Save();
    ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
    EXPECT_EQ(driver.seenText, L"Favorites saved to " + page +
                                   L"\r\n\r\nSome folders could not be listed, the first: " + unlistable.Path() + L".");
    EXPECT_TRUE(window.lastRunWrotePage);
    EXPECT_FALSE(window.lastRunListedFolders);
    EXPECT_TRUE(window.lastRunWrotePictures);
    EXPECT_NE(ReadBytes(page).find("Paper"), std::string::npos);
}

// An input folder that cannot be listed when the run comes to it: no page,
// the last one kept, and the report says why, naming the folder as a user
// types it.
TEST_F(SaveTest, AnInputFolderThatCannotBeListedWritesNoPageAndSaysWhy)
{
    UnlistableFolder unlistable(scratch.Root());
    if (unlistable.Path().empty())
        SKIP_OR_FAIL_UNDER_CI("no folder that cannot be listed can be made here");
    ASSERT_TRUE(WriteBytes(page, "the last good page"));
    auto* object = new SwitchingFolderDialog;
    MainDialog& window = Open(nullptr, object);
    window.options.favPath.Assign(favorites.c_str());
    window.options.savePath.Assign(page.c_str());
    window.RefreshPages();
    for (const std::wstring& folder : {unlistable.Path(), unlistable.Path() + L"\\.", unlistable.Path() + L"\\\\"}) {
        object->folder = folder;
        DialogDriver driver({PressOk}, nullptr, kTitle);
        Save();
        ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
        EXPECT_EQ(driver.seenText, L"The page was not written: the folder " + unlistable.Path() + L" could not be listed.")
            << Utf8(folder);
        EXPECT_FALSE(window.lastRunWrotePage);
        EXPECT_EQ(ReadBytes(page), "the last good page");
    }
}

// A job that the memory left cannot hold whole (its copy of the omitted
// folders, or of the file-type pictures) does not run: no page is written,
// the old one stays, and the report says why.
TEST_F(SaveTest, AJobTheMemoryCannotHoldWritesNoPageAndSaysWhy)
{
    for (bool pictures : {false, true}) {
        SCOPED_TRACE(pictures ? "file-type pictures" : "omitted folders");
        ASSERT_TRUE(WriteBytes(page, "the last good page"));
        MainDialog& window = OpenWithPaths(page);
        for (int i = 0; i < 30000; ++i) {
            const std::wstring text = L"C:\\F\\" + std::to_wstring(i);
            if (pictures)
                window.fileTypeImages.AddPair((L"t" + std::to_wstring(i)).c_str(), (text + L".gif").c_str());
            else
                omitFolders.Add(new VLinkedListStringItem(text.c_str()));
        }
        DialogDriver driver({PressOk}, nullptr, kTitle);
        {
            const AllocationBudget budget(1u << 20);
            Save();
        }
        ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
        EXPECT_EQ(driver.seenText, L"Out of memory making the page " + page + L": it was not written.");
        EXPECT_FALSE(window.lastRunWrotePage);
        EXPECT_EQ(ReadBytes(page), "the last good page");
        CloseWindow();
        omitFolders.DeleteAll();
    }
}

// A shortcut whose address the memory left cannot hold ends the run: no
// page is written, the old one stays, and the report names the shortcut.
TEST_F(SaveTest, AShortcutTheMemoryCannotHoldIsNamedAndThePageNotWritten)
{
    const std::wstring distant =
        scratch.Shortcut(L"Links\\Far.url", "http://example.com/" + std::string(60000, 'f'));
    MainDialog& window = OpenWithPaths(page);
    {
        // With memory enough, which also makes the readers' shared buffers.
        DialogDriver driver({PressOk}, nullptr, kTitle);
        Save();
        ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
        ASSERT_TRUE(window.lastRunWrotePage);
    }
    ASSERT_TRUE(WriteBytes(page, "the last good page"));
    DialogDriver driver({PressOk}, nullptr, kTitle);
    {
        // No room for the long address: the first block of 100,000 bytes or more.
        const AllocationBudget budget(AllocationBudget::OnlyRequest{1, 100000});
        Save();
        ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
        EXPECT_EQ(AllocationBudget::Refused(), 1u);
    }
    EXPECT_EQ(driver.seenText, L"Out of memory reading " + distant + L". The page was not written.");
    EXPECT_FALSE(window.lastRunWrotePage);
    EXPECT_EQ(ReadBytes(page), "the last good page");
}

// Only the current job's hand-over finishes a run: one for any other job
// (stale, never started, or none) changes nothing, idle or during a run.
TEST_F(SaveTest, AHandOverOfAJobThatIsNotCurrentChangesNothing)
{
    MainDialog& window = OpenWithPaths(page);
    Process stranger{PageOptions()};
    DialogDriver driver({PressOk}, nullptr, kTitle);
    SendMessageW(window.hwnd, RunFinished, 0, reinterpret_cast<LPARAM>(&stranger));
    SendMessageW(window.hwnd, RunFinished, 0, 0);  // no job at all, while there is none
    Save();
    Process* running = currentProcess;
    ASSERT_NE(running, nullptr);
    SendMessageW(window.hwnd, RunFinished, 0, reinterpret_cast<LPARAM>(&stranger));
    EXPECT_EQ(currentProcess, running);
    EXPECT_EQ(driver.stepsRun, 0u);
    EXPECT_EQ(RegistryText(registryKey, L"SavePath"), L"(missing)");
    ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
    EXPECT_EQ(driver.stepsRun, 1u);
}

// The window object may go while its run is going (the program ends): it
// waits for the run and releases the job first.
TEST_F(SaveTest, TheWindowObjectGoneDuringARunWaitsForIt)
{
    OpenWithPaths(page);
    Save();
    ASSERT_NE(currentProcess, nullptr);
    CloseWindow();
    EXPECT_EQ(currentProcess, nullptr);
    EXPECT_NE(ReadBytes(page).find("</html>"), std::string::npos);
}

TEST_F(SaveTest, APageThatCouldNotBeWrittenIsReportedAsSuch)
{
    ASSERT_TRUE(WriteBytes(page, "locked"));
    HANDLE lock = CreateFileW(page.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    MainDialog& window = OpenWithPaths(page);
    DialogDriver driver({PressOk}, nullptr, kTitle);
    Save();
    ASSERT_TRUE(PumpUntil([&] { return RunEnded(); }));
    CloseHandle(lock);
    EXPECT_EQ(driver.seenText, L"The page could not be written to " + page + L".");
    EXPECT_FALSE(window.lastRunWrotePage);
    EXPECT_EQ(ReadBytes(page), "locked");
    // The options are stored all the same.
    EXPECT_EQ(RegistryText(registryKey, L"SavePath"), page);
}

TEST_F(SaveTest, AWorkerThatCannotStartLeavesTheWindowIdle)
{
    MainDialog& window = Open(nullptr, new FailingStartDialog);
    window.options.favPath.Assign(favorites.c_str());
    window.options.savePath.Assign(page.c_str());
    window.RefreshPages();
    DialogDriver driver({PressOk}, nullptr, kTitle);
    Save();
    EXPECT_EQ(driver.stepsRun, 1u);
    EXPECT_NE(driver.seenText.find(L"not written"), std::wstring::npos) << Utf8(driver.seenText);
    EXPECT_EQ(currentProcess, nullptr);
    EXPECT_EQ(window.waitCursor, nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window.hwnd, IDOK)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window.hwnd, IDCANCEL)));
    EXPECT_TRUE(window.OnCancel());
    EXPECT_FALSE(FileExists(page));
}

TEST_F(SaveTest, BatchModeWritesThePageQuietlyAndEndsWithoutStoring)
{
    batchMode = true;
    MainDialog& window = Open();
    window.options.favPath.Assign(favorites.c_str());
    window.options.savePath.Assign(page.c_str());
    window.RefreshPages();
    HWND main = window.hwnd;
    EXPECT_TRUE(IsIconic(main));
    DialogDriver driver({PressOk}, nullptr, kTitle);
    // The Save that the start posted runs as soon as messages flow.
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(main); }));
    EXPECT_EQ(driver.stepsRun, 0u);
    EXPECT_TRUE(quitPosted);
    EXPECT_TRUE(window.lastRunWrotePage);
    EXPECT_TRUE(FileExists(page));
    EXPECT_EQ(RegistryText(registryKey, L"SavePath"), L"(missing)");
}

// A batch run from the options as an earlier version stored them in the
// registry (the input folder as typed with its separator, each entry that
// and the folder's name): a folder whose name ends in "." or " " is left
// out, and the folder whose name lacks that ending is listed with its own
// shortcut. Where no folder has the name as it stands, the entry leaves out
// the folder the system reads it as (S18. is S18).
TEST_F(SaveTest, BatchModeLeavesOutStoredFoldersWhoseNamesEndInDotsOrBlanks)
{
    std::vector<TaggedFolder> folders;
    ASSERT_TRUE(MakeFoldersEndingInDotsOrBlanks(favorites, folders));
    for (const wchar_t* name : {L"S16", L"S17", L"S18"}) {
        const std::string tag(name, name + 3);
        scratch.File(L"Links\\" + std::wstring(name) + L"\\Link.url",
                     "[InternetShortcut]\r\nURL=http://example.com/" + tag + "-read\r\n");
        folders.push_back({name, tag + "-read"});
    }
    const std::wstring typed = favorites + L"\\";
    const std::pair<const wchar_t*, std::wstring> stored[] = {
        {L"FavPath", typed},
        {L"SavePath", page},
        {L"omit0", typed + L"\\Dot."},
        {L"omit1", typed + L"\\Space "},
        {L"omit2", typed + L"\\Two.."},
        {L"omit3", typed + L"\\S18."},
        {L"omit4", typed + L"\\S17 "},
        {L"omit5", typed + L"\\S16.."},
    };
    for (const auto& value : stored) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, registryKey.c_str(), value.first, REG_SZ, value.second.c_str(),
                                  static_cast<DWORD>((value.second.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    batchMode = true;
    MainDialog& window = Open();
    HWND main = window.hwnd;
    DialogDriver driver({PressOk}, std::vector<std::wstring>{kTitle, L"Brambleleaf Error"});
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(main); }));
    EXPECT_EQ(driver.stepsRun, 0u) << Utf8(driver.seenText);
    EXPECT_TRUE(window.lastRunWrotePage);
    const std::string written = ReadBytes(page);
    for (const TaggedFolder& folder : folders) {
        const bool omitted = folder.tag.find("plain") == std::string::npos;
        EXPECT_EQ(written.find("example.com/" + folder.tag + "\"") == std::string::npos, omitted) << folder.tag;
    }
}

// Save Settings, then a start with "-c" on the file it wrote: a folder whose
// name ends in a blank, left out or listed, stays that folder, and its
// sibling without the blank is the other one.
TEST_F(SaveTest, SavedSettingsKeepFoldersWhoseNamesEndInABlank)
{
    std::vector<TaggedFolder> folders;
    ASSERT_TRUE(MakeFoldersEndingInDotsOrBlanks(favorites, folders));
    const struct {
        std::wstring root;
        std::wstring omitted;
        const char* listed;
        const char* notListed;
    } runs[] = {
        {favorites, favorites + L"\\Space ", "space-plain", "space-blank"},
        {favorites + L"\\Space ", L"", "space-blank", "space-plain"},
    };
    const std::wstring settings = scratch.Path(L"Brambleleaf.ini");
    for (const auto& run : runs) {
        SCOPED_TRACE(Utf8(run.root) + " without " + Utf8(run.omitted));
        DeleteFileW(page.c_str());
        DeleteFileW(settings.c_str());
        MainDialog& window = OpenWithPaths(page);
        window.options.favPath.Assign(run.root.c_str());
        window.RefreshPages();
        if (!run.omitted.empty())
            omitFolders.Add(new VLinkedListStringItem(run.omitted.c_str()));
        window.settingsFilePath.Assign((scratch.Root() + L"\\").c_str());
        {
            DialogDriver driver({[](HWND box) { Press(box, IDOK); }});
            Command(IDM_SAVE_SETTINGS);
            ASSERT_EQ(driver.stepsRun, 1u);
        }
        CloseWindow();
        omitFolders.DeleteAll();

        const std::string written = PageOfBatchRun(settings);
        EXPECT_NE(written.find("example.com/" + std::string(run.listed) + "\""), std::string::npos);
        EXPECT_EQ(written.find("example.com/" + std::string(run.notListed) + "\""), std::string::npos);
    }
}

// Save Settings writes 8-bit text where every letter fits; a line then added
// in UTF-8, as editors write it, names its folder for Load Settings and for
// a start with "-c" alike.
TEST_F(SaveTest, ALineAddedInUtf8ToSavedSettingsNamesItsFolder)
{
    scratch.Shortcut(L"Links\\Caf\u00e9\\Menu.url", "http://www.example.com/cafe-menu");
    const std::wstring cafe = favorites + L"\\Caf\u00e9";
    const std::wstring settings = scratch.Path(L"Brambleleaf.ini");
    MainDialog& window = OpenWithPaths(page);
    window.options.title.Assign(L"Caf\u00e9 links");
    window.RefreshPages();
    window.settingsFilePath.Assign((scratch.Root() + L"\\").c_str());
    {
        DialogDriver driver({[](HWND box) { Press(box, IDOK); }});
        Command(IDM_SAVE_SETTINGS);
        ASSERT_EQ(driver.stepsRun, 1u);
    }
    const std::string saved = ReadBytes(settings);
    ASSERT_NE(saved.find("\r\ntitle=Caf\xE9 links\r\n"), std::string::npos) << saved;
    ASSERT_TRUE(WriteBytes(settings, saved + "omit=" + Utf8(cafe) + "\r\n"));

    {
        DialogDriver driver({PressOk}, std::vector<std::wstring>{L"Open", kTitle});
        Command(IDM_LOAD_SETTINGS);
        EXPECT_EQ(driver.stepsRun, 1u);
        EXPECT_FALSE(driver.timedOut);
    }
    EXPECT_STREQ(window.options.title.String(), L"Caf\u00e9 links");
    ASSERT_EQ(omitFolders.count, 1);
    EXPECT_EQ(std::wstring(static_cast<VLinkedListStringItem*>(omitFolders.head)->String()), cafe);
    CloseWindow();
    omitFolders.DeleteAll();

    const std::string written = PageOfBatchRun(settings);
    EXPECT_NE(written.find("news.example.com/"), std::string::npos);
    EXPECT_EQ(written.find("cafe-menu"), std::string::npos);
}

TEST_F(SaveTest, BatchModeWithAMissingFolderShowsTheErrorAndStaysOpen)
{
    batchMode = true;
    MainDialog& window = Open();
    window.options.favPath.Assign(favorites.c_str());
    window.options.savePath.Assign(scratch.Path(L"nowhere\\Page.htm").c_str());
    window.RefreshPages();
    DialogDriver driver({PressOk}, nullptr, L"Brambleleaf Error");
    ASSERT_TRUE(PumpUntil([&] { return driver.stepsRun == 1; }));
    PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(IsWindow(window.hwnd));
    EXPECT_FALSE(IsIconic(window.hwnd));
    EXPECT_FALSE(quitPosted);
}

// The window's thread has OLE (the folder browser needs it) from the program
// itself, not from whoever calls it.
TEST(ProgramStartTest, TheWindowsThreadHasOle)
{
    static HRESULT secondStart = E_FAIL;
    DialogDriver driver({PressOk});
    RunMainWindow(StartOptions(), SW_SHOWNORMAL, [](MainDialog&) -> HWND {
        secondStart = OleInitialize(nullptr);
        if (SUCCEEDED(secondStart))
            OleUninitialize();
        return nullptr;
    });
    EXPECT_EQ(driver.stepsRun, 1u);
    EXPECT_EQ(secondStart, S_FALSE) << "OLE was not started on this thread";
}

// A batch run whose window cannot be made has written no page.
TEST_F(SaveTest, AMainWindowThatCannotBeMadeEndsWithFailure)
{
    for (bool batch : {true, false}) {
        batchMode = batch;
        DialogDriver driver({PressOk}, nullptr, kTitle);
        const int status = RunMainWindow(StartOptions(), SW_SHOWNORMAL, [](MainDialog&) -> HWND { return nullptr; });
        EXPECT_EQ(driver.stepsRun, 1u);
        EXPECT_EQ(driver.seenText, L"Sorry. Failed to create main window.");
        EXPECT_EQ(status, kStatusPageNotWritten) << "batch mode " << batch;
    }
}
