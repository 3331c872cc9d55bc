/*
 * Checks the helpers in FileUtils.h: integer-to-text conversion, in-place case change, argument
 * access, file and folder checks, folder creation with parents, and copying and moving file
 * contents. Each FileUtilsTest gets its own ScratchFolder, and Path builds names inside it. Tests
 * set up disk state with WriteBytes or CreateDirectoryW, call the helper, then check the result
 * with ReadBytes, PathExists, IsDirectory or IsRegularFile. Most checks are tables of cases run in
 * a loop, with the failing value streamed into the message. Two tests depend on the host: one
 * needs a share made by MappedShare and the other needs an active WindowsPathLimit.
 */
#include "FileUtils.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "CiSkip.h"
#include "HostFiles.h"
#include "TestSupport.h"
#include "WindowsPathLimit.h"

namespace {

// Fixture that gives each test an empty scratch folder; every path the test makes comes from Path
// and so lies under root_.
class FileUtilsTest : public testing::Test {
protected:
    std::wstring Path(const std::wstring& relative) const { return scratch_.Path(relative); }

    ScratchFolder scratch_{L"bgFileUtils"};
    // Members are initialised in declaration order, so scratch_ must stay declared before root_,
    // which binds a reference to its Root(); swapping them would bind to an unbuilt object.
    const std::wstring& root_ = scratch_.Root();
};

// Builds long path parts, such as the 200-unit folder names and the 3000-unit name used to exceed
// path limits.
std::wstring Repeat(wchar_t ch, size_t count) { return std::wstring(count, ch); }

}  // namespace

// Signed cases go through IntToText after a cast to int32_t, Unsigned through UIntToText, and Raw
// through IntegerToText with an explicit sign flag. In radix 10 a negative value keeps its minus
// sign, but in another radix it prints its 32-bit pattern: -1 in radix 16 gives "ffffffff". Radix
// 0 and 99 both fall back to decimal.
TEST(FileUtilsNumbers, IntegerTexts)
{
    struct Case {
        enum Kind { Signed, Unsigned, Raw } kind;
        int64_t value;
        int radix;
        bool negative;  // only for Raw
        const wchar_t* expected;
    } cases[] = {
        {Case::Signed, -5, 10, false, L"-5"},
        {Case::Signed, INT_MIN, 10, false, L"-2147483648"},
        {Case::Signed, INT_MAX, 10, false, L"2147483647"},
        {Case::Signed, 0, 10, false, L"0"},
        {Case::Signed, 255, 16, false, L"ff"},
        {Case::Signed, -1, 16, false, L"ffffffff"},
        {Case::Signed, -1, 2, false, L"11111111111111111111111111111111"},
        {Case::Signed, 35, 36, false, L"z"},
        {Case::Signed, 1296, 36, false, L"100"},
        {Case::Signed, 100, 8, false, L"144"},
        {Case::Signed, 1000, 10, false, L"1000"},
        {Case::Signed, -42, 0, false, L"-42"},   // a bad radix is taken as 10
        {Case::Signed, 42, 99, false, L"42"},
        {Case::Unsigned, 4294967295LL, 10, false, L"4294967295"},
        {Case::Unsigned, 0, 2, false, L"0"},
        {Case::Unsigned, 10, 2, false, L"1010"},
        {Case::Unsigned, 3735928559LL, 16, false, L"deadbeef"},
        {Case::Raw, 4294967289LL, 10, true, L"-7"},  // the unsigned form of -7
        {Case::Raw, 0x80000000LL, 16, true, L"-80000000"},
    };
    // For Raw, 4294967289 with negative set is 2^32 - 7, so the digits are 7 after a minus sign.
    // 0x80000000 negated in 32 bits stays 0x80000000, giving "-80000000".
    for (const Case& c : cases) {
        wchar_t buffer[kIntTextBufferSize];
        // Filling the buffer with '#' first means a missing terminator or leftover digit shows up
        // as a string mismatch.
        wmemset(buffer, L'#', kIntTextBufferSize);
        wchar_t* result = nullptr;
        switch (c.kind) {
        case Case::Signed: result = IntToText(static_cast<int32_t>(c.value), buffer, c.radix); break;
        case Case::Unsigned: result = UIntToText(static_cast<uint32_t>(c.value), buffer, c.radix); break;
        case Case::Raw: result = IntegerToText(static_cast<uint32_t>(c.value), buffer, c.radix, c.negative); break;
        }
        // Each converter hands back the start of the caller's buffer, not a pointer into it.
        EXPECT_EQ(result, buffer);
        EXPECT_STREQ(buffer, c.expected) << "value " << c.value << " radix " << c.radix;
    }

    wchar_t buffer[kIntTextBufferSize];
    // LongToText and ULongToText take no radix here and produce decimal text.
    EXPECT_STREQ(LongToText(-12L, buffer), L"-12");
    EXPECT_STREQ(ULongToText(0UL, buffer), L"0");
    // With a null buffer the converters write nothing and answer null.
    EXPECT_EQ(IntToText(1, nullptr, 10), nullptr);
    EXPECT_EQ(UIntToText(1, nullptr, 10), nullptr);
}

// Only letters change; the space, digit and underscore pass through. Both functions return their
// argument, and return null for null.
TEST(FileUtilsNumbers, CaseInPlace)
{
    EXPECT_EQ(ToLowerInPlace(nullptr), nullptr);
    EXPECT_EQ(ToUpperInPlace(nullptr), nullptr);
    wchar_t text[] = L"ABC def 1_Z";
    EXPECT_EQ(ToLowerInPlace(text), text);
    EXPECT_STREQ(text, L"abc def 1_z");
    EXPECT_EQ(ToUpperInPlace(text), text);
    EXPECT_STREQ(text, L"ABC DEF 1_Z");
}

// Index 0 must exist, since the count is at least 1. Asking for index count or UINT_MAX must give
// null rather than read past the end.
TEST(FileUtilsArguments, CountAndBounds)
{
    const unsigned count = ArgumentCount();
    ASSERT_GE(count, 1u);
    EXPECT_NE(ArgumentAt(0), nullptr);
    EXPECT_EQ(ArgumentAt(count), nullptr);
    EXPECT_EQ(ArgumentAt(UINT_MAX), nullptr);
}

// FileMode answers 0 for a null or missing path and sets kFileModeDirectory for a folder;
// IsRegularFile is false for folders, missing paths and null.
TEST_F(FileUtilsTest, ModesOfFilesAndFolders)
{
    const std::wstring file = Path(L"plain.txt");
    ASSERT_TRUE(WriteBytes(file, "x"));

    EXPECT_EQ(FileMode(nullptr), 0);
    EXPECT_EQ(FileMode(Path(L"missing").c_str()), 0);
    EXPECT_TRUE(FileMode(root_.c_str()) & kFileModeDirectory);

    EXPECT_TRUE(IsRegularFile(file.c_str()));
    EXPECT_FALSE(IsRegularFile(root_.c_str()));
    EXPECT_FALSE(IsRegularFile(Path(L"missing").c_str()));
    EXPECT_FALSE(IsRegularFile(nullptr));

    // IsDirectory accepts a trailing backslash or slash, and the bare drive forms "C", "C:" and
    // "C:\\" as well as ".\\" and "./". An empty path, a file, a missing name and a 3000-unit name
    // all answer false.
    struct Case {
        std::wstring path;
        bool expected;
    } cases[] = {
        {root_, true},
        {root_ + L"\\", true},
        {root_ + L"/", true},
        {file, false},
        {Path(L"missing"), false},
        {L"", false},
        {L"C", true},
        {L"C:", true},
        {L"C:\\", true},
        {L".\\", true},
        {L"./", true},
        {L"C:\\" + Repeat(L'a', 3000), false},
    };
    // The message gives only the length, because the 3000-unit path would swamp the output.
    for (const Case& c : cases)
        EXPECT_EQ(IsDirectory(c.path.c_str()), c.expected) << "path length " << c.path.size();
    EXPECT_FALSE(IsDirectory(nullptr));

    // The caller's text is not changed by the trailing-separator test.
    std::wstring trailing = root_ + L"\\";
    IsDirectory(trailing.c_str());
    EXPECT_EQ(trailing, root_ + L"\\");
}

// Typed with any run of separators after it, a folder is that folder: a
// drive's, a share's and any other; a file so typed is still no folder.
TEST_F(FileUtilsTest, AnyRunOfTrailingSeparatorsNamesTheFolder)
{
    // MappedShare exposes root_ as a share; an empty Path() means no share could be made, and the
    // test then stops through SKIP_OR_FAIL_UNDER_CI.
    const std::wstring file = Path(L"plain.txt");
    ASSERT_TRUE(WriteBytes(file, "x"));
    MappedShare share(root_);
    if (share.Path().empty())
        SKIP_OR_FAIL_UNDER_CI("no share can be made here");
    // Runs of two or three separators, mixed slashes and backslashes included, still name the
    // folder. A file or a missing name with separators after it stays false.
    const struct {
        std::wstring path;
        bool folder;
    } cases[] = {
        {root_ + L"\\\\", true},
        {root_ + L"\\\\\\", true},
        {root_ + L"/\\/", true},
        {L"C:\\\\\\", true},
        {L"C:///", true},
        {share.Path(), true},
        {share.Path() + L"\\", true},
        {share.Path() + L"\\\\", true},
        {share.Path() + L"\\plain.txt\\\\", false},
        {file + L"\\\\\\", false},
        {Path(L"missing") + L"\\\\", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDirectory(c.path.c_str()), c.folder) << Utf8(c.path);
}

// A folder past MAX_PATH (and past the old 2,047-unit copy) is a folder,
// also where Windows takes it only in the "\\?\" form.
TEST_F(FileUtilsTest, LongFoldersAreFolders)
{
    // Eleven 200-unit folder levels under root_ come to more than 2200 units; the assertion below
    // holds the test to that length.
    const std::wstring folder = Path(Repeat(L'd', 200) + L"\\" + Repeat(L'e', 200) + L"\\" + Repeat(L'f', 200) + L"\\" +
                                     Repeat(L'g', 200) + L"\\" + Repeat(L'h', 200) + L"\\" + Repeat(L'i', 200) +
                                     L"\\" + Repeat(L'j', 200) + L"\\" + Repeat(L'k', 200) + L"\\" + Repeat(L'l', 200) +
                                     L"\\" + Repeat(L'm', 200) + L"\\" + Repeat(L'n', 200));
    ASSERT_GT(folder.size(), 2047u);
    // The folder and its file are made with the HostFiles helpers, since plain calls may not reach
    // paths this long.
    ASSERT_TRUE(MakeLongFolder(folder));
    ASSERT_TRUE(WriteLongFile(folder + L"\\file.txt", "x"));
    WindowsPathLimit limit;
    ASSERT_TRUE(limit.Active());
    for (const std::wstring& path : {folder, folder + L"\\", folder + L"/", L"\\\\?\\" + folder, L"\\??\\" + folder})
        EXPECT_TRUE(IsDirectory(path.c_str())) << path.size();
    EXPECT_FALSE(IsDirectory((folder + L"\\file.txt").c_str()));
    EXPECT_FALSE(IsDirectory((folder + L"\\missing").c_str()));
    // No path may have been refused under the active WindowsPathLimit during the checks above.
    EXPECT_TRUE(WindowsPathLimit::Refused().empty());
}

// A false second argument means the whole path is a folder to make, while true means it names a
// file and only its folders are made. The calls without it behave as folder paths: "x\\y\\" makes
// y.
TEST_F(FileUtilsTest, CreateDirectoryPathMakesParents)
{
    // "a" exists beforehand, so the call must step over an existing level before making "b" and
    // "c".
    ASSERT_TRUE(CreateDirectoryW(Path(L"a").c_str(), nullptr));
    const std::wstring deep = Path(L"a\\b\\c");
    EXPECT_TRUE(CreateDirectoryPath(deep.c_str(), false));
    EXPECT_TRUE(IsDirectory(Path(L"a\\b").c_str()));
    EXPECT_TRUE(IsDirectory(deep.c_str()));

    // Already there, and with a trailing backslash.
    EXPECT_TRUE(CreateDirectoryPath(deep.c_str()));
    EXPECT_TRUE(CreateDirectoryPath(Path(L"x\\y\\").c_str()));
    EXPECT_TRUE(IsDirectory(Path(L"x\\y").c_str()));

    // In a device form the folders are made below its drive.
    EXPECT_TRUE(CreateDirectoryPath((L"\\??\\" + Path(L"nt\\made\\")).c_str()));
    EXPECT_TRUE(IsDirectory(Path(L"nt\\made").c_str()));

    // Forward slashes count as separators.
    EXPECT_TRUE(CreateDirectoryPath((root_ + L"/fw/one").c_str()));
    EXPECT_TRUE(IsDirectory(Path(L"fw\\one").c_str()));

    // A file path creates only its folder.
    const std::wstring page = Path(L"site\\inner\\page.htm");
    EXPECT_TRUE(CreateDirectoryPath(page.c_str(), true));
    EXPECT_TRUE(IsDirectory(Path(L"site\\inner").c_str()));
    EXPECT_FALSE(PathExists(page));
    // A bare file name with no separator has no folder to make and still succeeds.
    EXPECT_TRUE(CreateDirectoryPath(L"page.htm", true));  // no folder to make
}

TEST_F(FileUtilsTest, CreateDirectoryPathRefusals)
{
    const std::wstring file = Path(L"taken");
    ASSERT_TRUE(WriteBytes(file, "data"));

    // A regular file with the folder's name means the folder cannot exist.
    EXPECT_FALSE(CreateDirectoryPath(file.c_str(), false));
    EXPECT_TRUE(IsRegularFile(file.c_str()));
    // A file in the middle of the path stops the work.
    EXPECT_FALSE(CreateDirectoryPath(Path(L"taken\\sub").c_str()));
    EXPECT_FALSE(CreateDirectoryPath(Path(L"taken\\sub\\deeper").c_str()));
    // As a file path, its existing folder is the answer.
    EXPECT_TRUE(CreateDirectoryPath(file.c_str(), true));

    // Null, empty, a name with no backslash and a bare server share are all refused.
    EXPECT_FALSE(CreateDirectoryPath(nullptr));
    EXPECT_FALSE(CreateDirectoryPath(L""));
    EXPECT_FALSE(CreateDirectoryPath(L"nobackslash"));
    EXPECT_FALSE(CreateDirectoryPath(L"\\\\server\\share"));

    // The limit is below 2047 units. If root_ is 40 units long, exactLimit is root_ plus "\\" (41
    // units) plus 2006 'm', 2047 in all, and is still refused.
    const std::wstring tooLong = root_ + L"\\" + Repeat(L'n', 2047);
    EXPECT_FALSE(CreateDirectoryPath(tooLong.c_str()));
    std::wstring exactLimit = root_ + L"\\";
    exactLimit += Repeat(L'm', 2047 - exactLimit.size());  // 2047 units: refused before the disk
    EXPECT_FALSE(CreateDirectoryPath(exactLimit.c_str()));
    // The first level of the refused path, root_ plus "\\" and nine 'm', must not exist, which
    // shows nothing was created before the refusal.
    EXPECT_FALSE(PathExists(exactLimit.substr(0, root_.size() + 10)));
}

TEST_F(FileUtilsTest, CopyFileContents)
{
    std::string big;
    // The byte pattern starts at zero and wraps through high values as the int is cut to char, so
    // the copy is checked on more than text bytes.
    for (int i = 0; i < 20000; ++i)
        big += static_cast<char>(i * 7 + (i >> 8));
    const std::wstring source = Path(L"source.bin");
    ASSERT_TRUE(WriteBytes(source, big));

    const std::wstring copied = Path(L"out\\nested\\copy.bin");
    // The destination's missing folders "out\\nested" are made by the copy itself.
    EXPECT_EQ(CopyFileContents(source.c_str(), copied.c_str()), CopyOk);
    std::string bytes;
    ASSERT_TRUE(ReadBytes(copied, bytes));
    EXPECT_EQ(bytes, big);

    // An existing longer destination is truncated to the source.
    ASSERT_TRUE(WriteBytes(source, "short"));
    EXPECT_EQ(CopyFileContents(source.c_str(), copied.c_str()), CopyOk);
    ASSERT_TRUE(ReadBytes(copied, bytes));
    EXPECT_EQ(bytes, "short");

    const std::wstring emptySource = Path(L"empty.bin");
    ASSERT_TRUE(WriteBytes(emptySource, ""));
    const std::wstring emptyCopy = Path(L"empty-copy.bin");
    EXPECT_EQ(CopyFileContents(emptySource.c_str(), emptyCopy.c_str()), CopyOk);
    ASSERT_TRUE(ReadBytes(emptyCopy, bytes));
    EXPECT_TRUE(bytes.empty());

    const std::wstring fromMissing = Path(L"never.bin");
    // With a missing source the result is CopyCannotOpenSource, and no destination file is left
    // behind.
    EXPECT_EQ(CopyFileContents(Path(L"missing.bin").c_str(), fromMissing.c_str()), CopyCannotOpenSource);
    EXPECT_FALSE(PathExists(fromMissing));

    // A null source or destination gives CopyNullPath before any file is opened.
    EXPECT_EQ(CopyFileContents(nullptr, copied.c_str()), CopyNullPath);
    EXPECT_EQ(CopyFileContents(source.c_str(), nullptr), CopyNullPath);

    // A folder in the destination's place cannot be opened for writing.
    ASSERT_TRUE(CreateDirectoryW(Path(L"folder-dest").c_str(), nullptr));
    EXPECT_EQ(CopyFileContents(source.c_str(), Path(L"folder-dest").c_str()), CopyCannotOpenDestination);
    EXPECT_TRUE(IsDirectory(Path(L"folder-dest").c_str()));
    // Nor can a destination whose folder is a file.
    ASSERT_TRUE(WriteBytes(Path(L"blocker"), "b"));
    EXPECT_EQ(CopyFileContents(source.c_str(), Path(L"blocker\\x.bin").c_str()), CopyCannotOpenDestination);
}

// A move copies into the new location, making its folder, then the source is gone. When the copy
// fails, as with a folder in the target's place, the source stays and the copy's error code is
// returned.
TEST_F(FileUtilsTest, MoveFileContents)
{
    const std::wstring source = Path(L"move-me.txt");
    ASSERT_TRUE(WriteBytes(source, "moving"));
    const std::wstring target = Path(L"moved\\here.txt");
    EXPECT_EQ(MoveFileContents(source.c_str(), target.c_str()), CopyOk);
    EXPECT_FALSE(PathExists(source));
    std::string bytes;
    ASSERT_TRUE(ReadBytes(target, bytes));
    EXPECT_EQ(bytes, "moving");

    // A failed copy keeps the source.
    ASSERT_TRUE(WriteBytes(source, "stay"));
    ASSERT_TRUE(CreateDirectoryW(Path(L"dir-target").c_str(), nullptr));
    EXPECT_EQ(MoveFileContents(source.c_str(), Path(L"dir-target").c_str()), CopyCannotOpenDestination);
    EXPECT_TRUE(PathExists(source));
}
