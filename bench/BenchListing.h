// The listing the benchmarks measure: sorted, in the Folder style, with
// file details and alt texts, into a page file; as options for the listing
// itself, and as the settings file that makes the program do the same.
#pragma once

#include <string>

#include "ListDir.h"

ListDirOptions BenchOptions();

// The listing of the tree into the page file, as the page generator drives
// it, leaving out the folders of omitList (null: none). True when the page
// was opened, written and closed without error.
bool RunListing(const std::wstring& treeFolder, const std::wstring& pagePath,
                const VSortedStringLinkedList* omitList = nullptr);

// A settings file's text for a batch run (auto=true) of the same listing of
// the tree into the page, with the pictures in "icons" beside it.
std::wstring BatchSettingsText(const std::wstring& treeFolder, const std::wstring& pagePath);
