// The main window's options as data: one row per option with its registry
// name, its settings-file key, its field of PageOptions (the main window's
// options and a job's alike) and its two defaults (the registry's,
// for a value the registry lacks, and Load Defaults'). The registry, the
// defaults, the settings writer, the settings loader and Save each walk
// these rows, so an option added here reaches every store and the job. Also what both stores share beyond the
// rows (the font's keys, the pictures' names and texts) and the value
// conversions of settings files. No window code here.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "LinkedList.h"
#include "PairList.h"
#include "VString.h"

class MainDialog;
struct PageOptions;
struct KeptKey;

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
    VString PageOptions::*field;
    TextDefault registryDefault;
    TextDefault loadDefault;
    EmptyText emptyForm;
    // A path: one pair of quotes around it is taken off wherever it is read.
    bool isPath = false;
};

struct FlagOption {
    const wchar_t* registryName;
    const wchar_t* settingsKey;
    bool PageOptions::*field;
    bool registryDefault;
    bool loadDefault;
};

// Colours have one default for both stores.
struct ColourOption {
    const wchar_t* registryName;
    const wchar_t* settingsKey;
    COLORREF PageOptions::*field;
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

// The settings keys that are no row of the tables: the start-up's batch
// flag, one omitted folder per line, and the pictures' prefix (image0 to
// image3 the custom pictures, image4 on the file-type pictures).
extern const wchar_t kAutoKey[];
extern const wchar_t kOmitKey[];
extern const wchar_t kPictureKey[];

// The settings writer's key order. Besides the keys of the tables: "auto",
// "omit" (one line per omitted folder) and "image" (the custom and
// file-type pictures).
extern const wchar_t* const kSettingsFileOrder[];
extern const size_t kSettingsFileOrderCount;

// What a settings file is read for (the reader's kept keys, ending in a
// null name): every key the loader applies, made from the tables above,
// and "auto" for start-up. Each counts once, except "omit", kept on every
// line (the lines joined: a line feed between two entries); "image" stands
// for image0, image1, and so on.
const KeptKey* SettingsFileKeys();

// The page font as the stores keep it.
struct FontValues {
    std::wstring face;
    int32_t points = 0;
    int32_t attributes = 0;  // VFont bits; Bold only counts with weight 0
    int32_t weight = 0;
};

// The page font's four keys, each one name for the registry value and the
// settings key, in the order both stores write them. The face's row has no
// number; its default is kDefaultFontFace in every store.
struct FontOption {
    const wchar_t* name;
    int32_t FontValues::*number;
    int32_t registryDefault;  // also Load Defaults'
    int32_t settingsDefault;  // for a settings file without the key
};
extern const FontOption kFontOptions[];
extern const size_t kFontOptionCount;
extern const wchar_t kDefaultFontFace[];

// The font of a registry without font values, which Load Defaults gives too.
FontValues DefaultFontValues();

// The values of a font to store: face, points at the display's pixels per
// inch (10 when the display cannot be asked), weight, and the italic,
// underline and strike-out bits. DefaultFontValues for a holder without
// a font.
FontValues StoredFontValues(HFONT font);

// --- pictures: the same names and texts in both stores ---------------------

// image0 to image3 are the custom pictures; the file-type pictures follow
// from image4.
constexpr int kCustomPictureCount = 4;
constexpr int kFirstFileTypePicture = kCustomPictureCount;

// "image" followed by the number.
std::wstring PictureName(int number);

// One stored file-type picture: the text cut at its first ";" into the type
// and the picture, both trimmed, the picture's path without the quotes
// around it, appended to the list; a text without a type adds no pair.
void AddFileTypePicture(VCommandParameterPairList& pictures, const VString& text);
// A pair as it is stored: "type;picture", the picture in quotes where
// blanks at its ends would be trimmed.
std::wstring FileTypePictureText(const VCommandParameterPair& pair);

// Appends the file-type pictures image4, image5, ... up to the first name
// the store does not have: read(name, text) gives the text a store holds
// under the name, false when it has none.
template <class Read>
void ReadFileTypePictures(VCommandParameterPairList& pictures, Read read)
{
    VString text;
    for (int n = kFirstFileTypePicture; read(PictureName(n).c_str(), text); ++n)
        AddFileTypePicture(pictures, text);
}
// Stores each pair with write(name, text), numbered from image4 in list order.
template <class Write>
void WriteFileTypePictures(const VCommandParameterPairList& pictures, Write write)
{
    int n = kFirstFileTypePicture;
    for (auto* item = pictures.head; item; item = item->next, ++n)
        write(PictureName(n).c_str(), FileTypePictureText(*static_cast<const VCommandParameterPair*>(item)));
}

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
// byte and the reader takes those bytes as 8-bit text, else UTF-8 after a
// byte-order mark.
std::string SettingsFileBytes(const std::wstring& text);
