// The commands Load Defaults, Save Settings and Load Settings, with their
// question box and file dialogs answered by the dialog driver.
#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include <string>

#include "Application.h"
#include "DialogDriver.h"
#include "OptionTables.h"
#include "SettingsFixture.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

constexpr wchar_t kTitle[] = L"Brambleleaf Settings Test";

// The file-name box of an Explorer-style file dialog.
void TypeFileName(HWND dialog, const wchar_t* name)
{
    HWND box = GetDlgItem(dialog, cmb13);
    if (box == nullptr || !IsWindowVisible(box))
        box = GetDlgItem(dialog, edt1);
    SetWindowTextW(box, name);
}

bool SamePath(const VString& a, const std::wstring& b)
{
    return _wcsicmp(a.String(), b.c_str()) == 0;
}

class SettingsCommandsTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        savedTitle = GetApplication()->title;
        GetApplication()->title = kTitle;
        window = NewWindow();
        SetDistinctValues(*window);
        AddToHistory(window->favHistory, L"kept");
        window->settingsFilePath = (scratch.Root() + L"\\").c_str();
    }
    void TearDown() override
    {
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
    EXPECT_TRUE(SamePath(window->settingsFilePath, scratch.Path(L"second.ini")));
}

TEST_F(SettingsCommandsTest, LoadSettingsAppliesTheChosenFile)
{
    const std::wstring path = scratch.File(L"mine.ini", "title=Loaded\r\noverrideImage=1\r\nimage4=pdf;p.gif\r\n");
    window->settingsFilePath = path.c_str();
    const OptionSnapshot before = Snapshot(*window);
    {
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
    EXPECT_EQ(after.at(L"includeurl"), L"false");
    EXPECT_TRUE(SamePath(window->settingsFilePath, path));
}
