// The program as a user starts it: a batch run with "-c" and "auto=true",
// the same with a missing output folder, a locked page file or a pictures
// folder that cannot be made, and an interactive start from a settings file
// without "auto".
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "CiSkip.h"
#include "HostFiles.h"
#include "ModuleResources.h"
#include "PageAddresses.h"
#include "TestSupport.h"
#include "WindowsPathLimit.h"

namespace {

constexpr wchar_t kOptionsKey[] = L"Software\\Corvexa\\Brambleleaf";
constexpr DWORD kRunLimit = 60000;

// Every value below the options key (sub-keys included), as name -> type
// and data; empty when the key does not exist or holds nothing (reading the
// options creates the key).
using RegistryContents = std::map<std::wstring, std::string>;

void CollectValues(HKEY key, const std::wstring& prefix, RegistryContents& contents)
{
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        DWORD nameLength = 16384;
        DWORD type = 0;
        std::vector<BYTE> data(65536);
        DWORD size = static_cast<DWORD>(data.size());
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            break;
        contents[prefix + name] = std::to_string(type) + ":" + std::string(data.begin(), data.begin() + size);
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            contents[prefix + name + L"\\"] = "key";
            CollectValues(sub, prefix + name + L"\\", contents);
            RegCloseKey(sub);
        }
    }
}

RegistryContents StoredOptions()
{
    RegistryContents contents;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kOptionsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return contents;
    CollectValues(key, L"", contents);
    RegCloseKey(key);
    return contents;
}

// A window's text through WM_GETTEXT, which reaches into another process.
std::wstring TextOf(HWND window)
{
    wchar_t text[1024] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &length);
    return text;
}

struct WindowSearch {
    DWORD processId;
    const wchar_t* caption;
    int id;
    HWND found;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window) || TextOf(window) != search->caption)
        return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK FindControlById(HWND child, LPARAM data)
{
    auto* search = reinterpret_cast<WindowSearch*>(data);
    if (GetDlgCtrlID(child) != search->id)
        return TRUE;
    search->found = child;
    return FALSE;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        favorites = scratch.Folder(L"Links");
        scratch.Shortcut(L"Links\\Example.url", "http://www.example.com/");
        scratch.Shortcut(L"Links\\Sub\\Paper.url", "http://news.example.com/");
        page = scratch.Folder(L"out") + L"\\Page.htm";
    }

    void TearDown() override
    {
        if (process.hProcess) {
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process.hProcess, 99);
                WaitForSingleObject(process.hProcess, 10000);
            }
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
    }

    // A settings file in a folder whose name holds a blank, and the
    // program started with "-c" and its path unquoted.
    void Start(const std::string& settings)
    {
        const std::wstring file = scratch.File(L"My Settings\\site.ini", settings);
        std::wstring commandLine = L"\"" + WinePathOfHostPath(BG_PROGRAM) + L"\" -c " + file;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &process))
            << GetLastError();
    }

    std::string BatchSettings(const std::wstring& output) const
    {
        return "auto=true\r\nroot=" + Utf8(favorites) + "\r\noutput=" + Utf8(output) + "\r\ntitle=Batch Page\r\n";
    }

    // The exit code, or -1 while it still runs after `milliseconds`.
    int ExitCode(DWORD milliseconds = kRunLimit)
    {
        if (WaitForSingleObject(process.hProcess, milliseconds) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        return static_cast<int>(code);
    }

    // A visible top-level window of the program with this caption, waited for up to `milliseconds`.
    HWND FindProgramWindow(const wchar_t* caption, DWORD milliseconds = kRunLimit)
    {
        const DWORD start = GetTickCount();
        do {
            WindowSearch search{process.dwProcessId, caption, 0, nullptr};
            EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
            if (search.found)
                return search.found;
            Sleep(100);
        } while (GetTickCount() - start < milliseconds && ExitCode(0) == -1);
        return nullptr;
    }

    // The control of that id anywhere below the window.
    static HWND FindControl(HWND window, int id)
    {
        WindowSearch search{0, nullptr, id, nullptr};
        EnumChildWindows(window, FindControlById, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    ScratchFolder scratch{L"bg-program"};
    std::wstring favorites;
    std::wstring page;
    PROCESS_INFORMATION process{};
};

}  // namespace

TEST_F(ProgramTest, BatchRunWritesThePageExitsWithZeroAndStoresNothing)
{
    const RegistryContents before = StoredOptions();
    Start(BatchSettings(page));
    EXPECT_EQ(ExitCode(), 0);
    const std::string written = ReadBytes(page);
    EXPECT_NE(written.find("Batch Page"), std::string::npos);
    EXPECT_NE(written.find("Paper"), std::string::npos);
    EXPECT_TRUE(StoredOptions() == before);
}

TEST_F(ProgramTest, BatchRunFromAFileAsEditorsSaveIt)
{
    // UTF-8 without a byte-order mark, a folder named 收藏夹, a Greek title,
    // and only the keys that differ from the defaults (no font keys).
    const std::wstring folder = scratch.Folder(L"\u6536\u85CF\u5939");
    scratch.Shortcut(L"\u6536\u85CF\u5939\\Example.url", "http://www.example.com/");
    const std::string greek = "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC";
    Start("auto=true\r\nroot=" + Utf8(folder) + "\r\noutput=" + Utf8(page) + "\r\ntitle=" + greek + "\r\n");
    EXPECT_EQ(ExitCode(), 0);
    const std::string written = ReadBytes(page);
    EXPECT_NE(written.find("<title>" + greek), std::string::npos);
    EXPECT_NE(written.find("Example"), std::string::npos);
    EXPECT_NE(written.find(" font-size: 10pt;"), std::string::npos);
}

// A page path whose folder is missing (also where the "\\.\" form reads "/"
// as a separator), or that has none (a name alone): the run shows it, waits
// for the user and writes nothing.
TEST_F(ProgramTest, BatchRunWithAMissingOutputFolderShowsItAndStaysOpen)
{
    const std::wstring outputs[] = {scratch.Path(L"nowhere\\Page.htm"), L"\\\\.\\" + scratch.Path(L"out\\gone/Page.htm"),
                                    L"Page.htm"};
    for (const std::wstring& output : outputs) {
        SCOPED_TRACE(Utf8(output));
        Start(BatchSettings(output));
        HWND error = FindProgramWindow(L"Brambleleaf Error");
        ASSERT_NE(error, nullptr) << "no error shown";
        EXPECT_EQ(TextOf(GetDlgItem(error, 0xFFFF)), L"Save path: " + output + L" not found.");
        PostMessageW(error, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);

        // Still open, restored, for the user to correct the path.
        EXPECT_EQ(ExitCode(1000), -1);
        HWND main = FindProgramWindow(L"Brambleleaf Gold");
        ASSERT_NE(main, nullptr);
        EXPECT_FALSE(IsIconic(main));
        PostMessageW(main, WM_CLOSE, 0, 0);
        // No page was written: a batch run that ends so reports failure.
        EXPECT_EQ(ExitCode(), 1);
        EXPECT_EQ(FilesIn(scratch.Path(L"out")), std::vector<std::wstring>{});
        EXPECT_EQ(FoldersIn(scratch.Path(L"out")), std::vector<std::wstring>{});
        TearDown();
        process = PROCESS_INFORMATION{};
    }
}

// A page path read as Windows reads it: "Q:page.htm" in drive Q's own
// current folder (the "=Q:" variable the run inherits), "sub\..\" without
// making sub. The page and all its pictures are written there, and nothing
// else anywhere.
TEST_F(ProgramTest, BatchRunWritesThePageWhereWindowsReadsItsPath)
{
    const std::wstring here = scratch.Folder(L"here");
    const std::wstring sub = scratch.Folder(L"drive\\sub");
    MappedDrive drive(scratch.Path(L"drive"));
    if (drive.Letter().empty())
        SKIP_OR_FAIL_UNDER_CI("no drive letter can be given to a folder here");
    const CurrentFolder current(here);
    ASSERT_TRUE(current.entered);
    const ScopedEnvironment driveFolder(L"=" + drive.Letter(), drive.Letter() + L"\\sub");
    const struct {
        std::wstring output;
        std::wstring folder;  // where the page must be
    } runs[] = {
        {drive.Letter() + L"Page.htm", sub},
        {L".\\sub\\..\\Page.htm", here},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(Utf8(run.output));
        Start(BatchSettings(run.output));
        EXPECT_EQ(ExitCode(), 0);
        EXPECT_NE(ReadBytes(run.folder + L"\\Page.htm").find("Paper"), std::string::npos);
        EXPECT_EQ(FilesIn(run.folder + L"\\icons").size(), 7u);
        for (const std::wstring& folder : {here, sub}) {
            EXPECT_EQ(FoldersIn(folder), folder == run.folder ? std::vector<std::wstring>{L"icons"}
                                                              : std::vector<std::wstring>{});
            EXPECT_EQ(FilesIn(folder), folder == run.folder ? std::vector<std::wstring>{L"Page.htm"}
                                                            : std::vector<std::wstring>{});
        }
        TearDown();
        process = PROCESS_INFORMATION{};
        RemoveTree(run.folder + L"\\icons");
        DeleteFileW((run.folder + L"\\Page.htm").c_str());
    }
}

// A page that cannot be written: held open by another program, or a folder
// in its place. The run ends with status 1 and writes no picture or menu
// script anywhere: they would belong to no page.
TEST_F(ProgramTest, BatchRunThatCannotWriteThePageExitsWithFailureAndWritesNoPictures)
{
    ASSERT_TRUE(WriteBytes(page, "the old page"));
    const std::wstring folderPage = scratch.Folder(L"out\\Folder.htm");
    for (const std::wstring& output : {page, folderPage}) {
        SCOPED_TRACE(Utf8(output));
        HANDLE lock = output == page ? CreateFileW(page.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                                     : INVALID_HANDLE_VALUE;
        ASSERT_EQ(lock != INVALID_HANDLE_VALUE, output == page);
        Start(BatchSettings(output) + "animation=Menu\r\n");
        const int code = ExitCode();
        if (lock != INVALID_HANDLE_VALUE)
            CloseHandle(lock);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(ReadBytes(page), "the old page");
        EXPECT_EQ(FilesIn(scratch.Path(L"out")), std::vector<std::wstring>{L"Page.htm"});
        EXPECT_TRUE(FilesIn(folderPage).empty());
        for (const wchar_t* folder : {L"out\\icons", L"out\\Folder.htm\\icons", L"out\\gone"})
            EXPECT_FALSE(FolderExists(scratch.Path(folder))) << Utf8(folder);
        // The next run starts afresh.
        TearDown();
        process = PROCESS_INFORMATION{};
    }
}

// The page's folder and the pictures folder typed past MAX_PATH with a name
// the system cuts ("deep.", "pics." where only deep and pics exist): the
// path check and the run read them as the system does, and the page and
// every picture are written there.
TEST_F(ProgramTest, BatchRunIntoFoldersTypedWithANameTheSystemCutsPastMaxPath)
{
    std::wstring folder = scratch.Path(L"out");
    for (wchar_t letter : {L'a', L'b', L'c', L'd', L'e'})
        folder += L"\\" + std::wstring(50, letter);
    ASSERT_TRUE(MakeLongFolder(folder + L"\\deep"));
    ASSERT_TRUE(MakeLongFolder(folder + L"\\pics"));
    Start(BatchSettings(folder + L"\\deep.\\Page.htm") + "icons=" + Utf8(folder) + "\\pics.\r\n");
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_NE(ReadBytes(L"\\\\?\\" + folder + L"\\deep\\Page.htm").find("Paper"), std::string::npos);
    EXPECT_EQ(FilesIn(L"\\\\?\\" + folder + L"\\pics").size(), 7u);
}

// The page or its pictures folder typed in a device form: the pictures go
// into the folder the form names, and the page addresses them there (a
// "\??\" path stored with "/" by the Save command is still that form).
TEST_F(ProgramTest, BatchRunWithDeviceFormsWritesThePicturesWhereThePageAddressesThem)
{
    scratch.Folder(L"drive\\page");
    MappedDrive drive(scratch.Path(L"drive"));
    MappedShare share(scratch.Root());
    if (drive.Letter().empty() || share.Path().empty())
        SKIP_OR_FAIL_UNDER_CI("no drive letter or share can be given to a folder here");
    auto slashed = [](std::wstring text) {
        for (wchar_t& unit : text) {
            if (unit == L'\\')
                unit = L'/';
        }
        return Utf8(text);
    };
    const struct {
        std::wstring output;
        std::wstring icons;
        std::wstring pictures;  // where they must be
        std::string address;    // of url.gif in the page
    } runs[] = {
        {page, L"\\??\\" + scratch.Path(L"pics"), scratch.Path(L"pics"),
         "file:///" + slashed(scratch.Path(L"pics")) + "/url.gif"},
        {page, L"\\??\\UNC\\" + share.Path().substr(2) + L"\\pics", scratch.Path(L"pics"),
         "file:" + slashed(share.Path()) + "/pics/url.gif"},
        {L"\\\\?\\" + drive.Letter() + L"\\page\\index.htm", L"icons", scratch.Path(L"drive\\page\\icons"),
         "icons/url.gif"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(Utf8(run.output) + " " + Utf8(run.icons));
        Start(BatchSettings(run.output) + "icons=" + Utf8(run.icons) + "\r\n");
        EXPECT_EQ(ExitCode(), 0);
        EXPECT_EQ(FilesIn(run.pictures).size(), 7u);
        const std::string written = ReadBytes(run.output);
        EXPECT_NE(written.find("src=\"" + run.address + "\""), std::string::npos) << written;
        // The next run starts afresh.
        TearDown();
        process = PROCESS_INFORMATION{};
        RemoveTree(run.pictures);
    }
}

// A folder to list typed with a "." at the end of its name where only the
// name without it exists: read as Windows reads it in a plain path, but
// in the "\??\" form, which takes names as they stand, a folder that is
// missing: the run shows that and stays open.
TEST_F(ProgramTest, BatchRunReadsAFolderTypedWithADotAsItsFormSays)
{
    const auto settings = [this](const std::wstring& root) {
        return "auto=true\r\nroot=" + Utf8(root) + "\r\noutput=" + Utf8(page) + "\r\n";
    };
    Start(settings(favorites + L"."));
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_NE(ReadBytes(page).find("Paper"), std::string::npos);
    TearDown();
    process = PROCESS_INFORMATION{};
    DeleteFileW(page.c_str());

    const std::wstring typed = L"\\??\\" + favorites + L".";
    Start(settings(typed));
    HWND error = FindProgramWindow(L"Brambleleaf Error");
    ASSERT_NE(error, nullptr) << "no error shown";
    EXPECT_EQ(TextOf(GetDlgItem(error, 0xFFFF)), L"Favorites path: " + typed + L" not found.");
    PostMessageW(error, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    HWND main = FindProgramWindow(L"Brambleleaf Gold");
    ASSERT_NE(main, nullptr);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitCode(), 1);
    EXPECT_FALSE(FileExists(page));
}

// The page names pictures that are not there: said by a status of its own.
TEST_F(ProgramTest, BatchRunThatCannotWriteThePicturesExitsWithItsOwnStatus)
{
    const std::wstring pictures = scratch.Path(L"out\\pictures");
    ASSERT_TRUE(WriteBytes(pictures, "a file, not a folder"));
    Start(BatchSettings(page) + "icons=pictures\r\n");
    EXPECT_EQ(ExitCode(), 2);
    EXPECT_NE(ReadBytes(page).find("</html>"), std::string::npos);
    EXPECT_EQ(ReadBytes(pictures), "a file, not a folder");
}

// WM_QUIT posted to a batch run's thread while the run goes on (another
// program may end a thread's message loop so): the run finishes, and the
// status says what it wrote, 0 for the whole page and every picture, 2 where
// a picture is missing.
TEST_F(ProgramTest, BatchRunWhoseLoopAQuitMessageEndsSaysWhatItWrote)
{
    // Enough shortcuts that the page takes a while.
    for (int i = 0; i < 1500; ++i)
        scratch.Shortcut(L"Links\\Many " + std::to_wstring(i / 100) + L"\\Link " + std::to_wstring(i) + L".url",
                         "http://quit.example.com/" + std::to_string(i));
    const struct {
        const char* what;
        std::string settings;
        int status;
    } runs[] = {
        {"every picture", "", 0},
        {"a picture missing", "BGImage=" + Utf8(scratch.Path(L"gone.gif")) + "\r\n", 2},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        RemoveTree(scratch.Path(L"out\\icons"));
        DeleteFileW(page.c_str());
        Start(BatchSettings(page) + run.settings);
        // Posted while the page is being written: its new file lies beside it.
        bool posted = false;
        const std::wstring newPage = scratch.Path(L"out\\~Page.htm.*.tmp");
        for (const DWORD start = GetTickCount(); !posted && GetTickCount() - start < kRunLimit && ExitCode(0) == -1;) {
            WIN32_FIND_DATAW found;
            const HANDLE search = FindFirstFileW(newPage.c_str(), &found);
            if (search != INVALID_HANDLE_VALUE) {
                FindClose(search);
                posted = PostThreadMessageW(process.dwThreadId, WM_QUIT, 0, 0) != FALSE;
            }
        }
        ASSERT_TRUE(posted) << "the page was never seen being written";
        EXPECT_EQ(ExitCode(), run.status);
        const std::string written = ReadBytes(page);
        EXPECT_NE(written.find("http://quit.example.com/1499\""), std::string::npos);
        EXPECT_NE(written.find("</html>"), std::string::npos);
        EXPECT_EQ(FilesIn(scratch.Path(L"out\\icons")).size(), 7u);
        TearDown();
        process = PROCESS_INFORMATION{};
    }
}

TEST_F(ProgramTest, SettingsFileWithoutAutoStartsInteractivelyWithItsOptions)
{
    const RegistryContents before = StoredOptions();
    Start("root=" + Utf8(favorites) + "\r\ntitle=From The File\r\nincludeurl=yes\r\n");
    HWND main = FindProgramWindow(L"Brambleleaf Gold");
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(IsIconic(main));
    EXPECT_EQ(TextOf(FindControl(main, 115)), L"From The File");
    EXPECT_EQ(TextOf(FindControl(main, 101)), favorites);
    EXPECT_EQ(SendMessageW(FindControl(main, 114), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(ExitCode(1000), -1);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_TRUE(StoredOptions() == before);
}

// A background picture chosen from the pictures folder itself is in place:
// the run wrote every picture, and the page names it as the folder does,
// however it was typed. One missing there is still reported.
TEST_F(ProgramTest, BatchRunWithTheBackgroundInThePicturesFolderExitsWithZero)
{
    const std::wstring background = scratch.File(L"out\\pictures\\Sky.gif", "GIF89a sky");
    std::wstring typed = scratch.Path(L"OUT/Pictures") + L"\\sky.GIF";
    for (wchar_t& unit : typed)
        unit = static_cast<wchar_t>(towupper(unit));
    const struct {
        std::wstring background;
        int status;
        const char* name;  // as the page addresses it
    } runs[] = {{background, 0, "Sky.gif"},
                {typed, 0, "Sky.gif"},
                {scratch.Path(L"out\\pictures\\gone.gif"), 2, "gone.gif"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(Utf8(run.background));
        Start(BatchSettings(page) + "icons=pictures\r\nBGImage=" + Utf8(run.background) + "\r\n");
        EXPECT_EQ(ExitCode(), run.status);
        EXPECT_EQ(ReadBytes(background), "GIF89a sky");
        EXPECT_NE(ReadBytes(page).find("url(\"pictures/" + std::string(run.name) + "\")"), std::string::npos);
        // The next run starts afresh.
        TearDown();
        process = PROCESS_INFORMATION{};
    }
}

// The page is written through a drive letter for its folder, the background
// is named by its own path in the pictures folder: the same file, in place.
TEST_F(ProgramTest, BatchRunWithTheBackgroundReachedThroughAnotherDriveExitsWithZero)
{
    const std::wstring background = scratch.File(L"out\\pictures\\Sky.gif", "GIF89a sky");
    MappedDrive drive(scratch.Path(L"out"));
    if (drive.Letter().empty())
        SKIP_OR_FAIL_UNDER_CI("no drive letter can be given to a folder here");
    Start(BatchSettings(drive.Letter() + L"\\Page.htm") + "icons=pictures\r\nBGImage=" + Utf8(background) + "\r\n");
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(ReadBytes(background), "GIF89a sky");
    EXPECT_NE(ReadBytes(page).find("url(\"pictures/Sky.gif\")"), std::string::npos);
}

// A page named like one of the files beside it is kept, and the status says
// that a file of the page is missing; under another name all is well.
TEST_F(ProgramTest, BatchRunWithAPageNamedLikeOneOfItsFilesKeepsThePage)
{
    const struct {
        const wchar_t* page;  // in out
        const char* settings;
        int status;
    } runs[] = {
        {L"url.gif", "icons=.\r\n", 2},
        {L"CascadeMenu.js", "animation=Menu\r\n", 2},
        {L"Page.htm", "icons=.\r\n", 0},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(Utf8(run.page));
        const std::wstring output = scratch.Path(std::wstring(L"out\\") + run.page);
        Start(BatchSettings(output) + run.settings);
        EXPECT_EQ(ExitCode(), run.status);
        const std::string written = ReadBytes(output);
        EXPECT_NE(written.find("Batch Page"), std::string::npos);
        EXPECT_NE(written.find("</html>"), std::string::npos);
        EXPECT_TRUE(FileExists(scratch.Path(L"out\\valid-xhtml10.gif")) ||
                    FileExists(scratch.Path(L"out\\icons\\valid-xhtml10.gif")));
        // The next run starts afresh.
        TearDown();
        process = PROCESS_INFORMATION{};
    }
}

// The bytes of one of the program's pictures, as it carries them.
std::string CarriedPicture(const wchar_t* file)
{
    std::wstring name = file;
    for (wchar_t& unit : name)
        unit = static_cast<wchar_t>(towupper(unit));
    DWORD size = 0;
    const void* bytes = LockModuleResource(MAKEINTRESOURCEW(23), name.c_str(), &size);
    return bytes ? std::string(static_cast<const char*>(bytes), size) : std::string();
}

// The pictures of a batch page made from the Links folder with a.pdf
// listed lead to the bytes they should: those that shows names (by
// "pdf", "doc" where Letter.doc is listed, "link", "folder", "heading",
// "badge" or "background") to its
// bytes, the others to the program's own. With complete, every local
// address names a file.
// The bytes of the file the page's address leads to. Read from an address
// that names a device (its last name, up to its first dot and without the
// blanks before it, CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$
// or CONOUT$), a test would wait on the device: such an address fails.
std::string BytesShown(const std::string& address, const std::wstring& pagePath)
{
    std::string base = address.substr(address.rfind('/') + 1);
    base = base.substr(0, base.find('.'));
    for (char& unit : base)
        unit = static_cast<char>(tolower(static_cast<unsigned char>(unit)));
    while (base.size() > 3 && base.compare(base.size() - 3, 3, "%20") == 0)
        base.erase(base.size() - 3);
    const bool numbered = base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) &&
                          base[3] >= '1' && base[3] <= '9';
    if (numbered || base == "con" || base == "prn" || base == "aux" || base == "nul" || base == "conin$" ||
        base == "conout$") {
        ADD_FAILURE() << "the page addresses a device: " << address;
        return "(a device)";
    }
    return ReadBytes(PathOfAddress(address, pagePath));
}

// Each picture of such a page: where it stands (before the marker, or after
// it) and the program's picture for it.
const struct PagePicture {
    const char* row;
    const char* marker;
    bool before;
    const wchar_t* carried;
    bool optional;  // where the page lists such a file
} kPagePictures[] = {
    {"pdf", "alt=\"Report", true, L"acrobat.gif", false},
    {"doc", "alt=\"Letter", true, L"word.gif", true},
    {"link", "alt=\"Example", true, L"url.gif", false},
    {"folder", "alt=\"Sub", true, L"urlfldr.gif", false},
    {"heading", "<div class=\"head\"", false, L"urlfldr.top.gif", false},
    {"badge", "alt=\"Valid XHTML 1.0!\"", true, L"valid-xhtml10.gif", false},
};

// The address of that picture in the page.
std::string PagePictureAddress(const std::string& page, const std::string& row)
{
    for (const PagePicture& picture : kPagePictures) {
        if (row == picture.row)
            return PictureAddressNear(page, picture.marker, picture.before);
    }
    return std::string();
}

void ExpectPicturesLeadToTheirBytes(const std::string& page, const std::wstring& pagePath,
                                    const std::map<std::string, std::string>& shows, bool complete)
{
    for (const PagePicture& picture : kPagePictures) {
        SCOPED_TRACE(picture.row);
        if (picture.optional && page.find(picture.marker) == std::string::npos)
            continue;
        const std::string address = PictureAddressNear(page, picture.marker, picture.before);
        const auto own = shows.find(picture.row);
        const std::string bytes = own != shows.end() ? own->second : CarriedPicture(picture.carried);
        EXPECT_TRUE(BytesShown(address, pagePath) == bytes) << address;
    }
    if (shows.count("background") != 0) {
        const size_t lead = page.find("background-image: url(\"");
        ASSERT_NE(lead, std::string::npos) << "no background";
        const size_t start = lead + 23;
        const std::string url = page.substr(start, page.find('"', start) - start);
        EXPECT_TRUE(BytesShown(url, pagePath) == shows.at("background")) << url;
    }
    for (const std::string& address : LocalAddresses(page)) {
        const std::wstring path = PathOfAddress(address, pagePath);
        EXPECT_TRUE(!complete || (!path.empty() && FileExists(path))) << address;
    }
}

// Pictures typed as Windows reads another name: a dot or (in quotes, as Save
// Settings writes it) a blank at the end, a short name, the badge's name or
// the page's own beside it. Each is named as the file system names its
// file: the program's pictures keep their bytes, every picture of the page
// leads to the bytes it should, and the page stays a page. A path naming a
// stream is not used: the standard picture stands in, and the status says
// that a picture is missing.
TEST_F(ProgramTest, BatchRunNamesEachPictureAsTheFileSystemNamesItsFile)
{
    scratch.File(L"Links\\Report.pdf", "listed");
    const std::wstring shortName = ShortNameOf(scratch.File(L"short\\urlfldr.top.gif", "GIF89a short"));
    if (shortName.empty())
        SKIP_OR_FAIL_UNDER_CI("the volume gives no short names");
    auto user = [this](const wchar_t* relative) {
        const std::string bytes = "GIF89a " + Utf8(relative);
        return std::make_pair(Utf8(scratch.File(relative, bytes)), bytes);
    };
    const auto dot = user(L"p1\\url.gif");
    const auto background = user(L"p2\\folder.gif");
    const auto role = user(L"p3\\urlchg.gif");
    const auto badge = user(L"p5\\valid-xhtml10.gif");
    const auto pageLike = user(L"p6\\page.htm");
    const std::string pdf = "image4=pdf;";
    const struct {
        const char* what;
        std::string settings;
        std::map<std::string, std::string> shows;  // picture -> bytes, where not the program's own
        int status;
    } runs[] = {
        {"dot", pdf + dot.first + ".", {{"pdf", dot.second}}, 0},
        {"blank, background", "BGImage=\"" + background.first + " \"", {{"background", background.second}}, 0},
        {"blank, role", "image0=\"" + role.first + " \"", {{"heading", role.second}}, 0},
        {"short name", pdf + Utf8(scratch.Path(L"short\\" + shortName)), {{"pdf", "GIF89a short"}}, 0},
        {"badge", pdf + badge.first + ".", {{"pdf", badge.second}}, 0},
        {"page beside", "icons=.\r\n" + pdf + pageLike.first + ".", {{"pdf", pageLike.second}}, 0},
        {"stream", pdf + dot.first + "::$DATA", {}, 2},
    };
    int number = 0;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        const std::wstring folder = scratch.Folder(L"out" + std::to_wstring(++number));
        const std::wstring output = folder + L"\\Page.htm";
        Start(BatchSettings(output) + "includeall=true\r\noverrideImage=true\r\n" + run.settings + "\r\n");
        EXPECT_EQ(ExitCode(), run.status);
        const std::string written = ReadBytes(output);
        EXPECT_EQ(0u, written.find("\xEF\xBB\xBF<!DOCTYPE html")) << written.substr(0, 40);
        EXPECT_NE(written.find("</html>"), std::string::npos);
        EXPECT_EQ(written.find("$DATA"), std::string::npos);
        ExpectPicturesLeadToTheirBytes(written, output, run.shows, run.status == 0);
        // The program's own pictures whole under their names (the heading's
        // where the user's own does not stand for it).
        const std::wstring pictures = folder + (run.settings.compare(0, 7, "icons=.") == 0 ? L"\\" : L"\\icons\\");
        for (const wchar_t* name : {L"url.gif", L"folder.gif", L"urlchg.gif", L"valid-xhtml10.gif", L"acrobat.gif"})
            EXPECT_TRUE(ReadBytes(pictures + name) == CarriedPicture(name)) << Utf8(name);
        EXPECT_EQ(run.shows.count("heading") == 0,
                  ReadBytes(pictures + L"urlfldr.top.gif") == CarriedPicture(L"urlfldr.top.gif"));
        TearDown();
        process = PROCESS_INFORMATION{};
    }
}

// A hash of a file's bytes (FNV-1a, 64 bits), to show what a run did to it.
std::string HashOf(const std::wstring& path)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : ReadBytes(path))
        hash = (hash ^ byte) * 0x100000001b3ull;
    char text[17];
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The address of the picture the Folder style's script shows for an open folder.
std::string OpenFolderAddress(const std::string& page)
{
    const std::string lead = "\"i\"].src = \"";
    const size_t start = page.find(lead);
    if (start == std::string::npos)
        return std::string();
    return page.substr(start + lead.size(), page.find('"', start + lead.size()) - start - lead.size());
}

// A run never changes a file the settings name, by any path, and never
// spins. The user's pictures in the pictures folder, named like a picture
// of the program's or like another picture of the user's from elsewhere
// (the closed folder's own picture as folder.gif, the heading's as url.gif,
// the .doc picture as word.gif, the heading's beside a background of its
// name, the open folder's beside a closed folder's of its name); with
// override off, a role and a file-type picture there, which the window
// keeps; names Windows reads as devices with a second dot in all three
// places; a symbolic link, a hard link and a folder link that lead to the
// user's url.gif there (with override off too, named beside another
// picture of their folder); a path naming a stream of that url.gif (used, and
// not); the page itself as a picture; a picture missing there under the
// link picture's name. Each run, and the same run again, ends with its
// status, leaves every one of the user's files as it was (its hash the
// same), and every picture of the page leads to the bytes it should.
TEST_F(ProgramTest, BatchRunNeverChangesAFileTheSettingsName)
{
    scratch.File(L"Links\\Report.pdf", "listed");
    scratch.File(L"Links\\Letter.doc", "listed");
    enum LinkKind { Symbolic, Hard, ToFolder };
    struct Link {
        LinkKind kind;
        const wchar_t* link;    // below the run's folder
        const wchar_t* target;  // likewise
    };
    const struct {
        const char* what;
        std::vector<const wchar_t*> files;  // the user's, below the run's folder (icons: its pictures folder)
        std::string settings;               // with <dir> for the run's folder
        // Picture row -> the file of files it shows ("": no file there).
        std::map<std::string, std::string> shows;
        const char* open;  // the open folder's file of files, if the user's
        int status = 0;
        std::vector<Link> links{};
        std::map<std::string, std::string> addresses{};  // picture row -> its address in the page
        std::vector<const wchar_t*> absent{};            // below the run's folder
        // Run once only: a file the run writes is the user's on the next
        // run where the settings name it.
        bool once = false;
    } runs[] = {
        {"closed folder as folder.gif", {L"icons\\folder.gif"}, "image1=<dir>\\icons\\folder.gif",
         {{"folder", "icons\\folder.gif"}}, nullptr},
        // Used where it lies, under its name.
        {"heading as url.gif", {L"icons\\url.gif"}, "image0=<dir>\\icons\\url.gif", {{"heading", "icons\\url.gif"}},
         nullptr, 0, {}, {{"heading", "icons/url.gif"}, {"link", "icons/url%20(2).gif"}}},
        {"doc picture as word.gif", {L"icons\\word.gif"}, "image4=doc;<dir>\\icons\\word.gif",
         {{"doc", "icons\\word.gif"}}, nullptr},
        {"background two.gif, heading icons\\two.gif", {L"pics\\two.gif", L"icons\\two.gif"},
         "BGImage=<dir>\\pics\\two.gif\r\nimage0=<dir>\\icons\\two.gif",
         {{"background", "pics\\two.gif"}, {"heading", "icons\\two.gif"}}, nullptr},
        {"closed folder pics\\one.gif, open folder icons\\one.gif", {L"pics\\one.gif", L"icons\\one.gif"},
         "image1=<dir>\\pics\\one.gif\r\nimage2=<dir>\\icons\\one.gif", {{"folder", "pics\\one.gif"}},
         "icons\\one.gif"},
        {"override off, link picture url.gif and doc picture word.gif there", {L"icons\\url.gif", L"icons\\word.gif"},
         "overrideImage=false\r\nimage3=<dir>\\icons\\url.gif\r\nimage4=doc;<dir>\\icons\\word.gif", {}, nullptr},
        {"devices' names with a second dot: background, heading, pdf picture",
         {L"pics\\aux.b.gif", L"pics\\con.txt.gif", L"pics\\nul.a.gif"},
         "BGImage=<dir>\\pics\\aux.b.gif\r\nimage0=<dir>\\pics\\con.txt.gif\r\nimage4=pdf;<dir>\\pics\\nul.a.gif",
         {{"background", "pics\\aux.b.gif"}, {"heading", "pics\\con.txt.gif"}, {"pdf", "pics\\nul.a.gif"}}, nullptr},
        {"heading a symbolic link to url.gif there", {L"icons\\url.gif"}, "image0=<dir>\\pics\\link.gif",
         {{"heading", "icons\\url.gif"}}, nullptr, 0, {{Symbolic, L"pics\\link.gif", L"icons\\url.gif"}}},
        {"heading a hard link to url.gif there", {L"icons\\url.gif"}, "image0=<dir>\\pics\\hard.gif",
         {{"heading", "icons\\url.gif"}}, nullptr, 0, {{Hard, L"pics\\hard.gif", L"icons\\url.gif"}}},
        // The links read from one listing of their folder: each still leads to url.gif.
        {"override off, a hard and a symbolic link to url.gif there after another picture in their folder",
         {L"icons\\url.gif", L"pics\\other.gif"},
         "overrideImage=false\r\nimage1=<dir>\\pics\\other.gif\r\nimage3=<dir>\\pics\\hard.gif\r\n"
         "image4=pdf;<dir>\\pics\\link.gif",
         {},
         nullptr,
         0,
         {{Hard, L"pics\\hard.gif", L"icons\\url.gif"}, {Symbolic, L"pics\\link.gif", L"icons\\url.gif"}}},
        {"heading url.gif through a link to the folder", {L"icons\\url.gif"}, "image0=<dir>\\pics\\url.gif",
         {{"heading", "icons\\url.gif"}}, nullptr, 0, {{ToFolder, L"pics", L"icons"}}, {{"heading", "icons/url.gif"}}},
        {"heading a stream of url.gif there", {L"icons\\url.gif"}, "image0=<dir>\\icons\\url.gif:x", {}, nullptr, 2},
        {"override off, heading a stream of url.gif there", {L"icons\\url.gif"},
         "overrideImage=false\r\nimage0=<dir>\\icons\\url.gif:x", {}, nullptr},
        {"the page as the heading", {}, "image0=<dir>\\Page.htm", {{"heading", ""}}, nullptr, 2, {}, {},
         {L"icons\\Page.htm"}},
        {"background missing there, named like the link picture", {}, "BGImage=<dir>\\icons\\url.gif",
         {{"background", ""}}, nullptr, 2, {}, {{"link", "icons/url.gif"}}, {}, true},
    };
    int number = 0;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        const std::wstring folder = scratch.Folder(L"in" + std::to_wstring(++number));
        const std::wstring output = folder + L"\\Page.htm";
        std::map<std::string, std::string> hashes;  // file -> hash
        scratch.Folder(L"in" + std::to_wstring(number) + L"\\icons");
        for (const wchar_t* file : run.files) {
            const std::wstring path = L"\\\\?\\" + folder + L"\\" + file;
            scratch.Folder(L"in" + std::to_wstring(number) + L"\\" + std::wstring(file).substr(0, 5));
            ASSERT_TRUE(WriteBytes(path, "GIF89a the user's " + Utf8(file))) << Utf8(file);
            hashes[Utf8(file)] = HashOf(path);
        }
        for (const Link& link : run.links) {
            const std::wstring made = folder + L"\\" + link.link;
            const std::wstring target = folder + L"\\" + link.target;
            if (link.kind != ToFolder)
                scratch.Folder(L"in" + std::to_wstring(number) + L"\\pics");
            const bool linked = link.kind == Symbolic ? MakeFileLinkTo(made, target)
                                : link.kind == Hard   ? CreateHardLinkW(made.c_str(), target.c_str(), nullptr) != FALSE
                                                      : MakeFolderLinkTo(made, target);
            if (!linked)
                SKIP_OR_FAIL_UNDER_CI("no such link can be made here: " + Utf8(made));
        }
        std::string settings = run.settings;
        for (size_t at = settings.find("<dir>"); at != std::string::npos; at = settings.find("<dir>"))
            settings.replace(at, 5, Utf8(folder));
        for (int time = 1; time <= (run.once ? 1 : 2); ++time) {
            SCOPED_TRACE(time);
            Start(BatchSettings(output) + "includeall=true\r\nanimation=Folder\r\noverrideImage=true\r\n" +
                  settings + "\r\n");
            EXPECT_EQ(ExitCode(), run.status);
            for (const auto& file : hashes) {
                const std::string now =
                    HashOf(L"\\\\?\\" + folder + L"\\" + std::wstring(file.first.begin(), file.first.end()));
                EXPECT_EQ(now, file.second) << file.first << " was written over";
                printf("  %s, run %d: %s %s -> %s\n", run.what, time, file.first.c_str(), file.second.c_str(),
                       now.c_str());
            }
            const std::string written = ReadBytes(output);
            std::map<std::string, std::string> shows;
            for (const auto& row : run.shows)
                shows[row.first] = row.second.empty() ? std::string() : "GIF89a the user's " + row.second;
            ExpectPicturesLeadToTheirBytes(written, output, shows, run.status == 0);
            const std::string open = OpenFolderAddress(written);
            EXPECT_TRUE(ReadBytes(PathOfAddress(open, output)) ==
                        (run.open ? "GIF89a the user's " + std::string(run.open) : CarriedPicture(L"urlfldro.gif")))
                << open;
            for (const auto& address : run.addresses)
                EXPECT_EQ(PagePictureAddress(written, address.first), address.second) << address.first;
            for (const wchar_t* file : run.absent)
                EXPECT_FALSE(FileExists(folder + L"\\" + file)) << Utf8(file);
            TearDown();
            process = PROCESS_INFORMATION{};
        }
        for (const Link& link : run.links) {
            if (link.kind == ToFolder)
                RemoveFolderLink(folder + L"\\" + link.link);
        }
    }
}

// Pictures whose names Windows reads as devices (the files made through the
// "\\?\" form, as another system or a share may hold them), typed plainly
// or in that form: each is read from its file and copied under a name that
// is no device, which the page shows; the run ends with status 0, and the
// user's files keep their bytes.
TEST_F(ProgramTest, BatchRunCopiesAPictureNamedLikeADeviceUnderAnotherName)
{
    const std::wstring pics = scratch.Folder(L"pics");
    const struct {
        const wchar_t* name;
        const char* type;  // of a file of the Links folder that shows it
    } pictures[] = {
        {L"nul.gif", "nul"},    {L"CON.gif", "con"},  {L"COM1.gif", "com"}, {L"lpt9.GIF", "lpt"},
        {L"CONIN$.gif", "cin"}, {L"aux .gif", "aux"}, {L"Prn.Gif", "prn"},
    };
    std::string settings = BatchSettings(page) + "includeall=true\r\noverrideImage=true\r\n";
    int key = 4;
    for (const auto& picture : pictures) {
        const std::wstring path = pics + L"\\" + picture.name;
        ASSERT_TRUE(WriteBytes(L"\\\\?\\" + path, "GIF89a " + Utf8(picture.name))) << Utf8(picture.name);
        scratch.File(L"Links\\" + std::wstring(picture.type, picture.type + 3) + L"file." +
                         std::wstring(picture.type, picture.type + 3),
                     "listed");
        // Half of them typed in the "\\?\" form.
        const std::wstring typed = (key % 2 == 0 ? L"\\\\?\\" : L"") + path;
        settings += "image" + std::to_string(key++) + "=" + picture.type + ";" + Utf8(typed) + "\r\n";
    }
    Start(settings);
    EXPECT_EQ(ExitCode(), 0);
    const std::string written = ReadBytes(page);
    for (const auto& picture : pictures) {
        SCOPED_TRACE(Utf8(picture.name));
        EXPECT_EQ(ReadBytes(L"\\\\?\\" + pics + L"\\" + picture.name), "GIF89a " + Utf8(picture.name));
        const std::string address =
            PictureAddressNear(written, "alt=\"" + std::string(picture.type, 3) + "file", true);
        EXPECT_EQ(BytesShown(address, page), "GIF89a " + Utf8(picture.name)) << address;
        printf("  %s shown as %s\n", Utf8(picture.name).c_str(), address.c_str());
    }
    for (const std::string& address : LocalAddresses(written)) {
        const std::wstring path = PathOfAddress(address, page);
        EXPECT_TRUE(!path.empty() && FileExists(path)) << address;
    }
}

// Runs started side by side on one page (a scheduler and a user, two
// users of one settings file): each writes a whole page, and no run keeps
// another from putting its page and pictures in place.
TEST_F(ProgramTest, RunsSideBySideOnOnePageEachWriteIt)
{
    constexpr int kShortcuts = 100;
    for (int i = 0; i < kShortcuts; ++i)
        scratch.Shortcut(L"Links\\Folder " + std::to_wstring(i / 10) + L"\\Link " + std::to_wstring(i) + L".url",
                         "http://side.example.com/" + std::to_string(i));
    const std::wstring settings =
        scratch.File(L"side.ini", BatchSettings(page) + "animation=Menu\r\nincludeall=true\r\n");
    constexpr int kRuns = 4;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        PROCESS_INFORMATION runs[kRuns] = {};
        for (PROCESS_INFORMATION& run : runs) {
            std::wstring commandLine = L"\"" + WinePathOfHostPath(BG_PROGRAM) + L"\" -c " + settings;
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            ASSERT_TRUE(CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                       &startup, &run));
        }
        for (PROCESS_INFORMATION& run : runs) {
            DWORD code = 99;
            if (WaitForSingleObject(run.hProcess, kRunLimit) == WAIT_OBJECT_0)
                GetExitCodeProcess(run.hProcess, &code);
            else
                TerminateProcess(run.hProcess, 99);
            EXPECT_EQ(code, 0u);
            CloseHandle(run.hThread);
            CloseHandle(run.hProcess);
        }
        const std::string written = ReadBytes(page);
        ASSERT_GE(written.size(), 7u);
        EXPECT_EQ(written.substr(written.size() - 7), "</html>");
        for (int i = 0; i < kShortcuts; i += 9)
            EXPECT_NE(written.find("http://side.example.com/" + std::to_string(i) + "\""), std::string::npos) << i;
        EXPECT_TRUE(FileExists(scratch.Path(L"out\\CascadeMenu.js")));
        EXPECT_EQ(FilesIn(scratch.Path(L"out\\icons")).size(), 21u);
    }
}

// A batch run in a process whose memory runs out ends by itself with
// status 1, and the old page stays; under the same cap a small settings
// file writes its page. The cap is the real thing, the host's ulimit -d on
// the memory the process holds (Wine's own and what it commits for the
// program): a hook in the program could not fail Wine's allocations as the
// system would. At 256 MB, some eight times what a small run holds, the
// large file runs out within seconds. (An address-space cap must leave
// Wine its reserved areas, about 1.8 GB, in which the program could then
// fill close to 2 GB: some 5 million lines, about 100 s.)
TEST_F(ProgramTest, BatchRunShortOfMemoryEndsByItselfAndKeepsTheOldPage)
{
    std::string loader;
    for (const char* candidate : {"/usr/lib/wine/wine64", "/usr/lib/x86_64-linux-gnu/wine/wine64", "/usr/bin/wine64"}) {
        if (loader.empty() && FileExists(WinePathOfHostPath(candidate)))
            loader = candidate;
    }
    if (loader.empty() || !FileExists(L"Z:\\bin\\sh"))
        SKIP_OR_FAIL_UNDER_CI("no host shell and Wine loader to cap a run with");
    // The exit status from the host's shell, which leaves it in a file of
    // its working folder; -1 when none comes.
    auto cappedRun = [&](const std::wstring& settings) {
        const std::wstring status = scratch.Path(L"status.txt");
        DeleteFileW(status.c_str());
        const std::string script = "ulimit -d 262144; timeout -s KILL 150 " + loader + " '" + BG_PROGRAM + "' -c '" +
                                   Utf8(settings) +
                                   "' </dev/null >/dev/null 2>&1; echo $? >status.tmp; mv status.tmp status.txt";
        std::wstring commandLine = L"sh -c \"" + std::wstring(script.begin(), script.end()) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION shell{};
        if (!CreateProcessW(L"Z:\\bin\\sh", &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                            scratch.Root().c_str(), &startup, &shell))
            return -1;
        // A host program comes without a process handle (see RunHostTool).
        if (shell.hProcess != nullptr) {
            CloseHandle(shell.hThread);
            CloseHandle(shell.hProcess);
        }
        for (int wait = 0; wait < 170 * 5 && !FileExists(status); ++wait)
            Sleep(200);
        const std::string code = ReadBytes(status);
        return code.empty() ? -1 : std::atoi(code.c_str());
    };

    // Each short line costs a pair (more than 200 bytes): 1.6 million lines,
    // several times what the cap leaves.
    std::string images;
    images.reserve(21u << 20);
    for (int n = 4; images.size() < (20u << 20); ++n)
        images += "image" + std::to_string(n) + "=a\r\n";
    const struct {
        const char* name;
        std::string settings;
        int status;
    } runs[] = {
        {"a small file", BatchSettings(page), 0},
        {"20 MB of file-type pictures", BatchSettings(page) + "overrideImage=true\r\n" + images, 1},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        ASSERT_TRUE(WriteBytes(page, "the old page"));
        const int status = cappedRun(scratch.File(L"capped.ini", run.settings));
        ASSERT_NE(status, -1) << "the capped run gave no status";
        EXPECT_EQ(status, run.status);
        const std::string written = ReadBytes(page);
        if (run.status == 0)
            EXPECT_NE(written.find("Batch Page"), std::string::npos);
        else
            EXPECT_EQ(written, "the old page");
    }
}

// A folder of the tree that cannot be listed: the page of the rest is
// written, and the status says the page is not whole.
TEST_F(ProgramTest, BatchRunWithAFolderThatCannotBeListedExitsWithItsOwnStatus)
{
    UnlistableFolder unlistable(favorites);
    if (unlistable.Path().empty())
        SKIP_OR_FAIL_UNDER_CI("no folder that cannot be listed can be made here");
    Start(BatchSettings(page));
    EXPECT_EQ(ExitCode(), 2);
    const std::string written = ReadBytes(page);
    EXPECT_NE(written.find("Paper"), std::string::npos);
    EXPECT_NE(written.find("</html>"), std::string::npos);
}

// The input folder and the omit entries in the spellings users type and
// earlier versions stored (the omit sheet kept the input folder as typed,
// "\" and the name), a share among them: the folder check passes, and the
// omitted folders stay off the page.
TEST_F(ProgramTest, BatchRunLeavesOutOmittedFoldersWhateverTheSpelling)
{
    scratch.Shortcut(L"Links\\Secret\\Hidden.url", "http://secret.example.com/");
    scratch.Shortcut(L"Links\\Private\\Own.url", "http://private.example.com/");
    MappedShare share(favorites);
    if (share.Path().empty())
        SKIP_OR_FAIL_UNDER_CI("no share can be made here");
    auto slashes = [](std::wstring text) {
        for (wchar_t& unit : text)
            unit = unit == L'\\' ? L'/' : static_cast<wchar_t>(towlower(unit));
        return text;
    };
    const struct {
        std::wstring root;
        std::vector<std::wstring> omitted;
    } runs[] = {
        {favorites + L"\\\\\\", {favorites + L"\\\\Secret", favorites + L"/\\Private"}},
        {slashes(favorites), {favorites + L"\\Secret\\", slashes(favorites) + L"/private/"}},
        {L"\\\\?\\" + favorites + L"\\", {favorites + L"\\.\\\\Secret", L"\\\\?\\" + favorites + L"\\Private"}},
        {share.Path() + L"\\\\", {share.Path() + L"\\\\Secret", share.Path() + L"/Private/"}},
        {L"\\\\?\\unc\\" + share.Path().substr(2), {share.Path() + L"\\Secret", favorites + L"\\Private"}},
        {L"\\\\.\\" + favorites, {L"\\\\.\\" + favorites + L"\\Secret", favorites + L"\\Private"}},
        {L"\\??\\" + favorites, {L"\\??\\" + favorites + L"\\Secret", favorites + L"\\Private"}},
        {favorites, {L"\\??\\" + favorites + L"\\Secret\\", L"\\??\\UNC\\" + share.Path().substr(2) + L"\\Private"}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(Utf8(run.root));
        std::string settings = "auto=true\r\nroot=" + Utf8(run.root) + "\r\noutput=" + Utf8(page) + "\r\n";
        for (const std::wstring& entry : run.omitted)
            settings += "omit=" + Utf8(entry) + "\r\n";
        Start(settings);
        EXPECT_EQ(ExitCode(), 0);
        const std::string written = ReadBytes(page);
        EXPECT_NE(written.find("http://news.example.com/"), std::string::npos);
        EXPECT_EQ(written.find("secret.example.com"), std::string::npos);
        EXPECT_EQ(written.find("private.example.com"), std::string::npos);
        // The next run starts afresh.
        TearDown();
        process = PROCESS_INFORMATION{};
        DeleteFileW(page.c_str());
    }
}

// The listing goes 1,000 levels below the folder to list, on the program's
// own worker thread: of a tree of 1,002 levels (made by the host) the page
// lists level 1,000 and in it the folder of level 1,001, which is not
// listed, and nothing below; the status says the page is not whole.
TEST_F(ProgramTest, BatchRunOfATreeDeeperThanTheListingGoesExitsWithItsOwnStatus)
{
    std::wstring relative;
    for (int level = 1; level <= 1000; ++level)
        relative += L"d\\";
    relative += L"Level1001\\Level1002";
    const std::wstring bottom = favorites + L"\\" + relative;
    if (!MakeHostFolders(favorites, relative) && !MakeLongFolder(bottom))
        SKIP_OR_FAIL_UNDER_CI("a tree of 1,002 levels cannot be made here");
    const HostTreeRemoval removal{favorites + L"\\d"};
    ASSERT_TRUE(WriteLongFile(bottom + L"\\Beyond.url", "[InternetShortcut]\r\nURL=http://beyond.example/\r\n"));

    Start(BatchSettings(page));
    EXPECT_EQ(ExitCode(), 2);
    const std::string written = ReadBytes(page);
    EXPECT_NE(written.find("Paper"), std::string::npos);
    EXPECT_NE(written.find("class=\"menuItem level1000\""), std::string::npos);
    EXPECT_NE(written.find("class=\"menuItem level1001\""), std::string::npos);
    EXPECT_EQ(written.find("class=\"menuItem level1002\""), std::string::npos);
    EXPECT_NE(written.find(" Level1001</div>"), std::string::npos);
    EXPECT_EQ(written.find("Level1002"), std::string::npos);
    EXPECT_EQ(written.find("beyond.example"), std::string::npos);
    EXPECT_NE(written.find("</html>"), std::string::npos);
}

// Paths pasted as Explorer's "Copy as path" gives them, in double quotes:
// the input folder, the page and the omitted folder are read without them.
TEST_F(ProgramTest, BatchRunTakesPathsInQuotes)
{
    scratch.Shortcut(L"Links\\Secret\\Hidden.url", "http://secret.example.com/");
    Start("auto=true\r\nroot=\"" + Utf8(favorites) + "\"\r\noutput=\"" + Utf8(page) + "\"\r\nomit=\"" +
          Utf8(favorites) + "\\Secret\"\r\n");
    EXPECT_EQ(ExitCode(), 0);
    const std::string written = ReadBytes(page);
    EXPECT_NE(written.find("http://news.example.com/"), std::string::npos);
    EXPECT_EQ(written.find("secret.example.com"), std::string::npos);
}
