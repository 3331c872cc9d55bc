// The main window's one-time set-up while its dialog is being created.
#include <iterator>

#include "AppModule.h"
#include "Art.h"
#include "MainDialog.h"
#include "StartUp.h"
#include "resource.h"

namespace {

// The main window's controls that get tooltips from the IDS_MAIN_TOOLTIP string, with their count
// passed by std::size.
const UINT kMainTools[] = {IDC_INFO, IDC_OPTIONS_MENU, IDC_LAUNCH, IDOK, IDCANCEL};

// The Colours page's repeat combo gets these texts as they stand, the first a single space; the
// combo is bound as text to options.bgRepeat.
const wchar_t* const kRepeatModes[] = {L" ", L"repeat", L"no-repeat", L"repeat-x", L"repeat-y"};
const wchar_t* const kAnimations[] = {L"None", L"Folder", L"Menu"};

// Adds each string from head to tail. The histories are flagged Unsorted in the constructor, so
// the combo shows them in stored order unless the combo sorts them itself.
void AddComboEntries(HWND combo, const VSortedStringLinkedList& list)
{
    VComboBox box(combo);
    for (VLinkedListItem* node = list.head; node; node = node->next) {
        const wchar_t* text = static_cast<VLinkedListStringItem*>(node)->String();
        SendMessageW(box.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
}

// Taking the array by reference lets N be deduced, so the constant tables above pass in directly
// with no count.
template <size_t N>
void AddComboEntries(HWND combo, const wchar_t* const (&texts)[N])
{
    for (const wchar_t* text : texts)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// Loads from the application's resource module; a missing menu gives null, which is what gets
// attached.
HMENU LoadMenuResource(UINT id)
{
    return LoadMenuW(GetAppResources(), MAKEINTRESOURCEW(id));
}

}  // namespace

bool MainDialog::OnInitialUpdate()
{
    // Tooltips come first, before the tab control is attached and the pages are filled.
    AddToolTips(toolTip, *this, IDS_MAIN_TOOLTIP, kMainTools, std::size(kMainTools));
    tabWindow.Attach(GetDlgItem(hwnd, IDC_TAB), false);
    ShowArt(GetDlgItem(hwnd, IDC_MAIN_ART), L"SPLASHVERT");
    HICON infoIcon = LoadIconW(GetAppResources(), MAKEINTRESOURCEW(IDI_INFO));
    PutButtonImage(GetDlgItem(hwnd, IDC_INFO), IMAGE_ICON, infoIcon);
    optionsMenu.Attach(LoadMenuResource(IDR_OPTIONS_MENU));
    detailsMenu.Attach(LoadMenuResource(IDR_DETAILS_MENU));
    // The histories and options must come from the registry before the combos are filled and the
    // fields are written into the controls.
    LoadFromRegistry();
    FillHistoryCombos();
    AddComboEntries(GetDlgItem(tabWindow.colourPage.hwnd, IDC_BGREPEAT), kRepeatModes);
    AddComboEntries(GetDlgItem(tabWindow.advancedPage.hwnd, IDC_ANIMATION), kAnimations);
    ShowColours();
    BindPageControls();
    // The result is kept, not acted on here: RunMainDialog reads settingsOutOfMemory after
    // creation to end a batch run or show the out-of-memory notice.
    settingsOutOfMemory = !ApplySettings(settingsFilePairs, settingsFileNamedKeys);
    // Applied: the file's pairs are not read again.
    settingsFilePairs.DeleteAll();
    // The picture buttons and Details checks follow the options only now, after the registry and
    // the settings file have both been applied.
    UpdatePictureButtons();
    UpdateDetailsChecks();
    // The fields are written into the controls last, so the pages show the final values.
    RefreshPages();
    return VMainDialog::OnInitialUpdate();
}

void MainDialog::FillHistoryCombos()
{
    // The combos sit on three of the four page windows, so each GetDlgItem must look in the right
    // page.
    HWND basic = tabWindow.basicPage.hwnd;
    HWND colour = tabWindow.colourPage.hwnd;
    HWND advanced = tabWindow.advancedPage.hwnd;
    AddComboEntries(GetDlgItem(basic, IDC_FAVPATH), favHistory);
    AddComboEntries(GetDlgItem(basic, IDC_SAVEPATH), saveHistory);
    AddComboEntries(GetDlgItem(advanced, IDC_ICONPATH), iconHistory);
    AddComboEntries(GetDlgItem(colour, IDC_BGIMAGE), bgImageHistory);
    AddComboEntries(GetDlgItem(basic, IDC_TITLE), titleHistory);
    AddComboEntries(GetDlgItem(advanced, IDC_TARGET), targetHistory);
}

void MainDialog::BindPageControls()
{
    // Each row ties one page control to one options field. The field is untyped, so a String row
    // must point at a VString and a Bool row at a bool.
    struct Binding {
        mPage* page;
        int control;
        DdxDataType type;
        void* field;
    };
    const DdxDataType text = DdxDataType::String;
    const DdxDataType flag = DdxDataType::Bool;
    mPage* basic = &tabWindow.basicPage;
    mPage* colour = &tabWindow.colourPage;
    mPage* advanced = &tabWindow.advancedPage;
    mPage* pictures = &tabWindow.imagesPage;
    const Binding bindings[] = {
        {basic, IDC_FAVPATH, text, &options.favPath},
        {basic, IDC_SAVEPATH, text, &options.savePath},
        {basic, IDC_TITLE, text, &options.title},
        {basic, IDC_INC_SUBFOLDERS, flag, &options.incSubFolders},
        {colour, IDC_BGIMAGE, text, &options.bgImage},
        {colour, IDC_FIX_BGIMAGE, flag, &options.fixBGImage},
        {colour, IDC_BGREPEAT, text, &options.bgRepeat},
        {advanced, IDC_ICONPATH, text, &options.iconPath},
        {advanced, IDC_FOLDERS_FIRST, flag, &options.foldersFirst},
        {advanced, IDC_SORTED_OUTPUT, flag, &options.sortedOutput},
        {advanced, IDC_INCLUDE_URL, flag, &options.includeURL},
        {advanced, IDC_INCLUDE_ALL, flag, &options.includeAllFiles},
        {advanced, IDC_FILE_TYPES, text, &options.fileTypes},
        {advanced, IDC_INCLUDE_HIDDEN, flag, &options.includeHidden},
        {advanced, IDC_ALT_TEXT, flag, &options.incAltText},
        {advanced, IDC_SUPPRESS_LINKS, flag, &options.suppressLinks},
        {advanced, IDC_TEXT_ONLY, flag, &options.textOnly},
        {advanced, IDC_TARGET, text, &options.target},
        {advanced, IDC_ANIMATION, text, &options.animation},
        {advanced, IDC_RELATIVE_LINKS, flag, &options.relativeLinks},
        {advanced, IDC_CREDITS, flag, &options.includeCredits},
        {advanced, IDC_EXPAND_ALL, flag, &options.expandAll},
        {advanced, IDC_TWO_COLUMN, flag, &options.twoColumn},
        {advanced, IDC_TOP_LINK, flag, &options.topLink},
        {pictures, IDC_OVERRIDE_IMAGES, flag, &options.overrideImage},
        {pictures, IDC_IMAGE_TOP_PATH, text, &options.images[0]},
        {pictures, IDC_IMAGE_FOLDER_PATH, text, &options.images[1]},
        {pictures, IDC_IMAGE_FOLDER_OPEN_PATH, text, &options.images[2]},
        {pictures, IDC_IMAGE_URL_PATH, text, &options.images[3]},
    };
    // Registers each row with its page; ReadPages and RefreshPages then copy every bound value
    // between the controls and the fields.
    for (const Binding& binding : bindings)
        binding.page->AddDialogData(GetDlgItem(binding.page->hwnd, binding.control), binding.type, binding.field);
}
