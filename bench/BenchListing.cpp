/*
 * Sets up the listing the benchmarks time and either runs it or writes it out as batch settings.
 * RunListing points the shared pageStream at a new page file and has WriteFolderLevel write the
 * tree from level 0 with the options from BenchOptions. It then closes, deletes and clears the
 * stream, so the stream exists only for that one call.
 */
#include "BenchListing.h"

#include "FolderLevel.h"
#include "HTMLStream.h"
#include "PairList.h"
#include "VString.h"

ListDirOptions BenchOptions()
{
    ListDirOptions options;
    options.foldersFirst = true;
    options.sortedOutput = true;
    options.incSubFolders = true;
    options.animation = VString(L"Folder");
    options.iconPath = VString(L"icons");
    options.incAltText = true;
    options.showFileName = true;
    options.showFileSize = true;
    options.showFileDate = true;
    options.showFileTime = true;
    return options;
}

bool RunListing(const std::wstring& treeFolder, const std::wstring& pagePath, const VSortedStringLinkedList* omitList)
{
    ListDirOptions options = BenchOptions();
    // When omitList is null, this empty ascending list is used instead, so options.omitFolders is
    // never null; it lives until RunListing returns, after the page is written.
    VSortedStringLinkedList none;
    none.flags.bits = VSortedStringLinkedList::Ascending;
    options.omitFolders = omitList != nullptr ? omitList : &none;
    ListDir listDir(options);
    VCommandParameterPairList fileImages;
    VString rootPrefix(treeFolder.c_str());
    // The tree folder with a backslash added: "C:\T" gives "C:\T\".
    rootPrefix.AppendChar(L'\\');

    pageStream = new favOut(pagePath.c_str());
    // The listing is written even when the page did not open; opened being false then makes the
    // result false.
    const bool opened = pageStream->IsOpen();
    WriteFolderLevel(listDir, VString(treeFolder.c_str()), rootPrefix, fileImages, 0);
    const bool closed = pageStream->Close();
    delete pageStream;
    pageStream = nullptr;
    return opened && closed;
}

std::wstring BatchSettingsText(const std::wstring& treeFolder, const std::wstring& pagePath)
{
    // Every option of BenchOptions, and the other listing options at the
    // listing's own defaults, whatever the program's defaults are.
    static const wchar_t* const kFixedLines[] = {
        L"icons=icons",          L"animation=Folder",     L"foldersfirst=true",   L"sortedoutput=true",
        L"incsubfolders=true",   L"includealttext=true",  L"showFileNAme=true",   L"showFileSize=true",
        L"showFileDate=true",    L"showFileTime=true",    L"showExtension=false", L"includeurl=false",
        L"includeall=false",     L"includehidden=false",  L"suppressLinks=false", L"textOnly=false",
        L"relativelinks=false",  L"overrideImage=false",  L"expandall=false",     L"twocolumn=false",
        L"toplink=false",
    };
    // root and output come before the fixed lines, and every line ends in CR LF.
    std::wstring text = L"auto=true\r\nroot=" + treeFolder + L"\r\noutput=" + pagePath + L"\r\ntitle=Benchmark\r\n";
    for (const wchar_t* line : kFixedLines)
        text += std::wstring(line) + L"\r\n";
    return text;
}
