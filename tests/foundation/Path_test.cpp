#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "CiSkip.h"
#include "Path.h"
#include "TestSupport.h"
#include "WindowsPathLimit.h"

namespace {

std::wstring Text(const VString& s)
{
    return s.String();
}

struct ParseCase {
    const wchar_t* path;
    const wchar_t* root;
    const wchar_t* folder;
    const wchar_t* name;
    const wchar_t* extension;
    bool result;
};

const ParseCase kParseCases[] = {
    {L"D:\\a\\b.txt", L"D:", L"\\a\\", L"b", L".txt", true},
    {L"D:\\a\\b.c.txt", L"D:", L"\\a\\", L"b.c", L".txt", true},
    {L"D:\\b.txt", L"D:", L"\\", L"b", L".txt", true},
    {L"D:\\a\\b", L"D:", L"\\a\\b", L"", L"", true},
    {L"D:\\a\\", L"D:", L"\\a", L"", L"", true},
    {L"D:\\", L"D:", L"", L"", L"", true},
    {L"D:\\a\\.url", L"D:", L"\\a\\", L".url", L".url", true},
    {L"\\\\srv\\shr\\x.url", L"\\\\srv\\shr", L"\\", L"x", L".url", true},
    {L"\\\\srv\\shr", L"\\\\srv\\shr", L"", L"", L"", true},
    {L"\\\\srv", L"", L"", L"", L"", false},
    {L"b.txt", L"", L"", L"b.txt", L"", false},
    {L"D:b.txt", L"D:", L"", L"D:b.txt", L"", false},
    // A dot in a folder name is no extension of the last component.
    {L"D:\\john.doe\\README", L"D:", L"\\john.doe\\README", L"", L"", true},
    {L"D:\\john.doe\\", L"D:", L"\\john.doe", L"", L"", true},
    {L"D:\\john.doe\\News.url", L"D:", L"\\john.doe\\", L"News", L".url", true},
    {L"\\\\srv\\shr\\a.b\\file", L"\\\\srv\\shr", L"\\a.b\\file", L"", L"", true},
    // After the root, "/" is an ordinary character.
    {L"D:\\a/b\\c.gif", L"D:", L"\\a/b\\", L"c", L".gif", true},
    {L"D:\\x\\archive.tar.gz", L"D:", L"\\x\\", L"archive.tar", L".gz", true},
};

}  // namespace

TEST(PathParser, SplitsPathForms)
{
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(testing::Message() << "path " << std::string(c.path, c.path + std::wcslen(c.path)));
        VPathParser parts;
        EXPECT_EQ(parts.Parse(c.path), c.result);
        EXPECT_EQ(Text(parts.root), c.root);
        EXPECT_EQ(Text(parts.folder), c.folder);
        EXPECT_EQ(Text(parts.name), c.name);
        EXPECT_EQ(Text(parts.extension), c.extension);
    }
}

TEST(PathParser, ReuseLeavesNothingBehindAndEmptyPathKeepsParts)
{
    VPathParser parts;
    ASSERT_TRUE(parts.Parse(L"\\\\srv\\shr\\pics\\logo.gif"));
    ASSERT_TRUE(parts.Parse(L"D:\\a\\b"));
    EXPECT_EQ(Text(parts.root), L"D:");
    EXPECT_EQ(Text(parts.folder), L"\\a\\b");
    EXPECT_TRUE(parts.name.IsEmpty());
    EXPECT_TRUE(parts.extension.IsEmpty());

    ASSERT_TRUE(parts.Parse(L"D:\\w\\page.htm"));
    EXPECT_FALSE(parts.Parse(L""));
    EXPECT_FALSE(parts.Parse(nullptr));
    EXPECT_EQ(Text(parts.root), L"D:");
    EXPECT_EQ(Text(parts.folder), L"\\w\\");
    EXPECT_EQ(Text(parts.name), L"page");
    EXPECT_EQ(Text(parts.extension), L".htm");
}

TEST(PathString, ModulePathWholeStrippedAndAppended)
{
    wchar_t expected[4096];
    DWORD units = GetModuleFileNameW(nullptr, expected, 4096);
    ASSERT_GT(units, 0u);
    std::wstring full(expected, units);
    std::wstring folder = full.substr(0, full.rfind(L'\\'));

    VString target(L"old");
    VPathString path(target);
    ASSERT_NE(path.SetModulePath(), nullptr);
    EXPECT_EQ(Text(target), full);

    ASSERT_NE(path.SetModulePath(true, true), nullptr);
    EXPECT_EQ(Text(target), folder + L"\\");

    ASSERT_NE(path.SetModulePath(true, false), nullptr);
    EXPECT_EQ(Text(target), folder);

    target.Assign(L"prefix|");
    const wchar_t* result = path.SetModulePath(false, false, nullptr, true);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::wstring(result), L"prefix|" + full);

    // Another module by its handle.
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    ASSERT_NE(path.SetModulePath(false, false, kernel), nullptr);
    std::wstring kernelPath = Text(target);
    ASSERT_GE(kernelPath.size(), 12u);
    EXPECT_EQ(_wcsicmp(kernelPath.substr(kernelPath.size() - 12).c_str(), L"kernel32.dll"), 0);
}

TEST(PathString, TempFileNameIsFreshInTempFolder)
{
    wchar_t tempFolder[1024];
    ASSERT_GT(GetTempPathW(1024, tempFolder), 0u);
    std::wstring folder = tempFolder;

    VString first;
    VPathString path(first);
    ASSERT_NE(path.MakeTempFileName(), nullptr);
    std::wstring name = Text(first);
    ASSERT_GT(name.size(), folder.size());
    EXPECT_EQ(_wcsnicmp(name.c_str(), folder.c_str(), folder.size()), 0);
    EXPECT_EQ(name.substr(folder.size(), 3), L"VTF");
    EXPECT_EQ(GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES);

    VString second(L"x=");
    VPathString appender(second);
    ASSERT_NE(appender.MakeTempFileName(true), nullptr);
    std::wstring appended = Text(second);
    EXPECT_EQ(appended.substr(0, 2), L"x=");
    EXPECT_EQ(_wcsnicmp(appended.c_str() + 2, folder.c_str(), folder.size()), 0);
}

TEST(PathString, SpecialFolderIsReportedOrEmpty)
{
    // Shells differ in whether they report a trailing "\"; compare without it.
    auto withoutSlash = [](std::wstring path) {
        if (!path.empty() && path.back() == L'\\')
            path.pop_back();
        return path;
    };
    WorkWithSpecialFolder documents(CSIDL_PERSONAL);
    wchar_t expected[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, expected))) {
        EXPECT_EQ(_wcsicmp(withoutSlash(documents.String()).c_str(), withoutSlash(expected).c_str()), 0);
    }

    WorkWithSpecialFolder unknown(0x7F);  // no such folder id
    EXPECT_TRUE(unknown.IsEmpty());
}

TEST(PathJoin, ExactlyOneSeparatorBetweenFolderAndName)
{
    const struct {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* joined;
    } cases[] = {
        {L"C:\\Users\\Ann\\Documents", L"Brambleleaf.htm", L"C:\\Users\\Ann\\Documents\\Brambleleaf.htm"},
        {L"C:\\Users\\Ann\\Documents\\", L"Brambleleaf.htm", L"C:\\Users\\Ann\\Documents\\Brambleleaf.htm"},
        {L"C:\\Docs\\\\", L"\\page.htm", L"C:\\Docs\\page.htm"},
        {L"C:/Docs/", L"page.htm", L"C:/Docs\\page.htm"},
        {L"C:\\", L"page.htm", L"C:\\page.htm"},
        {L"C:", L"page.htm", L"C:\\page.htm"},
        {L"\\\\server\\share\\", L"page.htm", L"\\\\server\\share\\page.htm"},
        {L"\\", L"page.htm", L"\\page.htm"},
        {L"", L"icons", L"icons"},
        {nullptr, L"icons", L"icons"},
        {L"C:\\out\\", L"", L"C:\\out\\"},
        {L"C:\\out", nullptr, L"C:\\out\\"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(JoinPath(c.folder, c.name).String(), c.joined) << (c.folder ? c.folder : L"(null)");
}

TEST(PathString, RectHoldsCoordinatesAndPassesAsRect)
{
    VRect empty;
    EXPECT_EQ(empty.left | empty.top | empty.right | empty.bottom, 0);
    VRect r(1, -2, 30, 40);
    RECT* platform = &r;
    EXPECT_EQ(platform->left, 1);
    EXPECT_EQ(platform->top, -2);
    EXPECT_EQ(platform->right, 30);
    EXPECT_EQ(platform->bottom, 40);
}

TEST(PathFolder, TrailingSeparatorsNameTheSameFolder)
{
    const struct {
        const wchar_t* typed;
        const wchar_t* folder;
    } cases[] = {
        {L"C:\\Fav", L"C:\\Fav"},
        {L"C:\\Fav\\", L"C:\\Fav"},
        {L"C:\\Fav\\\\", L"C:\\Fav"},
        {L"C:\\Fav/", L"C:\\Fav"},
        {L"C:\\Fav\\/\\", L"C:\\Fav"},
        {L"C:/a/b//", L"C:/a/b"},
        {L"Fav\\\\", L"Fav"},
        // A drive root keeps one separator; "C:" alone is another folder.
        {L"C:\\", L"C:\\"},
        {L"C:\\\\", L"C:\\"},
        {L"C:/", L"C:\\"},
        {L"C:", L"C:"},
        {L"\\\\?\\C:\\\\", L"\\\\?\\C:\\"},
        {L"\\\\server\\share\\\\", L"\\\\server\\share"},
        {L"\\\\server\\share", L"\\\\server\\share"},
        // Separators alone: the root of the current drive.
        {L"\\", L"\\"},
        {L"\\\\", L"\\"},
        {L"/", L"\\"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(WithoutTrailingSeparators(c.typed).String(), c.folder) << Utf8(c.typed);
    EXPECT_STREQ(WithoutTrailingSeparators(nullptr).String(), L"");
}

TEST(PathLongForm, LongPathsTakeTheWholePathForm)
{
    const std::wstring name(300, L'a');
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    std::wstring currentFolder = current;
    if (currentFolder.back() != L'\\')
        currentFolder += L'\\';
    const struct {
        std::wstring path;
        size_t unitsToFollow;
        std::wstring form;
    } cases[] = {
        {L"C:\\Fav", 0, L"C:\\Fav"},
        {L"C:/Fav/../Fav", 0, L"C:/Fav/../Fav"},
        // Long once the caller has appended its part.
        {L"C:\\Fav", 300, L"\\\\?\\C:\\Fav"},
        {L"C:\\" + name, 0, L"\\\\?\\C:\\" + name},
        {L"C:/" + name + L"/x/../y", 0, L"\\\\?\\C:\\" + name + L"\\y"},
        {L"\\\\server\\share\\" + name, 0, L"\\\\?\\UNC\\server\\share\\" + name},
        {name, 0, L"\\\\?\\" + currentFolder + name},
        // A folder's path of the system's limit for one, 248 units, is long;
        // one unit less is not.
        {L"C:\\" + std::wstring(245, L'f'), 0, L"\\\\?\\C:\\" + std::wstring(245, L'f')},
        {L"C:\\" + std::wstring(244, L'f'), 0, L"C:\\" + std::wstring(244, L'f')},
        {L"C:\\Fav", 242, L"\\\\?\\C:\\Fav"},
        {L"C:\\Fav", 241, L"C:\\Fav"},
        // The "\\?\" and "\??\" forms and other devices stay as they are; the
        // "\\.\" form of a drive or share is read as its plain path.
        {L"\\\\?\\C:\\" + name, 0, L"\\\\?\\C:\\" + name},
        {L"\\??\\C:\\" + name + L"\\x\\..", 0, L"\\??\\C:\\" + name + L"\\x\\.."},
        {L"\\??\\UNC\\server\\share\\Fav", 300, L"\\??\\UNC\\server\\share\\Fav"},
        {L"\\\\.\\pipe\\" + name, 0, L"\\\\.\\pipe\\" + name},
        {L"\\\\.\\C:\\Fav", 0, L"\\\\.\\C:\\Fav"},
        {L"\\\\.\\C:\\" + name + L"\\x\\..", 0, L"\\\\?\\C:\\" + name},
        {L"\\\\.\\UNC\\server\\share\\" + name, 0, L"\\\\?\\UNC\\server\\share\\" + name},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(LongPathForm(c.path.c_str(), c.unitsToFollow)), c.form) << Utf8(c.path);
    EXPECT_EQ(Text(LongPathForm(nullptr)), L"");
}

// The same file however its path is written; another file, or the same name
// elsewhere, is not. Long paths too, where Windows needs the "\\?\" form.
TEST(PathSame, OneFileWhateverTheCaseSeparatorsAndDots)
{
    ScratchFolder scratch;
    const std::wstring page = scratch.File(L"Sub\\Page.htm", "x");
    scratch.File(L"Sub\\Other.htm", "x");
    scratch.File(L"Page.htm", "x");
    std::wstring written = scratch.Path(L"sub/./../SUB//page.HTM");
    const std::wstring longFolder = scratch.Path(std::wstring(150, L'b') + L"\\" + std::wstring(150, L'c'));
    ASSERT_TRUE(MakeLongFolder(longFolder));
    ASSERT_TRUE(WriteLongFile(longFolder + L"\\Page.htm", "x"));
    std::wstring longWritten = longFolder + L"\\PAGE.htm";
    for (wchar_t& c : longWritten)
        c = c == L'\\' ? L'/' : c;
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    SetCurrentDirectoryW(scratch.Root().c_str());

    WindowsPathLimit limit;
    ASSERT_TRUE(limit.Active());
    const struct {
        std::wstring first;
        std::wstring second;
        bool same;
    } cases[] = {
        {page, page, true},
        {page, written, true},
        {page, L"Sub\\page.htm", true},  // relative to the current folder
        {page, scratch.Path(L"Sub\\Other.htm"), false},
        {page, scratch.Path(L"Page.htm"), false},
        {page, L"", false},
        {longFolder + L"\\Page.htm", longWritten, true},
        {longFolder + L"\\Page.htm", page, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SamePath(c.first.c_str(), c.second.c_str()), c.same) << Utf8(c.first) << " / " << Utf8(c.second);
    EXPECT_FALSE(SamePath(nullptr, nullptr));
    // A short (8.3) name of the file's folder, where the system makes one.
    wchar_t shortName[MAX_PATH] = {};
    const std::wstring folder = scratch.Folder(L"A long folder name");
    scratch.File(L"A long folder name\\x.htm", "x");
    const bool shortNames = GetShortPathNameW(folder.c_str(), shortName, MAX_PATH) > 0 && folder != shortName;
    if (shortNames) {
        EXPECT_TRUE(SamePath((std::wstring(shortName) + L"\\x.htm").c_str(), (folder + L"\\x.htm").c_str()))
            << Utf8(shortName);
    }
    EXPECT_TRUE(WindowsPathLimit::Refused().empty());
    SetCurrentDirectoryW(current);
    if (!shortNames)
        SKIP_OR_FAIL_UNDER_CI("this file system gives no short names");
}

// One folder in every spelling a user may type or an earlier version may
// have stored gives one text; so does a path that does not exist (a folder
// since removed), as far as its spelling goes.
TEST(PathCanonical, EverySpellingOfAFolderGivesOneText)
{
    ScratchFolder scratch;
    const std::wstring secret = scratch.Folder(L"Fav\\Secret");
    const std::wstring root = scratch.Root();
    std::wstring slashes = secret;
    for (wchar_t& c : slashes)
        c = c == L'\\' ? L'/' : c;
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    SetCurrentDirectoryW(root.c_str());

    const std::wstring rooted = root.substr(2);  // "\\users\\..." on the current drive
    const struct {
        std::wstring typed;
        std::wstring canonical;
    } cases[] = {
        {secret, secret},
        // Names stand as they are: a dot or blank at the end is part of one.
        {root + L"\\Fav\\Dot.", root + L"\\Fav\\Dot."},
        {root + L"\\Fav\\\\Two..\\", root + L"\\Fav\\Two.."},
        {root + L"/Fav/Space /", root + L"\\Fav\\Space "},
        {root + L"\\Fav\\Dot.\\..\\Secret", secret},
        {root.substr(0, 2) + L"Fav\\Secret", secret},  // relative to the drive's current folder
        {rooted + L"\\Fav\\Secret", root.substr(0, 2) + rooted + L"\\Fav\\Secret"},
        // The prefix taken off in any case, also where nothing exists below it.
        {L"\\\\?\\" + root + L"\\Gone\\Deeper", root + L"\\Gone\\Deeper"},
        {L"\\\\?\\unc\\server\\share\\x", L"\\\\server\\share\\x"},
        // Past MAX_PATH a name holding "~" is looked up in the "\\?\\" form,
        // and the answer is plain again.
        {root + L"\\" + std::wstring(250, L'g') + L"\\x~y", root + L"\\" + std::wstring(250, L'g') + L"\\x~y"},
        {root + L"\\Fav\\\\Secret", secret},
        {root + L"\\Fav/\\Secret", secret},
        {slashes + L"/", secret},
        {secret + L"\\\\\\", secret},
        {root + L"\\Fav\\.\\Secret", secret},
        {root + L"\\Fav\\x\\..\\Secret", secret},
        {L"\\\\?\\" + secret, secret},
        {L"\\\\?\\" + root + L"\\Fav\\x\\..\\Secret\\", secret},
        {L"Fav\\Secret", secret},  // relative to the current folder
        {root + L"\\Gone\\\\x/", root + L"\\Gone\\x"},
        {L"C:\\\\", L"C:\\"},
        {L"C:/", L"C:\\"},
        {L"\\\\server\\share\\\\x\\", L"\\\\server\\share\\x"},
        {L"//server//share/x", L"\\\\server\\share\\x"},
        {L"\\\\?\\UNC\\server\\share\\x", L"\\\\server\\share\\x"},
        // The "\\.\" form of a drive or share, which the system also reads
        // as a plain path.
        {L"\\\\.\\" + secret, secret},
        {L"\\\\.\\" + root + L"/Fav/x/../Secret/", secret},
        {L"\\\\.\\unc\\server\\share\\x", L"\\\\server\\share\\x"},
        // The "\??\" form, in which the system stores a junction's target,
        // read as the "\\?\" form.
        {L"\\??\\" + secret, secret},
        {L"\\??\\" + root + L"\\Fav\\x\\..\\Secret\\", secret},
        {L"\\??\\unc\\server\\share\\x", L"\\\\server\\share\\x"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(CanonicalPath(c.typed.c_str())), c.canonical) << Utf8(c.typed);
    EXPECT_EQ(Text(CanonicalPath(nullptr)), L"");
    SetCurrentDirectoryW(current);
}

// A typed path read as Windows opens it: where no name ends in "." or " ",
// the system's own full-path call is the reference (the current folder, the
// current drive's root, a drive's own current folder kept in "=X:", "." and
// ".." never above the root, "/" and runs of separators). A name with a "."
// at its end is read without it where it does not exist as typed; the
// "\\?\" form is taken as it stands.
TEST(PathFull, APathIsReadAsWindowsOpensIt)
{
    ScratchFolder scratch;
    const std::wstring here = scratch.Folder(L"here");
    const CurrentFolder current(here);
    ASSERT_TRUE(current.entered);
    const ScopedEnvironment driveFolder(L"=Q:", L"Q:\\Sites\\Old");
    const std::wstring typedPaths[] = {
        L"x.htm",
        L".\\sub\\..\\x.htm",
        L"sub/x.htm",
        L"sub\\\\x.htm",
        L"\\x.htm",
        L"..\\..\\..\\..\\..\\..\\..\\..\\x.htm",
        L"Q:x.htm",
        L"Q:..\\x.htm",
        here.substr(0, 2) + L"x.htm",
        L"\\\\server\\share\\a\\..\\x.htm",
    };
    for (const std::wstring& typed : typedPaths) {
        wchar_t full[MAX_PATH] = {};
        ASSERT_NE(GetFullPathNameW(typed.c_str(), MAX_PATH, full, nullptr), 0u);
        EXPECT_EQ(Text(FullPathAsRead(typed.c_str())), full) << Utf8(typed);
    }
    EXPECT_EQ(Text(FullPathAsRead(L"..\\here.\\x.htm")), here + L"\\x.htm");
    EXPECT_EQ(Text(FullPathAsRead(L"\\\\?\\Q:\\a\\..\\x.htm")), L"\\\\?\\Q:\\a\\..\\x.htm");
    EXPECT_EQ(Text(FullPathAsRead(L"")), L"");
}

TEST(PathBelow, OnlyFoldersInsideTheRootHaveAPathBelowIt)
{
    const struct {
        const wchar_t* entry;
        const wchar_t* root;
        const wchar_t* below;
    } cases[] = {
        {L"C:\\Fav\\Links", L"C:\\Fav", L"Links"},
        {L"c:\\fav\\LINKS\\Deep", L"C:\\Fav", L"LINKS\\Deep"},
        {L"C:\\Data\\Old", L"C:\\", L"Data\\Old"},
        {L"C:\\Data\\Old", L"", L"C:\\Data\\Old"},
        {L"\\\\server\\share\\Old", L"\\\\SERVER\\share", L"Old"},
        {L"C:\\Fav", L"C:\\Fav", L""},
        {L"C:\\Fav\\", L"C:\\Fav", L""},
        {L"C:\\Fav2\\Links", L"C:\\Fav", L""},
        {L"D:\\Other\\C:\\Fav\\Links", L"C:\\Fav", L""},
    };
    for (const auto& c : cases) {
        const VString below = PathBelowRoot(VString(c.entry), VString(c.root));
        EXPECT_STREQ(below.String(), c.below) << Utf8(c.entry) << " in " << Utf8(c.root);
    }
}

// Where a name ends in "." or " ", the system reads a plain path as the name
// without it: such a path is given in the exact form where the name exists
// as it stands, so that "Dot." is not "Dot". A blank typed after an
// existing name is read as before. A short name is made long, and the names
// after it keep their dots.
TEST(PathExact, NamesEndingInDotsOrBlanksAreReadAsTheyStand)
{
    ScratchFolder scratch;
    const std::wstring fav = scratch.Folder(L"Fav");
    ASSERT_TRUE(MakeLongFolder(fav + L"\\Dot."));
    ASSERT_TRUE(MakeLongFolder(fav + L"\\Space "));
    ASSERT_TRUE(MakeLongFolder(fav + L"\\A long folder name\\Dot."));
    scratch.Folder(L"Fav\\Dot");
    ASSERT_TRUE(WriteLongFile(fav + L"\\Dot.\\x.url", "x"));
    const struct {
        std::wstring path;
        std::wstring form;
    } cases[] = {
        {fav + L"\\Dot.", L"\\\\?\\" + fav + L"\\Dot."},
        {fav + L"/Dot./x.url", L"\\\\?\\" + fav + L"\\Dot.\\x.url"},
        {fav + L"\\Space ", L"\\\\?\\" + fav + L"\\Space "},
        {fav + L"\\Dot", fav + L"\\Dot"},
        {fav + L"\\..\\Fav", fav + L"\\..\\Fav"},
        {fav + L" ", fav + L" "},
        {fav + L"\\Gone.", fav + L"\\Gone."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(LongPathForm(c.path.c_str())), c.form) << Utf8(c.path);
    EXPECT_EQ(Text(AbsolutePath((fav + L"/./Dot./x.txt").c_str())), fav + L"\\Dot.\\x.txt");

    wchar_t shortName[MAX_PATH] = {};
    const std::wstring folder = fav + L"\\A long folder name";
    const bool shortNames = GetShortPathNameW(folder.c_str(), shortName, MAX_PATH) > 0 && folder != shortName;
    if (!shortNames)
        SKIP_OR_FAIL_UNDER_CI("this file system gives no short names");
    EXPECT_EQ(Text(CanonicalPath((std::wstring(shortName) + L"\\Dot.\\").c_str())), folder + L"\\Dot.")
        << Utf8(shortName);
}

TEST(PathQuotes, OnePairAroundTheWholeValueIsTakenOff)
{
    const struct {
        const wchar_t* value;
        const wchar_t* path;
    } cases[] = {
        {L"\"C:\\Fav\\Secret\"", L"C:\\Fav\\Secret"},
        {L"\"\\\\server\\share\"", L"\\\\server\\share"},
        {L"\"\"C:\\x\"\"", L"\"C:\\x\""},
        {L"\"\"", L""},
        {L"C:\\Fav", L"C:\\Fav"},
        {L"\"C:\\Fav", L"\"C:\\Fav"},
        {L"C:\\Fav\"", L"C:\\Fav\""},
        {L"\"", L"\""},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(WithoutQuotes(c.value).String(), c.path) << Utf8(c.value);
    EXPECT_STREQ(WithoutQuotes(nullptr).String(), L"");
}
