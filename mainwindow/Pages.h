// The four option pages inside the main window's tab control. A page owns no
// option: the main window binds the page controls to its own fields and
// handles every command a page control sends, because each page forwards
// its commands. A page only builds its tooltips, adopts its self-drawn
// labels and puts the pictures on its buttons.
#pragma once

#include <windows.h>

#include "Controls.h"
#include "Dialog.h"
#include "Drawing.h"
#include "Label.h"
#include "VString.h"

class mPage : public VDialog {
public:
    mPage() = default;
    ~mPage() override = default;

    // Keyboard navigation inside the page, as in any dialog.
    bool PreTranslateMessage(MSG* message) override;
    // Hands every command, IDOK and IDCANCEL included, to the object of the
    // parent window (the main window); NotHandled without one.
    LRESULT OnCommand(UINT notifyCode, UINT commandId, HWND control) override;
};

class Page_Basic : public mPage {
public:
    bool OnInitialUpdate() override;

    VToolTip toolTip;
};

class Page_Colour : public mPage {
public:
    bool OnInitialUpdate() override;

    mKeyText textSwatch;        // button 503 "Text Colour"
    mKeyText linkSwatch;        // button 505 "Link Colour"
    mKeyText activeSwatch;      // button 506 "Active Colour"
    mKeyText visitedSwatch;     // button 508 "Visited Colour"
    mKeyText backgroundSwatch;  // framed button 502 behind the four labels
    VToolTip toolTip;
};

class MainDialog;
struct PageOptions;

// The colour swatches of the Colours page, in the order they are adopted
// (the frame first, so the labels lie above it): the control, whose id is
// also the command a click on it sends, its label, and the main window's
// colour it shows.
struct ColourSwatch {
    enum Kind {
        Background,  // the page background, behind every label
        Text,        // a text colour
        Link         // a link colour: underlined, as links are in the page
    };
    UINT id;
    mKeyText Page_Colour::*label;
    COLORREF PageOptions::*colour;
    Kind kind;
};
extern const ColourSwatch kColourSwatches[5];

class Page_Advanced : public mPage {
public:
    bool OnInitialUpdate() override;

    mKeyText fontSample;  // button 602: describes the page font, in bold
    VToolTip toolTip;
};

class Page_Images : public mPage {
public:
    bool OnInitialUpdate() override;

    VToolTip toolTip;
    // "urlfldr.top", "urlfldr", "urlfldro", "url", "reset": kept for the
    // page's life, since the buttons only borrow them.
    VBitmap pictures[5];
};

// The main window's tab control 302: creates the four pages when it is
// bound, one tab each, the page window in the tab's item data.
class mTabWindow : public VTabWindow {
public:
    mTabWindow() = default;
    ~mTabWindow() override = default;

    bool OnInitialUpdate() override;
    void OnPageChanged() override;

    Page_Basic basicPage;        // template 400
    Page_Colour colourPage;      // template 500
    Page_Advanced advancedPage;  // template 600
    Page_Images imagesPage;      // template 1100

private:
    // Creates the page from its template under the main window and gives
    // it a tab at the end, its caption as the tab's text.
    void AddPage(mPage& page, int templateId);
};

// Creates the tooltip window of `window` and registers the window itself
// (text: string windowTextId) and each of its controls that exists (text:
// the string numbered like the control). Without a tooltip window nothing
// is registered.
void AddToolTips(VToolTip& toolTip, VWindow& window, UINT windowTextId, const UINT* controls, size_t count);

// Puts a picture (IMAGE_BITMAP or IMAGE_ICON) on a push button and sets the
// button's style to match; without a picture the button shows its caption.
void PutButtonImage(HWND button, UINT imageType, HANDLE image);

// The one-line description of a font: face, ": ", points, "pt;", then the
// weight word ("Bold;" and so on), "Underline;", "Italic;". Points come
// from the height at pixelsPerInch (10 when pixelsPerInch is not positive).
VString FontDescription(const LOGFONTW& font, int pixelsPerInch);

// Sets the label's text to the description of the font at the display's
// pixels per inch and repaints the label.
void DescribeFont(HWND label, LOGFONTW font);
