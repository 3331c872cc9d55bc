// The command line and the settings file named there.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SettingsFixture.h"
#include "StartUp.h"
#include "TestSupport.h"

namespace {

using Arguments = std::vector<std::wstring>;

// Sets environment variables for child processes; puts the old values back.
class EnvironmentScope {
public:
    // Each old value is read before the new one is set. The destructor then puts every variable
    // back.
    explicit EnvironmentScope(std::vector<std::pair<std::wstring, std::wstring>> values)
    {
        for (const auto& value : values) {
            const std::wstring old = EnvironmentText(value.first.c_str());
            saved.push_back({value.first, old});
            SetEnvironmentVariableW(value.first.c_str(), value.second.c_str());
        }
    }
    ~EnvironmentScope()
    {
        // An empty saved value removes the variable, so a variable that was unset before is unset
        // again.
        for (const auto& value : saved)
            SetEnvironmentVariableW(value.first.c_str(), value.second.empty() ? nullptr : value.second.c_str());
    }

private:
    std::vector<std::pair<std::wstring, std::wstring>> saved;
};

// Runs the command line and answers its exit code (-1 when it did not run
// or end within a minute).
int RunProcess(std::wstring commandLine)
{
    // commandLine is taken by value because CreateProcessW may write into the command-line buffer
    // it is given.
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    DWORD code = static_cast<DWORD>(-1);
    // Waits up to 60000 ms. On a timeout the child is terminated and code stays -1. If
    // GetExitCodeProcess fails, code also stays -1.
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

}  // namespace

// As the cases show, matching ignores case. One leading "/" or "-" may be skipped, so "/NO3D" and
// "/-c" match, while "//NO3D", "/c" and partial or longer words do not.
TEST(StartUpTest, ArgumentsNameOptionsWholeOrFromTheirSecondCharacter)
{
    const struct {
        const wchar_t* argument;
        const wchar_t* option;
        bool names;
    } cases[] = {
        {L"NO3D", L"NO3D", true}, {L"/NO3D", L"NO3D", true}, {L"-no3d", L"NO3D", true},
        {L"NO3", L"NO3D", false}, {L"NO3DX", L"NO3D", false}, {L"//NO3D", L"NO3D", false},
        {L"-c", L"-c", true},     {L"-C", L"-c", true},       {L"/-c", L"-c", true},
        {L"/c", L"-c", false},    {L"c", L"-c", false},       {L"", L"-c", false},
        {L"-", L"-c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArgumentNamesOption(c.argument, c.option), c.names) << Utf8(c.argument) << " / " << Utf8(c.option);
}

// As the cases show, "-c" anywhere turns readSettings on. The path is then every argument after
// the first, joined by single blanks. When "-c" is the only argument, the path is the program path
// with its extension replaced by ".config".
TEST(StartUpTest, SettingsPathIsTheArgumentsFromTheSecondOn)
{
    const wchar_t* program = L"C:\\Program Files\\Bramble\\bleaf.exe";
    const struct {
        const char* label;
        Arguments arguments;
        bool skip3D;
        bool readSettings;
        const wchar_t* path;
    } cases[] = {
        {"no arguments", {}, false, false, L""},
        {"-c alone", {L"-c"}, false, true, L"C:\\Program Files\\Bramble\\bleaf.config"},
        {"path split at its blank", {L"-c", L"C:\\My", L"Settings\\site.ini"}, false, true, L"C:\\My Settings\\site.ini"},
        {"non-Latin path", {L"-C", L"D:\\\u00dcn\u00efcode\\\u0416\u0443\u0440\u0430 \u6587.ini"}, false, true,
         L"D:\\\u00dcn\u00efcode\\\u0416\u0443\u0440\u0430 \u6587.ini"},
        {"NO3D first", {L"NO3D", L"-c", L"site.ini"}, true, true, L"-c site.ini"},
        {"-c second", {L"site.ini", L"-c"}, false, true, L"-c"},
        {"/c is no option", {L"/c", L"site.ini"}, false, false, L""},
        {"/NO3D alone", {L"/NO3D"}, true, false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The program path is the first argument, as it is on a real command line.
        Arguments arguments{program};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const StartOptions start = ParseArguments(arguments, program);
        EXPECT_EQ(start.skip3DControls, c.skip3D);
        EXPECT_EQ(start.readSettings, c.readSettings);
        EXPECT_EQ(std::wstring(start.settingsPath.String()), c.path);
    }
    // A program without an extension gets one.
    EXPECT_STREQ(ParseArguments({L"x", L"-c"}, L"C:\\bin\\bleaf").settingsPath.String(), L"C:\\bin\\bleaf.config");
}

class StartupSettingsTest : public SettingsTest {};

// As the cases show, yes, on, 1 and y give batch mode in any case. 0, false, an empty value and a
// line without "=" do not. Only the last auto line counts.
TEST_F(StartupSettingsTest, TheLastAutoLineDecidesBatchMode)
{
    ScratchFolder scratch(L"bg-startup-auto");
    const struct {
        const char* file;
        bool batch;
    } cases[] = {
        {"auto=yes\r\n", true},   {"auto=ON\r\n", true},     {"AUTO=1\r\n", true},
        {"auto=0\r\n", false},    {"auto=false\r\n", false}, {"auto=\r\n", false},
        {"auto\r\n", false},      {"auto=1\r\nauto=0\r\n", false},
        {"auto=0\r\nauto=y\r\n", true},                      {"title=x\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        settingsFilePairs.DeleteAll();
        batchMode = false;
        ReadStartupSettings(VString(scratch.File(L"start.ini", c.file).c_str()));
        EXPECT_EQ(batchMode, c.batch);
        // Every one of these files leaves at least one pair, even "auto" without "=".
        EXPECT_NE(settingsFilePairs.count, 0);
    }
    // A later line of a key stands first.
    settingsFilePairs.DeleteAll();
    ReadStartupSettings(VString(scratch.File(L"start.ini", "title=A\r\nroot=R\r\ntitle=B\r\n").c_str()));
    // The pair is found by "TITLE" although the file wrote "title". Between two lines of the same
    // key, the later value is found.
    EXPECT_STREQ(settingsFilePairs.Find(L"TITLE")->value.String(), L"B");

    settingsFilePairs.DeleteAll();
    batchMode = false;
    // A missing file leaves no pairs, no batch mode and settingsFileNamedKeys false.
    ReadStartupSettings(VString(scratch.Path(L"missing.ini").c_str()));
    EXPECT_EQ(settingsFilePairs.count, 0);
    EXPECT_FALSE(batchMode);
    EXPECT_FALSE(settingsFileNamedKeys);

    // Keys the program does not read give no pair; the file still named keys.
    ReadStartupSettings(VString(scratch.File(L"start.ini", "unknown=1\r\n").c_str()));
    // settingsFileNamedKeys was false after the missing file, so this check shows that an unknown
    // key still sets it.
    EXPECT_EQ(settingsFilePairs.count, 0);
    EXPECT_TRUE(settingsFileNamedKeys);
}

// Run by NonLatinPathOnTheRealCommandLine in a process of its own: reports
// what the start-up makes of that process's command line.
TEST(StartUpChild, DISABLED_ReportsItsStart)
{
    // The parent test sets this path. When it is empty, the test was not started by the parent, so
    // it fails here.
    const std::wstring report = EnvironmentText(L"BG_START_REPORT");
    ASSERT_FALSE(report.empty());
    const StartOptions start = ParseArguments(SystemArguments(), nullptr);
    if (start.readSettings)
        ReadStartupSettings(start.settingsPath);
    const VCommandParameterPair* title = settingsFilePairs.Find(L"title");
    // Three lines in UTF-8: the settings path, the mode, and the title or "no title".
    ASSERT_TRUE(WriteBytes(report, Utf8(std::wstring(start.settingsPath.String()) + L"\n" +
                                        (batchMode ? L"batch" : L"interactive") + L"\n" +
                                        (title ? title->value.String() : L"no title"))));
}

TEST(StartUpTest, NonLatinPathOnTheRealCommandLine)
{
    ScratchFolder scratch(L"bg-startup-child");
    // Both the folder and the file name hold blanks and letters beyond ISO 8859-1.
    const std::wstring settings =
        scratch.File(L"\u0416 settings\\site \u0451 \u6587.ini", "auto=yes\r\ntitle=Child\r\n");
    const std::wstring report = scratch.Path(L"report.txt");
    // The child inherits these variables. The filter picks only the child test, and
    // GTEST_ALSO_RUN_DISABLED_TESTS lets it run despite its DISABLED_ prefix.
    const EnvironmentScope environment({{L"GTEST_FILTER", L"StartUpChild.*"},
                                        {L"GTEST_ALSO_RUN_DISABLED_TESTS", L"1"},
                                        {L"BG_START_REPORT", report}});
    // Unquoted: the blanks split the path into arguments that are joined again.
    EXPECT_EQ(RunProcess(L"\"" + ProgramPath() + L"\" -c " + settings), 0);
    // The report must hold the whole path joined again, batch mode from auto=yes, and the title
    // from the file.
    EXPECT_EQ(ReadBytes(report), Utf8(settings + L"\nbatch\nChild"));
}
