// The main window's options as data: one row per option with its registry
// name, its settings-file key, the field it fills (in the main window and in
// a finished job) and its two defaults (the registry's, for a value the
// registry lacks, and Load Defaults'). The registry, the defaults, the
// settings writer and the settings loader each walk these rows, so an option
// added here reaches every store. Also the value conversions of settings
// files. No window code here.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "LinkedList.h"
#include "VString.h"

class MainDialog;
class Process;

// How an empty text option appears in a settings file.
enum class EmptyText {
    NullWord,   // written as "(null)"; "(null)" in any case reads back as empty
    Omitted,    // no line; "(null)" in any case still reads back as empty
    OmittedRaw  // no line; a value is always taken unchanged
};

// Where a text option's default comes from.
enum class TextSource {
    Literal,          // the row's text
    FavoritesFolder,  // the user's Favorites folder
    DocumentsPage,    // the user's Documents folder and "\Brambleleaf.htm"
    FolderName        // the last name of the input folder (set before it)
};

struct TextDefault {
    TextSource source;
    const wchar_t* text;  // for Literal
};

struct TextOption {
    const wchar_t* registryName;
    const wchar_t* settingsKey;
    VString MainDialog::*field;
    VString Process::*jobField;
    TextDefault registryDefault;
    TextDefault loadDefault;
    EmptyText emptyForm;
};

struct FlagOption {
    const wchar_t* registryName;
    const wchar_t* settingsKey;
    bool MainDialog::*field;
    bool Process::*jobField;
    bool registryDefault;
    bool loadDefault;
};

// Colours have one default for both stores.
struct ColourOption {
    const wchar_t* registryName;
    const wchar_t* settingsKey;
    COLORREF MainDialog::*field;
    COLORREF Process::*jobField;
    COLORREF defaultColour;
};

// No store depends on the rows' order, except that the input folder comes
// before the title derived from it; the settings writer has its own order.
extern const TextOption kTextOptions[];
extern const size_t kTextOptionCount;
extern const FlagOption kFlagOptions[];
extern const size_t kFlagOptionCount;
extern const ColourOption kColourOptions[];
extern const size_t kColourOptionCount;

// The settings writer's key order. Besides the keys of the tables: "auto",
// the four font keys, "omit" (one line per omitted folder) and "image" (the
// custom and file-type pictures).
extern const wchar_t* const kSettingsFileOrder[];
extern const size_t kSettingsFileOrderCount;

// The page font as the stores keep it.
struct FontValues {
    std::wstring face = L"Arial";
    int32_t points = 10;
    uint32_t attributes = 0;  // VFont bits; Bold only counts with weight 0
    int32_t weight = 400;
};

// The values of a font to store: face, points at the display's pixels per
// inch (10 when the display cannot be asked), weight, and the italic,
// underline and strike-out bits. The defaults above for a holder without
// a font.
FontValues StoredFontValues(HFONT font);

// A history list of the main window, and how many of its registry values a
// start reads (0: up to the first missing one, without bound).
struct HistoryOption {
    const wchar_t* registryPrefix;
    VSortedStringLinkedList MainDialog::*list;
    int readLimit;
};
extern const HistoryOption kHistoryOptions[];
extern const size_t kHistoryOptionCount;
constexpr int kHistoryEntriesStored = 10;
constexpr int kOmitEntriesRead = 255;

// prefix followed by the index in decimal ("MRUFav3", "omit0", "image4").
std::wstring IndexedName(const wchar_t* prefix, int index);

// The default of a text option; folder is the input folder (for FolderName).
VString TextDefaultValue(const TextDefault& fallback, const VString& folder);

// Adds text at the end of a history list unless it is empty or already
// there (compared without case).
void AddToHistory(VSortedStringLinkedList& list, const wchar_t* text);

// --- settings-file values ------------------------------------------------

// "(null)" in any case: the written form of an empty text.
bool IsNullWord(const wchar_t* value);
// Leading white space, an optional sign, then decimal digits up to the first
// other character; 0 without digits or for an empty value. Digits beyond
// 32 bits wrap around, so a value written unsigned reads back unchanged.
int32_t SettingsNumber(const wchar_t* value);
// The bytes of a settings file: ISO 8859-1 when every character fits in one
// byte, else UTF-8 after a byte-order mark.
std::string SettingsFileBytes(const std::wstring& text);
