// The commands Load Defaults, Save Settings and Load Settings, with their
// question box and file dialogs answered by the dialog driver.
#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include <string>
#include <vector>

#include "Application.h"
#include "DialogDriver.h"
#include "OptionTables.h"
#include "SettingsFixture.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// Set as the application's title in SetUp; passed to the dialog driver and compared with the
// message box caption.
constexpr wchar_t kTitle[] = L"Brambleleaf Settings Test";

// The file-name box of an Explorer-style file dialog.
void TypeFileName(HWND dialog, const wchar_t* name)
{
    // The Explorer-style dialog has a combo box for the file name; when it is missing or hidden,
    // the plain edit box is used.
    HWND box = GetDlgItem(dialog, cmb13);
    if (box == nullptr || !IsWindowVisible(box))
        box = GetDlgItem(dialog, edt1);
    SetWindowTextW(box, name);
}

bool SamePath(const VString& a, const std::wstring& b)
{
    // Paths are compared without regard to case.
    return _wcsicmp(a.String(), b.c_str()) == 0;
}

// Fixture with a window of distinct options, a favorites history entry that the commands must
// keep, and a scratch folder as the last settings file's place.
class SettingsCommandsTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // The title is saved here and restored in TearDown.
        savedTitle = GetApplication()->title;
        GetApplication()->title = kTitle;
        window = NewWindow();
        SetDistinctValues(*window);
        AddToHistory(window->favHistory, L"kept");
        // A trailing backslash makes the path a folder, so the file dialog opens in the scratch
        // folder.
        window->settingsFilePath = (scratch.Root() + L"\\").c_str();
    }
    void TearDown() override
    {
        // The window goes before the title is restored.
        window.reset();
        GetApplication()->title = savedTitle;
        SettingsTest::TearDown();
    }

    // The command as the Options menu sends it.
    void Command(UINT id) { window->OnCommand(0, id, nullptr); }

    VString savedTitle;
    ScratchFolder scratch{L"bg-settings-commands"};
    std::unique_ptr<MainDialog> window;
};

}  // namespace

// One question box each time: No keeps every option, Yes gives the defaults; both keep the history
// entry and the settings path.
TEST_F(SettingsCommandsTest, LoadDefaultsAsksFirst)
{
    const struct {
        const char* label;
        int answer;
    } cases[] = {{"No", IDNO}, {"Yes", IDYES}};
    const VString startFolder = window->settingsFilePath;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const OptionSnapshot before = Snapshot(*window);
        DialogDriver driver({[&](HWND box) { Press(box, c.answer); }}, nullptr, kTitle);
        Command(IDM_LOAD_DEFAULTS);
        EXPECT_EQ(driver.stepsRun, 1u);
        EXPECT_FALSE(driver.timedOut);
        EXPECT_EQ(driver.seenText, L"Clear Current Settings?");
        const OptionSnapshot expected = c.answer == IDYES ? DefaultSnapshot() : before;
        OptionSnapshot after = Snapshot(*window);
        EXPECT_EQ(after[L"MRUFav"], L"kept\n");
        // The history was checked above, so it is set to the expected value and the rest is
        // compared.
        after[L"MRUFav"] = expected.at(L"MRUFav");
        EXPECT_EQ(SnapshotDifferences(expected, after), "");
        EXPECT_STREQ(window->settingsFilePath.String(), startFolder.String());
    }
}

TEST_F(SettingsCommandsTest, SaveSettingsMakesANewFileWhereTheLastOneWas)
{
    const std::wstring path = scratch.Path(L"Brambleleaf.ini");
    {
        // The proposed name, in the folder of the last settings file.
        DialogDriver driver({[](HWND dialog) { Press(dialog, IDOK); }});
        Command(IDM_SAVE_SETTINGS);
        EXPECT_FALSE(driver.timedOut);
    }
    ASSERT_TRUE(FileExists(path));
    EXPECT_TRUE(SamePath(window->settingsFilePath, path)) << Utf8(window->settingsFilePath.String());
    const std::wstring copy = scratch.Path(L"copy.ini");
    ASSERT_TRUE(WriteSettingsFile(*window, VString(copy.c_str())));
    EXPECT_EQ(ReadBytes(path), ReadBytes(copy));

    // A typed name gets the extension; cancel writes nothing.
    {
        DialogDriver driver({[](HWND dialog) { TypeFileName(dialog, L"second"); },
                             [](HWND dialog) { Press(dialog, IDOK); }});
        Command(IDM_SAVE_SETTINGS);
    }
    EXPECT_TRUE(FileExists(scratch.Path(L"second.ini")));
    {
        DialogDriver driver({[](HWND dialog) { TypeFileName(dialog, L"never"); },
                             [](HWND dialog) { Press(dialog, IDCANCEL); }});
        Command(IDM_SAVE_SETTINGS);
    }
    EXPECT_FALSE(FileExists(scratch.Path(L"never.ini")));
    // After cancel, the path still names the last file saved.
    EXPECT_TRUE(SamePath(window->settingsFilePath, scratch.Path(L"second.ini")));
}

// A file another program holds open without sharing cannot be replaced:
// after the overwrite question, a message names it and the file keeps its
// text. Once let go, the same save is silent.
TEST_F(SettingsCommandsTest, SaveSettingsThatCannotWriteTheFileSaysSo)
{
    const std::string old = "title=Old\r\n";
    const std::wstring path = scratch.File(L"held.ini", old);
    // Types the name, presses OK, answers Yes to the overwrite question, then runs any extra
    // steps.
    const auto saveOver = [](std::vector<DialogDriver::Step> more) {
        std::vector<DialogDriver::Step> steps = {[](HWND dialog) { TypeFileName(dialog, L"held.ini"); },
                                                 [](HWND dialog) { Press(dialog, IDOK); },
                                                 [](HWND question) { Press(question, IDYES); }};
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    // Opened with no sharing, so the save cannot replace the file while this handle is open.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    {
        // The fourth step dismisses the message the failed write shows.
        DialogDriver driver(saveOver({[](HWND box) { Press(box, IDOK); }}));
        Command(IDM_SAVE_SETTINGS);
        EXPECT_EQ(driver.stepsRun, 4u);
        EXPECT_FALSE(driver.timedOut);
        EXPECT_EQ(driver.seenCaption, kTitle);
        EXPECT_EQ(driver.seenText, L"Settings file: " + std::wstring(window->settingsFilePath.String()) +
                                       L" could not be written.");
    }
    // The path names the chosen file even though the write failed.
    EXPECT_TRUE(SamePath(window->settingsFilePath, path));
    CloseHandle(held);
    EXPECT_EQ(ReadBytes(path), old);

    {
        DialogDriver driver(saveOver({}));
        Command(IDM_SAVE_SETTINGS);
        // Three steps and no message: the save succeeded once the handle was closed.
        EXPECT_EQ(driver.stepsRun, 3u);
        EXPECT_FALSE(driver.timedOut);
    }
    const std::wstring copy = scratch.Path(L"copy.ini");
    ASSERT_TRUE(WriteSettingsFile(*window, VString(copy.c_str())));
    EXPECT_EQ(ReadBytes(path), ReadBytes(copy));
}

TEST_F(SettingsCommandsTest, LoadSettingsAppliesTheChosenFile)
{
    const std::wstring path = scratch.File(L"mine.ini", "title=Loaded\r\noverrideImage=1\r\nimage4=pdf;p.gif\r\n");
    window->settingsFilePath = path.c_str();
    const OptionSnapshot before = Snapshot(*window);
    {
        // Cancel applies nothing.
        DialogDriver driver({[](HWND dialog) { Press(dialog, IDCANCEL); }});
        Command(IDM_LOAD_SETTINGS);
        EXPECT_EQ(driver.stepsRun, 1u);
    }
    EXPECT_EQ(SnapshotDifferences(before, Snapshot(*window)), "");
    {
        // The dialog proposes the last file.
        DialogDriver driver({[](HWND dialog) { Press(dialog, IDOK); }});
        Command(IDM_LOAD_SETTINGS);
        EXPECT_FALSE(driver.timedOut);
    }
    const OptionSnapshot after = Snapshot(*window);
    EXPECT_EQ(after.at(L"title"), L"Loaded");
    EXPECT_EQ(after.at(L"fileTypeImages"), L"pdf;p.gif\n");
    EXPECT_EQ(after.at(L"MRUFav"), L"kept\n");
    // includeurl, which the file does not name, reads false after loading.
    EXPECT_EQ(after.at(L"includeurl"), L"false");
    EXPECT_TRUE(SamePath(window->settingsFilePath, path));
}
