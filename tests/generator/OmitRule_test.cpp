// Which folders an omit list leaves out of a whole run: whatever leads into
// them, in the file system's case, through short names and names the system
// reads without their dots or blanks at the end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationBudget.h"
#include "CiSkip.h"
#include "HostFiles.h"
#include "OmitFolders.h"
#include "PageFixture.h"
#include "WindowsPathLimit.h"

namespace {

// Host links under Wine would survive the scratch folder's removal (or take
// their targets with them): they go first.
struct Links {
    std::vector<std::wstring> made;
    ~Links()
    {
        for (const std::wstring& link : made)
            RemoveFolderLink(link);
    }
    bool Make(const std::wstring& link, const std::wstring& target)
    {
        if (!MakeFolderLinkTo(link, target))
            return false;
        made.push_back(link);
        return true;
    }
};

struct OmitList {
    explicit OmitList(const std::vector<std::wstring>& entries)
    {
        omitFolders.DeleteAll();
        for (const std::wstring& entry : entries)
            omitFolders.Add(new VLinkedListStringItem(entry.c_str()));
    }
    ~OmitList() { omitFolders.DeleteAll(); }
};

// How often the page links the tag's address (http://example.com/<tag>).
size_t LinkCount(const std::string& page, const std::string& tag)
{
    const std::string address = "example.com/" + tag + "\"";
    size_t count = 0;
    for (size_t at = page.find(address); at != std::string::npos; at = page.find(address, at + 1))
        ++count;
    return count;
}

std::string ListedPage(const std::wstring& root, ScratchFolder& scratch)
{
    bool written = false;
    const std::string page = PageText(RunJob(BasicOptions(root, scratch.Path(L"links.htm")), &written));
    EXPECT_TRUE(written);
    return page;
}

std::wstring ShortNameOf(const std::wstring& path)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return std::wstring();
    FindClose(search);
    return found.cAlternateFileName;
}

// Nothing below an omitted folder is published, however a link leads into
// it: to the folder, to a folder below it, to a folder below an entry
// outside the tree, or to a folder above it. Several entries, made in
// another order than their names sort, each with its link; links to
// folders no entry covers, and the folders themselves, are listed.
TEST(OmitRule, NothingBelowAnOmittedFolderIsPublishedWhateverLinkLeadsIntoIt)
{
    ScratchFolder scratch;
    const std::wstring fav = scratch.Folder(L"Fav");
    // Created in this order, so their identities run unlike their names.
    for (const wchar_t* name : {L"Zulu", L"Private", L"Alpha"})
        scratch.Folder(L"Fav\\" + std::wstring(name));
    scratch.Shortcut(L"Fav\\Zulu\\Deep\\Z.url", "http://example.com/zulu-deep");
    scratch.Shortcut(L"Fav\\Private\\P.url", "http://example.com/private");
    scratch.Shortcut(L"Fav\\Private\\Sub\\S.url", "http://example.com/private-sub");
    scratch.Shortcut(L"Fav\\Alpha\\A.url", "http://example.com/alpha");
    scratch.Shortcut(L"Fav\\Open\\Sub\\O.url", "http://example.com/open-sub");
    scratch.Shortcut(L"Fav\\Parent\\Hidden\\H.url", "http://example.com/parent-hidden");
    scratch.Shortcut(L"Fav\\Parent\\Shown\\S.url", "http://example.com/parent-shown");
    scratch.Shortcut(L"Fav\\Public\\Kept.url", "http://example.com/kept");
    scratch.Shortcut(L"Other\\Secret\\S.url", "http://example.com/other-secret");
    scratch.Shortcut(L"Other2\\Secret\\N.url", "http://example.com/near");

    Links links;
    const struct {
        const wchar_t* link;
        std::wstring target;
    } made[] = {
        {L"IntoZuluDeep", fav + L"\\Zulu\\Deep"},    {L"IntoPrivSub", fav + L"\\Private\\Sub"},
        {L"ToAlpha", fav + L"\\Alpha"},              {L"IntoOpenSub", fav + L"\\Open\\Sub"},
        {L"IntoSecret", scratch.Path(L"Other\\Secret")}, {L"IntoNear", scratch.Path(L"Other2\\Secret")},
        {L"ToParent", fav + L"\\Parent"},
    };
    for (const auto& link : made) {
        if (!links.Make(fav + L"\\Public\\" + link.link, link.target))
            SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    }
    const std::wstring above = scratch.Path(L"ToFav");
    if (!links.Make(above, fav))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    MappedDrive drive(fav);
    if (drive.Letter().empty())
        SKIP_OR_FAIL_UNDER_CI("no drive letter can be mapped here");

    // The entries as stored, through the other drive letter and through a
    // link above the folder (matched by name and identity then, and the
    // links by where they lead).
    std::vector<std::vector<std::wstring>> entries;
    for (const std::wstring& base : {fav, drive.Letter(), above}) {
        entries.push_back({base + L"\\Zulu", base + L"\\Private", base + L"\\Alpha", base + L"\\Parent\\Hidden",
                           scratch.Path(L"Other")});
    }
    for (const std::wstring& root : {fav, drive.Letter() + L"\\"}) {
        for (const auto& entryList : entries) {
            SCOPED_TRACE(Utf8(root) + " leaving out " + Utf8(entryList.front()));
            OmitList omit(entryList);
            const std::string page = ListedPage(root, scratch);
            for (const char* gone : {"zulu-deep", "private", "private-sub", "alpha", "parent-hidden", "other-secret"})
                EXPECT_EQ(LinkCount(page, gone), 0u) << gone;
            EXPECT_EQ(LinkCount(page, "kept"), 1u);
            EXPECT_EQ(LinkCount(page, "open-sub"), 2u) << "the folder and its link";
            EXPECT_EQ(LinkCount(page, "parent-shown"), 2u) << "the folder and its parent's link";
            EXPECT_EQ(LinkCount(page, "near"), 1u) << "through its link";
        }
    }
}

// An entry that names a link leaves out that link, not the folder it leads
// to; the folder's own entry leaves out both.
TEST(OmitRule, AnEntryNamingALinkLeavesOutTheLinkAlone)
{
    ScratchFolder scratch;
    const std::wstring fav = scratch.Folder(L"Fav");
    scratch.Shortcut(L"Fav\\Shared\\S.url", "http://example.com/shared");
    scratch.Shortcut(L"Fav\\Public\\Kept.url", "http://example.com/kept");
    Links links;
    if (!links.Make(fav + L"\\Public\\ToShared", fav + L"\\Shared"))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    {
        OmitList omit({fav + L"\\Public\\ToShared"});
        const std::string page = ListedPage(fav, scratch);
        EXPECT_EQ(LinkCount(page, "shared"), 1u);
        EXPECT_EQ(page.find(">ToShared<"), std::string::npos);
        EXPECT_EQ(LinkCount(page, "kept"), 1u);
    }
    OmitList omit({fav + L"\\Shared"});
    EXPECT_EQ(LinkCount(ListedPage(fav, scratch), "shared"), 0u);
}

// Names are compared as the file system compares them: every letter in
// either case, below the listed folder and by identity outside it; a folder
// whose name differs by more than case is listed.
TEST(OmitRule, EntriesMatchFoldersInTheFileSystemsCase)
{
    ScratchFolder scratch;
    const std::wstring fav = scratch.Folder(L"Fav");
    scratch.Shortcut(L"Fav\\\u00E9cole\\E.url", "http://example.com/ecole-accented");
    scratch.Shortcut(L"Fav\\ecole\\E.url", "http://example.com/ecole-plain");
    scratch.Shortcut(L"Fav\\\u041F\u0440\u0438\u0432\u0435\u0442\\P.url", "http://example.com/privet");
    MappedDrive drive(fav);
    if (drive.Letter().empty())
        SKIP_OR_FAIL_UNDER_CI("no drive letter can be mapped here");
    const std::wstring upper[] = {L"\u00C9COLE", L"\u041F\u0420\u0418\u0412\u0415\u0422"};
    for (const std::wstring& base : {fav, drive.Letter()}) {
        SCOPED_TRACE(Utf8(base));
        OmitList omit({base + L"\\" + upper[0], base + L"\\" + upper[1]});
        const std::string page = ListedPage(fav, scratch);
        EXPECT_EQ(LinkCount(page, "ecole-accented"), 0u);
        EXPECT_EQ(LinkCount(page, "privet"), 0u);
        EXPECT_EQ(LinkCount(page, "ecole-plain"), 1u) << page;
    }
}

// Entries as earlier versions and other tools stored them: a short name as
// the last name or in the middle, a root typed in its short form with the
// entries below it in that form, and names ending in "." or " " that the
// system reads without them where no such folder exists. A name that exists
// as it stands ("Dot." beside "Dot") is that folder only.
TEST(OmitRule, ShortNamesAndNamesTheSystemCutsLeaveOutTheirFolders)
{
    ScratchFolder scratch;
    const std::wstring fav = scratch.Folder(L"Favorites Of Mine");
    scratch.Shortcut(L"Favorites Of Mine\\A Very Long Folder Name\\Inner Private\\I.url", "http://example.com/inner");
    scratch.Shortcut(L"Favorites Of Mine\\A Very Long Folder Name\\Inner Public\\I.url", "http://example.com/public");
    scratch.Shortcut(L"Favorites Of Mine\\Another Long Name\\A.url", "http://example.com/another");
    for (const wchar_t* name : {L"S16", L"S17", L"S18"})
        scratch.Shortcut(L"Favorites Of Mine\\" + std::wstring(name) + L"\\L.url", "http://example.com/" + Utf8(name));
    std::vector<TaggedFolder> dotted;
    ASSERT_TRUE(MakeFoldersEndingInDotsOrBlanks(fav, dotted));
    const std::wstring favShort = ShortNameOf(fav);
    const std::wstring veryLong = ShortNameOf(fav + L"\\A Very Long Folder Name");
    const std::wstring another = ShortNameOf(fav + L"\\Another Long Name");
    if (favShort.empty() || veryLong.empty() || another.empty())
        SKIP_OR_FAIL_UNDER_CI("no short names on this file system");
    const std::wstring shortRoot = scratch.Path(favShort);

    const std::vector<std::wstring> entries = {
        fav + L"\\" + veryLong + L"\\Inner Private",
        fav + L"\\" + another,
        fav + L"\\S18.",
        fav + L"\\S17 ",
        fav + L"\\S16..",
        fav + L"\\Dot.",
    };
    std::vector<std::wstring> belowShortRoot;
    for (const std::wstring& entry : entries)
        belowShortRoot.push_back(shortRoot + entry.substr(fav.size()));
    for (const std::wstring& root : {fav, shortRoot}) {
        for (const std::vector<std::wstring>* entryList : {&entries, static_cast<const std::vector<std::wstring>*>(&belowShortRoot)}) {
            SCOPED_TRACE(Utf8(root) + " leaving out " + Utf8(entryList->front()));
            OmitList omit(*entryList);
            const std::string page = ListedPage(root, scratch);
            for (const char* gone : {"inner", "another", "S16", "S17", "S18", "dot-dotted"})
                EXPECT_EQ(LinkCount(page, gone), 0u) << gone;
            for (const char* kept : {"public", "dot-plain", "two-dotted", "space-plain"})
                EXPECT_EQ(LinkCount(page, kept), 1u) << kept;
        }
    }
}

}  // namespace
