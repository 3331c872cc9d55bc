// The "..." buttons of the option pages: input folder, output file, image
// folder and background image.
#include "CommonDialogs.h"
#include "DialogSupport.h"
#include "MainDialog.h"
#include "OptionTables.h"
#include "Path.h"
#include "PathPresets.h"
#include "resource.h"

namespace {

// Pairs of a description and its patterns, each part ending with a newline.
const wchar_t kPageFilter[] = L"HTML Documents (*.htm)\n*.htm;*.html\nAll files\n*.*\n";
const wchar_t kImageFolderTitle[] =
    L"Select Icons Folder. This should be a folder beneath the folder where the output is saved.";

// Null for an empty text: the chooser then uses its own default.
const wchar_t* OrNone(const VString& text)
{
    // Returns the string's own buffer, so the result is valid only while that text lives.
    return text.IsEmpty() ? nullptr : text.Buffer();
}

}  // namespace

// Example: "D:\out\Page.htm" gives the folder "D:\out\", the name "Page.htm" and the extension
// ".htm". For "D:\out\", the name stays empty and the extension is whatever the parser found.
PathPresets PresetsOf(const VString& path)
{
    PathPresets presets;
    VPathParser parts;
    parts.Parse(path.Buffer());
    presets.folder.Assign(parts.root);
    presets.folder.Append(parts.folder.Buffer());
    if (!parts.name.IsEmpty()) {
        presets.name.Assign(parts.name);
        presets.name.Append(parts.extension.Buffer());
    }
    presets.extension.Assign(parts.extension);
    return presets;
}

LRESULT MainDialog::OnBrowseFavPath(UINT, HWND)
{
    // Reads the page controls into options first, so the chooser starts from what the user has
    // typed. RefreshPages later writes the result back to the controls.
    ReadPages();
    VBrowseForFolderDialog browser;
    browser.folder.Assign(options.favPath);
    // If the chooser is cancelled, or returns an empty folder, the old favPath stays. It is still
    // added to the history either way.
    if (browser.Run(this, nullptr, BIF_RETURNONLYFSDIRS) && !browser.folder.IsEmpty())
        options.favPath.Assign(browser.folder);
    AddToHistory(favHistory, options.favPath);

    // The folder's own name is proposed as the page title.
    const int32_t slash = options.favPath.ReverseFindChar(L'\\');
    // "C:\Users\Me\Favorites" proposes "Favorites". A path with no backslash, or one ending in a
    // backslash, proposes nothing, and only the refresh happens.
    const VString proposed = slash < 0 ? VString() : options.favPath.Mid(static_cast<uint32_t>(slash) + 1);
    if (proposed.IsEmpty()) {
        RefreshPages();
        return 0;
    }
    AddToHistory(titleHistory, proposed);
    HWND titles = GetDlgItem(tabWindow.basicPage.hwnd, IDC_TITLE);
    LRESULT index = SendMessageW(titles, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(proposed.Buffer()));
    // Searching from index -1 looks through the whole list, so a title already present is not
    // added twice.
    if (index == CB_ERR)
        index = SendMessageW(titles, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(proposed.Buffer()));
    // The refresh writes the old title; the selection then shows the new one.
    RefreshPages();
    // Selecting after the refresh replaces the old title that the refresh wrote back into the box.
    SendMessageW(titles, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return 0;
}

LRESULT MainDialog::OnBrowseSavePath(UINT, HWND)
{
    ReadPages();
    const PathPresets presets = PresetsOf(options.savePath);
    VFileDialog chooser;
    chooser.filter.Assign(kPageFilter);
    // Without a current file name, the chooser proposes "Brambleleaf.htm". With no folder, OrNone
    // lets the chooser pick its own starting folder.
    const wchar_t* name = presets.name.IsEmpty() ? L"Brambleleaf.htm" : presets.name.Buffer();
    if (chooser.Run(this, false, OFN_HIDEREADONLY, name, OrNone(presets.folder), L"htm") &&
        !chooser.initialName.IsEmpty())
        options.savePath.Assign(chooser.initialName);
    AddToHistory(saveHistory, options.savePath);
    RefreshPages();
    return 0;
}

LRESULT MainDialog::OnBrowseIconPath(UINT, HWND)
{
    ReadPages();
    const VString outputFolder = PresetsOf(options.savePath).folder;
    VBrowseForFolderDialog browser;
    // The browser starts at the icon path read relative to the output folder.
    browser.folder = JoinPath(outputFolder.String(), options.iconPath.String());
    if (browser.Run(this, kImageFolderTitle, BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS | BIF_NEWDIALOGSTYLE) &&
        !browser.folder.IsEmpty())
        options.iconPath.Assign(browser.folder);

    // Kept relative to the page's folder where it lies beneath it.
    if (!outputFolder.IsEmpty())
        options.iconPath.Replace(outputFolder.Buffer(), nullptr, false);
    if (options.iconPath.CharAt(0) == L'\\') {
        VString rest = options.iconPath.Mid(1);
        options.iconPath.Assign(rest);
    }
    AddToHistory(iconHistory, options.iconPath);
    RefreshPages();
    return 0;
}

LRESULT MainDialog::OnBrowseBgImage(UINT, HWND)
{
    ReadPages();
    VString chosen;
    // If the choice is cancelled, options and history stay unchanged and nothing is refreshed.
    if (!ChoosePictureFile(options.bgImage, L"gif", chosen))
        return 0;
    options.bgImage.Assign(chosen);
    AddToHistory(bgImageHistory, options.bgImage);
    RefreshPages();
    return 0;
}

bool MainDialog::ChoosePictureFile(const VString& current, const wchar_t* defaultExtension, VString& chosen)
{
    const PathPresets presets = PresetsOf(current);
    VFileDialog chooser;
    SetPictureFilter(chooser);
    // Fails when the chooser returns false or an empty name, and then chosen is left untouched.
    if (!chooser.Run(this, true, OFN_HIDEREADONLY, OrNone(presets.name), OrNone(presets.folder), defaultExtension) ||
        chooser.initialName.IsEmpty())
        return false;
    chosen.Assign(chooser.initialName);
    return true;
}
