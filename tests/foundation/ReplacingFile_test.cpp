#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "KernelImports.h"
#include "ReplacingFile.h"
#include "TestSupport.h"

namespace {

using Names = std::vector<std::wstring>;

class ReplacingFileTest : public ::testing::Test {
protected:
    ReplacingFileTest() : folder(scratch.Folder(L"site")), target(folder + L"\\links.htm") {}

    ScratchFolder scratch{L"bg-replacing-file"};
    std::wstring folder;
    std::wstring target;
    const std::string old = "the last good page\r\n";
};

// The new file's name as the writer makes it: "~", the target's name, ".",
// the process id and a counter, both in hex, and ".tmp".
std::wstring NewFileName(const std::wstring& name, unsigned counter)
{
    wchar_t numbers[32];
    swprintf(numbers, 32, L".%x-%x.tmp", static_cast<unsigned>(GetCurrentProcessId()), counter);
    return L"~" + name + numbers;
}

// The counter in a new file's path; 0 when the path is not of that form.
unsigned CounterOf(const std::wstring& path, const std::wstring& name)
{
    const std::wstring start = NewFileName(name, 0);
    const std::wstring prefix = start.substr(0, start.find(L'-') + 1);
    const size_t at = path.rfind(L'\\');
    const std::wstring file = path.substr(at + 1);
    if (file.compare(0, prefix.size(), prefix) != 0 || file.size() < prefix.size() + 5 ||
        file.compare(file.size() - 4, 4, L".tmp") != 0)
        return 0;
    return static_cast<unsigned>(std::wcstoul(file.c_str() + prefix.size(), nullptr, 16));
}

}  // namespace

// However the new file fails, the folder holds the original alone, as it
// was; a new file that is committed leaves nothing beside it either.
TEST_F(ReplacingFileTest, AFailureLeavesNothingButTheOriginal)
{
    const std::string page(5000, 'n');
    enum class Failure { None, RefusedWrite, TargetHeldOpen, NeverCommitted };
    const struct {
        const char* name;
        Failure failure;
    } cases[] = {
        {"committed", Failure::None},
        {"a write refused", Failure::RefusedWrite},
        {"the target held open without leave to replace it", Failure::TargetHeldOpen},
        {"dropped without a commit", Failure::NeverCommitted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = scratch.Folder(std::wstring(c.name, c.name + std::strlen(c.name)));
        const std::wstring target = folder + L"\\links.htm";
        ASSERT_TRUE(WriteBytes(target, old));
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (c.failure == Failure::TargetHeldOpen) {
            holder = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        }
        {
            VReplacingFile file;
            if (c.failure == Failure::RefusedWrite)
                file.refuseAfterBytes = 1000;
            ASSERT_TRUE(file.Open(target.c_str()));
            EXPECT_EQ(file.Write(page.data(), page.size()), c.failure != Failure::RefusedWrite);
            if (c.failure != Failure::NeverCommitted) {
                EXPECT_EQ(file.Commit(), c.failure == Failure::None);
            }
        }
        if (holder != INVALID_HANDLE_VALUE)
            CloseHandle(holder);
        EXPECT_EQ(FilesIn(folder), Names{L"links.htm"});
        EXPECT_TRUE(ReadBytes(target) == (c.failure == Failure::None ? page : old));
    }
}

// A target that another program holds open for a moment (a browser, a
// virus scanner, another run) is replaced once it is let go; the new file
// stays hidden while it waits. One held open for good is not replaced: the
// commit gives up, and the old file stays alone and whole.
TEST_F(ReplacingFileTest, ATargetHeldOpenForAMomentIsReplacedOnceLetGo)
{
    for (bool letGo : {true, false}) {
        SCOPED_TRACE(letGo ? "let go after 300 ms" : "held open for good");
        ASSERT_TRUE(WriteBytes(target, old));
        HANDLE holder = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        // Looked at a few times: between two tries the new file is shown
        // for an instant, as it must be to take the target's place.
        bool seenWaiting = false;
        bool seenHidden = false;
        std::thread other([&] {
            Sleep(250);
            for (int look = 0; look < 5; ++look, Sleep(10)) {
                for (const std::wstring& name : FilesIn(folder)) {
                    const DWORD attributes = GetFileAttributesW((folder + L"\\" + name).c_str());
                    if (name == L"links.htm" || attributes == INVALID_FILE_ATTRIBUTES)
                        continue;
                    seenWaiting = true;
                    seenHidden = seenHidden || (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
                }
            }
            if (letGo)
                CloseHandle(holder);
        });
        VReplacingFile file;
        ASSERT_TRUE(file.Open(target.c_str()));
        ASSERT_TRUE(file.Write("new page", 8));
        const bool committed = file.Commit();
        other.join();
        if (!letGo)
            CloseHandle(holder);
        EXPECT_EQ(committed, letGo);
        EXPECT_EQ(ReadBytes(target), letGo ? "new page" : old);
        EXPECT_EQ(FilesIn(folder), Names{L"links.htm"});
        EXPECT_TRUE(seenWaiting) << "no new file beside the target while it waited";
        EXPECT_TRUE(seenHidden);
    }
}

// The move onto the target as this test program imports it: the first
// `refusals` calls answer `answer`, the later ones move.
struct HeldTargetMove {
    static BOOL WINAPI Move(LPCWSTR from, LPCWSTR to, DWORD flags)
    {
        if (++calls <= refusals) {
            SetLastError(answer);
            return FALSE;
        }
        return reinterpret_cast<decltype(&MoveFileExW)>(original)(from, to, flags);
    }
    static DWORD answer;
    static int refusals;
    static int calls;
    static void* original;
};
DWORD HeldTargetMove::answer = 0;
int HeldTargetMove::refusals = 0;
int HeldTargetMove::calls = 0;
void* HeldTargetMove::original = nullptr;

// Windows answers a move onto a target that another program holds open
// with error 5, 32 or 33 (Wine with 5 alone): each is tried again until the
// target is let go. Another error is not, nor is a folder in the target's
// place, whatever the answer: it would never be let go.
TEST_F(ReplacingFileTest, EveryAnswerForAHeldTargetIsTriedAgainAndNoOther)
{
    const struct {
        const char* name;
        DWORD answer;
        bool folderThere;
        bool replaced;
        int moves;
    } cases[] = {
        {"access denied", ERROR_ACCESS_DENIED, false, true, 4},
        {"sharing violation", ERROR_SHARING_VIOLATION, false, true, 4},
        {"lock violation", ERROR_LOCK_VIOLATION, false, true, 4},
        {"another error", ERROR_WRITE_PROTECT, false, false, 1},
        {"a folder there", ERROR_ACCESS_DENIED, true, false, 1},
    };
    KernelImportPatch patch("MoveFileExW", reinterpret_cast<void*>(&HeldTargetMove::Move));
    ASSERT_TRUE(patch.Active());
    HeldTargetMove::original = patch.Original();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring place = scratch.Folder(std::wstring(c.name, c.name + std::strlen(c.name)));
        const std::wstring target = place + L"\\links.htm";
        if (c.folderThere) {
            scratch.Folder(target.substr(scratch.Root().size() + 1));
        } else {
            ASSERT_TRUE(WriteBytes(target, old));
        }
        HeldTargetMove::answer = c.answer;
        HeldTargetMove::refusals = 3;
        HeldTargetMove::calls = 0;
        VReplacingFile file;
        ASSERT_TRUE(file.Open(target.c_str()));
        ASSERT_TRUE(file.Write("new page", 8));
        EXPECT_EQ(file.Commit(), c.replaced);
        EXPECT_EQ(HeldTargetMove::calls, c.moves);
        EXPECT_EQ(FilesIn(place), c.folderThere ? Names{} : Names{L"links.htm"});
        if (!c.folderThere) {
            EXPECT_EQ(ReadBytes(target), c.replaced ? "new page" : old);
        }
    }
}

// A process that dies leaves its new file behind, and a later process may
// get the same id: the writer passes over the names it finds taken and
// leaves those files alone.
TEST_F(ReplacingFileTest, NamesLeftBehindArePassedOver)
{
    unsigned counter = 0;
    {
        VReplacingFile probe;
        ASSERT_TRUE(probe.Open(target.c_str()));
        counter = CounterOf(probe.TemporaryPath().String(), L"links.htm");
        ASSERT_NE(counter, 0u) << Utf8(probe.TemporaryPath().String());
    }
    // The next two names this process would choose.
    const Names left = {NewFileName(L"links.htm", counter + 1), NewFileName(L"links.htm", counter + 2)};
    for (const std::wstring& name : left)
        scratch.File(L"site\\" + name, "left by a process that died");

    VReplacingFile file;
    ASSERT_TRUE(file.Open(target.c_str()));
    EXPECT_EQ(CounterOf(file.TemporaryPath().String(), L"links.htm"), counter + 3);
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadBytes(target), "new");
    for (const std::wstring& name : left)
        EXPECT_EQ(ReadBytes(folder + L"\\" + name), "left by a process that died") << Utf8(name);
    EXPECT_EQ(FilesIn(folder), (Names{L"links.htm", left[0], left[1]}));
}

// While the new file is written, nobody else opens it, not even for
// reading with every sharing allowed; the committed file opens so.
TEST_F(ReplacingFileTest, NoOtherReaderOpensTheNewFile)
{
    auto openToRead = [](const std::wstring& path) {
        HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        return error;
    };
    VReplacingFile file;
    ASSERT_TRUE(file.Open(target.c_str()));
    ASSERT_TRUE(file.Write("half a page", 11));
    const std::wstring newFile = file.TemporaryPath().String();
    ASSERT_TRUE(FileExists(newFile));
    EXPECT_EQ(openToRead(newFile), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(openToRead(target), static_cast<DWORD>(ERROR_SUCCESS));
}

// The names the writer gives its new files are the ones a listing passes
// over, counters with hex letters included; names that only look alike
// are not.
TEST_F(ReplacingFileTest, TheWritersNamesAreKnownAsTemporaryNames)
{
    const struct {
        const wchar_t* name;
        bool temporary;
    } cases[] = {
        {L"~page.htm.28c-1.tmp", true},
        {L"~sound.gif.28c-a.tmp", true},
        {L"~a.b.ffffffff-ffffffff.tmp", true},
        {L"~x.0-0.tmp", true},
        {L"~notes.txt", false},
        {L"~a.htm.zz-1.tmp", false},
        {L"a.htm.1-1.tmp", false},
        {L"~a.htm.1-1.tmp.bak", false},
        {L"~a.htm.1_1.tmp", false},
        {L"~a.htm.1-.tmp", false},
        {L"~a.htm-1-1.tmp", false},
        {L"~.1-1.tmp", false},
        {L"~a.htm.123456789-1.tmp", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsReplacingFileTemporaryName(c.name), c.temporary) << Utf8(c.name);
    EXPECT_FALSE(IsReplacingFileTemporaryName(nullptr));

    for (int i = 0; i < 12; ++i) {
        VReplacingFile file;
        ASSERT_TRUE(file.Open(target.c_str()));
        const std::wstring path = file.TemporaryPath().String();
        const std::wstring name = path.substr(path.rfind(L'\\') + 1);
        EXPECT_EQ(name, NewFileName(L"links.htm", CounterOf(path, L"links.htm")));
        EXPECT_TRUE(IsReplacingFileTemporaryName(name.c_str())) << Utf8(name);
    }
}
