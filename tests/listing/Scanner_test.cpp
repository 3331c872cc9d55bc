#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "AllocationBudget.h"
#include "DirectoryEnumerator.h"
#include "HostFiles.h"
#include "ListDir.h"
#include "OmitFolders.h"
#include "TestTree.h"
#include "WindowsPathLimit.h"

namespace {

class Recorder : public VRecursiveDirectoryEnumeratorCallback {
public:
    bool OnFoundEntry(const wchar_t* fullPath, const wchar_t* pattern, const WIN32_FIND_DATAW& findData, bool isFolder,
                      void* user1, void* user2) override
    {
        paths.emplace_back(fullPath);
        folders.push_back(isFolder);
        patterns.push_back(pattern);
        users.push_back({user1, user2});
        EXPECT_EQ(isFolder, (findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
        return static_cast<int>(paths.size()) < stopAfter;
    }

    std::vector<std::wstring> Sorted() const
    {
        std::vector<std::wstring> sorted = paths;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    std::vector<std::wstring> paths;
    std::vector<bool> folders;
    std::vector<const wchar_t*> patterns;
    std::vector<std::pair<void*, void*>> users;
    int stopAfter = 1 << 30;
};

std::vector<std::wstring> SortedTexts(const VSortedStringLinkedList& list)
{
    std::vector<std::wstring> texts = Texts(list);
    std::sort(texts.begin(), texts.end());
    return texts;
}

struct Scan {
    std::vector<std::wstring> folders;
    std::vector<std::wstring> files;
};

// One folders pass and one files pass through the listing's filter.
Scan ScanLevel(ListDir& listDir, const std::wstring& folder)
{
    VSortedStringLinkedList folderList;
    VSortedStringLinkedList fileList;
    folderList.flags.bits = VSortedStringLinkedList::Unsorted;
    fileList.flags.bits = VSortedStringLinkedList::Unsorted;
    VRecursiveDirectoryEnumerator enumerator;
    EXPECT_TRUE(enumerator.EnumerateFolder(folder.c_str(), &listDir, kFoldersSentinel, &folderList, &fileList));
    EXPECT_TRUE(enumerator.EnumerateFolder(folder.c_str(), &listDir, nullptr, &folderList, &fileList));
    return {SortedTexts(folderList), SortedTexts(fileList)};
}

// A folder searched with a pattern, and whether the search must fail.
struct SearchCase {
    std::wstring folder;
    const wchar_t* pattern;
    bool fails;
};

void ExpectSearchFailures(const std::vector<SearchCase>& cases)
{
    VRecursiveDirectoryEnumerator enumerator;
    for (const SearchCase& c : cases) {
        Recorder found;
        EXPECT_TRUE(enumerator.EnumerateFolder(c.folder.c_str(), &found, c.pattern, nullptr, nullptr));
        EXPECT_EQ(enumerator.searchError != 0, c.fails)
            << Utf8(c.folder) << " " << (c.pattern && c.pattern[0] > 2 ? Utf8(c.pattern) : "sentinel or null");
    }
}

using OmitFoldersReset = ListingTest;
using DriveRootListing = ListingTest;

}  // namespace

TEST(Enumerator, FoldersPassAndFilesPassReportOnlyTheirKind)
{
    TestTree tree;
    tree.Folder(L"Sub");
    tree.Folder(L"x.pdf");
    tree.File(L"a.pdf", "1");
    tree.File(L"b.url", "2");
    int marker1 = 0;
    int marker2 = 0;

    Recorder folders;
    VRecursiveDirectoryEnumerator enumerator;
    EXPECT_TRUE(enumerator.EnumerateFolder(tree.Root().c_str(), &folders, kFoldersSentinel, &marker1, &marker2));
    EXPECT_EQ(folders.Sorted(), (std::vector<std::wstring>{tree.Path(L"Sub"), tree.Path(L"x.pdf")}));
    EXPECT_EQ(folders.patterns[0], kFoldersSentinel);
    EXPECT_EQ(folders.users[0], std::make_pair(static_cast<void*>(&marker1), static_cast<void*>(&marker2)));

    Recorder pdfs;
    EXPECT_TRUE(enumerator.EnumerateFolder(tree.Root().c_str(), &pdfs, L"*.pdf", nullptr, nullptr));
    EXPECT_EQ(pdfs.Sorted(), (std::vector<std::wstring>{tree.Path(L"a.pdf")}));
    EXPECT_EQ(std::wstring(pdfs.patterns[0]), L"*.pdf");

    Recorder all;
    EXPECT_TRUE(enumerator.EnumerateFolder(tree.Root().c_str(), &all, nullptr, nullptr, nullptr));
    EXPECT_EQ(all.Sorted(), (std::vector<std::wstring>{tree.Path(L"a.pdf"), tree.Path(L"b.url")}));
    EXPECT_EQ(all.patterns[0], nullptr);

    Recorder both;
    EXPECT_TRUE(enumerator.EnumerateFolder(tree.Root().c_str(), &both, kFoldersAndFilesSentinel, nullptr, nullptr));
    EXPECT_EQ(both.Sorted(), (std::vector<std::wstring>{tree.Path(L"Sub"), tree.Path(L"a.pdf"), tree.Path(L"b.url"),
                                                        tree.Path(L"x.pdf")}));
    EXPECT_EQ(both.patterns[0], kFoldersAndFilesSentinel);

    Recorder none;
    EXPECT_TRUE(enumerator.EnumerateFolder(tree.Root().c_str(), &none, L"*.nothing", nullptr, nullptr));
    EXPECT_TRUE(none.paths.empty());

    // The path is clear between passes.
    EXPECT_TRUE(enumerator.path.empty());
    EXPECT_FALSE(enumerator.stopped);
    EXPECT_EQ(enumerator.savedErrorMode, 0u);
}

TEST(Enumerator, TrailingBackslashIsDroppedAndMissingFoldersReportNothing)
{
    TestTree tree;
    tree.File(L"a.url", "x");
    Recorder recorder;
    VRecursiveDirectoryEnumerator enumerator;
    EXPECT_TRUE(enumerator.EnumerateFolder((tree.Root() + L"\\").c_str(), &recorder, nullptr, nullptr, nullptr));
    EXPECT_EQ(recorder.paths, (std::vector<std::wstring>{tree.Path(L"a.url")}));

    Recorder missing;
    EXPECT_TRUE(enumerator.EnumerateFolder(tree.Path(L"nope").c_str(), &missing, nullptr, nullptr, nullptr));
    EXPECT_TRUE(missing.paths.empty());
}

TEST(Enumerator, CallbackCanStopAndPathsBeyondAnyFormReportNothing)
{
    TestTree tree;
    for (int i = 0; i < 5; ++i)
        tree.File(L"f" + std::to_wstring(i) + L".txt");
    Recorder stopping;
    stopping.stopAfter = 2;
    VRecursiveDirectoryEnumerator enumerator;
    EXPECT_FALSE(enumerator.EnumerateFolder(tree.Root().c_str(), &stopping, nullptr, nullptr, nullptr));
    EXPECT_EQ(stopping.paths.size(), 2u);
    EXPECT_FALSE(enumerator.stopped);

    // Longer than the system takes a path in any form: not searched, and
    // said so. A long pattern does no harm.
    const std::wstring beyond = tree.Root() + L"\\" + std::wstring(33000, L'a');
    Recorder recorder;
    EXPECT_TRUE(enumerator.EnumerateFolder(beyond.c_str(), &recorder, nullptr, nullptr, nullptr));
    EXPECT_TRUE(recorder.paths.empty());
    EXPECT_NE(enumerator.searchError, 0u);
    EXPECT_TRUE(enumerator.EnumerateFolder(tree.Root().c_str(), &recorder, std::wstring(900, L'*').c_str(), nullptr,
                                           nullptr));
}

TEST(Enumerator, FoldersPastAnyFixedBufferAreListed)
{
    TestTree tree;
    const std::wstring folder = tree.Path(std::wstring(255, L'a') + L"\\" + std::wstring(255, L'b') + L"\\" +
                                          std::wstring(255, L'c') + L"\\" + std::wstring(255, L'd') + L"\\" +
                                          std::wstring(255, L'e'));
    ASSERT_TRUE(MakeLongFolder(folder + L"\\" + std::wstring(255, L'f')));
    ASSERT_TRUE(WriteLongFile(folder + L"\\x.url", "x"));
    WindowsPathLimit limit;
    ASSERT_TRUE(limit.Active());

    VRecursiveDirectoryEnumerator enumerator;
    for (const std::wstring& given : {folder, folder + L"\\"}) {
        Recorder all;
        EXPECT_TRUE(enumerator.EnumerateFolder(given.c_str(), &all, kFoldersAndFilesSentinel, nullptr, nullptr));
        EXPECT_EQ(enumerator.searchError, 0u);
        // The entries keep the folder's own form.
        EXPECT_EQ(all.Sorted(),
                  (std::vector<std::wstring>{folder + L"\\" + std::wstring(255, L'f'), folder + L"\\x.url"}));
        EXPECT_TRUE(enumerator.path.empty());
    }
    Recorder urls;
    EXPECT_TRUE(enumerator.EnumerateFolder(folder.c_str(), &urls, L"*.url", nullptr, nullptr));
    EXPECT_EQ(urls.paths, (std::vector<std::wstring>{folder + L"\\x.url"}));
    EXPECT_TRUE(WindowsPathLimit::Refused().empty());
}

// A search that finds nothing is no failure; a folder that cannot be
// searched is one, whatever the pass; a pattern the system refuses in a
// folder that can be searched is none.
TEST(Enumerator, AFolderThatCannotBeSearchedSaysSo)
{
    TestTree tree;
    const std::wstring good = tree.Folder(L"Good");
    tree.File(L"Good\\a.url", "x");
    const std::wstring empty = tree.Folder(L"Empty");
    UnlistableFolder unlistable(tree.Root());
    if (unlistable.Path().empty())
        SKIP_OR_FAIL_UNDER_CI("no folder that cannot be listed can be made here");
    const std::wstring bad = unlistable.Path();

    ExpectSearchFailures({
        {good, nullptr, false},
        {good, kFoldersSentinel, false},
        {good, kFoldersAndFilesSentinel, false},
        {good, L"*.nothing", false},
        {good, L"a|b>c", false},
        {good, L"missing\\*.pdf", false},
        {empty, nullptr, false},
        {empty, kFoldersSentinel, false},
        {bad, nullptr, true},
        {bad, kFoldersSentinel, true},
        {bad, kFoldersAndFilesSentinel, true},
        {bad, L"*.pdf", true},
        {tree.Path(L"Missing"), nullptr, true},
    });
}

// A drive root has no "." and ".." entries: the search of an empty one
// finds nothing at all and says "file not found". That root is an empty
// folder, which the page lists; a folder missing on the same drive is not.
TEST_F(DriveRootListing, AnEmptyDriveRootIsAnEmptyFolder)
{
    TestTree tree;
    MappedDrive drive(tree.Folder(L"Drive"));
    if (drive.Letter().empty())
        SKIP_OR_FAIL_UNDER_CI("no drive letter can be made here");
    const std::wstring root = drive.Letter() + L"\\";
    ExpectSearchFailures({
        {root, nullptr, false},
        {root, kFoldersSentinel, false},
        {root, kFoldersAndFilesSentinel, false},
        {root + L"Missing", nullptr, true},
        {root + L"Missing", kFoldersAndFilesSentinel, true},
    });

    ListDir listDir(ListingOptions(L"Menu"));
    EXPECT_EQ(ListFolder(listDir, root), "<div id=\"Outd\" class=\"menuBar\">\n(Empty)\n</div>\n");
    EXPECT_TRUE(listDir.TopFolderListed());
    EXPECT_TRUE(listDir.AllFoldersListed());
}

TEST_F(OmitFoldersReset, FilterSkipsSystemAndHiddenEntries)
{
    TestTree tree;
    tree.File(L"desktop.ini", "x");
    tree.File(L"hidden.url", "x");
    tree.File(L"system.url", "x");
    tree.File(L"plain.url", "x");
    tree.Folder(L"SysFolder");
    tree.Folder(L"HiddenFolder");
    if (!tree.SetAttributes(L"desktop.ini", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) ||
        !tree.SetAttributes(L"hidden.url", FILE_ATTRIBUTE_HIDDEN) ||
        !tree.SetAttributes(L"system.url", FILE_ATTRIBUTE_SYSTEM) ||
        !tree.SetAttributes(L"SysFolder", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY) ||
        !tree.SetAttributes(L"HiddenFolder", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY) ||
        (GetFileAttributesW(tree.Path(L"hidden.url").c_str()) & FILE_ATTRIBUTE_HIDDEN) == 0) {
        SKIP_OR_FAIL_UNDER_CI("this file system keeps no hidden/system attributes");
    }

    for (bool includeHidden : {false, true}) {
        ListDirOptions options;
        options.includeHidden = includeHidden;
        ListDir listDir(options);
        const Scan scan = ScanLevel(listDir, tree.Root());
        std::vector<std::wstring> folders = {tree.Path(L"SysFolder")};
        std::vector<std::wstring> files = {tree.Path(L"plain.url")};
        if (includeHidden) {
            folders.insert(folders.begin(), tree.Path(L"HiddenFolder"));
            files.insert(files.begin(), tree.Path(L"hidden.url"));
        }
        EXPECT_EQ(scan.folders, folders) << "includeHidden " << includeHidden;
        EXPECT_EQ(scan.files, files) << "includeHidden " << includeHidden;
    }
}

// A file that a replacing file writes before it takes its target's place
// (this run's, another run's, or one left by a run that died) is gone or
// never whole: passed over wherever it lies. Names that only look alike
// are ordinary files, and a folder of such a name is listed.
// A replacing file's new file (hidden, and named "~", the target's name,
// ".", process and counter in lower-case hex, "-" between them, ".tmp") is
// passed over, with hidden files listed. A user's file is listed whatever
// its name: one of that form that is not hidden, and hidden ones that miss
// the form by one of its rules each.
TEST_F(OmitFoldersReset, FilterPassesOverTheTemporaryFilesOfReplacingFiles)
{
    TestTree tree;
    const std::vector<std::wstring> temporary = {L"~page.htm.28c-1.tmp", L"~sound.gif.28c-a.tmp",
                                                 L"~a.b.ffffffff-ffffffff.tmp", L"~x.0-0.tmp"};
    const std::vector<std::wstring> shown = {
        L"page.htm", L"~budget.2023-2024.tmp", L"~backup.2024-12.tmp", L"~report.cafe-1.tmp",
        L"~page.htm.28c-2.tmp",  // the form, but not hidden
    };
    const std::vector<std::wstring> hiddenNearMisses = {
        L"~notes.txt",
        L"a.htm.1-1.tmp",            // no "~"
        L"~.1-1.tmp",                // too short for the form
        L"~.12-1.tmp",               // no name
        L"~ending.htm.28c-1.TMP",    // ending in capitals
        L"~process.htm.28C-1.tmp",   // a capital hex digit in the process
        L"~counter.htm.28c-A.tmp",   // ... and in the counter
        L"~a.htm.zz-1.tmp",          // no hex digits
        L"~a.htm.-1.tmp",            // no process
        L"~a.htm.1-.tmp",            // no counter
        L"~a.htm.1_1.tmp",           // no "-"
        L"~a.htm-1-1.tmp",           // no "." before the process
        L"~a.htm.123456789-1.tmp",   // nine digits
        L"~a.htm.1-123456789.tmp",
        L"~a.htm.1-1.tmp.bak",       // not the end
    };
    for (const std::wstring& name : temporary) {
        tree.File(name, "x");
        tree.File(L"icons\\" + name, "x");
        ASSERT_TRUE(tree.SetAttributes(name, FILE_ATTRIBUTE_HIDDEN));
        ASSERT_TRUE(tree.SetAttributes(L"icons\\" + name, FILE_ATTRIBUTE_HIDDEN));
    }
    for (const std::wstring& name : shown)
        tree.File(name, "x");
    for (const std::wstring& name : hiddenNearMisses) {
        tree.File(name, "x");
        ASSERT_TRUE(tree.SetAttributes(name, FILE_ATTRIBUTE_HIDDEN));
    }
    tree.Folder(L"~old.htm.1-1.tmp");
    ASSERT_TRUE(tree.SetAttributes(L"~old.htm.1-1.tmp", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));

    ListDirOptions options;
    options.includeHidden = true;
    ListDir listDir(options);
    const Scan top = ScanLevel(listDir, tree.Root());
    std::vector<std::wstring> expected;
    for (const auto* names : {&shown, &hiddenNearMisses}) {
        for (const std::wstring& name : *names)
            expected.push_back(tree.Path(name));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(top.files, expected);
    EXPECT_EQ(top.folders, (std::vector<std::wstring>{tree.Path(L"icons"), tree.Path(L"~old.htm.1-1.tmp")}));
    EXPECT_TRUE(ScanLevel(listDir, tree.Path(L"icons")).files.empty());
}

TEST_F(OmitFoldersReset, OmitListMatchesWholePathsIgnoringCase)
{
    TestTree tree;
    tree.Folder(L"News");
    tree.Folder(L"News2");
    tree.Folder(L"Other");
    std::wstring omitted = tree.Path(L"NEWS");
    for (wchar_t& c : omitted)
        c = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;  // all lower case
    omitFolders.Add(new VLinkedListStringItem(omitted.c_str()));

    ListDir listDir{ListDirOptions()};
    const Scan scan = ScanLevel(listDir, tree.Root());
    EXPECT_EQ(scan.folders, (std::vector<std::wstring>{tree.Path(L"News2"), tree.Path(L"Other")}));
}

TEST_F(OmitFoldersReset, OmitPatternsMatchOnlyBelowTheListedFolder)
{
    TestTree tree;
    // The listed folder's own path holds the pattern (a profile such as
    // C:\Users\tempuser): that must not empty the page.
    const std::wstring top = tree.Folder(L"tempuser\\Favorites");
    tree.Folder(L"tempuser\\Favorites\\Links");
    tree.Folder(L"tempuser\\Favorites\\Temporary");
    tree.Folder(L"tempuser\\Favorites\\My TEMP links");
    tree.Folder(L"tempuser\\Favorites\\Links\\Attempts");
    tree.File(L"tempuser\\Favorites\\temp notes.url", "x");
    // Every letter in either case, as the omit entries compare names; a
    // name that differs by more than case stays.
    tree.Folder(L"tempuser\\Favorites\\Ma \u00E9cole");
    tree.Folder(L"tempuser\\Favorites\\ecole");
    tree.Folder(L"tempuser\\Favorites\\Ma \uFF46\uFF55\uFF4C\uFF4C");
    tree.Folder(L"tempuser\\Favorites\\full");

    ListDirOptions options;
    options.omitPattern = L"zzz;TEMP;;\u00C9COLE;\uFF26\uFF35\uFF2C\uFF2C";
    ListDir listDir(options);
    VString rootPrefix((top + L"\\").c_str());
    listDir.SetListingRoot(rootPrefix);
    const std::vector<std::wstring> listed = {top + L"\\Links", top + L"\\ecole", top + L"\\full"};
    const Scan scan = ScanLevel(listDir, top);
    EXPECT_EQ(scan.folders, listed);
    EXPECT_EQ(scan.files, (std::vector<std::wstring>{top + L"\\temp notes.url"}));

    const Scan below = ScanLevel(listDir, top + L"\\Links");
    EXPECT_TRUE(below.folders.empty()) << "Links\\Attempts contains the pattern";

    // The root prefix is matched ignoring case.
    VString upperPrefix(rootPrefix);
    for (uint32_t i = 0; i < upperPrefix.GetLength(); ++i) {
        const wchar_t c = upperPrefix.CharAt(i);
        if (c >= L'a' && c <= L'z')
            upperPrefix.SetCharAt(i, static_cast<wchar_t>(c - 32), true);
    }
    listDir.SetListingRoot(upperPrefix);
    EXPECT_EQ(ScanLevel(listDir, top).folders, listed);

    // Without a listing root (the scanner used on its own) the whole path
    // is searched.
    ListDir unrooted(options);
    EXPECT_TRUE(ScanLevel(unrooted, top).folders.empty());
}

// An omit entry that memory cannot hold ends the run: whichever allocation
// of the listing's omit step fails, the run ends short of memory rather than
// list the folder.
TEST_F(OmitFoldersReset, AnOmitEntryMemoryCannotHoldEndsTheRunRatherThanListItsFolder)
{
    TestTree tree;
    tree.Folder(L"Secret");
    tree.Folder(L"Other");
    omitFolders.Add(new VLinkedListStringItem(tree.Path(L"Secret").c_str()));
    ListDir listDir{ListDirOptions()};
    const VString rootPrefix((tree.Root() + L"\\").c_str());
    size_t refused = 1;
    for (;; ++refused) {
        const uint32_t failuresBefore = FailedAllocations();
        bool threw = false;
        size_t requests = 0;
        {
            const AllocationBudget budget(AllocationBudget::OnlyRequest{refused});
            try {
                listDir.SetListingRoot(rootPrefix);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            requests = AllocationBudget::Requests();
        }
        if (requests < refused)
            break;  // every allocation was made
        const bool runEnds = threw || FailedAllocations() != failuresBefore;
        if (!runEnds) {
            EXPECT_EQ(ScanLevel(listDir, tree.Root()).folders, std::vector<std::wstring>{tree.Path(L"Other")})
                << "allocation " << refused << " refused";
        }
    }
    EXPECT_GT(refused, 1u);
    EXPECT_EQ(ScanLevel(listDir, tree.Root()).folders, std::vector<std::wstring>{tree.Path(L"Other")});
}

// The first allocation that the omit step cannot make ends it there, with
// the run: going on through a long list short of memory would keep a run
// busy for ever, and a shorter list would publish what it leaves out.
TEST_F(OmitFoldersReset, TheFirstAllocationTheOmitStepCannotMakeEndsTheListing)
{
    TestTree tree;
    tree.Folder(L"Secret");
    tree.Folder(L"Other");
    // Entries spelled so that each is respelled once when the omit list is
    // worked out.
    for (int n = 0; n < 2000; ++n)
        omitFolders.Add(new VLinkedListStringItem((tree.Root() + L"\\Old\\.\\Folder " + std::to_wstring(n)).c_str()));
    omitFolders.Add(new VLinkedListStringItem(tree.Path(L"Secret").c_str()));
    ListDir listDir{ListDirOptions()};
    size_t requests = 0;
    {
        // Well into the entries: each takes a few.
        const AllocationBudget budget(AllocationBudget::OnlyRequest{300});
        listDir.SetListingRoot(VString((tree.Root() + L"\\").c_str()));
        requests = AllocationBudget::Requests();
    }
    EXPECT_LT(requests, 310u) << "the omit step went on after the shortage";
    EXPECT_TRUE(listDir.OutOfMemory());
    const std::string page = ListFolder(listDir, tree.Root());
    EXPECT_EQ(page.find("Other"), std::string::npos) << page;
    EXPECT_EQ(page.find("Secret"), std::string::npos) << page;
}

TEST(FolderChain, OrdinaryFoldersAreEnteredAndLeftInOrder)
{
    TestTree tree;
    tree.Folder(L"A\\B");
    VFolderChain chain;
    EXPECT_TRUE(chain.Enter(tree.Root().c_str()));
    EXPECT_TRUE(chain.Enter(tree.Path(L"A").c_str()));
    EXPECT_TRUE(chain.Enter(tree.Path(L"A\\B").c_str()));
    EXPECT_EQ(chain.Depth(), 3u);
    chain.Leave();
    chain.Leave();
    EXPECT_EQ(chain.Depth(), 1u);
    // Folders without an identity are not refused.
    EXPECT_TRUE(chain.Enter(tree.Path(L"missing").c_str()));
    EXPECT_TRUE(chain.Enter(nullptr));
    chain.Leave();
    chain.Leave();
    chain.Leave();
    chain.Leave();  // one more than entered: harmless
    EXPECT_EQ(chain.Depth(), 0u);

    VFolderIdentity a;
    VFolderIdentity b;
    VFolderIdentity again;
    ASSERT_TRUE(GetFolderIdentity(tree.Path(L"A").c_str(), a));
    ASSERT_TRUE(GetFolderIdentity(tree.Path(L"A\\B").c_str(), b));
    ASSERT_TRUE(GetFolderIdentity((tree.Path(L"A\\B") + L"\\..").c_str(), again));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, again);
    EXPECT_FALSE(GetFolderIdentity(tree.Path(L"missing").c_str(), a));
}

TEST(FolderChain, AFolderLinkLeadsBackToItsAncestor)
{
    TestTree tree;
    tree.Folder(L"Sub");
    tree.Folder(L"Other");
    if (!tree.MakeFolderLink(L"Sub\\Up", L"") || !tree.MakeFolderLink(L"Sub\\Side", L"Other"))
        SKIP_OR_FAIL_UNDER_CI("no folder links on this system");
    VFolderIdentity top;
    VFolderIdentity link;
    ASSERT_TRUE(GetFolderIdentity(tree.Root().c_str(), top));
    ASSERT_TRUE(GetFolderIdentity(tree.Path(L"Sub\\Up").c_str(), link));
    EXPECT_EQ(top, link);
    EXPECT_NE(GetFileAttributesW(tree.Path(L"Sub\\Up").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

    VFolderChain chain;
    EXPECT_TRUE(chain.Enter(tree.Root().c_str()));
    EXPECT_TRUE(chain.Enter(tree.Path(L"Sub").c_str()));
    EXPECT_FALSE(chain.Enter(tree.Path(L"Sub\\Up").c_str()));
    EXPECT_EQ(chain.Depth(), 2u);
    // A link to a folder that is not above it is no cycle.
    EXPECT_TRUE(chain.Enter(tree.Path(L"Sub\\Side").c_str()));
    // ... but the same link entered again below itself is.
    EXPECT_FALSE(chain.Enter(tree.Path(L"Sub\\Side").c_str()));
    EXPECT_FALSE(chain.Enter(tree.Path(L"Sub\\Up\\Sub\\Up").c_str()));
}
