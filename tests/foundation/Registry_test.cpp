/*
 * Tests how VRegistry reads string values and how it deletes a key tree, using a real key under
 * HKEY_CURRENT_USER for each test. SetUp creates the key and stores its handle straight into
 * registry.key, and TearDown closes and deletes the key, so each test starts empty. Raw values are
 * written with RegSetValueExW in exact byte layouts. ExpectReads runs a table of them through a
 * chosen reader and checks both the returned pointer and what the output text holds afterwards.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Registry.h"
#include "TestSupport.h"

namespace {

// Opens the path afresh and closes the handle at once, so checking a deletion leaves no key open.
bool KeyExists(const std::wstring& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// One table row: the raw type and bytes to store, whether the reader should return non-null, and
// the text expected in the output either way.
struct RawValue {
    const char* label;
    DWORD type;
    std::vector<BYTE> data;
    bool readable;          // a non-null answer
    const wchar_t* text;    // the text afterwards ("before" when untouched)
};

class RegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        path = TestRegistryKeyPath(L"F3Registry");
        // The reads in every test go through this handle; the ASSERT stops SetUp when the key
        // cannot be created.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &registry.key, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        RegCloseKey(registry.key);
        // Nulling the handle after closing it keeps the fixture's VRegistry from holding a closed
        // key.
        registry.key = nullptr;
        DeleteTestRegistryKey(path);
    }
    void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD bytes)
    {
        ASSERT_EQ(RegSetValueExW(registry.key, name, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
    }

    using Reader = const wchar_t* (VRegistry::*)(const wchar_t*, VString&) const;
    // Stores each case as value "v" and reads it back into a text that held
    // "before".
    template <size_t count>
    void ExpectReads(const RawValue (&cases)[count], Reader read);

    std::wstring path;
    VRegistry registry;
};

template <size_t count>
void RegistryTest::ExpectReads(const RawValue (&cases)[count], Reader read)
{
    for (const RawValue& c : cases) {
        SCOPED_TRACE(c.label);
        // Every row overwrites the same value "v", so each read sees only that row's bytes.
        SetRaw(L"v", c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
        // Starting from "before" shows whether a failed read leaves the text as it was or empties
        // it.
        VString out(L"before");
        const wchar_t* result = (registry.*read)(L"v", out);
        if (c.readable) {
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(std::wstring(result), c.text);
        } else {
            EXPECT_EQ(result, nullptr);
        }
        // Checked in both branches: unreadable rows expect "before" when untouched, or "" when the
        // reader empties the text.
        EXPECT_EQ(std::wstring(out.String()), c.text);
    }
}

// UTF-16 units without a terminator, then extraBytes zero bytes; Bytes(L"abc", 2) gives 6 text
// bytes plus one zero unit, 8 bytes in all.
std::vector<BYTE> Bytes(const std::wstring& text, size_t extraBytes)
{
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(text.c_str()),
                            reinterpret_cast<const BYTE*>(text.c_str()) + text.size() * sizeof(wchar_t));
    bytes.resize(bytes.size() + extraBytes, 0);
    return bytes;
}

}  // namespace

TEST_F(RegistryTest, ReadStringTakesDataUpToFirstZeroAlwaysTerminated)
{
    // 1023 units plus a terminator and 1024 units without one both take 2048 bytes and read fine;
    // 1024 units plus a terminator take 2050 bytes and are rejected.
    const std::wstring units1023(1023, L'x');
    const std::wstring units1024(1024, L'y');
    std::vector<BYTE> odd = Bytes(L"abc", 0);
    // Seven bytes: the stray last byte is no whole unit, and the read still gives "abc".
    odd.push_back('Q');  // half a unit
    const RawValue cases[] = {
        {"terminated", REG_SZ, Bytes(L"abc", 2), true, L"abc"},
        {"no terminator", REG_SZ, Bytes(L"abc", 0), true, L"abc"},
        {"odd length", REG_SZ, odd, true, L"abc"},
        {"inner zero", REG_SZ, Bytes(std::wstring(L"ab\0cd", 5), 4), true, L"ab"},
        {"expandable text, not expanded", REG_EXPAND_SZ, Bytes(L"%TEMP%\\x", 2), true, L"%TEMP%\\x"},
        {"a number is no text", REG_DWORD, {0x41, 0x00, 0x42, 0x00}, false, L"before"},
        {"a list is no text", REG_MULTI_SZ, Bytes(L"ab", 4), false, L"before"},
        {"bytes are no text", REG_BINARY, Bytes(L"ab", 2), false, L"before"},
        {"1023 units and terminator", REG_SZ, Bytes(units1023, 2), true, units1023.c_str()},
        {"1024 units, no terminator", REG_SZ, Bytes(units1024, 0), true, units1024.c_str()},
        {"longer than the buffer", REG_SZ, Bytes(units1024, 2), false, L"before"},
    };
    ExpectReads(cases, &VRegistry::ReadString);
}

TEST_F(RegistryTest, ReadWholeStringHasNoLengthLimit)
{
    const std::wstring units5000(5000, L'z');
    std::vector<BYTE> odd = Bytes(units5000, 0);
    odd.push_back('Q');  // half a unit
    // An empty or dataless value returns null yet empties the text, while a wrong type leaves
    // "before".
    const RawValue cases[] = {
        {"long, terminated", REG_SZ, Bytes(units5000, 2), true, units5000.c_str()},
        {"long, no terminator", REG_SZ, Bytes(units5000, 0), true, units5000.c_str()},
        {"long, odd length", REG_SZ, odd, true, units5000.c_str()},
        {"short", REG_SZ, Bytes(L"abc", 2), true, L"abc"},
        {"inner zero", REG_SZ, Bytes(std::wstring(L"ab\0cd", 5), 4), true, L"ab"},
        {"expandable text", REG_EXPAND_SZ, Bytes(units5000, 2), true, units5000.c_str()},
        {"a number is no text", REG_DWORD, {0x41, 0x00, 0x42, 0x00}, false, L"before"},
        {"a long list is no text", REG_MULTI_SZ, Bytes(units5000, 4), false, L"before"},
        {"empty", REG_SZ, Bytes(L"", 2), false, L""},
        {"no data", REG_SZ, {}, false, L""},
    };
    ExpectReads(cases, &VRegistry::ReadWholeString);

    VString out(L"before");
    EXPECT_EQ(registry.ReadWholeString(L"missing", out), nullptr);
    // A VRegistry never given a key fails and leaves the output as it was.
    VRegistry closed;
    EXPECT_EQ(closed.ReadWholeString(L"v", out), nullptr);
    EXPECT_EQ(std::wstring(out.String()), L"before");
}

TEST_F(RegistryTest, EmptyMissingAndNoKey)
{
    const wchar_t empty[] = L"";
    SetRaw(L"empty", REG_SZ, empty, sizeof empty);
    SetRaw(L"nodata", REG_SZ, nullptr, 0);
    // A null name sets the key's default value; 16 bytes are the seven units of "default" plus the
    // terminator.
    SetRaw(nullptr, REG_SZ, L"default", 16);

    VString out(L"before");
    EXPECT_EQ(registry.ReadString(L"missing", out), nullptr);
    EXPECT_EQ(std::wstring(out.String()), L"before");

    EXPECT_EQ(registry.ReadString(L"empty", out), nullptr);
    EXPECT_TRUE(out.IsEmpty());

    // Reset so the next check shows a dataless value emptying the text again.
    out.Assign(L"before");
    EXPECT_EQ(registry.ReadString(L"nodata", out), nullptr);
    EXPECT_TRUE(out.IsEmpty());

    // A null name reads the default value set above.
    ASSERT_NE(registry.ReadString(nullptr, out), nullptr);
    EXPECT_EQ(std::wstring(out.String()), L"default");

    VRegistry closed;
    out.Assign(L"before");
    EXPECT_EQ(closed.ReadString(L"empty", out), nullptr);
    EXPECT_EQ(std::wstring(out.String()), L"before");
}

TEST_F(RegistryTest, DeleteKeyTreeRemovesNestedKeys)
{
    // Subkeys reach several levels deep, and each gets a value of 4 bytes ("x" and its
    // terminator), so the deleted keys are neither flat nor empty.
    const wchar_t* keys[] = {L"tree\\a", L"tree\\a\\a1", L"tree\\a\\a2", L"tree\\b", L"tree\\b\\b1\\deep"};
    for (const wchar_t* sub : keys) {
        HKEY created = nullptr;
        ASSERT_EQ(RegCreateKeyExW(registry.key, sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(created, L"value", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
        RegCloseKey(created);
    }
    EXPECT_TRUE(VRegistry::DeleteKeyTree(registry.key, L"tree"));
    EXPECT_FALSE(KeyExists(path + L"\\tree"));
    // Only the subtree goes; the test key itself remains.
    EXPECT_TRUE(KeyExists(path));
}

TEST_F(RegistryTest, DeleteKeyTreeOfMissingKeyAndBadArguments)
{
    // A subkey that never existed still counts as success, while a null key or a null subkey name
    // fails.
    EXPECT_TRUE(VRegistry::DeleteKeyTree(registry.key, L"never"));
    EXPECT_FALSE(KeyExists(path + L"\\never"));
    EXPECT_FALSE(VRegistry::DeleteKeyTree(nullptr, L"never"));
    EXPECT_FALSE(VRegistry::DeleteKeyTree(registry.key, nullptr));
}
