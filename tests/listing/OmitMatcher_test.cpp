// The omit matcher's tables: any number of keys, copies of one entry, and
// every entry that leaves a folder out.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CiSkip.h"
#include "KernelImports.h"
#include "OmitMatcher.h"
#include "TestTree.h"

namespace {

// The entries in the order given, empty ones too.
struct EntryList {
    explicit EntryList(const std::vector<std::wstring>& texts)
    {
        list.flags.bits = VSortedStringLinkedList::Unsorted;
        for (const std::wstring& text : texts)
            list.Add(new VLinkedListStringItem(text.c_str()));
    }
    VSortedStringLinkedList list;
};

std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    return text;
}

// What the folder's search gives (its names), as the listing has it.
WIN32_FIND_DATAW FoundAs(const std::wstring& path)
{
    WIN32_FIND_DATAW data = {};
    HANDLE search = FindFirstFileW(path.c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
    } else {
        const std::wstring name = path.substr(path.rfind(L'\\') + 1);
        wcsncpy(data.cFileName, name.c_str(), MAX_PATH - 1);
    }
    return data;
}

// The matcher's answer for the folder at path, listed below root, and with
// leavingOut the entries that leave it out.
bool LeavesOut(OmitMatcher& matcher, const std::wstring& path, const std::wstring& root,
               std::vector<uint32_t>* leavingOut = nullptr)
{
    static const std::wstring none;
    const bool below = path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == L'\\';
    return matcher.LeavesOutFolder(path.c_str(), below ? path.c_str() + root.size() + 1 : nullptr, FoundAs(path), none,
                                   leavingOut);
}

struct Watched {
    std::function<void()> work;
};

DWORD WINAPI RunWatched(void* watched)
{
    static_cast<Watched*>(watched)->work();
    return 0;
}

// Whether the work, run on a thread of its own, ends within a minute. One
// that does not (a search of a full table goes round for ever) is left to
// the end of the test program, with what it holds.
bool EndsWithinAMinute(std::function<void()> work)
{
    auto* watched = new Watched{std::move(work)};
    HANDLE thread = CreateThread(nullptr, 0, RunWatched, watched, 0, nullptr);
    if (thread == nullptr) {
        delete watched;
        ADD_FAILURE() << "no thread";
        return false;
    }
    const bool ended = WaitForSingleObject(thread, 60000) == WAIT_OBJECT_0;
    CloseHandle(thread);
    if (ended)
        delete watched;
    return ended;
}

// The opens of folders whose path holds a text, while the object lives.
class OpenCount {
public:
    explicit OpenCount(const std::wstring& piece) : patch("CreateFileW", reinterpret_cast<void*>(&Open))
    {
        wanted = Upper(piece);
        count = 0;
        original = reinterpret_cast<decltype(original)>(patch.Original());
    }
    bool Active() const { return patch.Active(); }
    static int Count() { return count; }

private:
    static HANDLE WINAPI Open(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD how,
                             DWORD flags, HANDLE from)
    {
        if (path != nullptr && Upper(path).find(wanted) != std::wstring::npos)
            ++count;
        return original(path, access, share, security, how, flags, from);
    }

    KernelImportPatch patch;
    static inline std::wstring wanted;
    static inline int count = 0;
    static inline HANDLE(WINAPI* original)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                           HANDLE) = nullptr;
};

}  // namespace

// A table holding a power of two of keys (16, 32): a key it lacks is
// answered. Tables sized to the number of keys, not twice it, were full
// then, and the search for a key they lack never ended. Below the listed
// folder and by name, where the entries' texts are a table of their own.
TEST(OmitMatcher, ATableOfAPowerOfTwoKeysAnswersForAKeyItLacks)
{
    const std::wstring root = L"C:\\Fav";
    for (const size_t count : {16u, 32u}) {
        for (const std::wstring& base : {root, std::wstring(L"C:\\Old Favorites")}) {
            SCOPED_TRACE(Utf8(base) + ", " + std::to_string(count) + " entries");
            std::vector<std::wstring> texts;
            for (size_t n = 0; n < count; ++n)
                texts.push_back(base + L"\\Folder " + std::to_wstring(n));
            struct Answers {
                bool present = false;
                bool absent = true;
            };
            auto answers = std::make_shared<Answers>();
            auto entries = std::make_shared<EntryList>(texts);
            const bool ended = EndsWithinAMinute([=] {
                OmitMatcher matcher;
                matcher.Build(entries->list, root.c_str());
                answers->present = LeavesOut(matcher, base + L"\\Folder 3", root);
                answers->absent = LeavesOut(matcher, root + L"\\Absent", root);
            });
            ASSERT_TRUE(ended) << "the search never ended";
            EXPECT_TRUE(answers->present);
            EXPECT_FALSE(answers->absent);
        }
    }
}

// Copies of one entry, in any case and spelling, whose last name a folder
// of the page bears: their folder is read once for all of them, and each
// of them is found where it leaves its folder out.
TEST(OmitMatcher, CopiesOfAnEntryShareOneReadOfTheirFolder)
{
    TestTree tree;
    const std::wstring fav = tree.Folder(L"Fav");
    tree.Folder(L"Fav\\Work");
    const std::wstring other = tree.Folder(L"Other\\Work");
    std::vector<std::wstring> texts;
    for (int n = 0; n < 50; ++n) {
        texts.push_back(other);
        texts.push_back(Upper(other));
        texts.push_back(other + L"\\");
    }
    EntryList entries(texts);
    OmitMatcher matcher;
    ASSERT_TRUE(matcher.Build(entries.list, fav.c_str()));
    {
        OpenCount opens(L"\\Other\\Work");
        ASSERT_TRUE(opens.Active());
        EXPECT_FALSE(LeavesOut(matcher, fav + L"\\Work", fav));
        EXPECT_EQ(OpenCount::Count(), 1);
    }
    std::vector<uint32_t> found;
    EXPECT_TRUE(LeavesOut(matcher, other, fav, &found));
    EXPECT_EQ(found.size(), texts.size());
}

// Every entry that leaves a folder out, by its position in the list (empty
// items and the listed folder itself counted): copies, case variants, the
// listed folder spelled otherwise (as text, and through its short name,
// which is read), a name the system reads without its dot, and a link
// whose target lies below an entry. The answer is the same without them.
TEST(OmitMatcher, EveryEntryThatLeavesAFolderOutIsFound)
{
    TestTree tree;
    const std::wstring fav = tree.Folder(L"Favorites Of Mine");
    tree.Folder(L"Favorites Of Mine\\Private\\Sub");
    tree.Folder(L"Favorites Of Mine\\Public");
    tree.Folder(L"Favorites Of Mine\\Kept");
    tree.Folder(L"Other\\Private");
    if (!tree.MakeFolderLink(L"Favorites Of Mine\\Public\\IntoSub", L"Favorites Of Mine\\Private\\Sub"))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    wchar_t shortName[MAX_PATH];
    const DWORD shortLength = GetShortPathNameW(fav.c_str(), shortName, MAX_PATH);
    const std::wstring shortFav(shortName, shortLength > 0 && shortLength < MAX_PATH ? shortLength : 0);
    if (shortFav.find(L'~') == std::wstring::npos)
        SKIP_OR_FAIL_UNDER_CI("no short names on this file system");

    EntryList entries({
        L"",                                                             // 0: skipped
        fav,                                                             // 1: the listed folder, skipped
        fav + L"\\Public",                                               // 2
        fav + L"\\Private",                                              // 3
        Upper(fav) + L"\\PRIVATE",                                       // 4
        fav + L"\\Private",                                              // 5
        tree.Path(L"Favorites Of Mine\\..\\Favorites Of Mine\\Private"),  // 6
        shortFav + L"\\Private",                                         // 7
        fav + L"\\Private.",                                             // 8
        fav + L"\\PRIVATE.",                                             // 9
        shortFav + L"\\Private",                                         // 10
        fav + L"\\Private\\Sub",                                         // 11
        tree.Path(L"Other\\Private"),                                    // 12
    });
    OmitMatcher matcher;
    ASSERT_TRUE(matcher.Build(entries.list, fav.c_str()));

    const std::vector<uint32_t> leavingPrivate = {3, 4, 5, 6, 7, 8, 9, 10};
    const struct {
        std::wstring folder;
        std::vector<uint32_t> leavingOut;
    } folders[] = {
        {fav + L"\\Private", leavingPrivate},
        {fav + L"\\Public", {2}},
        {fav + L"\\Kept", {}},
        {tree.Path(L"Other\\Private"), {12}},
    };
    for (const auto& folder : folders) {
        SCOPED_TRACE(Utf8(folder.folder));
        std::vector<uint32_t> found = {99};
        EXPECT_EQ(LeavesOut(matcher, folder.folder, fav, &found), !folder.leavingOut.empty());
        EXPECT_EQ(found, folder.leavingOut);
        EXPECT_EQ(LeavesOut(matcher, folder.folder, fav), !folder.leavingOut.empty());
    }

    std::vector<uint32_t> throughSub = leavingPrivate;
    throughSub.push_back(11);
    const struct {
        std::wstring link;
        std::vector<uint32_t> leavingOut;
    } links[] = {
        {fav + L"\\Public\\IntoSub", throughSub},
        {fav + L"\\Kept", {}},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(Utf8(link.link));
        const VFolderTarget target = ReadFolderTarget(link.link.c_str());
        ASSERT_FALSE(target.finalPath.empty());
        std::vector<uint32_t> found = {99};
        EXPECT_EQ(matcher.LeavesOutTarget(target, &found), !link.leavingOut.empty());
        EXPECT_EQ(found, link.leavingOut);
        EXPECT_EQ(matcher.LeavesOutTarget(target), !link.leavingOut.empty());
    }
}
