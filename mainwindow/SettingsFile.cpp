// Settings files of key=value lines: the writer, applying a file's pairs to
// the options, and the commands Save Settings and Load Settings.
#include <cwchar>
#include <new>
#include <string>

#include "CommonDialogs.h"
#include "MainDialog.h"
#include "ModuleResources.h"
#include "OmitFolders.h"
#include "OptionTables.h"
#include "Path.h"
#include "PathPresets.h"
#include "ReplacingFile.h"
#include "StartUp.h"

namespace {

constexpr wchar_t kSettingsFilter[] = L"Configuration files (*.ini)\n*.ini\nAll files\n*.*\n";

// The row whose member `key` is the name.
template <typename Row>
const Row* FindRow(const Row* rows, size_t count, const wchar_t* const Row::*key, const wchar_t* name)
{
    for (size_t i = 0; i < count; ++i) {
        if (std::wcscmp(rows[i].*key, name) == 0)
            return &rows[i];
    }
    return nullptr;
}

// --- writing ---------------------------------------------------------------

class SettingsLines {
public:
    // A value never breaks its line: the reader would take the rest for a key.
    void Add(const std::wstring& key, const wchar_t* value, wchar_t lineBreak = L' ')
    {
        text += key + L"=" + OneLine(value, lineBreak).String() + L"\r\n";
    }
    void Add(const std::wstring& key, uint32_t value) { Add(key, std::to_wstring(value).c_str()); }
    // A path keeps the blanks at its ends, which the reader would trim.
    void AddPath(const std::wstring& key, const wchar_t* path)
    {
        Add(key, QuotedIfTrimmed(OneLine(path, L' ').String()).String());
    }

    std::wstring text;
};

void AddText(SettingsLines& out, const TextOption& option, const VString& value)
{
    if (!value.IsEmpty() && option.isPath)
        out.AddPath(option.settingsKey, value);
    else if (!value.IsEmpty())
        out.Add(option.settingsKey, value, option.field == &PageOptions::omitPattern ? L';' : L' ');
    else if (option.emptyForm == EmptyText::NullWord)
        out.Add(option.settingsKey, L"(null)");
}

void AddOmitList(SettingsLines& out)
{
    for (auto* item = omitFolders.head; item; item = item->next)
        out.AddPath(kOmitKey, static_cast<VLinkedListStringItem*>(item)->String());
}

void AddPictures(SettingsLines& out, const MainDialog& window)
{
    if (!window.options.overrideImage)
        return;
    for (int i = 0; i < kCustomPictureCount; ++i) {
        if (!window.options.images[i].IsEmpty())
            out.AddPath(PictureName(i), window.options.images[i]);
    }
    WriteFileTypePictures(window.fileTypeImages,
                          [&out](const wchar_t* name, const std::wstring& text) { out.Add(name, text.c_str()); });
}

void AddFont(SettingsLines& out, const FontOption& option, const FontValues& font)
{
    if (option.number)
        out.Add(option.name, static_cast<uint32_t>(font.*option.number));
    else
        out.Add(option.name, font.face.c_str());
}

// The keys that are no row of the option tables.
void AddOtherKey(SettingsLines& out, const MainDialog& window, const wchar_t* key)
{
    if (std::wcscmp(key, kAutoKey) == 0)
        out.Add(key, L"true");
    else if (std::wcscmp(key, kOmitKey) == 0)
        AddOmitList(out);
    else if (std::wcscmp(key, kPictureKey) == 0)
        AddPictures(out, window);
}

std::wstring SettingsText(const MainDialog& window)
{
    const wchar_t* product = appVersionInfo.GetString(L"ProductName");
    SettingsLines out;
    out.text = std::wstring(L"#\t") + OneLine(product ? product : L"(null)", L' ').String() + L"\r\n\r\n";
    const FontValues font = StoredFontValues(window.options.font.GetHandle());
    for (size_t i = 0; i < kSettingsFileOrderCount; ++i) {
        const wchar_t* key = kSettingsFileOrder[i];
        if (const TextOption* text = FindRow(kTextOptions, kTextOptionCount, &TextOption::settingsKey, key))
            AddText(out, *text, window.options.*text->field);
        else if (const FlagOption* flag = FindRow(kFlagOptions, kFlagOptionCount, &FlagOption::settingsKey, key))
            out.Add(key, window.options.*flag->field ? L"true" : L"false");
        else if (const ColourOption* colour =
                     FindRow(kColourOptions, kColourOptionCount, &ColourOption::settingsKey, key))
            out.Add(key, static_cast<uint32_t>(window.options.*colour->field));
        else if (const FontOption* fontKey = FindRow(kFontOptions, kFontOptionCount, &FontOption::name, key))
            AddFont(out, *fontKey, font);
        else
            AddOtherKey(out, window, key);
    }
    return out.text;
}

// --- applying ----------------------------------------------------------------

void ApplyOptionValues(MainDialog& window, const VCommandParameterPairList& pairs)
{
    for (size_t i = 0; i < kTextOptionCount; ++i) {
        const TextOption& option = kTextOptions[i];
        if (const VCommandParameterPair* pair = pairs.Find(option.settingsKey)) {
            const bool empty = option.emptyForm != EmptyText::OmittedRaw && IsNullWord(pair->value);
            window.options.*option.field = empty ? VString() : option.isPath ? WithoutQuotes(pair->value) : pair->value;
        }
    }
    for (size_t i = 0; i < kFlagOptionCount; ++i) {
        if (const VCommandParameterPair* pair = pairs.Find(kFlagOptions[i].settingsKey))
            window.options.*kFlagOptions[i].field = pair->value.IsTrue();
    }
    for (size_t i = 0; i < kColourOptionCount; ++i) {
        if (const VCommandParameterPair* pair = pairs.Find(kColourOptions[i].settingsKey))
            window.options.*kColourOptions[i].field = static_cast<COLORREF>(SettingsNumber(pair->value));
    }
}

// An empty face is taken as it is: the font cannot be made and the default stays.
void ApplyFont(MainDialog& window, const VCommandParameterPairList& pairs)
{
    FontValues font;
    font.face = kDefaultFontFace;
    for (size_t i = 0; i < kFontOptionCount; ++i) {
        const FontOption& option = kFontOptions[i];
        const VCommandParameterPair* pair = pairs.Find(option.name);
        if (option.number)
            font.*option.number = pair ? SettingsNumber(pair->value) : option.settingsDefault;
        else if (pair)
            font.face = pair->value.String();
    }
    window.UsePageFont(font.face.c_str(), font.points, static_cast<uint32_t>(font.attributes), font.weight);
}

bool AddOmitEntry(const wchar_t* text, size_t length)
{
    TakeOffQuotes(text, length);
    if (length == 0)
        return true;
    auto* entry = new (std::nothrow) VLinkedListStringItem();
    if (entry == nullptr || entry->Assign(text, static_cast<uint32_t>(length)) == nullptr) {
        CountFailedAllocation();
        delete entry;
        return false;
    }
    omitFolders.Add(entry);
    // Without its index each further entry would walk the whole list.
    return !omitFolders.OutOfMemory();
}

// The reader joins the omit lines (a line feed between two entries); they
// are added in the order that a pair for each line would give them, so
// that the list comes out the same. False when memory ran short.
bool ApplyOmitList(const VCommandParameterPairList& pairs)
{
    const bool lastLineFirst = pairs.LaterDefinitionWins();
    for (auto* item = pairs.head; item; item = item->next) {
        const auto* pair = static_cast<const VCommandParameterPair*>(item);
        if (VSortedStringLinkedList::CompareText(pair->String(), kOmitKey, false) != 0)
            continue;
        const wchar_t* text = pair->value.String();
        const size_t length = pair->value.GetLength();
        if (lastLineFirst) {
            size_t end = length;
            for (size_t i = length; i > 0; --i) {
                if (text[i - 1] == L'\n') {
                    if (!AddOmitEntry(text + i, end - i))
                        return false;
                    end = i - 1;
                }
            }
            if (!AddOmitEntry(text, end))
                return false;
        } else {
            size_t start = 0;
            for (size_t i = 0; i <= length; ++i) {
                if (i == length || text[i] == L'\n') {
                    if (!AddOmitEntry(text + start, i - start))
                        return false;
                    start = i + 1;
                }
            }
        }
    }
    return true;
}

// The file-type pictures run from image4 to the first missing key (an empty
// value does not end them). Read with override off too: the window keeps
// them, as it does when the box is unticked, and a run writes none of
// those files.
void ApplyPictures(MainDialog& window, const VCommandParameterPairList& pairs)
{
    for (int i = 0; i < kCustomPictureCount; ++i) {
        if (const VCommandParameterPair* pair = pairs.Find(PictureName(i).c_str()))
            window.options.images[i] = WithoutQuotes(pair->value);
    }
    ReadFileTypePictures(window.fileTypeImages, [&pairs](const wchar_t* name, VString& text) {
        const VCommandParameterPair* pair = pairs.Find(name);
        if (pair)
            text = pair->value;
        return pair != nullptr;
    });
}

// What the two commands say of a settings file they could not use.
std::wstring SettingsFileNotice(const VString& path, const wchar_t* failure)
{
    return L"Settings file: " + std::wstring(path.String()) + L" " + failure + L".";
}

}  // namespace

bool WriteSettingsFile(MainDialog& mainWindow, VString path)
{
    VReplacingFile file;
    return WriteSettingsFile(mainWindow, path, file);
}

bool WriteSettingsFile(MainDialog& mainWindow, VString path, VReplacingFile& file)
{
    if (path.IsEmpty() || !file.Open(path))
        return false;
    const std::string bytes = SettingsFileBytes(SettingsText(mainWindow));
    file.Write(bytes.data(), bytes.size());
    // A refused write makes the commit fail: the new file is dropped and
    // the old one stays as it was.
    return file.Commit();
}

bool MainDialog::ApplySettings(VCommandParameterPairList& pairs, bool fileNamedKeys)
{
    if (pairs.head == nullptr && !fileNamedKeys)
        return true;
    const uint32_t failures = FailedAllocations();
    bool whole = true;
    try {
        LoadDefaults();
        ApplyOptionValues(*this, pairs);
        ApplyFont(*this, pairs);
        ShowColours();
        whole = ApplyOmitList(pairs);
        if (whole)
            ApplyPictures(*this, pairs);
    } catch (const std::bad_alloc&) {
        whole = false;
    }
    // Part of a file is not the file.
    if (!whole || FailedAllocations() != failures) {
        LoadDefaults();
        return false;
    }
    return true;
}

LRESULT MainDialog::OnSaveSettings(UINT, HWND)
{
    // The folder of the last settings file, but always the standard name.
    const PathPresets start = PresetsOf(settingsFilePath);
    VFileDialog dialog;
    dialog.filter = VString(kSettingsFilter);
    // No OFN_FILEMUSTEXIST: saving is how a new settings file comes about.
    const DWORD flags = OFN_NOREADONLYRETURN | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (!dialog.Run(this, false, flags, L"Brambleleaf.ini", start.folder, L"ini") || dialog.initialName.IsEmpty())
        return 0;
    ReadPages();
    settingsFilePath = dialog.initialName;
    if (!WriteSettingsFile(*this, settingsFilePath))
        ShowNotice(hwnd, SettingsFileNotice(settingsFilePath, L"could not be written").c_str());
    return 0;
}

LRESULT MainDialog::OnLoadSettings(UINT, HWND)
{
    // The dialog opens on the last settings file loaded or saved.
    const PathPresets start = PresetsOf(settingsFilePath);
    VFileDialog dialog;
    dialog.filter = VString(kSettingsFilter);
    if (!dialog.Run(this, true, OFN_HIDEREADONLY, start.name, start.folder, L"ini") || dialog.initialName.IsEmpty())
        return 0;
    settingsFilePath = dialog.initialName;
    VCommandParameterPairList pairs;
    // Nothing to apply: said so, and what was typed since the last command
    // stays in the fields.
    bool outOfMemory = false;
    if (!ReadSettingsFile(settingsFilePath, pairs, &outOfMemory)) {
        const std::wstring text = outOfMemory
                                      ? std::wstring(OutOfMemoryReading(settingsFilePath).String())
                                      : SettingsFileNotice(settingsFilePath, L"could not be read or holds no settings");
        ShowNotice(hwnd, text.c_str());
        return 0;
    }
    outOfMemory = !ApplySettings(pairs, true);
    pairs.DeleteAll();
    UpdatePictureButtons();
    UpdateDetailsChecks();
    RefreshPages();
    if (outOfMemory)
        ShowNotice(hwnd, OutOfMemoryReading(settingsFilePath).String());
    return 0;
}
