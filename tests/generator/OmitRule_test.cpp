// Which folders an omit list leaves out of a whole run: whatever leads into
// them, in the file system's case, through short names and names the system
// reads without their dots or blanks at the end.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "AllocationBudget.h"
#include "CiSkip.h"
#include "DirectoryEnumerator.h"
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
    // Links in the folder, by name, to their targets.
    bool MakeIn(const std::wstring& folder, const std::vector<std::pair<const wchar_t*, std::wstring>>& named)
    {
        for (const auto& link : named) {
            if (!Make(folder + L"\\" + link.first, link.second))
                return false;
        }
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

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::string ListedPage(const std::wstring& root, ScratchFolder& scratch)
{
    bool written = false;
    const std::string page = PageText(RunJob(BasicOptions(root, scratch.Path(L"links.htm")), &written));
    EXPECT_TRUE(written);
    return page;
}

// Nothing below an omitted folder is published, however a link leads into
// it: to the folder, to a folder below it, to a folder below an entry
// outside the tree, to a folder above it, into a folder whose drive's or
// share's root is an entry, and to a folder whose name the system cuts in
// final paths ("Dot." beside "Dot"). Several entries, made in another order
// than their names sort, each with its link; links to folders no entry
// covers, and the folders themselves, are listed. Folders met below a
// link's children are matched where the link leads; an entry through a
// drive that maps a folder of the tree leaves that folder out; an entry
// whose folder no longer exists leaves out no folder of the same name.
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
    scratch.Shortcut(L"Fav\\Work\\W.url", "http://example.com/work");
    scratch.Shortcut(L"Fav\\Mapped\\M.url", "http://example.com/mapped");
    scratch.Shortcut(L"Fav\\Mapped\\Sub\\S.url", "http://example.com/mapped-sub");
    scratch.Shortcut(L"Other\\Secret\\S.url", "http://example.com/other-secret");
    scratch.Shortcut(L"Other2\\Secret\\N.url", "http://example.com/near");
    scratch.Shortcut(L"Other3\\A\\Secret\\S.url", "http://example.com/two-below-secret");
    scratch.Shortcut(L"Other3\\A\\K.url", "http://example.com/two-below-kept");
    scratch.Shortcut(L"Drive Root\\Photos\\P.url", "http://example.com/drive-photos");
    scratch.Shortcut(L"Share Root\\Photos\\P.url", "http://example.com/share-photos");
    // Links to Dot. and to Dot, beside each other: an entry names Dot. here,
    // and Dot in Dotted2.
    std::vector<TaggedFolder> dotted;
    ASSERT_TRUE(MakeFoldersEndingInDotsOrBlanks(scratch.Folder(L"Dotted"), dotted));
    for (const wchar_t* name : {L"Dot", L"Dot."}) {
        const std::wstring folder = scratch.Path(L"Dotted2\\") + name;
        ASSERT_TRUE(MakeLongFolder(folder));
        ASSERT_TRUE(WriteLongFile(folder + L"\\L.url", "[InternetShortcut]\r\nURL=http://example.com/dot2-" +
                                                           std::string(name[3] == 0 ? "plain" : "dotted") + "\r\n"));
    }

    Links links;
    const std::wstring above = scratch.Path(L"ToFav");
    if (!links.MakeIn(fav + L"\\Public", {{L"IntoZuluDeep", fav + L"\\Zulu\\Deep"},
                                          {L"IntoPrivSub", fav + L"\\Private\\Sub"},
                                          {L"ToAlpha", fav + L"\\Alpha"},
                                          {L"IntoOpenSub", fav + L"\\Open\\Sub"},
                                          {L"IntoSecret", scratch.Path(L"Other\\Secret")},
                                          {L"IntoNear", scratch.Path(L"Other2\\Secret")},
                                          {L"ToParent", fav + L"\\Parent"},
                                          {L"ToOther3", scratch.Path(L"Other3")},
                                          {L"IntoDrive", scratch.Path(L"Drive Root\\Photos")},
                                          {L"IntoShare", scratch.Path(L"Share Root\\Photos")},
                                          {L"ToDotted", scratch.Path(L"Dotted\\Dot.")},
                                          {L"ToDot", scratch.Path(L"Dotted\\Dot")},
                                          {L"ToDotted2", scratch.Path(L"Dotted2\\Dot.")}}) ||
        !links.Make(above, fav))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    MappedDrive inTree(fav + L"\\Mapped");
    MappedDrive photos(scratch.Path(L"Drive Root"));
    MappedShare share(scratch.Path(L"Share Root"));
    if (inTree.Letter().empty() || photos.Letter().empty())
        SKIP_OR_FAIL_UNDER_CI("no drive letter can be mapped here");
    if (share.Path().empty())
        SKIP_OR_FAIL_UNDER_CI("no share can be mapped here");

    // The entries as stored, through another drive letter and through a
    // link above the folder (matched by name and identity then, and the
    // links by where they lead); those outside the tree alike in each.
    const std::vector<std::wstring> outside = {
        scratch.Path(L"Other"),         scratch.Path(L"Other3\\A\\Secret"), scratch.Path(L"OldFavorites\\Work"),
        photos.Letter() + L"\\",        share.Path(),                       scratch.Path(L"Dotted\\Dot."),
        scratch.Path(L"Dotted2\\Dot"),  inTree.Letter() + L"\\Sub",
    };
    const auto entriesThrough = [&](const std::wstring& base) {
        std::vector<std::wstring> entries = {base + L"\\Zulu", base + L"\\Private", base + L"\\Alpha",
                                             base + L"\\Parent\\Hidden"};
        entries.insert(entries.end(), outside.begin(), outside.end());
        return entries;
    };
    const auto expectPage = [&](const std::wstring& root, const std::wstring& base) {
        SCOPED_TRACE(Utf8(root) + " leaving out " + Utf8(base) + "\\...");
        OmitList omit(entriesThrough(base));
        const std::string page = ListedPage(root, scratch);
        for (const char* gone : {"zulu-deep", "private", "private-sub", "alpha", "parent-hidden", "other-secret",
                                 "two-below-secret", "drive-photos", "share-photos", "mapped-sub", "dot-dotted"})
            EXPECT_EQ(LinkCount(page, gone), 0u) << gone;
        EXPECT_EQ(LinkCount(page, "kept"), 1u);
        EXPECT_EQ(LinkCount(page, "open-sub"), 2u) << "the folder and its link";
        EXPECT_EQ(LinkCount(page, "parent-shown"), 2u) << "the folder and its parent's link";
        EXPECT_EQ(LinkCount(page, "near"), 1u) << "through its link";
        EXPECT_EQ(LinkCount(page, "two-below-kept"), 1u) << "through its link";
        EXPECT_EQ(LinkCount(page, "work"), 1u) << "no folder bears the entry's path";
        EXPECT_EQ(LinkCount(page, "mapped"), 1u);
        EXPECT_EQ(LinkCount(page, "dot-plain"), 1u) << "Dot, beside the entry Dot.";
        EXPECT_EQ(LinkCount(page, "dot2-dotted"), 1u) << "Dot., beside the entry Dot";
    };
    // Under Wine a drive that maps the folder names the final paths of its
    // folders: these rows come first, while final paths in and outside the
    // tree name one drive.
    for (const std::wstring& base : {fav, above})
        expectPage(fav, base);
    MappedDrive drive(fav);
    if (drive.Letter().empty())
        SKIP_OR_FAIL_UNDER_CI("no drive letter can be mapped here");
    expectPage(fav, drive.Letter());
    for (const std::wstring& base : {fav, drive.Letter(), above})
        expectPage(drive.Letter() + L"\\", base);
}

// An entry that names a link leaves out that link, not the folder it leads
// to, however the folder to list is typed (its short form, a lower-case
// drive and a ".." step) and whatever the link's name (one holding "~" is
// matched by name); the folder's own entry leaves out the folder and both
// links.
TEST(OmitRule, AnEntryNamingALinkLeavesOutTheLinkAlone)
{
    ScratchFolder scratch;
    const std::wstring fav = scratch.Folder(L"Favorites Of Mine");
    scratch.Shortcut(L"Favorites Of Mine\\Shared\\S.url", "http://example.com/shared");
    scratch.Shortcut(L"Favorites Of Mine\\Public\\Kept.url", "http://example.com/kept");
    Links links;
    if (!links.MakeIn(fav + L"\\Public", {{L"ToShared", fav + L"\\Shared"}, {L"Old~Links", fav + L"\\Shared"}}))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    const std::wstring favShort = ShortNameOf(fav);
    if (favShort.empty())
        SKIP_OR_FAIL_UNDER_CI("no short names on this file system");
    std::wstring lowerDrive = fav + L"\\Public\\..";
    lowerDrive[0] = static_cast<wchar_t>(towlower(lowerDrive[0]));
    const struct {
        std::wstring root;
        const wchar_t* link;
    } cases[] = {
        {fav, L"ToShared"},
        {scratch.Path(favShort), L"ToShared"},
        {lowerDrive, L"ToShared"},
        {fav, L"Old~Links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.root) + " leaving out " + Utf8(c.link));
        OmitList omit({fav + L"\\Public\\" + c.link});
        const std::string page = ListedPage(c.root, scratch);
        EXPECT_EQ(LinkCount(page, "shared"), 2u) << "the folder and the other link";
        EXPECT_EQ(page.find(">" + Utf8(c.link) + "<"), std::string::npos);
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
    // Full-width letters, whose case lies past the surrogates.
    scratch.Shortcut(L"Fav\\\uFF46\uFF55\uFF4C\uFF4C\\F.url", "http://example.com/full-width");
    scratch.Shortcut(L"Fav\\full\\F.url", "http://example.com/full-plain");
    MappedDrive drive(fav);
    if (drive.Letter().empty())
        SKIP_OR_FAIL_UNDER_CI("no drive letter can be mapped here");
    const std::wstring upper[] = {L"\u00C9COLE", L"\u041F\u0420\u0418\u0412\u0415\u0422", L"\uFF26\uFF35\uFF2C\uFF2C"};
    for (const std::wstring& base : {fav, drive.Letter()}) {
        SCOPED_TRACE(Utf8(base));
        OmitList omit({base + L"\\" + upper[0], base + L"\\" + upper[1], base + L"\\" + upper[2]});
        const std::string page = ListedPage(fav, scratch);
        EXPECT_EQ(LinkCount(page, "ecole-accented"), 0u);
        EXPECT_EQ(LinkCount(page, "privet"), 0u);
        EXPECT_EQ(LinkCount(page, "full-width"), 0u);
        EXPECT_EQ(LinkCount(page, "ecole-plain"), 1u) << page;
        EXPECT_EQ(LinkCount(page, "full-plain"), 1u);
    }
}

// Entries as earlier versions and other tools stored them: a short name as
// the last name or in the middle, a root typed in its short form with the
// entries below it in that form, and names ending in "." or " " that the
// system reads without them where no such folder exists. A name that exists
// as it stands ("Dot." beside "Dot") is that folder only. A folder left out
// by its short name, inside the tree or outside it, is left out wherever a
// link leads into it.
TEST(OmitRule, ShortNamesAndNamesTheSystemCutsLeaveOutTheirFolders)
{
    ScratchFolder scratch;
    const std::wstring fav = scratch.Folder(L"Favorites Of Mine");
    scratch.Shortcut(L"Favorites Of Mine\\A Very Long Folder Name\\Inner Private\\I.url", "http://example.com/inner");
    scratch.Shortcut(L"Favorites Of Mine\\A Very Long Folder Name\\Inner Public\\I.url", "http://example.com/public");
    scratch.Shortcut(L"Favorites Of Mine\\Another Long Name\\A.url", "http://example.com/another");
    scratch.Shortcut(L"Favorites Of Mine\\Inside Folder Long\\Sub\\S.url", "http://example.com/inside-sub");
    scratch.Shortcut(L"Other\\Secret Folder Long\\S.url", "http://example.com/secret-long");
    scratch.Shortcut(L"Other\\Secret Folder Long\\Sub\\S.url", "http://example.com/secret-sub");
    // Nine letters: no short name of its own, whatever the letters.
    scratch.Shortcut(L"Other\\Documents\\D.url", "http://example.com/documents");
    for (const wchar_t* name : {L"S16", L"S17", L"S18"})
        scratch.Shortcut(L"Favorites Of Mine\\" + std::wstring(name) + L"\\L.url", "http://example.com/" + Utf8(name));
    std::vector<TaggedFolder> dotted;
    ASSERT_TRUE(MakeFoldersEndingInDotsOrBlanks(fav, dotted));
    scratch.Folder(L"Favorites Of Mine\\Public");
    Links links;
    if (!links.MakeIn(fav + L"\\Public", {{L"IntoInsideSub", fav + L"\\Inside Folder Long\\Sub"},
                                          {L"ToSecret", scratch.Path(L"Other\\Secret Folder Long")},
                                          {L"IntoSecretSub", scratch.Path(L"Other\\Secret Folder Long\\Sub")},
                                          {L"Docs", scratch.Path(L"Other\\Documents")}}))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    const std::wstring favShort = ShortNameOf(fav);
    const std::wstring veryLong = ShortNameOf(fav + L"\\A Very Long Folder Name");
    const std::wstring another = ShortNameOf(fav + L"\\Another Long Name");
    const std::wstring inside = ShortNameOf(fav + L"\\Inside Folder Long");
    const std::wstring secret = ShortNameOf(scratch.Path(L"Other\\Secret Folder Long"));
    const std::wstring documents = ShortNameOf(scratch.Path(L"Other\\Documents"));
    if (favShort.empty() || veryLong.empty() || another.empty() || inside.empty() || secret.empty() ||
        documents.empty())
        SKIP_OR_FAIL_UNDER_CI("no short names on this file system");
    const std::wstring shortRoot = scratch.Path(favShort);

    // Below the folder to list, given through either form of it.
    const std::vector<std::wstring> below = {
        L"\\" + veryLong + L"\\Inner Private", L"\\" + another, L"\\S18.", L"\\S17 ", L"\\S16..", L"\\Dot.",
        L"\\" + inside,
    };
    for (const std::wstring& root : {fav, shortRoot}) {
        for (const std::wstring& base : {fav, shortRoot}) {
            std::vector<std::wstring> entries = {scratch.Path(L"Other\\" + secret), scratch.Path(L"Other\\" + documents)};
            for (const std::wstring& entry : below)
                entries.push_back(base + entry);
            SCOPED_TRACE(Utf8(root) + " leaving out " + Utf8(entries[1]));
            OmitList omit(entries);
            const std::string page = ListedPage(root, scratch);
            for (const char* gone :
                 {"inner", "another", "S16", "S17", "S18", "dot-dotted", "inside-sub", "secret-long", "secret-sub",
                  "documents"})
                EXPECT_EQ(LinkCount(page, gone), 0u) << gone;
            for (const char* kept : {"public", "dot-plain", "two-dotted", "space-plain"})
                EXPECT_EQ(LinkCount(page, kept), 1u) << kept;
        }
    }
}

// A folder past MAX_PATH that a link leads into is left out, as it is where
// it stands: a link to it, a link to its parent (it is met below the link),
// and the same outside the tree with an entry outside it. Its sibling is
// listed through each.
TEST(OmitRule, AFolderPastMaxPathIsLeftOutWhereverALinkLeadsIntoIt)
{
    ScratchFolder scratch;
    const std::wstring fav = scratch.Folder(L"Fav");
    scratch.Shortcut(L"Fav\\Public\\Kept.url", "http://example.com/kept");
    std::wstring levels;
    for (int level = 0; level < 4; ++level)
        levels += L"\\Level" + std::to_wstring(level) + L"_" + std::wstring(60, L'x');
    const std::wstring inside = fav + L"\\Deep" + levels;
    const std::wstring outside = scratch.Path(L"Other\\Deep") + levels;
    for (const std::wstring& parent : {inside, outside}) {
        const std::string tag = parent == inside ? "inside" : "outside";
        ASSERT_TRUE(MakeLongFolder(parent + L"\\Omitted\\Below"));
        ASSERT_TRUE(MakeLongFolder(parent + L"\\Sibling"));
        ASSERT_TRUE(WriteLongFile(parent + L"\\Omitted\\Below\\O.url",
                                  "[InternetShortcut]\r\nURL=http://example.com/" + tag + "-omitted\r\n"));
        ASSERT_TRUE(WriteLongFile(parent + L"\\Sibling\\S.url",
                                  "[InternetShortcut]\r\nURL=http://example.com/" + tag + "-sibling\r\n"));
    }
    ASSERT_GT(inside.size() + 8, static_cast<size_t>(MAX_PATH));
    Links links;
    if (!links.MakeIn(fav, {{L"LinkDeepIn", inside + L"\\Omitted"},
                            {L"LinkDeepParent", inside},
                            {L"LinkOutIn", outside + L"\\Omitted"},
                            {L"LinkOutParent", outside}}))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    OmitList omit({inside + L"\\Omitted", outside + L"\\Omitted"});
    const std::string page = ListedPage(fav, scratch);
    EXPECT_EQ(LinkCount(page, "inside-omitted"), 0u);
    EXPECT_EQ(LinkCount(page, "outside-omitted"), 0u);
    EXPECT_EQ(LinkCount(page, "inside-sibling"), 2u) << "where it stands and through its parent's link";
    EXPECT_EQ(LinkCount(page, "outside-sibling"), 1u) << "through its parent's link";
    EXPECT_EQ(LinkCount(page, "kept"), 1u);
}

// The root of a drive or share, however typed, that maps a folder of the
// tree leaves that folder out; one that maps a folder outside the tree
// leaves out a link into it; nothing else is left out. Under Wine a drive
// letter names its own root (final paths go through the deepest drive), so
// the drive's rows of the folder in the tree run where the system names the
// root by its folder (Windows, subst), the share's where shares can be made
// (Wine).
TEST(OmitRule, TheRootOfADriveOrShareMappingAFolderLeavesItOut)
{
    ScratchFolder scratch;
    const std::wstring fav = scratch.Folder(L"Fav");
    scratch.Shortcut(L"Fav\\Private\\Sub\\P.url", "http://example.com/private");
    scratch.Shortcut(L"Fav\\Public\\Kept.url", "http://example.com/kept");
    scratch.Shortcut(L"Outside\\Photos\\P.url", "http://example.com/photos");
    Links links;
    if (!links.MakeIn(fav + L"\\Public", {{L"IntoPhotos", scratch.Path(L"Outside\\Photos")}}))
        SKIP_OR_FAIL_UNDER_CI("no folder links can be made here");
    MappedDrive outsideDrive(scratch.Path(L"Outside"));
    if (outsideDrive.Letter().empty())
        SKIP_OR_FAIL_UNDER_CI("no drive letter can be mapped here");

    // Whether the system names the root by the folder it maps (one drive
    // or share at a time: Wine names a folder through the deepest drive).
    const std::wstring privateFinal = ReadFolderTarget(fav.c_str()).finalPath + L"\\Private";
    const auto namedByFolder = [&](const std::wstring& mappedRoot) {
        return !mappedRoot.empty() &&
               SameTextIgnoringCase(ReadFolderTarget((mappedRoot + L"\\").c_str()).finalPath, privateFinal);
    };
    const auto expectLeftOut = [&](const std::vector<std::wstring>& entries) {
        for (const std::wstring& entry : entries) {
            SCOPED_TRACE("leaving out " + Utf8(entry));
            OmitList omit({entry});
            const std::string page = ListedPage(fav, scratch);
            EXPECT_EQ(LinkCount(page, "private"), 0u);
            EXPECT_EQ(LinkCount(page, "kept"), 1u);
            EXPECT_EQ(LinkCount(page, "photos"), 1u);
        }
    };
    bool ran = false;
    {
        MappedShare privateShare(fav + L"\\Private");
        if (namedByFolder(privateShare.Path())) {
            std::wstring slashed = privateShare.Path() + L"/";
            for (wchar_t& unit : slashed)
                unit = unit == L'\\' ? L'/' : unit;
            expectLeftOut({privateShare.Path(), privateShare.Path() + L"\\", slashed});
            ran = true;
        }
    }
    {
        MappedDrive privateDrive(fav + L"\\Private");
        if (namedByFolder(privateDrive.Letter())) {
            expectLeftOut({privateDrive.Letter() + L"\\", privateDrive.Letter(), privateDrive.Letter() + L"/"});
            ran = true;
        }
    }
    if (!ran)
        SKIP_OR_FAIL_UNDER_CI("no drive or share here is named by the folder it maps");

    for (const wchar_t* end : {L"/", L""}) {
        const std::wstring entry = outsideDrive.Letter() + end;
        SCOPED_TRACE("leaving out " + Utf8(entry));
        OmitList omit({entry});
        const std::string page = ListedPage(fav, scratch);
        EXPECT_EQ(LinkCount(page, "photos"), 0u);
        EXPECT_EQ(LinkCount(page, "private"), 1u);
        EXPECT_EQ(LinkCount(page, "kept"), 1u);
    }
}

}  // namespace
