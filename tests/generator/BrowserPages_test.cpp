// Generates complete pages for the browser checks (tests/generator/browser).
// Runs only when BG_BROWSER_PAGES names a folder (a Windows path); the pages
// go into its sub-folders "folder" (Folder style), "folder-expand" (Folder
// style with expand-all) and "menu" (Menu style), each as index.htm with its
// pictures and script beside it, made from one small tree of shortcuts, and
// "files", a page of relative links to the files beside it,
// "menu-case", a Menu page of folders whose names differ only in case, and
// "pictures", a page whose pictures bear names that need encoding.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileUtils.h"
#include "PageFixture.h"
#include "Process.h"
#include "CiSkip.h"
#include "TestSupport.h"

namespace {

// The shortcut tree that every page lists:
//   Alpha\One.url, Alpha\Two.url, Alpha\Inner\Deep.url
//   Beta\Three.url
//   Empty (a folder without entries)
//   Top.url
// The addresses are never followed by the checks.
void BuildShortcutTree(ScratchFolder& tree)
{
    tree.Folder(L"Empty");
    tree.Shortcut(L"Alpha\\One.url", "http://127.0.0.1:9/one");
    tree.Shortcut(L"Alpha\\Two.url", "http://127.0.0.1:9/two");
    tree.Shortcut(L"Alpha\\Inner\\Deep.url", "http://127.0.0.1:9/deep");
    tree.Shortcut(L"Beta\\Three.url", "http://127.0.0.1:9/three");
    tree.Shortcut(L"Top.url", "http://127.0.0.1:9/top");
}

struct PageCase {
    const wchar_t* folder;     // below BG_BROWSER_PAGES
    const wchar_t* animation;
    bool expandAll;
    const wchar_t* iconPath;   // relative to the page's folder
};

// The Folder page keeps its pictures in a folder whose name needs escaping
// in the page's script strings ("--" and "&"), so the browser checks see the
// script's picture addresses resolve.
const PageCase kPages[] = {
    {L"folder", L"Folder", false, L"img--a&b"},
    {L"folder-expand", L"Folder", true, L"icons"},
    {L"menu", L"Menu", false, L"icons"},
};

// Writes the page on the job's own thread, as the program does.
void RunPageJob(const PageOptions& options)
{
    Process job(options);
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(job.Wait(60000));
    EXPECT_TRUE(job.PageWritten()) << "page not written";
}

// A sorted page of favPath into folder\\index.htm with its pictures in
// "icons".
PageOptions FixtureOptions(const std::wstring& favPath, const std::wstring& folder, const wchar_t* title,
                           const wchar_t* animation)
{
    PageOptions options;
    options.favPath = favPath.c_str();
    options.savePath = (folder + L"\\index.htm").c_str();
    options.iconPath = L"icons";
    options.title = title;
    options.animation = animation;
    options.sortedOutput = true;
    return options;
}

// A page listing its own folder with relative links, one of them to a file
// whose name holds "#", "%" and a blank: the browser must fetch that file.
void FilesPage(const std::wstring& folder)
{
    ASSERT_TRUE(CreateDirectoryPath(folder.c_str(), false));
    ASSERT_TRUE(WriteBytes(folder + L"\\a#b %c.txt", "the file behind the hash"));
    PageOptions options = FixtureOptions(folder, folder, L"Files fixture", L"None");
    options.includeAllFiles = true;
    options.relativeLinks = true;
    RunPageJob(options);
}

// A Menu page of three folders whose names differ only in case, Case, CASE
// and case, each holding its own shortcut (One, Two, Three).
void CasePage(const std::wstring& folder)
{
    ScratchFolder tree(L"bg-browser-case");
    if (!MakeFoldersDifferingInCase(tree, L"tree"))
        SKIP_OR_FAIL_UNDER_CI("no folders differing only in case can be made here");
    ASSERT_TRUE(CreateDirectoryPath(folder.c_str(), false));
    PageOptions options = FixtureOptions(tree.Path(L"tree"), folder, L"Case fixture", L"Menu");
    options.foldersFirst = true;
    options.incSubFolders = true;
    RunPageJob(options);
}

// A page whose pictures folder, background, link picture and file-type
// pictures bear names with "#", "%" and blanks, and two file types whose
// pictures share a name (from two folders): x.one shows the badge's
// picture (88 pixels wide), y.two the link picture (16), Link.url the
// 32-pixel picture; w.four's picture is named like the badge, and each
// shows its own.
void PicturesPage(const std::wstring& folder)
{
    ScratchFolder art(L"bg-browser-art");
    const std::wstring tree = art.Folder(L"tree");
    art.Shortcut(L"tree\\Link.url", "http://127.0.0.1:9/link");
    art.Shortcut(L"tree\\Sub\\Inner.url", "http://127.0.0.1:9/inner");
    for (const wchar_t* file : {L"tree\\w.four", L"tree\\x.one", L"tree\\y.two", L"tree\\z.pdf"})
        art.File(file, "listed");
    ASSERT_TRUE(CreateDirectoryPath(folder.c_str(), false));
    PageOptions options = FixtureOptions(tree, folder, L"Pictures fixture", L"Folder");
    options.iconPath = L"pic #1 %41";
    options.includeAllFiles = true;
    options.incSubFolders = true;
    options.bgImage = art.File(L"bg #2.gif", ResourceBytes(L"URLFLDR.GIF")).c_str();
    options.overrideImage = true;
    options.images[3] = art.File(L"a#b%20c.gif", ResourceBytes(L"URLCHG.GIF")).c_str();
    Process job(options);
    job.fileImages.AddPair(L"one", art.File(L"one\\same.gif", ResourceBytes(L"VALID-XHTML10.GIF")).c_str());
    job.fileImages.AddPair(L"two", art.File(L"two\\same.gif", ResourceBytes(L"URL.GIF")).c_str());
    job.fileImages.AddPair(L"pdf", art.File(L"100% #3.gif", ResourceBytes(L"ACROBAT.GIF")).c_str());
    job.fileImages.AddPair(L"four", art.File(L"four\\valid-xhtml10.gif", ResourceBytes(L"URLFLDRO.GIF")).c_str());
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(job.Wait(60000));
    EXPECT_TRUE(job.PageWritten());
    EXPECT_TRUE(job.PicturesWritten());
}

}  // namespace

TEST(BrowserPages, GeneratePagesForTheBrowserChecks)
{
    std::wstring target = EnvironmentText(L"BG_BROWSER_PAGES");
    if (target.empty())
        SKIP_OR_FAIL_UNDER_CI("BG_BROWSER_PAGES is not set");
    // "Z:/tmp/pages" is as good as "Z:\tmp\pages" (easier to pass through build scripts).
    for (wchar_t& ch : target) {
        if (ch == L'/')
            ch = L'\\';
    }
    while (target.size() > 3 && target.back() == L'\\')
        target.pop_back();

    ScratchFolder tree(L"bg-browser-tree");
    BuildShortcutTree(tree);
    ASSERT_FALSE(HasFailure()) << "could not build the shortcut tree";

    for (const PageCase& page : kPages) {
        const std::wstring folder = target + L"\\" + page.folder;
        ASSERT_TRUE(CreateDirectoryPath(folder.c_str(), false));
        const std::wstring pagePath = folder + L"\\index.htm";

        PageOptions options;
        options.favPath = tree.Root().c_str();
        options.savePath = pagePath.c_str();
        options.iconPath = page.iconPath;
        options.title = L"Browser fixture";
        options.animation = page.animation;
        options.expandAll = page.expandAll;
        options.foldersFirst = true;
        options.sortedOutput = true;
        options.incSubFolders = true;
        options.incAltText = true;
        options.showFileName = true;
        options.bkColour = RGB(255, 255, 255);
        options.textColour = RGB(0, 0, 0);
        options.linkColour = RGB(0, 0, 192);
        options.activeColour = RGB(192, 0, 0);
        options.visitColour = RGB(96, 0, 96);

        RunPageJob(options);

        const std::wstring imageFolder = folder + L"\\" + page.iconPath;
        EXPECT_TRUE(IsRegularFile(pagePath.c_str()));
        for (const wchar_t* picture : {L"urlfldr.gif", L"urlfldro.gif", L"url.gif", L"urlfldr.top.gif"})
            EXPECT_TRUE(IsRegularFile((imageFolder + L"\\" + picture).c_str()));
        const bool menuStyle = std::wstring(page.animation) == L"Menu";
        EXPECT_EQ(menuStyle, IsRegularFile((folder + L"\\CascadeMenu.js").c_str()));
    }
    FilesPage(target + L"\\files");
    PicturesPage(target + L"\\pictures");
    CasePage(target + L"\\menu-case");
}
