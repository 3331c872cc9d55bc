/*
 * Checks the module accessors, the version-info reader, the resource-string loader and raw
 * resource locking against resources the test program is expected to carry. Resource lookups that
 * name no module follow whatever SetAppResources last set. For that reason the first test puts the
 * own module back before it ends.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AppModule.h"
#include "ModuleResources.h"
#include "TestSupport.h"

namespace {

// An integer resource type passed in the pointer-sized type slot, so lookups match the embedded
// script by numeric type rather than by a type name.
const wchar_t* const kRtHtml = MAKEINTRESOURCEW(23);

}  // namespace

TEST(AppModule, DefaultsToOwnModuleAndCanBeReplaced)
{
    HINSTANCE own = GetModuleHandleW(nullptr);
    EXPECT_EQ(GetAppInstance(), own);
    EXPECT_EQ(GetAppResources(), own);

    // kernel32.dll is loaded in every process and does not carry BGTEST.JS, so it serves as a
    // resource module where the lookup must miss.
    HINSTANCE kernel = GetModuleHandleW(L"kernel32.dll");
    SetAppResources(kernel);
    EXPECT_EQ(GetAppResources(), kernel);
    EXPECT_EQ(GetAppInstance(), own);
    // Lookups with no module now go to the replaced resource module.
    EXPECT_EQ(LockModuleResource(kRtHtml, L"BGTEST.JS"), nullptr);
    // A null module is not stored: both getters fall back to the program's own handle, and the
    // script is found again.
    SetAppResources(nullptr);
    EXPECT_EQ(GetAppResources(), own);
    EXPECT_NE(LockModuleResource(kRtHtml, L"BGTEST.JS"), nullptr);

    SetAppInstance(nullptr);
    EXPECT_EQ(GetAppInstance(), own);
}

TEST(VersionInfo, ReadsEntriesOfFirstTranslation)
{
    VVersionInfo info;
    EXPECT_EQ(info.GetString(L"ProductName"), nullptr);  // nothing loaded yet

    ASSERT_TRUE(info.Load(ProgramPath().c_str()));
    // The prefix is built from the first translation's language and code page. Each GetString name
    // is appended to it.
    EXPECT_STREQ(info.queryPrefix.String(), L"\\StringFileInfo\\040904b0\\");
    struct Entry {
        const wchar_t* name;
        const wchar_t* text;  // null: missing or empty
    } entries[] = {
        {L"ProductName", L"Brambleleaf Test"},
        {L"ProductVersion", L"1.2.3"},
        {L"InternalName", L"bgtest"},
        {L"LegalCopyright", nullptr},
        {L"NoSuchEntry", nullptr},
    };
    for (const Entry& e : entries) {
        const wchar_t* text = info.GetString(e.name);
        // A null expected text covers both a key the block lacks and one whose value is empty.
        if (e.text) {
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, e.text);
        } else {
            EXPECT_EQ(text, nullptr);
        }
    }

    // A failed load forgets the block loaded before.
    EXPECT_FALSE(info.Load(L"C:\\no such folder\\nothing.exe"));
    EXPECT_EQ(info.GetString(L"ProductName"), nullptr);
    EXPECT_FALSE(info.Load(nullptr));
}

TEST(ResourceString, LoadsKeepsOnMissAndFreesOnZero)
{
    VResourceString text;
    ASSERT_NE(text.Load(61001), nullptr);
    EXPECT_STREQ(text.Text(), L"Brambleleaf test string");

    // A miss returns null but keeps the text from the previous successful load.
    EXPECT_EQ(text.Load(61999), nullptr);
    EXPECT_STREQ(text.Text(), L"Brambleleaf test string");

    ASSERT_NE(text.Load(61002, GetModuleHandleW(nullptr)), nullptr);
    EXPECT_STREQ(text.Text(), L"Second entry");

    // Id zero frees the held text rather than keeping it, so Text() becomes null.
    EXPECT_EQ(text.Load(0), nullptr);
    EXPECT_EQ(text.Text(), nullptr);
}

TEST(ModuleResource, LocksBytesByTypeAndName)
{
    // The size is seeded with a nonzero value so a miss visibly resets it to zero.
    DWORD size = 123;
    const void* bytes = LockModuleResource(kRtHtml, L"bgtest.js", &size);  // names ignore case
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(size, 11u);
    EXPECT_EQ(std::memcmp(bytes, "alert(1);\r\n", 11), 0);
    // LoadModuleResource takes the module explicitly and accepts a null size pointer.
    EXPECT_NE(LoadModuleResource(kRtHtml, L"BGTEST.JS", nullptr, GetModuleHandleW(nullptr)), nullptr);

    const struct {
        const char* label;
        const wchar_t* type;
        const wchar_t* name;
    } misses[] = {
        {"missing name", kRtHtml, L"missing.js"},
        {"empty resource", kRtHtml, L"BGEMPTY.JS"},
        {"wrong type", MAKEINTRESOURCEW(10), L"BGTEST.JS"},
        {"null type", nullptr, L"BGTEST.JS"},
        {"null name", kRtHtml, nullptr},
    };
    for (const auto& m : misses) {
        SCOPED_TRACE(m.label);
        size = 123;
        EXPECT_EQ(LockModuleResource(m.type, m.name, &size), nullptr);
        EXPECT_EQ(size, 0u);
    }
    EXPECT_EQ(LockModuleResource(kRtHtml, L"missing.js"), nullptr);  // no size wanted
}
