/*
 * Builds the option pages that sit inside the main window's tab control. mTabWindow creates the
 * four pages from their templates, one tab each, and keeps each page's window handle in its tab's
 * item data. Each page does three things when it starts: it registers its tooltips, it adopts its
 * self-drawn labels and sets their Tab order, and it puts pictures on its buttons. Pages keep no
 * options of their own. Every command they receive is passed on to the object of their parent
 * window. FontDescription and DescribeFont turn a LOGFONTW into the one-line text shown beside the
 * page font.
 */
#include "Pages.h"

#include <cwchar>
#include <iterator>
#include <string>

#include "AppModule.h"
#include "Application.h"
#include "Art.h"
#include "Drawing.h"
#include "MainDialog.h"
#include "resource.h"

namespace {

// Tools of each page after the page itself, in the order they are added.
const UINT kBasicTools[] = {IDC_FAVPATH, IDC_INC_SUBFOLDERS, IDC_SAVEPATH, IDC_BROWSE_FAVPATH,
                            IDC_BROWSE_SAVEPATH, IDC_TITLE};
const UINT kColourTools[] = {IDC_SWATCH_BACKGROUND, IDC_SWATCH_TEXT, IDC_SWATCH_LINK, IDC_SWATCH_ACTIVE,
                             IDC_SWATCH_VISITED, IDC_BGIMAGE, IDC_BROWSE_BGIMAGE, IDC_BGREPEAT, IDC_FIX_BGIMAGE};
const UINT kAdvancedTools[] = {IDC_FOLDERS_FIRST, IDC_PAGE_FONT, IDC_OMIT_PATHS, IDC_SORTED_OUTPUT,
                               IDC_INCLUDE_URL, IDC_TARGET, IDC_INCLUDE_ALL, IDC_INCLUDE_HIDDEN,
                               IDC_RELATIVE_LINKS, IDC_SUPPRESS_LINKS, IDC_TEXT_ONLY, IDC_ALT_TEXT,
                               IDC_CREDITS, IDC_ICONPATH, IDC_BROWSE_ICONPATH, IDC_FILE_TYPES,
                               IDC_ANIMATION, IDC_DETAILS_MENU, IDC_EXPAND_ALL, IDC_TWO_COLUMN, IDC_TOP_LINK};
const UINT kImagesTools[] = {IDC_OVERRIDE_IMAGES, IDC_IMAGE_TOP, IDC_IMAGE_TOP_PATH, IDC_RESET_TOP,
                             IDC_IMAGE_FOLDER, IDC_IMAGE_FOLDER_PATH, IDC_RESET_FOLDER,
                             IDC_IMAGE_FOLDER_OPEN, IDC_IMAGE_FOLDER_OPEN_PATH, IDC_RESET_FOLDER_OPEN,
                             IDC_IMAGE_URL, IDC_IMAGE_URL_PATH, IDC_RESET_URL, IDC_MORE_IMAGES};

}  // namespace

// Page_Colour::OnInitialUpdate walks this table twice: once to adopt the labels, then to style
// them. It also walks it backwards to set their Tab order, so moving an entry changes both which
// label lies on top and the order in which keys reach the labels.
const ColourSwatch kColourSwatches[5] = {
    {IDC_SWATCH_BACKGROUND, &Page_Colour::backgroundSwatch, &PageOptions::bkColour, ColourSwatch::Background},
    {IDC_SWATCH_TEXT, &Page_Colour::textSwatch, &PageOptions::textColour, ColourSwatch::Text},
    {IDC_SWATCH_LINK, &Page_Colour::linkSwatch, &PageOptions::linkColour, ColourSwatch::Link},
    {IDC_SWATCH_ACTIVE, &Page_Colour::activeSwatch, &PageOptions::activeColour, ColourSwatch::Link},
    {IDC_SWATCH_VISITED, &Page_Colour::visitedSwatch, &PageOptions::visitColour, ColourSwatch::Link},
};

namespace {

// The four picture buttons and the bitmaps they show.
struct PictureButton {
    UINT id;
    const wchar_t* bitmap;
};
const PictureButton kPictureButtons[] = {
    {IDC_IMAGE_TOP, L"urlfldr.top"},
    {IDC_IMAGE_FOLDER, L"urlfldr"},
    {IDC_IMAGE_FOLDER_OPEN, L"urlfldro"},
    {IDC_IMAGE_URL, L"url"},
};
const UINT kResetButtons[] = {IDC_RESET_TOP, IDC_RESET_FOLDER, IDC_RESET_FOLDER_OPEN, IDC_RESET_URL};

// Indexed by weight / 100, so 700 gives entry 7, "Bold;". Entries 0 and 4 are null, so a weight of
// 400 adds no word to a description.
const wchar_t* const kWeightWords[] = {nullptr,        L"Thin;", L"Extra Light;", L"Light;",      nullptr,
                                       L"Medium;",     L"Semi-Bold;", L"Bold;",   L"Extra-Bold;", L"Heavy;"};

const wchar_t* WeightWord(LONG weight)
{
    // Rejects anything that is not a multiple of 100 from 100 to 900. For example, 0 and 650 both
    // give null, and the index never goes past entry 9.
    if (weight <= 0 || weight > 900 || weight % 100 != 0)
        return nullptr;
    return kWeightWords[weight / 100];
}

}  // namespace

// --- tooltips and button pictures, shared with the main window ----------------------

void AddToolTips(VToolTip& toolTip, VWindow& window, UINT windowTextId, const UINT* controls, size_t count)
{
    // If the tooltip window cannot be created, the function returns before registering anything,
    // and the page simply has no tooltips.
    if (!toolTip.CreateFor(&window))
        return;
    toolTip.AddTool(window.hwnd, windowTextId);
    for (size_t i = 0; i < count; ++i) {
        // A listed id with no control on this page is skipped. Each tool's text id is the control
        // id itself, so the string table must hold a string under every id listed here.
        if (HWND control = GetDlgItem(window.hwnd, static_cast<int>(controls[i])))
            toolTip.AddTool(control, controls[i]);
    }
}

void PutButtonImage(HWND button, UINT imageType, HANDLE image)
{
    if (!button)
        return;
    const LONG shownStyle = imageType == IMAGE_ICON ? BS_ICON : BS_BITMAP;
    // Both picture styles are cleared first, so switching a button between icon and bitmap never
    // leaves both styles set. With a null image, neither style is set back, and the button shows
    // its caption again.
    LONG style = GetWindowLongW(button, GWL_STYLE) & ~(BS_BITMAP | BS_ICON);
    if (image)
        style |= shownStyle;
    SetWindowLongW(button, GWL_STYLE, style);
    SendMessageW(button, BM_SETIMAGE, imageType, reinterpret_cast<LPARAM>(image));
}

// --- pages ------------------------------------------------------------------------------

bool mPage::PreTranslateMessage(MSG* message)
{
    // True means the dialog manager used the message for Tab, arrow or mnemonic keys, and it must
    // not be dispatched again.
    return IsDialogMessageFor(message) != FALSE;
}

LRESULT mPage::OnCommand(UINT notifyCode, UINT commandId, HWND control)
{
    // The parent is expected to be the main window. If it has no window object, or the page has no
    // window yet, the command is left unhandled.
    VWindow* owner = hwnd ? FindWindowObject(GetParent(hwnd)) : nullptr;
    if (!owner)
        return NotHandled;
    return owner->OnCommand(notifyCode, commandId, control);
}

bool Page_Basic::OnInitialUpdate()
{
    AddToolTips(toolTip, *this, IDS_PAGE_TOOLTIP, kBasicTools, std::size(kBasicTools));
    return VWindow::OnInitialUpdate();
}

bool Page_Colour::OnInitialUpdate()
{
    // All labels are attached before any is styled. Only labels whose handle exists get the
    // underlined font.
    for (const ColourSwatch& swatch : kColourSwatches)
        (this->*swatch.label).Attach(GetDlgItem(hwnd, static_cast<int>(swatch.id)), true);
    for (const ColourSwatch& swatch : kColourSwatches) {
        mText& label = this->*swatch.label;
        if (swatch.kind == ColourSwatch::Link && label.hwnd)
            label.UseUnderlinedFont();
        // The frame's caption names it; the labels above it are its text.
        if (swatch.kind == ColourSwatch::Background)
            label.textShown = false;
    }
    // Each adoption put its label on top, the last adopted first; the Tab
    // order goes down the labels as they stand, then the frame behind them.
    // "Text Colours:" leads them, so that its key reaches the first label.
    for (size_t i = std::size(kColourSwatches); i-- > 0;) {
        // The loop visits entries 4, 3, 2 and 1, and skips the frame at 0. Each entry is raised to
        // the top, so the last one raised, Text, ends up uppermost. The top-down order becomes
        // text, link, active, visited, with the frame below them.
        if (kColourSwatches[i].kind != ColourSwatch::Background)
            SetWindowPos((this->*kColourSwatches[i].label).hwnd, HWND_TOP, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // Raised last, the caption sits above every label, so the Tab order starts with it and its
    // mnemonic moves focus to the Text label right after it.
    SetWindowPos(GetDlgItem(hwnd, IDC_TEXT_COLOURS_LABEL), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    AddToolTips(toolTip, *this, IDS_PAGE_TOOLTIP, kColourTools, std::size(kColourTools));
    return VWindow::OnInitialUpdate();
}

bool Page_Advanced::OnInitialUpdate()
{
    // The font sample is styled and moved only if it was adopted. Otherwise the page keeps the
    // control as it came from the template.
    if (fontSample.Attach(GetDlgItem(hwnd, IDC_PAGE_FONT), true)) {
        fontSample.UseBoldFont();
        fontSample.parentBackground = true;
        // The adoption put the sample on top: in the Tab order it heads the
        // right column, after the left one's last field, and follows its
        // label.
        SetWindowPos(fontSample.hwnd, GetDlgItem(hwnd, IDC_PAGE_FONT_LABEL), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    AddToolTips(toolTip, *this, IDS_PAGE_TOOLTIP, kAdvancedTools, std::size(kAdvancedTools));
    return VWindow::OnInitialUpdate();
}

bool Page_Images::OnInitialUpdate()
{
    // Entry i of kPictureButtons fills pictures[i]. When a bitmap fails to load, its handle is
    // null and PutButtonImage leaves that button showing its caption.
    for (size_t i = 0; i < std::size(kPictureButtons); ++i) {
        pictures[i].Attach(LoadDisplayArt(kPictureButtons[i].bitmap));
        PutButtonImage(GetDlgItem(hwnd, static_cast<int>(kPictureButtons[i].id)), IMAGE_BITMAP, pictures[i].handle);
    }
    // Slot 4 holds one "reset" bitmap that all four reset buttons share, so it must live as long
    // as the page does.
    VBitmap& reset = pictures[4];
    reset.Attach(LoadDisplayArt(L"reset"));
    for (UINT id : kResetButtons)
        PutButtonImage(GetDlgItem(hwnd, static_cast<int>(id)), IMAGE_BITMAP, reset.handle);
    AddToolTips(toolTip, *this, IDS_PAGE_TOOLTIP, kImagesTools, std::size(kImagesTools));
    return VWindow::OnInitialUpdate();
}

// --- the tab window ------------------------------------------------------------------------

bool mTabWindow::OnInitialUpdate()
{
    struct PageTemplate {
        mPage* page;
        int templateId;
    };
    // The order of this array is the order of the tabs: Basic is tab 0 and Images is tab 3.
    const PageTemplate pages[] = {{&basicPage, IDD_PAGE_BASIC},
                                  {&colourPage, IDD_PAGE_COLOUR},
                                  {&advancedPage, IDD_PAGE_ADVANCED},
                                  {&imagesPage, IDD_PAGE_IMAGES}};
    for (const PageTemplate& entry : pages)
        AddPage(*entry.page, entry.templateId);
    return VWindow::OnInitialUpdate();
}

void mTabWindow::AddPage(mPage& page, int templateId)
{
    // The page's parent window object is the tab control's parent, that is, the main window. This
    // is where mPage::OnCommand later sends its commands.
    HWND pageWindow = page.CreateModeless(FindWindowObject(GetParent(hwnd)), templateId);
    VString caption;
    if (pageWindow) {
        const int length = GetWindowTextLengthW(pageWindow);
        if (length > 0) {
            // The extra character leaves room for the terminating null that GetWindowTextW writes.
            // A page that failed to load, or has no title, gets a tab with empty text.
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            GetWindowTextW(pageWindow, &text[0], length + 1);
            caption.Assign(text.c_str());
        }
    }
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<wchar_t*>(caption.String());
    // Using the current item count as the insert position appends the tab after all existing ones.
    const LRESULT end = SendMessageW(hwnd, TCM_GETITEMCOUNT, 0, 0);
    const int index = static_cast<int>(
        SendMessageW(hwnd, TCM_INSERTITEMW, static_cast<WPARAM>(end), reinterpret_cast<LPARAM>(&item)));
    // TCM_INSERTITEMW returns -1 on failure. In that case no item data is stored and no layout is
    // done.
    if (index >= 0) {
        TCITEMW data{};
        data.mask = TCIF_PARAM;
        data.lParam = reinterpret_cast<LPARAM>(pageWindow);
        SendMessageW(hwnd, TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&data));
        const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        // In a multiline control a new tab may wrap onto another row, which moves the page area.
        // This is why the layout is redone, with a full repaint when the tabs are owner-drawn.
        if (style & TCS_MULTILINE) {
            if (style & TCS_OWNERDRAWFIXED)
                InvalidateRect(hwnd, nullptr, TRUE);
            LayoutPage();
        }
    }
    // This selects the tab just added, or passes -1 when the insert failed. After the four calls
    // in OnInitialUpdate, the last page added is selected.
    SelectPage(index >= 0 ? index : -1);
}

void mTabWindow::OnPageChanged() {}

// --- font description ----------------------------------------------------------------------

VString FontDescription(const LOGFONTW& font, int pixelsPerInch)
{
    // Converts a height in pixels to points. For example, an lfHeight of -16 at 96 pixels per inch
    // gives MulDiv(-16, 72, 96) = -12, which becomes 12 points.
    const int points = pixelsPerInch > 0 ? -MulDiv(font.lfHeight, 72, pixelsPerInch) : 10;

    VString text;
    // The buffer is one character longer than LF_FACESIZE and starts zeroed, so the copy stays
    // null-terminated even when lfFaceName fills all 32 characters.
    wchar_t face[LF_FACESIZE + 1] = {};
    wcsncpy(face, font.lfFaceName, LF_FACESIZE);
    text.Append(face);
    text.Append(L": ");
    text.Append(std::to_wstring(static_cast<unsigned>(points)).c_str());
    text.Append(L"pt;");
    // For example, Arial at -16 and 96 pixels per inch, with weight 700 and italic, gives "Arial:
    // 12pt;Bold;Italic;".
    if (const wchar_t* word = WeightWord(font.lfWeight))
        text.Append(word);
    if (font.lfUnderline)
        text.Append(L"Underline;");
    if (font.lfItalic)
        text.Append(L"Italic;");
    return text;
}

void DescribeFont(HWND label, LOGFONTW font)
{
    if (!label)
        return;
    // The label is invalidated as well as given new text, so a self-drawn label repaints with the
    // new description.
    const VString text = FontDescription(font, DisplayPixelsPerInch());
    SetWindowTextW(label, text.String());
    InvalidateRect(label, nullptr, TRUE);
}
