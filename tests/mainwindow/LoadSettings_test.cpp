// Load Settings on the real window: a file with settings replaces what the
// fields show; a file that cannot be read or holds no key is reported and
// leaves what was typed.
#include <string>

#include "DialogDriver.h"
#include "MainWindowTest.h"
#include "StartUp.h"
#include "resource.h"

namespace {

constexpr const wchar_t* kOpenCaption = L"Open";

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
        EXPECT_EQ(dialog->showExtension, c.detailsShown);
        CloseWindow();
        settingsFilePairs.DeleteAll();
    }
}
