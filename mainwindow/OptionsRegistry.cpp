// The options in the user's registry key: read once at start, written after
// each page run outside batch mode.
#include <cwchar>
#include <string>
#include <vector>

#include "MainDialog.h"
#include "OmitFolders.h"
#include "OptionTables.h"
#include "Path.h"
#include "Registry.h"

namespace {

constexpr wchar_t kFileImagesKey[] = L"FileImages";

bool OpenOptionsKey(const VString& path, VRegistry& store)
{
    return RegCreateKeyExW(HKEY_CURRENT_USER, path.String(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &store.key, nullptr) == ERROR_SUCCESS;
}

// --- reading ---------------------------------------------------------------

// A REG_DWORD value; false leaves value alone. Data of another type (a flag
// stored as the text "0", say) count as missing.
bool ReadDword(HKEY key, const wchar_t* name, DWORD& value)
{
    DWORD data = 0;
    DWORD bytes = sizeof(data);
    DWORD type = REG_NONE;
    if (!key || RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &bytes) != ERROR_SUCCESS ||
        type != REG_DWORD || bytes != sizeof(data))
        return false;
    value = data;
    return true;
}

bool ReadFlag(HKEY key, const wchar_t* name, bool fallback)
{
    DWORD value = fallback ? 1 : 0;
    ReadDword(key, name, value);
    return (value & 0xFF) != 0;
}

int32_t ReadNumber(HKEY key, const wchar_t* name, int32_t fallback)
{
    DWORD value = static_cast<DWORD>(fallback);
    ReadDword(key, name, value);
    return static_cast<int32_t>(value);
}

// The text of a value, empty when it is missing or empty.
VString ReadText(const VRegistry& store, const wchar_t* name)
{
    VString text;
    store.ReadWholeString(name, text);
    return text;
}

void ReadOptionValues(MainDialog& window, const VRegistry& store)
{
    PageOptions& options = window.options;
    for (size_t i = 0; i < kTextOptionCount; ++i) {
        const TextOption& option = kTextOptions[i];
        VString text = ReadText(store, option.registryName);
        if (option.isPath)
            text = WithoutQuotes(text.Buffer());
        options.*option.field = text.IsEmpty() ? TextDefaultValue(option.registryDefault, options.favPath) : text;
    }
    for (size_t i = 0; i < kFlagOptionCount; ++i)
        options.*kFlagOptions[i].field = ReadFlag(store.key, kFlagOptions[i].registryName, kFlagOptions[i].registryDefault);
    for (size_t i = 0; i < kColourOptionCount; ++i) {
        const ColourOption& option = kColourOptions[i];
        options.*option.field = static_cast<COLORREF>(ReadNumber(store.key, option.registryName, option.defaultColour));
    }
}

void ReadFont(MainDialog& window, const VRegistry& store)
{
    FontValues font = DefaultFontValues();
    for (size_t i = 0; i < kFontOptionCount; ++i) {
        const FontOption& option = kFontOptions[i];
        if (option.number) {
            font.*option.number = ReadNumber(store.key, option.name, option.registryDefault);
            continue;
        }
        VString face = ReadText(store, option.name);
        if (!face.IsEmpty())
            font.face = face.String();
    }
    window.UsePageFont(font.face.c_str(), font.points, static_cast<uint32_t>(font.attributes), font.weight);
}

// The file-type pictures, from image4 up to the first missing or empty value.
void ReadFileImages(MainDialog& window, HKEY optionsKey)
{
    VRegistry pictures;
    if (RegOpenKeyExW(optionsKey, kFileImagesKey, 0, KEY_ALL_ACCESS, &pictures.key) != ERROR_SUCCESS)
        return;
    ReadFileTypePictures(window.fileTypeImages, [&pictures](const wchar_t* name, VString& text) {
        text = ReadText(pictures, name);
        return !text.IsEmpty();
    });
}

void ReadPictures(MainDialog& window, const VRegistry& store)
{
    for (int i = 0; i < kCustomPictureCount; ++i)
        window.options.images[i] = WithoutQuotes(ReadText(store, PictureName(i).c_str()).Buffer());
    if (window.options.overrideImage && store.key)
        ReadFileImages(window, store.key);
}

// The current values lead the lists; the target list offers the usual
// frame names too.
void PrefillHistories(MainDialog& window)
{
    AddToHistory(window.favHistory, window.options.favPath);
    AddToHistory(window.saveHistory, window.options.savePath);
    AddToHistory(window.titleHistory, window.options.title);
    for (const wchar_t* frame : {L" ", L"_blank", L"_top", L"_self", L"_parent"})
        AddToHistory(window.targetHistory, frame);
    AddToHistory(window.targetHistory, window.options.target);
}

void ReadHistories(MainDialog& window, const VRegistry& store)
{
    for (size_t i = 0; i < kHistoryOptionCount; ++i) {
        const HistoryOption& history = kHistoryOptions[i];
        for (int n = 0; history.readLimit == 0 || n < history.readLimit; ++n) {
            VString text = ReadText(store, IndexedName(history.registryPrefix, n).c_str());
            // Without a limit the first gap ends the list; with one, gaps are skipped.
            if (text.IsEmpty() && history.readLimit == 0)
                break;
            AddToHistory(window.*history.list, text);
        }
    }
}

bool HasValue(HKEY key, const wchar_t* name)
{
    return key && RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Every entry a run stored, however many, up to the first missing number: a
// list cut short here would be stored cut short by the next run. A value
// that names no folder (empty, two quotes, not text) is passed over, not
// taken for the end.
void ReadOmitList(const VRegistry& store)
{
    for (int n = 0;; ++n) {
        const std::wstring name = IndexedName(L"omit", n);
        const VString folder = WithoutQuotes(ReadText(store, name.c_str()).Buffer());
        if (!folder.IsEmpty())
            omitFolders.Add(new VLinkedListStringItem(folder.String()));
        else if (!HasValue(store.key, name.c_str()))
            break;
    }
}

// --- writing ---------------------------------------------------------------

// Stored with its terminating zero, as the registry expects; an empty text
// deletes the value.
void StoreText(HKEY key, const wchar_t* name, const wchar_t* text)
{
    if (!text || !*text) {
        RegDeleteValueW(key, name);
        return;
    }
    const DWORD bytes = static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t));
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
}

void StoreDword(HKEY key, const wchar_t* name, DWORD value)
{
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

void StoreOptionValues(HKEY key, const PageOptions& options)
{
    for (size_t i = 0; i < kTextOptionCount; ++i)
        StoreText(key, kTextOptions[i].registryName, options.*kTextOptions[i].field);
    for (size_t i = 0; i < kFlagOptionCount; ++i)
        StoreDword(key, kFlagOptions[i].registryName, options.*kFlagOptions[i].field ? 1 : 0);
    for (size_t i = 0; i < kColourOptionCount; ++i)
        StoreDword(key, kColourOptions[i].registryName, options.*kColourOptions[i].field);
    const FontValues font = StoredFontValues(options.font.GetHandle());
    for (size_t i = 0; i < kFontOptionCount; ++i) {
        const FontOption& option = kFontOptions[i];
        if (option.number)
            StoreDword(key, option.name, static_cast<DWORD>(font.*option.number));
        else
            StoreText(key, option.name, font.face.c_str());
    }
}

// The file-type pictures exist in the registry only while override is on.
void StorePictures(HKEY key, Process& job)
{
    for (int i = 0; i < kCustomPictureCount; ++i)
        StoreText(key, PictureName(i).c_str(), job.options.overrideImage ? job.options.images[i].String() : nullptr);
    VRegistry::DeleteKeyTree(key, kFileImagesKey);
    if (!job.options.overrideImage)
        return;
    VRegistry pictures;
    if (RegCreateKeyExW(key, kFileImagesKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &pictures.key, nullptr) != ERROR_SUCCESS)
        return;
    WriteFileTypePictures(job.fileImages, [&pictures](const wchar_t* name, const std::wstring& text) {
        StoreText(pictures.key, name, text.c_str());
    });
}

void StoreHistories(HKEY key, MainDialog& window)
{
    for (size_t i = 0; i < kHistoryOptionCount; ++i) {
        const HistoryOption& history = kHistoryOptions[i];
        int n = 0;
        for (auto* item = (window.*history.list).head; item && n < kHistoryEntriesStored; item = item->next, ++n) {
            const wchar_t* text = static_cast<VLinkedListStringItem*>(item)->Buffer();
            StoreText(key, IndexedName(history.registryPrefix, n).c_str(), text);
        }
    }
}

// The number of an omit value's name as the reader asks for it ("omit"
// in any case, then decimal digits without a leading zero); -1 for any
// other name.
long long OmitNumber(const wchar_t* name, size_t length)
{
    constexpr size_t kPrefix = 4;
    if (length <= kPrefix || length > kPrefix + 18 || _wcsnicmp(name, L"omit", kPrefix) != 0 ||
        (name[kPrefix] == L'0' && length > kPrefix + 1))
        return -1;
    long long number = 0;
    for (size_t i = kPrefix; i < length; ++i) {
        if (name[i] < L'0' || name[i] > L'9')
            return -1;
        number = number * 10 + (name[i] - L'0');
    }
    return number;
}

// Deletes every omit value numbered from `first` on, wherever it stands:
// one past a gap, left by an older list, would otherwise join the list as
// soon as a longer one fills the gap.
void DeleteOmitValuesFrom(HKEY key, int first)
{
    DWORD longestName = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return;
    std::vector<wchar_t> name(longestName + 1);
    std::vector<std::wstring> doomed;
    for (DWORD index = 0;; ++index) {
        DWORD units = static_cast<DWORD>(name.size());
        const LONG result = RegEnumValueW(key, index, name.data(), &units, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result == ERROR_SUCCESS && OmitNumber(name.data(), units) >= first)
            doomed.emplace_back(name.data(), units);
    }
    // Not while enumerating: a deletion renumbers the values after it.
    for (const std::wstring& value : doomed)
        RegDeleteValueW(key, value.c_str());
}

// The list as the user has it, numbered without a gap (an empty entry
// would delete its value and end the list there), then no other omit value.
void StoreOmitList(HKEY key)
{
    int n = 0;
    for (auto* item = omitFolders.head; item; item = item->next) {
        const wchar_t* folder = static_cast<VLinkedListStringItem*>(item)->Buffer();
        if (folder && *folder)
            StoreText(key, IndexedName(L"omit", n++).c_str(), folder);
    }
    DeleteOmitValuesFrom(key, n);
}

}  // namespace

void MainDialog::LoadFromRegistry()
{
    VRegistry store;
    OpenOptionsKey(registryKeyPath, store);
    ReadOptionValues(*this, store);
    ReadFont(*this, store);
    ReadPictures(*this, store);
    PrefillHistories(*this);
    ReadHistories(*this, store);
    ReadOmitList(store);
}

void MainDialog::SaveToRegistry(Process& job)
{
    VRegistry store;
    if (!OpenOptionsKey(registryKeyPath, store))
        return;
    StoreOptionValues(store.key, job.options);
    StorePictures(store.key, job);
    StoreHistories(store.key, *this);
    StoreOmitList(store.key);
}
