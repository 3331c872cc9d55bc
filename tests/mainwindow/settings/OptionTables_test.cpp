// The option tables hold together, and the value conversions of settings
// files.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cwchar>
#include <set>
#include <string>

#include "OptionTables.h"
#include "Path.h"
#include "TestSupport.h"

namespace {

struct CaseInsensitiveLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
};

// Adds the name; fails the test when the store already has it in any case
// (the registry and the settings reader compare names without case).
void ExpectNewName(std::set<std::wstring, CaseInsensitiveLess>& names, const wchar_t* name, const char* store)
{
    EXPECT_TRUE(names.insert(name).second) << store << " name twice: " << Utf8(name);
}

}  // namespace

TEST(OptionTablesTest, EveryNameIsUniqueAndEveryKeyIsWritten)
{
    std::set<std::wstring, CaseInsensitiveLess> registryNames;
    std::set<std::wstring, CaseInsensitiveLess> settingsKeys;
    auto addRow = [&](const wchar_t* registryName, const wchar_t* settingsKey) {
        ExpectNewName(registryNames, registryName, "registry");
        ExpectNewName(settingsKeys, settingsKey, "settings");
    };
    for (size_t i = 0; i < kTextOptionCount; ++i)
        addRow(kTextOptions[i].registryName, kTextOptions[i].settingsKey);
    for (size_t i = 0; i < kFlagOptionCount; ++i)
        addRow(kFlagOptions[i].registryName, kFlagOptions[i].settingsKey);
    for (size_t i = 0; i < kColourOptionCount; ++i)
        addRow(kColourOptions[i].registryName, kColourOptions[i].settingsKey);
    for (size_t i = 0; i < kFontOptionCount; ++i)
        addRow(kFontOptions[i].name, kFontOptions[i].name);

    // The writer's order names each key once: every row, plus "auto",
    // "omit" and "image", which no row has.
    std::set<std::wstring, CaseInsensitiveLess> written;
    for (size_t i = 0; i < kSettingsFileOrderCount; ++i)
        ExpectNewName(written, kSettingsFileOrder[i], "writer");
    std::set<std::wstring, CaseInsensitiveLess> expected = settingsKeys;
    expected.insert({L"auto", L"omit", L"image"});
    EXPECT_EQ(written, expected);
}

TEST(OptionTablesTest, SettingsNumbers)
{
    const struct {
        const wchar_t* text;
        int32_t number;
    } cases[] = {
        {L"", 0},           {nullptr, 0},        {L"255", 255},
        {L"  42", 42},      {L"\t-7", -7},       {L"+8", 8},
        {L"12abc", 12},     {L"abc", 0},         {L"-", 0},
        {L"16777215", 16777215},                 {L"2147483647", 2147483647},
        // Written unsigned, read back as the same 32 bits.
        {L"4294967286", -10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsNumber(c.text), c.number) << Utf8(c.text ? c.text : L"(none)");
}

TEST(OptionTablesTest, NullWord)
{
    for (const wchar_t* word : {L"(null)", L"(NULL)", L"(Null)"})
        EXPECT_TRUE(IsNullWord(word)) << Utf8(word);
    for (const wchar_t* word : {L"null", L"(null) x", L"", L"()"})
        EXPECT_FALSE(IsNullWord(word)) << Utf8(word);
    EXPECT_FALSE(IsNullWord(nullptr));
}

TEST(OptionTablesTest, FileBytesAreLatin1UnlessATextNeedsMore)
{
    EXPECT_EQ(SettingsFileBytes(L"caf\u00e9=\u00ff\r\n"), std::string("caf\xE9=\xFF\r\n"));
    // One character beyond U+00FF turns the whole file into UTF-8.
    EXPECT_EQ(SettingsFileBytes(L"caf\u00e9=\u0416"), std::string("\xEF\xBB\xBF" "caf\xC3\xA9=\xD0\x96"));
    EXPECT_EQ(SettingsFileBytes(L"x=\U0001F600"), std::string("\xEF\xBB\xBF" "x=\xF0\x9F\x98\x80"));
}

TEST(OptionTablesTest, TextDefaults)
{
    const VString favorites(L"C:\\Users\\Ann\\Favorites");
    EXPECT_STREQ(TextDefaultValue({TextSource::FolderName, L""}, favorites).String(), L"Favorites");
    EXPECT_STREQ(TextDefaultValue({TextSource::FolderName, L""}, VString(L"C:\\Links\\")).String(), L"");
    EXPECT_STREQ(TextDefaultValue({TextSource::FolderName, L""}, VString(L"nofolder")).String(), L"");
    EXPECT_STREQ(TextDefaultValue({TextSource::Literal, L"icons"}, favorites).String(), L"icons");
    // The Documents folder as the shell gives it, with or without a
    // trailing "\" (Wine's has one), and one "\" before the name.
    std::wstring documents = WorkWithSpecialFolder(CSIDL_PERSONAL).String();
    ASSERT_FALSE(documents.empty());
    if (documents.back() == L'\\')
        documents.pop_back();
    EXPECT_EQ(std::wstring(TextDefaultValue({TextSource::DocumentsPage, L""}, favorites).String()),
              documents + L"\\Brambleleaf.htm");
}
