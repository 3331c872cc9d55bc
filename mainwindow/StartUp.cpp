/*
 * Turns the command line into start options and reads the settings file it names, before the main
 * window exists. ParseArguments picks out "NO3D" and "-c" and builds the settings path, falling
 * back to one made from the program's own path. ReadSettingsFile serves both start-up and the Load
 * Settings command. ReadStartupSettings fills the process-wide pair list and sets batchMode from
 * it. When memory runs short, none of the file is kept, but a second read limited to "auto" still
 * settles batchMode.
 */
#include "StartUp.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "ConfigurationFile.h"
#include "OptionTables.h"
#include "Path.h"

VCommandParameterPairList settingsFilePairs;
bool settingsFileNamedKeys = false;
bool batchMode = false;
bool settingsFileOutOfMemory = false;

namespace {

// The program's path with the text from its last "." on replaced by
// ".config".
std::wstring DefaultSettingsPath(const wchar_t* programPath)
{
    VString own;
    if (!programPath) {
        VPathString(own).SetModulePath();
        programPath = own.String();
    }
    std::wstring path(programPath);
    // Cuts at the last dot anywhere in the path: "C:\Tools\app.exe" becomes "C:\Tools\app.config".
    const size_t dot = path.rfind(L'.');
    if (dot != std::wstring::npos)
        path.erase(dot);
    return path + L".config";
}

}  // namespace

bool ArgumentNamesOption(const std::wstring& argument, const wchar_t* option)
{
    if (!option)
        return false;
    return _wcsicmp(argument.c_str(), option) == 0 || (!argument.empty() && _wcsicmp(argument.c_str() + 1, option) == 0);
}

StartOptions ParseArguments(const std::vector<std::wstring>& arguments, const wchar_t* programPath)
{
    StartOptions start;
    // Index 0 is the program itself, so it is never taken for an option.
    for (size_t i = 1; i < arguments.size(); ++i) {
        start.skip3DControls = start.skip3DControls || ArgumentNamesOption(arguments[i], L"NO3D");
        start.readSettings = start.readSettings || ArgumentNamesOption(arguments[i], L"-c");
    }
    if (!start.readSettings)
        return start;
    // The first argument never belongs to the path, wherever "-c" stands.
    std::wstring path;
    // For {"prog", "-c", "my", "file.ini"} the path is "my file.ini": the arguments from index 2
    // on, joined with single blanks.
    for (size_t i = 2; i < arguments.size(); ++i)
        path += (i > 2 ? L" " : L"") + arguments[i];
    if (path.empty())
        path = DefaultSettingsPath(programPath);
    start.settingsPath = VString(path.c_str());
    return start;
}

std::vector<std::wstring> SystemArguments()
{
    std::vector<std::wstring> arguments;
    int count = 0;
    wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!list)
        return arguments;
    // The strings are copied out before LocalFree releases the block that CommandLineToArgvW
    // allocated.
    arguments.assign(list, list + count);
    LocalFree(list);
    return arguments;
}

bool ReadSettingsFile(const wchar_t* path, VCommandParameterPairList& pairs, bool* outOfMemory)
{
    // The order is set before Load, so each pair is inserted in sorted place.
    pairs.flags.bits = VSortedStringLinkedList::Ascending;
    if (outOfMemory)
        *outOfMemory = false;
    if (!path || !*path)
        return false;
    VConfigurationFile reader;
    reader.keptKeys = SettingsFileKeys();
    reader.Load(&pairs, path);
    if (reader.outOfMemory) {
        // Part of a file is not the file: none of it applies.
        pairs.DeleteAll();
        if (outOfMemory)
            *outOfMemory = true;
        return false;
    }
    // Counts every key line read, kept or not, which is what settingsFileNamedKeys reports.
    return reader.keyLines > 0;
}

VString OutOfMemoryReading(const wchar_t* path)
{
    VString text(L"Out of memory reading ");
    text.Append(path);
    text.AppendChar(L'.');
    return text;
}

void ReadStartupSettings(const VString& path)
{
    settingsFileNamedKeys = ReadSettingsFile(path.Buffer(), settingsFilePairs, &settingsFileOutOfMemory);
    if (settingsFileOutOfMemory) {
        // Whether a batch run was asked for: the file once more, for its
        // "auto" lines alone, which costs no memory.
        static const KeptKey kAutoOnly[] = {{kAutoKey}, {nullptr}};
        VConfigurationFile reader;
        reader.keptKeys = kAutoOnly;
        // Fills the list that the failed read left empty; it is emptied again once "auto" has been
        // checked.
        reader.Load(&settingsFilePairs, path.Buffer());
        if (const VCommandParameterPair* automatic = settingsFilePairs.Find(kAutoKey))
            batchMode = automatic->value.IsTrue();
        settingsFilePairs.DeleteAll();
        return;
    }
    if (const VCommandParameterPair* automatic = settingsFilePairs.Find(kAutoKey))
        batchMode = automatic->value.IsTrue();
}
