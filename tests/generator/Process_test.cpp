// The job itself: what it copies from the options, and a run on its own
// thread handed back to its owner.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "AllocationBudget.h"
#include "CiSkip.h"
#include "HTMLStream.h"
#include "HostFiles.h"
#include "OmitFolders.h"
#include "PageFixture.h"
#include "WindowsPathLimit.h"

namespace {

TEST(Process, CopiesTheOptions)
{
    PageOptions options = BasicOptions(L"C:\\Fav", L"C:\\Out\\page.htm");
    options.title = VString(L"  Title  ");
    options.bgRepeat = VString(L" \t no-repeat  ");
    options.images[0] = VString(L"C:\\a.gif");
    options.images[3] = VString(L"C:\\d.gif");
    options.overrideImage = false;
    options.target = VString(L"_blank");
    options.linkColour = RGB(1, 2, 3);
    {
        Process job(options);
        EXPECT_STREQ(L"  Title  ", job.options.title.String());
        EXPECT_STREQ(L"no-repeat", job.options.bgRepeat.String());
        EXPECT_STREQ(L"_blank", job.options.target.String());
        EXPECT_EQ(RGB(1, 2, 3), job.options.linkColour);
        EXPECT_EQ(nullptr, job.fileImages.head);
        EXPECT_FALSE(job.flags.IsSet(VThread::AutoDelete));
        EXPECT_FALSE(job.PageWritten());
        // The job's font is its own.
        ASSERT_NE(nullptr, job.options.font.handle);
        EXPECT_NE(options.font.handle, job.options.font.handle);
        LOGFONTW logFont{};
        ASSERT_EQ(static_cast<int>(sizeof logFont), GetObjectW(job.options.font.handle, sizeof logFont, &logFont));
        EXPECT_EQ(-13, logFont.lfHeight);
        EXPECT_STREQ(L"Arial", logFont.lfFaceName);
    }
    options.overrideImage = true;
    options.bgRepeat = VString(L"   ");
    options.font.Delete();
    Process job(options);
    EXPECT_STREQ(L"C:\\a.gif", job.options.images[0].String());
    EXPECT_STREQ(L"C:\\d.gif", job.options.images[3].String());
    EXPECT_TRUE(job.options.bgRepeat.IsEmpty());
    EXPECT_EQ(nullptr, job.options.font.handle);
    // The source record is untouched.
    EXPECT_STREQ(L"   ", options.bgRepeat.String());
}

// With override off the user's pictures stay chosen in the options, yet
// the page shows none of them and none is copied: the standard ones serve.
TEST(Process, WithoutOverrideThePageShowsAndCopiesNoPictureOfTheUsers)
{
    ScratchFolder scratch;
    scratch.Shortcut(L"fav\\Sub\\One.url", "http://example.com/one");
    scratch.Folder(L"site");
    PageOptions options = BasicOptions(scratch.Path(L"fav"), scratch.Path(L"site\\links.htm"));
    options.animation = VString(L"Folder");  // the script names both folder pictures
    options.overrideImage = false;
    const wchar_t* const mine[] = {L"mytop.gif", L"myshut.gif", L"myopen.gif", L"mylink.gif"};
    for (int role = 0; role < 4; ++role)
        options.images[role] = VString(scratch.File(std::wstring(L"pics\\") + mine[role], "GIF89a mine").c_str());
    const std::string page = PageText(RunJob(options));
    ASSERT_NE(page.find("http://example.com/one"), std::string::npos);
    for (const wchar_t* name : mine) {
        EXPECT_EQ(page.find(Utf8(name)), std::string::npos) << Utf8(name);
        EXPECT_FALSE(FileExists(scratch.Path(std::wstring(L"site\\icons\\") + name))) << Utf8(name);
    }
    for (const char* standard : {"urlfldr.top.gif", "urlfldr.gif", "urlfldro.gif", "url.gif"})
        EXPECT_NE(page.find(std::string("icons/") + standard + "\""), std::string::npos) << standard;
}

class RecordingOwner : public ProcessOwner {
public:
    void OnRunFinished(Process* job) override
    {
        finishedJob = job;
        onThread = GetCurrentThreadId();
        streamAfterRun = pageStream;
        SetEvent(finished);
    }

    HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<Process*> finishedJob{nullptr};
    std::atomic<DWORD> onThread{0};
    favOut* streamAfterRun = reinterpret_cast<favOut*>(1);
};

TEST(Process, RunsOnItsThreadAndHandsTheEndToItsOwner)
{
    ScratchFolder scratch;
    scratch.Shortcut(L"fav\\One.url", "http://example.com/one");
    scratch.Folder(L"site");
    RecordingOwner owner;
    PageOptions options = BasicOptions(scratch.Path(L"fav"), scratch.Path(L"site\\links.htm"));
    options.owner = &owner;
    Process* job = new Process(options);
    FixEnvironment(*job);
    ASSERT_TRUE(job->Start());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(owner.finished, 20000));
    EXPECT_EQ(job, owner.finishedJob.load());
    EXPECT_NE(GetCurrentThreadId(), owner.onThread.load());
    EXPECT_EQ(nullptr, owner.streamAfterRun);  // the page was closed before the hand-over
    EXPECT_TRUE(job->Wait(20000));
    EXPECT_TRUE(job->PageWritten());
    EXPECT_NE(std::string::npos, ReadBytes(scratch.Path(L"site\\links.htm")).find("http://example.com/one"));
    delete job;
    CloseHandle(owner.finished);
}

// The job lists from the omit list as it was when the job was made, so the
// user may edit the process-wide list while a page is being written.
TEST(Process, ListsFromItsOwnCopyOfTheOmitList)
{
    ScratchFolder scratch;
    scratch.Shortcut(L"fav\\Kept\\One.url", "http://example.com/kept");
    scratch.Shortcut(L"fav\\Omitted\\Two.url", "http://example.com/omitted");
    scratch.Folder(L"site");
    omitFolders.DeleteAll();
    omitFolders.Add(new VLinkedListStringItem(scratch.Path(L"fav\\omitted").c_str()));
    Process job(BasicOptions(scratch.Path(L"fav"), scratch.Path(L"site\\links.htm")));
    FixEnvironment(job);
    omitFolders.DeleteAll();
    omitFolders.Add(new VLinkedListStringItem(scratch.Path(L"fav\\Kept").c_str()));
    ASSERT_EQ(1, job.omitList.count);

    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(job.Wait(20000));
    omitFolders.DeleteAll();
    const std::string page = ReadBytes(scratch.Path(L"site\\links.htm"));
    EXPECT_NE(std::string::npos, page.find("http://example.com/kept"));
    EXPECT_EQ(std::string::npos, page.find("http://example.com/omitted"));
}

// Typed with any trailing separators, the input folder is one folder: the
// same page (its omitted folder left out, its name as the title, its files
// linked relative to it). The typed text itself stays as it was given.
TEST(Process, TrailingSeparatorsNameTheSameFolder)
{
    ScratchFolder scratch;
    scratch.Shortcut(L"Favorites\\One.url", "http://example.com/one");
    scratch.Shortcut(L"Favorites\\Secret\\Two.url", "http://example.com/secret");
    scratch.File(L"Favorites\\Docs\\Paper.pdf", "%PDF-1.4");
    scratch.Folder(L"site");
    omitFolders.DeleteAll();
    omitFolders.Add(new VLinkedListStringItem(scratch.Path(L"Favorites\\Secret").c_str()));
    PageOptions options = BasicOptions(scratch.Path(L"Favorites"), scratch.Path(L"site\\links.htm"));
    options.includeAllFiles = true;
    options.fileTypes = VString(L"*.url;*.pdf");
    options.relativeLinks = true;
    options.includeURL = true;
    const std::string plain = PageText(RunJob(options));
    EXPECT_NE(plain.find("<title>Favorites</title>"), std::string::npos) << plain;
    EXPECT_NE(plain.find("http://example.com/one"), std::string::npos);
    EXPECT_NE(plain.find("<a href=\"Docs\\Paper.pdf\">"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("Secret"), std::string::npos);

    for (const wchar_t* tail : {L"\\", L"\\\\", L"/", L"\\/\\"}) {
        const std::wstring typed = scratch.Path(L"Favorites") + tail;
        options.favPath = VString(typed.c_str());
        Process job(options);
        FixEnvironment(job);
        job.Run();
        EXPECT_EQ(PageText(ReadBytes(scratch.Path(L"site\\links.htm"))), plain) << Utf8(tail);
        EXPECT_EQ(std::wstring(job.options.favPath.String()), typed);
    }
    omitFolders.DeleteAll();
}

// With hidden and other files listed, a page inside the tree it lists does
// not link the file it is written to before it takes its place, nor those
// of another run on the same page or pictures, nor those a run that died
// left; a file whose name only looks alike is linked.
TEST(Process, APageInsideItsOwnTreeNeverListsTemporaryFiles)
{
    ScratchFolder scratch;
    scratch.Shortcut(L"fav\\One.url", "http://example.com/one");
    const std::wstring hidden = scratch.File(L"fav\\hidden.txt", "x");
    ASSERT_TRUE(SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Another run's files are hidden, as the program makes them; a user's
    // file of the same form is not.
    for (const std::wstring& path : {scratch.File(L"fav\\~links.htm.28c-1.tmp", "another run's page"),
                                     scratch.File(L"fav\\icons\\~url.gif.28c-a.tmp", "another run's picture")})
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    scratch.File(L"fav\\~notes.txt", "a user's file");
    scratch.File(L"fav\\~links.htm.zz-1.tmp", "a user's file");
    scratch.File(L"fav\\~budget.2023-2024.tmp", "a user's file");
    PageOptions options = BasicOptions(scratch.Path(L"fav"), scratch.Path(L"fav\\links.htm"));
    options.includeHidden = true;
    options.includeAllFiles = true;
    for (const wchar_t* fileTypes : {L"", L"*"}) {
        options.fileTypes = VString(fileTypes);
        bool written = false;
        const std::string page = PageText(RunJob(options, &written));
        EXPECT_TRUE(written);
        EXPECT_NE(page.find(">hidden</a>"), std::string::npos) << page;
        EXPECT_NE(page.find("http://example.com/one"), std::string::npos);
        EXPECT_NE(page.find(">~notes</a>"), std::string::npos) << page;
        EXPECT_NE(page.find(">~links.htm.zz-1</a>"), std::string::npos) << page;
        EXPECT_NE(page.find(">~budget.2023-2024</a>"), std::string::npos) << page;
        EXPECT_EQ(page.find("~links.htm.28c"), std::string::npos) << page;
        EXPECT_EQ(page.find("~url.gif"), std::string::npos) << page;
    }
}

// A run that memory cannot hold ends at once, without its page and
// pictures: the old ones stay as they were, no new file is left beside
// them, no further shortcut is read, and the run says why, naming the
// shortcut whose reading ran short (one whose address alone takes more
// than the memory left). With the memory it needs, the same run writes
// them.
TEST(Process, ARunShortOfMemoryKeepsTheOldPageAndSaysWhy)
{
    ScratchFolder scratch;
    scratch.Shortcut(L"fav\\Near.url", "http://example.com/near");
    const std::wstring site = scratch.Folder(L"site");
    const std::wstring page = scratch.File(L"site\\links.htm", "the old page");
    const std::wstring picture = scratch.File(L"site\\icons\\url.gif", "the old picture");
    const PageOptions options = BasicOptions(scratch.Path(L"fav"), page);
    // What a run of the small tree takes (beside a page of its own), once
    // the readers' buffers are made.
    size_t need = 0;
    for (int run = 0; run < 2; ++run) {
        Process job(BasicOptions(scratch.Path(L"fav"), scratch.Folder(L"measure") + L"\\links.htm"));
        FixEnvironment(job);
        const AllocationBudget plenty(size_t(1) << 30);
        job.Run();
        need = AllocationBudget::MostHeld();
    }
    const std::wstring distant = scratch.Shortcut(L"fav\\Zfar.url", "http://example.com/" + std::string(60000, 'f'));
    // Listed after it: once memory ran short the run reads no more.
    for (int i = 0; i < 20; ++i)
        scratch.Shortcut(L"fav\\Zz" + std::to_wstring(i) + L".url", "http://example.com/after");

    const struct {
        const char* name;
        size_t budget;
        const wchar_t* file;  // that the run names
    } cases[] = {
        {"no memory at all", 0, L""},
        {"no room for the long address", need + 40 * 1024, distant.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Process job(options);
        FixEnvironment(job);
        OpenedFiles opened;
        if (!opened.Active())
            SKIP_OR_FAIL_UNDER_CI("CreateFileW cannot be watched here");
        {
            const AllocationBudget budget(c.budget);
            job.Run();
        }
        for (const std::wstring& path : OpenedFiles::Paths())
            EXPECT_EQ(path.find(L"\\Zz"), std::wstring::npos) << Utf8(path);
        EXPECT_TRUE(job.OutOfMemory());
        EXPECT_STREQ(job.outOfMemoryFile.String(), c.file);
        EXPECT_FALSE(job.PageWritten());
        EXPECT_EQ(ReadBytes(page), "the old page");
        EXPECT_EQ(ReadBytes(picture), "the old picture");
        EXPECT_EQ(FilesIn(site), std::vector<std::wstring>{L"links.htm"});
        EXPECT_EQ(FilesIn(site + L"\\icons"), std::vector<std::wstring>{L"url.gif"});
    }

    Process job(options);
    FixEnvironment(job);
    job.Run();
    EXPECT_FALSE(job.OutOfMemory());
    EXPECT_TRUE(job.PageWritten());
    EXPECT_NE(ReadBytes(page).find(std::string(60000, 'f')), std::string::npos);
    EXPECT_TRUE(ReadBytes(picture) == ResourceBytes(L"URL.GIF"));
}

// Whichever one allocation of a job and its run memory refuses (the copy
// of a text or an omit entry, a folder's or shortcut's entry, a folder id,
// an address, a name or a path, or one that throws), the run either ends
// short of memory without its page, the old one kept, or writes the very
// page of a run with memory enough: never a page with a part missing. Its
// pictures are all written, or reported missing with their folder; none
// lands anywhere else.
TEST(Process, ARunShortOfAnyOneAllocationEndsOrWritesTheWholePage)
{
    if (!AllocationBudget::NumbersTexts())
        SKIP_OR_FAIL_UNDER_CI("the text type's allocations cannot be refused here");
    ScratchFolder scratch;
    scratch.Shortcut(L"fav\\Near.url", "http://example.com/near");
    scratch.Shortcut(L"fav\\Sub\\Deep.url", "http://example.com/deep");
    scratch.Shortcut(L"fav\\Secret\\Hidden.url", "http://example.com/hidden");
    const std::wstring site = scratch.Folder(L"site");
    const std::wstring page = site + L"\\links.htm";
    const std::wstring current = scratch.Folder(L"current");
    PageOptions options = BasicOptions(scratch.Path(L"fav"), page);
    options.animation = VString(L"Menu");
    options.includeURL = true;
    options.incAltText = true;
    options.showFileName = true;
    options.title = VString(L"Links of the house");
    omitFolders.DeleteAll();
    omitFolders.Add(new VLinkedListStringItem(scratch.Path(L"fav\\Secret").c_str()));
    const std::string whole = RunJob(options);
    for (const char* part : {"Links of the house", "example.com/near", ">Deep</a>"})
        ASSERT_NE(whole.find(part), std::string::npos) << part;
    ASSERT_EQ(whole.find("Hidden"), std::string::npos);
    const std::vector<std::wstring> siteFiles = FilesIn(site);
    const std::vector<std::wstring> pictures = FilesIn(site + L"\\icons");
    ASSERT_GT(pictures.size(), 5u);

    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(current.c_str()));
    size_t refused = 1;
    for (;; ++refused) {
        SCOPED_TRACE("allocation " + std::to_string(refused) + " refused");
        ASSERT_TRUE(WriteBytes(page, "the old page"));
        RemoveTree(site + L"\\icons");
        bool ended = false;
        bool written = false;
        bool picturesWritten = false;
        std::wstring unwrittenFolder;
        size_t requests = 0;
        PageEnvironment environment = FixedEnvironment();
        {
            const AllocationBudget budget(AllocationBudget::OnlyRequest{refused});
            Process job(options);
            job.environment = std::move(environment);  // taken over, no allocation of the test's
            job.Run();
            ended = job.OutOfMemory();
            written = job.PageWritten();
            picturesWritten = job.PicturesWritten();
            unwrittenFolder = job.unwrittenFolder.String();
            requests = AllocationBudget::Requests();
        }
        if (requests < refused)
            break;  // every allocation was made
        EXPECT_EQ(written, !ended);
        EXPECT_TRUE(ReadBytes(page) == (ended ? "the old page" : whole));
        if (picturesWritten) {
            EXPECT_EQ(FilesIn(site), siteFiles);
            EXPECT_EQ(FilesIn(site + L"\\icons"), pictures);
        } else if (written) {
            EXPECT_FALSE(unwrittenFolder.empty());
        }
        EXPECT_TRUE(FilesIn(current).empty());
    }
    SetCurrentDirectoryW(before);
    EXPECT_GT(refused, 100u);
    omitFolders.DeleteAll();
}

// An omit entry names its folder however it or the input folder is
// spelled, as typed or as earlier versions stored it: with the input folder
// in each spelling, every folder below whose entry is in one of them stays
// off the page; a folder whose name only begins like an omitted one, and
// the rest, are on it.
TEST(Process, OmittedFoldersStayOutWhateverTheSpelling)
{
    ScratchFolder scratch;
    const std::wstring fav = scratch.Folder(L"Fav");
    auto lower = [](std::wstring text) {
        for (wchar_t& c : text)
            c = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
        return text;
    };
    auto slashes = [](std::wstring text) {
        for (wchar_t& c : text)
            c = c == L'\\' ? L'/' : c;
        return text;
    };
    // Each omitted folder and its entry spelled from the input folder's path.
    const std::vector<std::pair<std::wstring, std::function<std::wstring(const std::wstring&)>>> omitted = {
        {L"Plain", [](const std::wstring& base) { return base + L"\\Plain"; }},
        {L"Doubled", [](const std::wstring& base) { return base + L"\\\\Doubled"; }},  // stored over "Fav\\"
        {L"Mixed", [](const std::wstring& base) { return base + L"/\\Mixed"; }},       // stored over "Fav/"
        {L"Slashes", [&](const std::wstring& base) { return slashes(base) + L"/Slashes/"; }},
        {L"Trailing", [](const std::wstring& base) { return base + L"\\Trailing\\\\"; }},
        {L"Upper", [&](const std::wstring& base) { return lower(base + L"\\Upper"); }},
        {L"Dotted", [](const std::wstring& base) { return base + L"\\.\\Plain\\..\\Dotted"; }},
        {L"Device", [](const std::wstring& base) { return L"\\\\?\\" + base + L"\\Device"; }},
    };
    for (const auto& folder : omitted)
        scratch.Shortcut(L"Fav\\" + folder.first + L"\\Link.url", "http://example.com/" + Utf8(folder.first));
    scratch.Shortcut(L"Fav\\Plain2\\Link.url", "http://example.com/Plain2");
    scratch.Shortcut(L"Fav\\Kept.url", "http://example.com/Kept");
    MappedDrive drive(fav);
    if (drive.Letter().empty())
        SKIP_OR_FAIL_UNDER_CI("no drive letter can be mapped here");
    const std::wstring parent = scratch.Root();

    const struct {
        std::wstring root;
        std::wstring base;  // the input folder as the entries spell it
    } runs[] = {
        {fav, fav},
        {fav + L"\\\\", fav},
        {fav + L"\\\\\\", fav},
        {fav + L"/", fav},
        {lower(slashes(fav)), fav},
        {parent + L"/Fav", fav},
        {L"\\\\?\\" + fav, fav},
        {parent + L"\\.\\Fav", fav},
        {fav + L"\\Plain\\..\\..\\Fav", fav},
        {parent + L"\\\\Fav", fav},
        {fav, lower(slashes(fav)) + L"/"},
        {drive.Letter() + L"\\", drive.Letter()},
        {drive.Letter() + L"/", drive.Letter() + L"\\"},
        {drive.Letter() + L"\\\\", drive.Letter()},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(Utf8(run.root) + " with entries from " + Utf8(run.base));
        omitFolders.DeleteAll();
        for (const auto& folder : omitted)
            omitFolders.Add(new VLinkedListStringItem(folder.second(run.base).c_str()));
        bool written = false;
        const std::string page = PageText(RunJob(BasicOptions(run.root, scratch.Path(L"links.htm")), &written));
        EXPECT_TRUE(written);
        for (const auto& folder : omitted)
            EXPECT_EQ(page.find("example.com/" + Utf8(folder.first) + "\""), std::string::npos)
                << Utf8(folder.second(run.base));
        EXPECT_NE(page.find("example.com/Plain2\""), std::string::npos) << page;
        EXPECT_NE(page.find("example.com/Kept\""), std::string::npos) << page;
    }
    omitFolders.DeleteAll();
}

std::string ShortcutText(const std::string& url)
{
    return "[InternetShortcut]\r\nURL=" + url + "\r\n";
}

// The folder's path with the C: drive spelled through Z:, the host's root
// (empty outside Wine).
std::wstring ThroughHostRoot(const std::wstring& folder)
{
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = unixName ? unixName(folder.c_str()) : nullptr;
    if (name == nullptr)
        return std::wstring();
    const std::wstring path = WinePathOfHostPath(name);
    HeapFree(GetProcessHeap(), 0, name);
    return path;
}

// A name ending in "." or " " is a folder of its own beside the one without
// it (made in the exact form, as a share or another system may hold them).
// Each entry leaves out the folder it spells, as stored by earlier versions
// too, and no other; each folder is listed with its own shortcuts.
TEST(Process, NamesEndingInDotsOrBlanksAreFoldersOfTheirOwn)
{
    ScratchFolder scratch;
    const std::wstring fav = scratch.Folder(L"Fav");
    std::vector<TaggedFolder> folders;
    ASSERT_TRUE(MakeFoldersEndingInDotsOrBlanks(fav, folders));
    const struct {
        std::vector<std::wstring> omitted;
        std::vector<std::string> gone;
    } runs[] = {
        {{fav + L"\\Dot.", fav + L"\\\\Two..", fav + L"/Space /"}, {"dot-dotted", "two-dotted", "space-blank"}},
        {{fav + L"\\Dot", fav + L"\\Two\\", fav + L"\\\\Space"}, {"dot-plain", "two-plain", "space-plain"}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.gone.front());
        omitFolders.DeleteAll();
        for (const std::wstring& entry : run.omitted)
            omitFolders.Add(new VLinkedListStringItem(entry.c_str()));
        Process job(BasicOptions(fav, scratch.Path(L"links.htm")));
        FixEnvironment(job);
        job.Run();
        EXPECT_TRUE(job.FoldersListed()) << Utf8(job.unlistedFolder.String());
        const std::string page = PageText(ReadBytes(scratch.Path(L"links.htm")));
        for (const TaggedFolder& folder : folders) {
            const bool gone = std::find(run.gone.begin(), run.gone.end(), folder.tag) != run.gone.end();
            EXPECT_EQ(page.find("example.com/" + folder.tag + "\"") == std::string::npos, gone) << folder.tag;
            EXPECT_EQ(page.find(" " + Utf8(folder.name) + "</div>") == std::string::npos, gone) << folder.tag << page;
        }
    }
    omitFolders.DeleteAll();
}

// An omit entry past MAX_PATH below a shorter input folder, Windows' limit
// on plain paths in force: its folder stays out, a folder whose name only
// begins alike is listed. The last name holds a "~", as a short name would.
TEST(Process, AnOmitEntryPastMaxPathLeavesItsFolderOut)
{
    ScratchFolder scratch;
    const std::wstring fav = scratch.Folder(L"Fav");
    std::wstring below;
    for (wchar_t letter : {L'a', L'b', L'c', L'd'})
        below += std::wstring(50, letter) + L"\\";
    const std::wstring omitted = fav + L"\\" + below + std::wstring(24, L'e') + L"~" + std::wstring(25, L'e');
    ASSERT_GE(omitted.size(), 284u);
    ASSERT_TRUE(MakeLongFolder(omitted));
    ASSERT_TRUE(MakeLongFolder(omitted + L"2"));
    ASSERT_TRUE(WriteLongFile(omitted + L"\\Link.url", ShortcutText("http://example.com/omitted")));
    ASSERT_TRUE(WriteLongFile(omitted + L"2\\Link.url", ShortcutText("http://example.com/near")));
    omitFolders.DeleteAll();
    omitFolders.Add(new VLinkedListStringItem(omitted.c_str()));
    WindowsPathLimit limit;
    ASSERT_TRUE(limit.Active());
    bool written = false;
    const std::string page = PageText(RunJob(BasicOptions(fav, scratch.Path(L"links.htm")), &written));
    EXPECT_TRUE(written);
    EXPECT_EQ(page.find("example.com/omitted"), std::string::npos);
    EXPECT_NE(page.find("example.com/near"), std::string::npos) << page;
    EXPECT_TRUE(WindowsPathLimit::Refused().empty()) << Utf8(WindowsPathLimit::Refused().front());
    omitFolders.DeleteAll();
}

// The input folder and the omit entries in the "\\.\" form, which the
// system reads as the plain path, and in the "\??\" form, which it reads as
// the "\\?\" form: the omitted folder stays out and its sibling is listed,
// the file beside them is linked by its file URL, and, with Windows' limit
// on plain paths in force, a shortcut past MAX_PATH reaches the page.
TEST(Process, TheDeviceFormOfADriveIsItsPlainPath)
{
    ScratchFolder scratch;
    const std::wstring fav = scratch.Folder(L"Fav");
    scratch.Shortcut(L"Fav\\Private\\Hidden.url", "http://example.com/private");
    scratch.Shortcut(L"Fav\\Public\\Kept.url", "http://example.com/kept");
    scratch.File(L"Fav\\notes.txt", "notes");
    std::wstring deep = fav + L"\\Public";
    for (wchar_t letter : {L'a', L'b', L'c', L'd', L'e'})
        deep += L"\\" + std::wstring(50, letter);
    ASSERT_TRUE(MakeLongFolder(deep));
    ASSERT_TRUE(WriteLongFile(deep + L"\\Deep.url", ShortcutText("http://example.com/deep")));
    const std::wstring device = L"\\\\.\\" + fav;
    const struct {
        std::wstring root;
        std::wstring entry;
    } runs[] = {
        {device, device + L"\\Private"},
        {device + L"\\", fav + L"\\Private"},
        {fav, device + L"/Private/"},
        {L"\\??\\" + fav, L"\\??\\" + fav + L"\\Private"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(Utf8(run.root) + " leaving out " + Utf8(run.entry));
        omitFolders.DeleteAll();
        omitFolders.Add(new VLinkedListStringItem(run.entry.c_str()));
        PageOptions options = BasicOptions(run.root, scratch.Path(L"links.htm"));
        options.includeAllFiles = true;
        options.fileTypes = VString(L"*");
        WindowsPathLimit limit;
        ASSERT_TRUE(limit.Active());
        bool written = false;
        const std::string page = PageText(RunJob(options, &written));
        EXPECT_TRUE(written);
        EXPECT_EQ(page.find("example.com/private"), std::string::npos);
        EXPECT_NE(page.find("example.com/kept"), std::string::npos);
        EXPECT_NE(page.find("example.com/deep"), std::string::npos) << page;
        std::string notes = "file:///" + Utf8(fav) + "/notes.txt\"";
        std::replace(notes.begin(), notes.end(), '\\', '/');
        EXPECT_NE(page.find(notes), std::string::npos) << page;
        EXPECT_TRUE(WindowsPathLimit::Refused().empty()) << Utf8(WindowsPathLimit::Refused().front());
    }
    omitFolders.DeleteAll();
}

// A name typed with a "." or " " at its end that does not exist as it
// stands is read as the system reads it, once, so that the folders past
// MAX_PATH below it, which only the "\\?\" form reaches (Windows' limit on
// plain paths in force), are the ones below the folder it lists. An omit
// entry spelled through the folder as typed, as the omit sheet stores it
// where the system reads that folder, still leaves its folder out.
TEST(Process, ANameTheSystemCutsLeadsToTheSameFoldersPastMaxPath)
{
    ScratchFolder scratch;
    const std::wstring tmp = scratch.Folder(L"Tmp");
    const std::wstring fav = scratch.Folder(L"Tmp\\Fav");
    scratch.Shortcut(L"Tmp\\Fav\\Top.url", "http://example.com/top");
    scratch.Shortcut(L"Tmp\\Fav\\Private\\Hidden.url", "http://example.com/private");
    std::wstring deep = fav;
    for (wchar_t letter : {L'a', L'b', L'c', L'd', L'e'})
        deep += L"\\" + std::wstring(50, letter);
    ASSERT_TRUE(MakeLongFolder(deep));
    ASSERT_TRUE(WriteLongFile(deep + L"\\Deep.url", ShortcutText("http://example.com/deep")));
    const struct {
        std::wstring root;
        std::wstring entry;
    } runs[] = {
        {fav + L".", fav + L".\\Private"},
        {fav + L"\\..\\Fav.\\", fav + L".\\Private"},
        {tmp + L".\\Fav", tmp + L".\\Fav\\Private"},
        {fav + L" ", fav + L" \\Private"},
        {tmp + L"..\\Fav.\\.", tmp + L"..\\Fav.\\Private"},
        {fav, fav + L"\\Private"},
    };
    for (const auto& run : runs) {
        const std::wstring& root = run.root;
        SCOPED_TRACE(Utf8(root));
        omitFolders.DeleteAll();
        omitFolders.Add(new VLinkedListStringItem(run.entry.c_str()));
        WindowsPathLimit limit;
        ASSERT_TRUE(limit.Active());
        Process job(BasicOptions(root, scratch.Path(L"links.htm")));
        FixEnvironment(job);
        job.Run();
        EXPECT_TRUE(job.PageWritten());
        EXPECT_TRUE(job.FoldersListed()) << Utf8(job.unlistedFolder.String());
        const std::string page = PageText(ReadBytes(scratch.Path(L"links.htm")));
        EXPECT_NE(page.find("example.com/top"), std::string::npos);
        EXPECT_NE(page.find("example.com/deep"), std::string::npos);
        EXPECT_EQ(page.find("example.com/private"), std::string::npos);
        EXPECT_TRUE(WindowsPathLimit::Refused().empty()) << Utf8(WindowsPathLimit::Refused().front());
    }
    // An entry past MAX_PATH spelled through such names leaves its folder
    // out too.
    omitFolders.DeleteAll();
    omitFolders.Add(new VLinkedListStringItem((tmp + L"..\\Fav." + deep.substr(fav.size())).c_str()));
    {
        WindowsPathLimit limit;
        ASSERT_TRUE(limit.Active());
        bool written = false;
        const std::string page = PageText(RunJob(BasicOptions(fav, scratch.Path(L"links.htm")), &written));
        EXPECT_TRUE(written);
        EXPECT_NE(page.find("example.com/top"), std::string::npos);
        EXPECT_EQ(page.find("example.com/deep"), std::string::npos);
        EXPECT_TRUE(WindowsPathLimit::Refused().empty()) << Utf8(WindowsPathLimit::Refused().front());
    }
    omitFolders.DeleteAll();
}

// A name with a "." or " " at its end that exists as it stands, beside the
// name without it, stays itself: the folder listed, past MAX_PATH too, and
// the folders of the page and of its pictures are that folder's, not its
// namesake's.
TEST(Process, ANameThatExistsWithItsEndingStaysItself)
{
    ScratchFolder scratch;
    const std::wstring fav = scratch.Folder(L"Fav");
    std::vector<TaggedFolder> folders;
    ASSERT_TRUE(MakeFoldersEndingInDotsOrBlanks(fav, folders));
    for (const TaggedFolder& folder : folders) {
        if (folder.tag.find("plain") != std::string::npos)
            continue;
        SCOPED_TRACE(folder.tag);
        const std::wstring root = fav + L"\\" + folder.name;
        std::wstring deep = root;
        for (wchar_t letter : {L'a', L'b', L'c', L'd', L'e'})
            deep += L"\\" + std::wstring(50, letter);
        ASSERT_TRUE(MakeLongFolder(deep));
        ASSERT_TRUE(WriteLongFile(deep + L"\\Deep.url", ShortcutText("http://example.com/deep-" + folder.tag)));
        const std::wstring namesake = fav + L"\\" + folder.name.substr(0, folder.name.find_first_of(L". "));
        {
            WindowsPathLimit limit;
            ASSERT_TRUE(limit.Active());
            PageOptions options = BasicOptions(root, root + L"\\links.htm");
            options.iconPath = VString(L"icons");
            Process job(options);
            FixEnvironment(job);
            job.Run();
            EXPECT_TRUE(job.PageWritten());
            EXPECT_TRUE(job.PicturesWritten());
            EXPECT_TRUE(job.FoldersListed()) << Utf8(job.unlistedFolder.String());
            EXPECT_TRUE(WindowsPathLimit::Refused().empty()) << Utf8(WindowsPathLimit::Refused().front());
        }
        const std::string page = PageText(ReadBytes(L"\\\\?\\" + root + L"\\links.htm"));
        EXPECT_NE(page.find("example.com/" + folder.tag + "\""), std::string::npos) << page;
        EXPECT_NE(page.find("example.com/deep-" + folder.tag + "\""), std::string::npos);
        EXPECT_EQ(page.find("plain\""), std::string::npos);
        EXPECT_TRUE(FileExists(L"\\\\?\\" + root + L"\\icons\\url.gif"));
        EXPECT_FALSE(FileExists(L"\\\\?\\" + namesake + L"\\links.htm"));
        EXPECT_FALSE(FolderExists(L"\\\\?\\" + namesake + L"\\icons"));
    }
}

// An omitted folder is also left out where a link inside the tree leads to
// it, and where the input folder is reached through another drive letter
// than the entries were stored with (Z: is the host's root under Wine); the
// folder whose name only begins alike is listed, through its link too.
TEST(Process, OmittedFoldersReachedByAnotherPathStayOut)
{
    ScratchFolder scratch;
    const std::wstring fav = scratch.Folder(L"Fav");
    scratch.Shortcut(L"Fav\\Public\\Kept.url", "http://example.com/kept");
    scratch.Shortcut(L"Fav\\Secret\\Deep\\Secret.url", "http://example.com/secret");
    scratch.Shortcut(L"Fav\\Secret2\\Near.url", "http://example.com/near");
    struct LinkRemoval {
        std::vector<std::wstring> links;
        ~LinkRemoval()
        {
            for (const std::wstring& link : links)
                RemoveFolderLink(link);
        }
    } removal;
    for (const wchar_t* name : {L"Secret", L"Secret2"}) {
        const std::wstring link = fav + L"\\Public\\To" + name;
        if (!MakeFolderLinkTo(link, fav + L"\\" + name))
            SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
        removal.links.push_back(link);
    }
    MappedDrive drive(fav);
    const std::wstring hostRoot = ThroughHostRoot(fav);
    if (drive.Letter().empty() || hostRoot.empty())
        SKIP_OR_FAIL_UNDER_CI("no second drive letter for a folder here");

    const struct {
        std::wstring root;
        std::wstring entry;
    } runs[] = {
        {fav, fav + L"\\Secret"},
        {fav, fav + L"\\Secret\\Deep"},
        {drive.Letter() + L"\\", fav + L"\\Secret"},
        {drive.Letter() + L"\\", hostRoot + L"\\Secret"},
        {fav, drive.Letter() + L"\\Secret"},
        {hostRoot, drive.Letter() + L"\\\\Secret\\"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(Utf8(run.root) + " leaving out " + Utf8(run.entry));
        omitFolders.DeleteAll();
        omitFolders.Add(new VLinkedListStringItem(run.entry.c_str()));
        bool written = false;
        const std::string page = PageText(RunJob(BasicOptions(run.root, scratch.Path(L"links.htm")), &written));
        EXPECT_TRUE(written);
        EXPECT_EQ(page.find("example.com/secret"), std::string::npos) << page;
        EXPECT_NE(page.find("example.com/kept"), std::string::npos);
        const size_t nearMiss = page.find("example.com/near");
        ASSERT_NE(nearMiss, std::string::npos) << page;
        EXPECT_NE(page.find("example.com/near", nearMiss + 1), std::string::npos) << "through its link too";
    }
    omitFolders.DeleteAll();
}

// An input folder that cannot be listed writes no page: the old one stays
// byte for byte and nothing else is left beside it. A folder below it that
// cannot be listed is named, and the page is written.
TEST(Process, AnInputFolderThatCannotBeListedWritesNoPage)
{
    ScratchFolder scratch;
    const std::wstring page = scratch.File(L"site\\links.htm", "the last good page");
    scratch.Shortcut(L"fav\\One.url", "http://example.com/one");
    UnlistableFolder top(scratch.Root());
    UnlistableFolder below(scratch.Path(L"fav"));
    if (top.Path().empty() || below.Path().empty())
        SKIP_OR_FAIL_UNDER_CI("no folder that cannot be listed can be made here");

    const struct {
        std::wstring favPath;
        bool inputListed;
        bool allListed;
        std::wstring unlisted;
    } cases[] = {
        {top.Path(), false, false, top.Path()},
        {scratch.Path(L"fav"), true, false, below.Path()},
        {scratch.Path(L"site"), true, true, L""},
    };
    for (const auto& c : cases) {
        Process job(BasicOptions(c.favPath, page));
        FixEnvironment(job);
        job.Run();
        EXPECT_EQ(job.PageWritten(), c.inputListed) << Utf8(c.favPath);
        EXPECT_EQ(job.InputFolderListed(), c.inputListed);
        EXPECT_EQ(job.FoldersListed(), c.allListed);
        EXPECT_EQ(std::wstring(job.unlistedFolder.String()), c.unlisted);
        if (!c.inputListed) {
            EXPECT_EQ(ReadBytes(page), "the last good page");
            EXPECT_EQ(FilesIn(scratch.Path(L"site")), std::vector<std::wstring>{L"links.htm"});
        }
    }
    EXPECT_NE(ReadBytes(page).find("links.htm"), std::string::npos);
}

// An input folder past MAX_PATH, with Windows' limit on plain paths in
// force: the page of its shortcut, titled with its name.
TEST(Process, ALongInputFolderGivesItsPage)
{
    ScratchFolder scratch;
    const std::wstring name(200, L't');
    const std::wstring fav = scratch.Path(std::wstring(200, L'p') + L"\\" + std::wstring(200, L'q') + L"\\" +
                                          std::wstring(200, L'r') + L"\\" + std::wstring(200, L's') + L"\\" + name);
    ASSERT_TRUE(MakeLongFolder(fav));
    ASSERT_TRUE(WriteLongFile(fav + L"\\One.url", "[InternetShortcut]\r\nURL=http://example.com/one\r\n"));
    scratch.Folder(L"site");
    WindowsPathLimit limit;
    ASSERT_TRUE(limit.Active());
    bool written = false;
    const std::string page = PageText(RunJob(BasicOptions(fav + L"\\", scratch.Path(L"site\\links.htm")), &written));
    EXPECT_TRUE(written);
    EXPECT_NE(page.find("<title>" + Utf8(name) + "</title>"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"http://example.com/one\">"), std::string::npos) << page;
    EXPECT_TRUE(WindowsPathLimit::Refused().empty()) << Utf8(WindowsPathLimit::Refused().front());
}

TEST(Process, JobWithoutOwnerOrRunIsSafeToDelete)
{
    Process idle(BasicOptions(L"C:\\Fav", L"C:\\Out\\page.htm"));
    EXPECT_EQ(nullptr, pageStream);
}

}  // namespace
