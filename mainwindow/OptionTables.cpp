/*
 * Holds the main window's options as tables, one row per option, together with the helpers that
 * turn a row's default, a picture, a number or a whole text into the form a store keeps. The
 * registry code and the settings-file code both loop over these arrays, and each count is taken
 * with sizeof so that a new row is picked up by every loop. SettingsFileKeys builds its key list
 * once, on its first call, and keeps it for the rest of the run. The only order rule inside the
 * tables is that FavPath must come before Title, because Title's Load Defaults value is taken from
 * it.
 */
#include "OptionTables.h"

#include <shlobj.h>

#include <cwchar>
#include <memory>
#include <vector>

#include "ConfigurationFile.h"
#include "Drawing.h"
#include "MainDialog.h"
#include "Path.h"
#include "Process.h"

namespace {

// A default that is the row's own text.
constexpr TextDefault Literal(const wchar_t* text)
{
    return {TextSource::Literal, text};
}
// A default worked out by TextDefaultValue from the source. The empty text is never returned,
// because only Literal falls through to fallback.text.
constexpr TextDefault From(TextSource source)
{
    return {source, L""};
}

}  // namespace

// The columns are the registry name, settings key, field, registry default, Load Defaults default,
// empty form and isPath. Title's registry default is empty, while Load Defaults takes the last
// folder name from FavPath, the row above it.
const TextOption kTextOptions[] = {
    {L"FavPath", L"root", &PageOptions::favPath, From(TextSource::FavoritesFolder), From(TextSource::FavoritesFolder),
     EmptyText::NullWord, true},
    {L"SavePath", L"output", &PageOptions::savePath, From(TextSource::DocumentsPage), From(TextSource::DocumentsPage),
     EmptyText::NullWord, true},
    {L"IconPath", L"icons", &PageOptions::iconPath, Literal(L"icons"), Literal(L"icons"), EmptyText::NullWord, true},
    {L"Title", L"title", &PageOptions::title, Literal(L""), From(TextSource::FolderName), EmptyText::NullWord},
    {L"Target", L"target", &PageOptions::target, Literal(L""), Literal(L""), EmptyText::Omitted},
    {L"fileTypes", L"filetypes", &PageOptions::fileTypes, Literal(L"*"), Literal(L"*"), EmptyText::NullWord},
    {L"animation", L"animation", &PageOptions::animation, Literal(L"Folder"), Literal(L"Folder"), EmptyText::NullWord},
    {L"omitPattern", L"omitpattern", &PageOptions::omitPattern, Literal(L""), Literal(L""), EmptyText::Omitted},
    {L"BGImage", L"BGImage", &PageOptions::bgImage, Literal(L""), Literal(L""), EmptyText::OmittedRaw, true},
    {L"BGRepeat", L"BGRepeat", &PageOptions::bgRepeat, Literal(L""), Literal(L""), EmptyText::OmittedRaw},
};
const size_t kTextOptionCount = sizeof(kTextOptions) / sizeof(kTextOptions[0]);

// The registry and Load Defaults disagree on the three Details flags: a
// first start shows them, Load Defaults clears them.
const FlagOption kFlagOptions[] = {
    {L"foldersFirst", L"foldersfirst", &PageOptions::foldersFirst, true, true},
    {L"sortedOutput", L"sortedoutput", &PageOptions::sortedOutput, true, true},
    {L"includeURL", L"includeurl", &PageOptions::includeURL, false, false},
    {L"includeAllFiles", L"includeall", &PageOptions::includeAllFiles, false, false},
    {L"incSubFolders", L"incsubfolders", &PageOptions::incSubFolders, true, true},
    {L"includeHidden", L"includehidden", &PageOptions::includeHidden, false, false},
    {L"includealttext", L"includealttext", &PageOptions::incAltText, true, true},
    {L"suppressLinks", L"suppressLinks", &PageOptions::suppressLinks, false, false},
    {L"includeCredits", L"includeCredits", &PageOptions::includeCredits, true, true},
    {L"expandAll", L"expandall", &PageOptions::expandAll, true, true},
    {L"twocolumn", L"twocolumn", &PageOptions::twoColumn, false, false},
    {L"toplink", L"toplink", &PageOptions::topLink, false, false},
    {L"showExtension", L"showExtension", &PageOptions::showExtension, true, false},
    {L"showFileSize", L"showFileSize", &PageOptions::showFileSize, true, false},
    {L"showFileDate", L"showFileDate", &PageOptions::showFileDate, true, false},
    {L"showFileTime", L"showFileTime", &PageOptions::showFileTime, false, false},
    {L"showFileName", L"showFileNAme", &PageOptions::showFileName, true, true},
    {L"textOnly", L"textOnly", &PageOptions::textOnly, false, false},
    {L"relativeLinks", L"relativelinks", &PageOptions::relativeLinks, false, false},
    {L"fixBGImage", L"fixBGImage", &PageOptions::fixBGImage, false, false},
    {L"overrideImage", L"overrideImage", &PageOptions::overrideImage, false, false},
};
const size_t kFlagOptionCount = sizeof(kFlagOptions) / sizeof(kFlagOptions[0]);

// RGB packs red into the low byte, so the link colour RGB(0, 0, 255) is stored as the number
// 0x00FF0000.
const ColourOption kColourOptions[] = {
    {L"BkColour", L"bkcolour", &PageOptions::bkColour, RGB(255, 255, 255)},
    {L"TextColour", L"textcolour", &PageOptions::textColour, RGB(0, 0, 0)},
    {L"LinkColour", L"linkcolour", &PageOptions::linkColour, RGB(0, 0, 255)},
    {L"ActiveColour", L"activecolour", &PageOptions::activeColour, RGB(128, 0, 128)},
    {L"VisitColour", L"visitcolour", &PageOptions::visitColour, RGB(255, 255, 0)},
};
const size_t kColourOptionCount = sizeof(kColourOptions) / sizeof(kColourOptions[0]);

const wchar_t kAutoKey[] = L"auto";
const wchar_t kOmitKey[] = L"omit";
const wchar_t kPictureKey[] = L"image";

// The background picture's three keys stand with the other Colours-page
// options, before the colours.
const wchar_t* const kSettingsFileOrder[] = {
    kAutoKey, L"root", L"output", L"icons", L"foldersfirst", L"sortedoutput", L"includeurl", L"includeall",
    L"incsubfolders", L"includehidden", L"includealttext", L"suppressLinks", L"includeCredits", L"expandall",
    L"twocolumn", L"toplink", L"showExtension", L"showFileSize", L"showFileDate", L"showFileTime",
    L"showFileNAme", L"textOnly", L"title", L"target", L"filetypes", L"animation", L"relativelinks",
    L"omitpattern", L"BGImage", L"fixBGImage", L"BGRepeat", L"bkcolour", L"textcolour", L"linkcolour",
    L"activecolour", L"visitcolour", L"Font", L"FontSize", L"FontWeight", L"FontAttr", kOmitKey,
    L"overrideImage", kPictureKey,
};
// The keys here are written out again as literals, so a settings key renamed in a table must be
// renamed here too, exactly as spelled, or the writer will not find its line.
const size_t kSettingsFileOrderCount = sizeof(kSettingsFileOrder) / sizeof(kSettingsFileOrder[0]);

// Five lists read at most kHistoryEntriesStored numbered values, skipping gaps. The target list
// has limit 0 and reads until its first empty value. The writer still stores at most
// kHistoryEntriesStored entries of every list.
const HistoryOption kHistoryOptions[] = {
    {L"MRUFav", &MainDialog::favHistory, kHistoryEntriesStored},
    {L"MRUSav", &MainDialog::saveHistory, kHistoryEntriesStored},
    {L"MRUIco", &MainDialog::iconHistory, kHistoryEntriesStored},
    {L"MRUBGI", &MainDialog::bgImageHistory, kHistoryEntriesStored},
    {L"MRUTitle", &MainDialog::titleHistory, kHistoryEntriesStored},
    {L"MRUTarget", &MainDialog::targetHistory, 0},
};
const size_t kHistoryOptionCount = sizeof(kHistoryOptions) / sizeof(kHistoryOptions[0]);

// The face row has a null number, so the loops over these rows read and write it as text. Both
// defaults differ only in FontSize: 10 in the registry, 0 in a settings file.
const FontOption kFontOptions[] = {
    {L"Font", nullptr, 0, 0},
    // A file without a size gives 0, which the page font takes as its default size.
    {L"FontSize", &FontValues::points, 10, 0},
    {L"FontWeight", &FontValues::weight, 400, 400},
    {L"FontAttr", &FontValues::attributes, 0, 0},
};
const size_t kFontOptionCount = sizeof(kFontOptions) / sizeof(kFontOptions[0]);
const wchar_t kDefaultFontFace[] = L"Arial";

// The list holds the text keys, flag keys, colour keys and font names in table order, then auto,
// omit and image, then a null name that ends it. The static vector is filled once on the first
// call and never changed afterwards, so the returned pointer stays valid.
const KeptKey* SettingsFileKeys()
{
    static const std::vector<KeptKey> keys = [] {
        std::vector<KeptKey> all;
        for (size_t i = 0; i < kTextOptionCount; ++i)
            all.push_back({kTextOptions[i].settingsKey});
        for (size_t i = 0; i < kFlagOptionCount; ++i)
            all.push_back({kFlagOptions[i].settingsKey});
        for (size_t i = 0; i < kColourOptionCount; ++i)
            all.push_back({kColourOptions[i].settingsKey});
        for (size_t i = 0; i < kFontOptionCount; ++i)
            all.push_back({kFontOptions[i].name});
        all.push_back({kAutoKey});
        all.push_back({kOmitKey, true, false, true});
        all.push_back({kPictureKey, false, true});
        all.push_back({nullptr});
        return all;
    }();
    return keys.data();
}

// Starts from the zero members of FontValues and sets the face to Arial, then copies each numbered
// row's registry default: 10 points, weight 400, no attributes.
FontValues DefaultFontValues()
{
    FontValues values;
    values.face = kDefaultFontFace;
    for (size_t i = 0; i < kFontOptionCount; ++i) {
        if (kFontOptions[i].number)
            values.*kFontOptions[i].number = kFontOptions[i].registryDefault;
    }
    return values;
}

// Begins from the defaults, so a null handle or a failed GetObjectW returns the defaults
// unchanged.
FontValues StoredFontValues(HFONT font)
{
    FontValues values = DefaultFontValues();
    LOGFONTW description{};
    if (!font || GetObjectW(font, sizeof(description), &description) == 0)
        return values;
    values.face = description.lfFaceName;
    const int pixelsPerInch = DisplayPixelsPerInch();
    // lfHeight is negative for a character height. At 96 pixels per inch, -13 gives MulDiv(-13,
    // 72, 96), which is -9.75 rounded to -10, and negating that stores 10 points.
    values.points = pixelsPerInch > 0 ? -MulDiv(description.lfHeight, 72, pixelsPerInch) : 10;
    values.weight = description.lfWeight;
    // Only three LOGFONT bytes become bits. Boldness is carried by the weight copied above.
    values.attributes = static_cast<int32_t>((description.lfItalic ? VFont::Italic : 0u) |
                                             (description.lfUnderline ? VFont::Underline : 0u) |
                                             (description.lfStrikeOut ? VFont::StrikeOut : 0u));
    return values;
}

// PictureName(4) gives "image4", the first file-type picture.
std::wstring PictureName(int number)
{
    return IndexedName(kPictureKey, number);
}

// Parse is given a writable buffer, so the text is copied into one first. The tail is remembered
// before parsing, so only the pairs Parse appends have their quotes taken off. When the list was
// empty, last is null and the walk starts at head.
void AddFileTypePicture(VCommandParameterPairList& pictures, const VString& text)
{
    // No prefix and no delimiter: the whole text is one token, cut at its first ";".
    const VCommandParseMap split(0, L';', 0);
    std::wstring writable(text.String() ? text.String() : L"");
    VLinkedListItem* last = pictures.tail;
    split.Parse(&writable[0], &pictures);
    for (VLinkedListItem* added = last ? last->next : pictures.head; added; added = added->next) {
        VString& picture = static_cast<VCommandParameterPair*>(added)->value;
        picture = WithoutQuotes(picture.Buffer());
    }
}

// The inverse of AddFileTypePicture: the type, a ";", and the picture quoted where needed, so
// blanks at its ends survive being read back.
std::wstring FileTypePictureText(const VCommandParameterPair& pair)
{
    return std::wstring(pair.String()) + L";" + QuotedIfTrimmed(pair.value).String();
}

// No padding is added: index 10 gives "MRUFav10".
std::wstring IndexedName(const wchar_t* prefix, int index)
{
    return std::wstring(prefix) + std::to_wstring(index);
}

// Each non-Literal source returns its own value from inside the switch. For FolderName,
// "C:\Pages\Holiday" gives "Holiday", and a folder with no backslash gives an empty title.
VString TextDefaultValue(const TextDefault& fallback, const VString& folder)
{
    switch (fallback.source) {
    case TextSource::FavoritesFolder:
        return WorkWithSpecialFolder(CSIDL_FAVORITES);
    case TextSource::DocumentsPage: {
        // Wine's Documents path ends in "\": the page still gets only one.
        const VString documents = WorkWithSpecialFolder(CSIDL_PERSONAL);
        // Without a Documents folder, the page becomes "\Brambleleaf.htm" at the root of the
        // current drive.
        return documents.IsEmpty() ? VString(L"\\Brambleleaf.htm") : JoinPath(documents.String(), L"Brambleleaf.htm");
    }
    case TextSource::FolderName: {
        const int32_t slash = folder.ReverseFindChar(L'\\', true);
        return slash < 0 ? VString() : folder.Mid(static_cast<uint32_t>(slash) + 1);
    }
    case TextSource::Literal:
        break;
    }
    return VString(fallback.text);
}

// The list owns the item only when Add succeeds. Otherwise the unique_ptr deletes it on return, so
// a refused entry does not leak.
void AddToHistory(VSortedStringLinkedList& list, const wchar_t* text)
{
    if (!text || !*text || list.Find(text))
        return;
    std::unique_ptr<VLinkedListStringItem> item(new VLinkedListStringItem(text));
    if (list.Add(item.get()))
        item.release();
}

// A null value is not the null word.
bool IsNullWord(const wchar_t* value)
{
    return value && _wcsicmp(value, L"(null)") == 0;
}

int32_t SettingsNumber(const wchar_t* value)
{
    if (!value)
        return 0;
    // Skips the space and the characters from tab to carriage return: tab, line feed, vertical
    // tab, form feed and carriage return.
    while (*value == L' ' || (*value >= L'\t' && *value <= L'\r'))
        ++value;
    const bool negative = *value == L'-';
    if (*value == L'-' || *value == L'+')
        ++value;
    // Accumulating in unsigned arithmetic makes overflow wrap instead of being undefined.
    // "4294967295" gives 0xFFFFFFFF, which reads back as -1, and "-5" becomes 0u - 5, which is
    // also -5 as an int32_t.
    uint32_t number = 0;
    for (; *value >= L'0' && *value <= L'9'; ++value)
        number = number * 10u + static_cast<uint32_t>(*value - L'0');
    return static_cast<int32_t>(negative ? 0u - number : number);
}

std::string SettingsFileBytes(const std::wstring& text)
{
    // Any unit above 0xFF rules out the one-byte form. Each remaining unit is then narrowed to one
    // char, giving its Latin-1 byte.
    bool oneByte = true;
    for (wchar_t unit : text)
        oneByte = oneByte && unit <= 0xFF;
    if (oneByte) {
        std::string latin1(text.begin(), text.end());
        // Without a mark, a line of 8-bit bytes that is all valid UTF-8
        // would be read back as other letters (an A with tilde and a
        // copyright sign, C3 A9, as one e with acute).
        if (!ReadsAsUtf8WithoutMark(latin1.data(), latin1.size()))
            return latin1;
    }
    const int units = static_cast<int>(text.size());
    // The first call only measures the UTF-8 length. The second writes the text after the three
    // mark bytes. If the measuring call fails, the result is the mark alone.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    std::string encoded("\xEF\xBB\xBF");
    encoded.resize(3 + static_cast<size_t>(bytes > 0 ? bytes : 0));
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), units, &encoded[3], bytes, nullptr, nullptr);
    return encoded;
}
