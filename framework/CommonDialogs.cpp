/*
 * Runs the system's common dialogs: open and save file, browse for folder, colour and font. Each
 * Run fills the system structure and stores the object, as a VWindow pointer, in its custom data.
 * It lets PreRun adjust the structure, then calls the system function. A hook or callback checks
 * that pointer against the window list and binds the object to the system window, after which
 * notifications reach the object's virtual handlers. Once the call returns, ForgetDeadWindow drops
 * a binding to a destroyed window, and only a confirmed dialog copies its answer into the object's
 * fields.
 */
#include "CommonDialogs.h"

#include <cwchar>

#include "FileUtils.h"

// Every colour dialog shares these sixteen custom colours, which ChooseColorW reads and writes, so
// the user's custom colours carry over from one run to the next.
COLORREF customColours[16] = {};

namespace {

// Zero until the first VColorDialog is constructed, which is also what GetSetRgbColorMessage
// answers before then.
UINT setRgbColorMessage = 0;

// Length of a text in a fixed-size buffer the system filled.
size_t BoundedLength(const wchar_t* text, size_t limit)
{
    return text ? wcsnlen(text, limit) : 0;
}

// The object Run handed over (as a VWindow*), when it is still a live
// window object.
template <typename Dialog>
Dialog* LiveObject(LPARAM custData)
{
    // Run stores static_cast<VWindow*>(this), so this cast gets the same pointer back. The later
    // static_cast to Dialog is correct only for the class that stored it.
    auto* window = reinterpret_cast<VWindow*>(custData);
    if (window == nullptr || GetWindowList().Find(window) == nullptr)
        return nullptr;
    return static_cast<Dialog*>(window);
}

}  // namespace

// --- VCommonDialog ----------------------------------------------------------------

VCommonDialog::VCommonDialog(WindowKind windowKind) : VDialog(windowKind)
{
    isModal = true;
}

VCommonDialog::~VCommonDialog() = default;

LRESULT VCommonDialog::OnCommand(UINT, UINT, HWND)
{
    return NotHandled;
}

bool VCommonDialog::BindSystemDialog(HWND window)
{
    if (window == nullptr)
        return false;
    // The system dialog is already set up: the binding must not restyle it
    // or write data bindings into it.
    const bool hadNoInit = flags.IsSet(wfNoInitialUpdate);
    flags.bits |= wfNoInitialUpdate;
    const bool bound = Attach(window, false);
    if (!hadNoInit)
        flags.bits &= ~static_cast<uint32_t>(wfNoInitialUpdate);
    return bound;
}

void VCommonDialog::ForgetDeadWindow()
{
    // Normally WM_NCDESTROY unbinds the object; this covers a system dialog
    // whose procedure did not pass that message on.
    if (hwnd != nullptr && !IsWindow(hwnd)) {
        hwnd = nullptr;
        oldWindowProc = nullptr;
        id = 0;
    }
}

// --- hook procedures ----------------------------------------------------------------

namespace {

// The comdlg hooks act at WM_INITDIALOG only: the structure in lParam carries
// the object, which is bound to the dialog window from then on.
template <typename Structure>
UINT_PTR BindFromInitDialog(HWND hwnd, UINT message, LPARAM lParam)
{
    // Zero for every other message leaves them to the system dialog's default handling. TRUE is
    // answered at WM_INITDIALOG even when the object is no longer live.
    if (message != WM_INITDIALOG || lParam == 0)
        return 0;
    auto* structure = reinterpret_cast<Structure*>(lParam);
    if (auto* dialog = LiveObject<VCommonDialog>(structure->lCustData))
        dialog->BindSystemDialog(hwnd);
    return TRUE;
}

}  // namespace

UINT_PTR CALLBACK FileHookProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    return BindFromInitDialog<OPENFILENAMEW>(hwnd, message, lParam);
}

UINT_PTR CALLBACK ColorHookProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    return BindFromInitDialog<CHOOSECOLORW>(hwnd, message, lParam);
}

UINT_PTR CALLBACK FontHookProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    return BindFromInitDialog<CHOOSEFONTW>(hwnd, message, lParam);
}

int CALLBACK BrowseCallback(HWND hwnd, UINT message, LPARAM lParam, LPARAM data)
{
    auto* dialog = LiveObject<VBrowseForFolderDialog>(data);
    // Bound on every callback; a repeated binding changes nothing.
    if (dialog == nullptr || !dialog->BindSystemDialog(hwnd))
        return 0;
    switch (message) {
    case BFFM_INITIALIZED:
        // TRUE in wParam tells the browse dialog that lParam is a path string rather than an item
        // identifier list.
        if (!dialog->folder.IsEmpty())
            SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(dialog->folder.Buffer()));
        return 0;
    case BFFM_SELCHANGED:
        dialog->OnSelChanged(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam));
        return 0;
    case BFFM_VALIDATEFAILEDW:
        // A non-zero answer keeps the browse dialog open after the typed name was refused.
        return dialog->OnValidateFailed(reinterpret_cast<const wchar_t*>(lParam)) ? 1 : 0;
    default:
        return 0;
    }
}

// --- VFileDialog ----------------------------------------------------------------------

VFileDialog::VFileDialog() : VCommonDialog(WindowKind::FileDialog), selectedNames(nullptr, L',') {}

VFileDialog::~VFileDialog() = default;

LRESULT VFileDialog::OnNotify(WPARAM, NMHDR* header)
{
    if (header == nullptr)
        return NotHandled;
    auto* notify = reinterpret_cast<OFNOTIFYW*>(header);
    // The answers are message results: the common window procedure hands
    // them to the dialog manager through DWLP_MSGRESULT.
    switch (header->code) {
    case CDN_INITDONE:
        OnInitDone();
        return NotHandled;
    case CDN_SELCHANGE:
        OnSelChange();
        return NotHandled;
    case CDN_FOLDERCHANGE:
        OnFolderChange();
        return NotHandled;
    case CDN_SHAREVIOLATION:
        // 0 stands for OFN_SHAREWARN: the system's standard warning.
        return OnShareViolation(notify->pszFile);
    case CDN_HELP:
        OnHelp();
        return NotHandled;
    case CDN_FILEOK:
        // A non-zero result keeps the dialog open.
        return OnFileOK(notify->lpOFN ? notify->lpOFN->lpstrFile : nullptr) ? 0 : 1;
    case CDN_TYPECHANGE:
        // The filter index is one-based, so 0 means that no structure came with the notification.
        OnTypeChange(notify->lpOFN ? notify->lpOFN->nFilterIndex : 0);
        return NotHandled;
    default:
        return NotHandled;
    }
}

void VFileDialog::OnInitDone() {}
void VFileDialog::OnSelChange() {}
bool VFileDialog::OnFileOK(const wchar_t*)
{
    return true;
}
void VFileDialog::OnFolderChange() {}
void VFileDialog::OnHelp() {}
LRESULT VFileDialog::OnShareViolation(const wchar_t*)
{
    return 0;
}
void VFileDialog::OnTypeChange(DWORD) {}
void VFileDialog::PreRun(OPENFILENAMEW&) {}

bool VFileDialog::Run(VWindow* owner, bool open, DWORD extraFlags, const wchar_t* proposedName,
                      const wchar_t* folderArgument, const wchar_t* defaultExtension, const wchar_t* title)
{
    // The folder the dialog opens in.
    std::vector<wchar_t> initialDir;
    // The start folder is the argument when it is not empty, else the stored folder, which is
    // filled from the process's current directory when empty.
    const wchar_t* startFolder = folderArgument;
    if (startFolder == nullptr || startFolder[0] == 0) {
        if (folder.IsEmpty()) {
            std::vector<wchar_t> current(kFileBufferChars, L'\0');
            const DWORD length = GetCurrentDirectoryW(kFileBufferChars, current.data());
            // GetCurrentDirectoryW answers the size it needs when the buffer is too small, so a
            // length of kFileBufferChars or more means that nothing usable was written.
            if (length > 0 && length < kFileBufferChars)
                folder.Assign(current.data());
        }
        startFolder = folder.Buffer();
    }
    if (startFolder != nullptr)
        initialDir.assign(startFolder, startFolder + std::wcslen(startFolder) + 1);

    // The file buffer, with room for the two NULs that end a multiple
    // selection whatever the system wrote.
    std::vector<wchar_t> file(kFileBufferChars + 2, L'\0');
    const wchar_t* proposal = proposedName != nullptr ? proposedName : initialName.Buffer();
    if (proposal != nullptr)
        std::wmemcpy(file.data(), proposal, BoundedLength(proposal, kFileBufferChars - 1));

    // "description\npatterns\n..." becomes the system's NUL-separated list.
    std::vector<wchar_t> filterList;
    if (!filter.IsEmpty()) {
        // For example, "Text\n*.txt" becomes "Text\0*.txt\0\0": the added '\n' turns into the NUL
        // that ends the last pattern, and the pushed NUL ends the list.
        filterList.assign(filter.Buffer(), filter.Buffer() + filter.GetLength());
        filterList.push_back(L'\n');
        for (wchar_t& ch : filterList) {
            if (ch == L'\n')
                ch = L'\0';
        }
        filterList.push_back(L'\0');
    }

    // The structure, in the size without the places bar.
    OPENFILENAMEW structure;
    ZeroMemory(&structure, sizeof(structure));
    structure.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    structure.hwndOwner = owner ? owner->hwnd : nullptr;
    structure.lpstrFilter = filterList.empty() ? nullptr : filterList.data();
    // The filter index is one-based: 1 selects the first description.
    structure.nFilterIndex = filterList.empty() ? 0 : 1;
    structure.lpstrFile = file.data();
    // nMaxFile stays two short of the vector, so the two extra cells are never the system's to
    // write.
    structure.nMaxFile = kFileBufferChars;
    structure.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.data();
    structure.lpstrTitle = title;
    structure.lpstrDefExt = defaultExtension;
    structure.lCustData = reinterpret_cast<LPARAM>(static_cast<VWindow*>(this));
    structure.lpfnHook = FileHookProc;
    // OFN_NOCHANGEDIR keeps the process's current directory unchanged by the user's browsing.
    structure.Flags = extraFlags | OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_PATHMUSTEXIST | OFN_EXPLORER |
                      OFN_ENABLESIZING;
    if (open)
        structure.Flags |= OFN_FILEMUSTEXIST;
    else
        structure.Flags = (structure.Flags | OFN_OVERWRITEPROMPT) & ~static_cast<DWORD>(OFN_ALLOWMULTISELECT);

    PreRun(structure);
    const BOOL confirmed = open ? GetOpenFileNameW(&structure) : GetSaveFileNameW(&structure);
    ForgetDeadWindow();
    if (!confirmed)
        return false;

    file[kFileBufferChars] = L'\0';
    file[kFileBufferChars + 1] = L'\0';
    // PreRun may have put a buffer of its own in place.
    const wchar_t* answer = structure.lpstrFile;
    if (answer == nullptr || structure.nMaxFile == 0)
        return false;
    // With the own buffer, the limit spans the two guaranteed NULs; a buffer put in place by
    // PreRun is bounded by its nMaxFile.
    const size_t limit = answer == file.data() ? file.size() : structure.nMaxFile;
    ReadAnswer(answer, limit, structure.Flags, structure.nFileOffset);
    const bool multiple = (structure.Flags & OFN_ALLOWMULTISELECT) != 0;
    // Success needs a folder and a name: the full path lands in initialName for a single name, and
    // the names in fileName for a multiple selection.
    return !folder.IsEmpty() && !(multiple ? fileName : initialName).IsEmpty();
}

void VFileDialog::ReadAnswer(const wchar_t* buffer, size_t limit, DWORD returnedFlags, WORD fileOffset)
{
    initialName.Clear();
    fileName.Clear();
    folder.Clear();

    // A single selection is a full path, and nFileOffset is the index of the name within it. The
    // folder is everything before the separator, and fileName stays empty.
    if ((returnedFlags & OFN_ALLOWMULTISELECT) == 0) {
        initialName.Assign(buffer, static_cast<uint32_t>(BoundedLength(buffer, limit)));
        // An offset of 0 or 1 leaves the folder empty, since the cut would be negative or zero.
        if (!initialName.IsEmpty() && fileOffset > 1) {
            // Cut before the separator that precedes the name: C:\a.ini gives C:.
            const uint32_t cut = fileOffset - 1u;
            if (cut <= initialName.GetLength())
                folder.Assign(buffer, cut);
        }
        return;
    }

    // A multiple-selection answer must end inside the buffer; without a terminator every field
    // stays cleared.
    if (BoundedLength(buffer, limit) >= limit)
        return;  // not terminated: no answer
    // With multiple selection allowed, a single chosen file still comes back as one full path,
    // which is told apart from a folder by testing whether it names a regular file.
    if (IsRegularFile(buffer)) {
        // One file chosen: the buffer holds its full path.
        folder.Assign(buffer);
        fileName.Assign(buffer);
        const int32_t slash = folder.ReverseFindChar(L'\\');
        if (slash >= 0)
            folder.SetCharAt(static_cast<uint32_t>(slash), L'\0');
    } else {
        // The folder, then each name, each ending in a NUL, then a final NUL.
        size_t position = BoundedLength(buffer, limit);
        // For example, "C:\dir\0a.txt\0b.txt\0\0" gives the folder "C:\dir" and the fileName
        // "a.txt\tb.txt\t". A folder such as "C:\" loses its trailing backslash.
        folder.Assign(buffer, static_cast<uint32_t>(position));
        if (position > 0 && folder.CharAt(folder.GetLength() - 1) == L'\\')
            folder.SetCharAt(folder.GetLength() - 1, L'\0');
        ++position;
        while (position < limit && buffer[position] != 0) {
            const size_t length = BoundedLength(buffer + position, limit - position);
            fileName.Append(buffer + position, static_cast<uint32_t>(length), static_cast<uint32_t>(length));
            fileName.AppendChar(L'\t');
            position += length + 1;
        }
    }

    // The tokenizer over the names; a pending cut in its old text is undone.
    if (selectedNames.text != nullptr && selectedNames.position >= 0)
        selectedNames.text[selectedNames.position] = selectedNames.delimiter;
    if (!fileName.IsEmpty()) {
        // The tokenizer gets its own copy, NUL included, because it writes into its text (see the
        // restore above), which leaves fileName untouched.
        selectedNamesText.assign(fileName.Buffer(), fileName.Buffer() + fileName.GetLength() + 1);
        selectedNames.text = selectedNamesText.data();
    }
    selectedNames.delimiter = L'\t';
    // Position -1 restarts the tokenizer at the beginning of the new names.
    selectedNames.position = -1;
}

// --- VBrowseForFolderDialog -----------------------------------------------------------

VBrowseForFolderDialog::VBrowseForFolderDialog() : VCommonDialog(WindowKind::BrowseForFolderDialog) {}

VBrowseForFolderDialog::~VBrowseForFolderDialog() = default;

void VBrowseForFolderDialog::OnSelChanged(PCIDLIST_ABSOLUTE) {}

bool VBrowseForFolderDialog::OnValidateFailed(const wchar_t*)
{
    return false;
}

void VBrowseForFolderDialog::PreRun(BROWSEINFOW&) {}

bool VBrowseForFolderDialog::Run(VWindow* owner, const wchar_t* title, UINT browseFlags)
{
    // pszDisplayName must hold at least MAX_PATH characters.
    std::vector<wchar_t> display(MAX_PATH + 1, L'\0');
    BROWSEINFOW structure;
    ZeroMemory(&structure, sizeof(structure));
    structure.hwndOwner = owner ? owner->hwnd : nullptr;
    structure.pidlRoot = nullptr;  // the desktop
    structure.pszDisplayName = display.data();
    structure.lpszTitle = title;
    structure.ulFlags = browseFlags;
    structure.lpfn = BrowseCallback;
    structure.lParam = reinterpret_cast<LPARAM>(static_cast<VWindow*>(this));

    PreRun(structure);
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&structure);
    ForgetDeadWindow();
    if (item == nullptr)
        return false;

    bool result = false;
    std::vector<wchar_t> path(MAX_PATH + 1, L'\0');
    // SHGetPathFromIDListW fails for items outside the file system, and Run then answers false.
    if (SHGetPathFromIDListW(item, path.data())) {
        path[MAX_PATH] = L'\0';
        folder.Assign(path.data());
        if (!folder.IsEmpty() && structure.pszDisplayName != nullptr) {
            structure.pszDisplayName[MAX_PATH - 1] = L'\0';
            displayName.Assign(structure.pszDisplayName);
        }
        result = !folder.IsEmpty() && !displayName.IsEmpty();
    }

    // The item list is freed through the shell's allocator, with CoTaskMemFree as the fallback.
    IMalloc* allocator = nullptr;
    if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator != nullptr) {
        allocator->Free(item);
        allocator->Release();
    } else {
        CoTaskMemFree(item);
    }
    return result;
}

// --- VColorDialog ---------------------------------------------------------------------

UINT GetSetRgbColorMessage()
{
    return setRgbColorMessage;
}

VColorDialog::VColorDialog() : VCommonDialog(WindowKind::ColorDialog)
{
    if (setRgbColorMessage == 0)
        setRgbColorMessage = RegisterWindowMessageW(L"commdlg_SetRGBColor");
}

VColorDialog::~VColorDialog() = default;

void VColorDialog::PreRun(CHOOSECOLORW&) {}

bool VColorDialog::Run(VWindow* owner, COLORREF initialColour, DWORD extraFlags)
{
    CHOOSECOLORW structure;
    ZeroMemory(&structure, sizeof(structure));
    structure.lStructSize = sizeof(structure);
    structure.hwndOwner = owner ? owner->hwnd : nullptr;
    // CC_RGBINIT makes rgbResult the colour selected when the dialog opens.
    structure.rgbResult = initialColour;
    structure.lpCustColors = customColours;
    structure.Flags = extraFlags | CC_RGBINIT | CC_ENABLEHOOK;
    structure.lCustData = reinterpret_cast<LPARAM>(static_cast<VWindow*>(this));
    structure.lpfnHook = ColorHookProc;

    PreRun(structure);
    const BOOL confirmed = ChooseColorW(&structure);
    ForgetDeadWindow();
    if (!confirmed)
        return false;
    // colour changes only on confirmation; cancelling leaves it as it was.
    colour = structure.rgbResult;
    return true;
}

// --- VFontDialog ----------------------------------------------------------------------

VFontDialog::VFontDialog() : VCommonDialog(WindowKind::FontDialog)
{
    ZeroMemory(&logFont, sizeof(logFont));
}

VFontDialog::~VFontDialog() = default;

void VFontDialog::PreRun(CHOOSEFONTW&) {}

bool VFontDialog::Run(VWindow* owner, LOGFONTW* font, DWORD extraFlags)
{
    // The choice is made on a copy, so a cancelled dialog leaves the source font untouched. The
    // face name is terminated, since CF_INITTOLOGFONTSTRUCT makes the dialog read it.
    LOGFONTW* source = font != nullptr ? font : &logFont;
    LOGFONTW working = *source;
    working.lfFaceName[LF_FACESIZE - 1] = L'\0';

    CHOOSEFONTW structure;
    ZeroMemory(&structure, sizeof(structure));
    structure.lStructSize = sizeof(structure);
    structure.hwndOwner = owner ? owner->hwnd : nullptr;
    structure.lpLogFont = &working;
    structure.rgbColors = colour;
    structure.Flags = extraFlags | CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT;
    structure.lCustData = reinterpret_cast<LPARAM>(static_cast<VWindow*>(this));
    structure.lpfnHook = FontHookProc;

    PreRun(structure);
    const BOOL confirmed = ChooseFontW(&structure);
    ForgetDeadWindow();
    if (!confirmed || structure.lpLogFont == nullptr)
        return false;
    // The answer is read through lpLogFont rather than working, because PreRun may have pointed it
    // elsewhere.
    LOGFONTW chosen = *structure.lpLogFont;
    chosen.lfFaceName[LF_FACESIZE - 1] = L'\0';
    *source = chosen;
    colour = structure.rgbColors;
    return true;
}
